/*
 * Starts one private sound server for the whole test program through a gtest global environment,
 * copies the variables its start script prints into this process so later commands reach it, and
 * offers the helpers the tests call. ServerEnvironment::SetUp runs before any test and leaves
 * g_error empty only on success; ServerTest::SetUp then fails every test while g_error holds a
 * reason. TempDir is empty until that setup has made the folder. SpeechOf and WavSamples bring
 * sounds to mono at kCompareRate, which BestCorrelation then matches by sliding one against the
 * other.
 */
#include "SoundServer.h"

#include "audio/WavReader.h"
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Spawned programs get this environment, so they see the server variables that SetExports set with
// setenv.
extern char** environ;

namespace servertest {

namespace {

// The scripts beside the test data (tests/server beside tests/data).
std::string ScriptDir() {
    // A non-empty VOK_TEST_DATA overrides the built-in path; the scripts sit in the sibling folder
    // "server".
    const char* data = std::getenv("VOK_TEST_DATA");
    return (std::filesystem::path(data && *data ? data : VOK_TEST_DATA_DIR).parent_path() /
            "server")
        .string();
}

// Each ' becomes '\'' (close the quote, an escaped quote, reopen), so it's becomes 'it'\''s' and
// any text is passed to the shell as one word.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Takes the lines "export NAME='value'" that the start script prints.
void SetExports(const std::string& text) {
    size_t p = 0;
    while (p < text.size()) {
        size_t e = text.find('\n', p);
        if (e == std::string::npos) e = text.size();
        const std::string line = text.substr(p, e - p);
        p = e + 1;
        const size_t eq = line.find("='");
        // The prefix test comes first, so line.back() is never reached on an empty line; lines not
        // of the form export NAME='value' are skipped.
        if (line.rfind("export ", 0) != 0 || eq == std::string::npos || line.back() != '\'')
            continue;
        // For export PULSE_SERVER='unix:/s', the name is the text from index 7 up to =' and the
        // value is what lies between =' and the final quote.
        setenv(line.substr(7, eq - 7).c_str(), line.substr(eq + 2, line.size() - eq - 3).c_str(),
               1);
    }
}

// g_error starts non-empty, so tests fail if the environment never ran; only a successful start
// clears it.
std::string g_dir, g_error = "the sound server was not started";

// Starts the server before the first test and stops it after the last; the
// device under test is the system default, whatever the caller set. A server
// that does not start fails every test (ServerTest), rather than have them
// skipped.
class ServerEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        char tmpl[] = "/tmp/vok-server-test-XXXXXX";
        if (!mkdtemp(tmpl)) {
            g_error = "no temporary folder";
            return;
        }
        g_dir = tmpl;
        // The variable is removed so the code under test uses the system default device.
        unsetenv("VOK_AUDIO_DEVICE");
        std::string exports;
        const int rc = Run(Quote(ScriptDir() + "/start") + " " + Quote(g_dir + "/srv") + " " +
                               std::to_string(getpid()),
                           &exports);
        m_bStarted = rc == 0;
        // Exports are applied even on failure; a start that printed no PULSE_SERVER still counts
        // as failed.
        SetExports(exports);
        if (!m_bStarted || !std::getenv("PULSE_SERVER"))
            g_error = "the sound server did not start (" + ScriptDir() + "/start exit status " +
                      std::to_string(rc) + ")";
        else
            g_error.clear();
    }
    void TearDown() override {
        // The stop script runs only after a successful start; remove_all takes an error_code so a
        // failed removal does not throw.
        if (m_bStarted) Run(Quote(ScriptDir() + "/stop") + " " + Quote(g_dir + "/srv"));
        std::error_code ec;
        if (!g_dir.empty()) std::filesystem::remove_all(g_dir, ec);
    }

  private:
    bool m_bStarted = false;
};

// Registration happens during static initialisation, before main runs the tests; gtest owns the
// environment object.
[[maybe_unused]] ::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Subtracts the mean and returns the energy as the sum of squares, e.g. {1,3} gives {-1,1} with
// energy 2; an empty input divides by 1 and yields energy 0.
std::vector<double> MeanFree(const std::vector<double>& v, double& energy) {
    double mean = 0;
    for (double x : v)
        mean += x;
    mean /= v.empty() ? 1 : double(v.size());
    std::vector<double> out(v.size());
    energy = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        out[i] = v[i] - mean;
        energy += out[i] * out[i];
    }
    return out;
}

Speech MakeWord() {
    const std::string spoken = TempDir() + "/spoken.wav";
    EXPECT_EQ(Run("espeak-ng -w " + Quote(spoken) + " seven"), 0)
        << "espeak-ng failed (scripts/deps installs it)";
    return SpeechOf(spoken, "word");
}

} // namespace

void ServerTest::SetUp() {
    // An assertion failure in SetUp stops the test before its body runs.
    ASSERT_EQ(g_error, "");
}

const std::string& TempDir() {
    return g_dir;
}

// popen runs the command through /bin/sh and its output is read to end of file before pclose; a
// command killed by a signal yields -1.
int Run(const std::string& cmd, std::string* out) {
    std::string text;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    const int rc = pclose(p);
    if (out) *out = text;
    return rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string Pactl(const std::string& args) {
    std::string out;
    const int rc = Run("pactl " + args, &out);
    EXPECT_EQ(rc, 0) << "pactl " << args;
    return out;
}

// The argument pointers refer to argv's strings, which outlive the spawn call; stdin is /dev/null,
// stdout goes to outFile and stderr to outFile.err.
Process::Process(const std::vector<std::string>& argv, const std::string& outFile) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, (outFile + ".err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    // On a failed spawn m_pid stays -1, so Started is false and Wait returns true at once.
    if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) == 0) m_pid = pid;
    posix_spawn_file_actions_destroy(&fa);
}

Process::~Process() {
    // Wait(0) reaps a child that has already exited, so only a running one is signalled.
    if (m_pid <= 0 || Wait(0)) return;
    kill(m_pid, SIGTERM);
    if (!Wait(2000)) {
        kill(m_pid, SIGKILL);
        Wait(2000);
    }
}

bool Process::Wait(int capMs) {
    if (m_pid <= 0) return true;
    if (m_status >= 0) return true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(capMs);
    for (;;) {
        int st = 0;
        if (waitpid(m_pid, &st, WNOHANG) == m_pid) {
            // A signal death is reported as 128 plus the signal number; the cached status keeps
            // later calls from calling waitpid on a reaped pid.
            m_status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            return true;
        }
        // Polls every 5 ms until capMs has passed, so Wait(0) checks just once.
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool Process::Interrupt() {
    if (m_pid <= 0 || Wait(0)) return true;
    kill(m_pid, SIGINT);
    return Wait(5000);
}

std::vector<std::string> PlayIntoMic(const std::string& wav) {
    return {"paplay", "--device=vok_mic", wav};
}

std::vector<std::string> RecordSpeakers(int rate) {
    // A short latency, so what was recorded is in the file at once.
    return {"parec",          "--device=vok_speaker.monitor",
            "--format=s16le", "--rate=" + std::to_string(rate),
            "--channels=1",   "--latency-msec=20"};
}

Speech SpeechOf(const std::string& sound, const std::string& name) {
    Speech s;
    const std::string word = TempDir() + "/" + name + ".wav",
                      ref = TempDir() + "/" + name + "-ref.wav";
    s.feed = TempDir() + "/" + name + "-feed.wav";
    // The speech is kept below 4 kHz: the recording rate's upper band, where
    // resamplers differ most, then plays no part in the comparison.
    const int rc = Run("sox " + Quote(sound) + " -c 1 " + Quote(word) + " lowpass 3000 && sox " +
                       Quote(word) + " " + Quote(s.feed) + " pad 0.4 0.6 && sox " + Quote(word) +
                       " -r " + std::to_string(kCompareRate) + " " + Quote(ref));
    // The three sox steps are joined with &&, so a failed step skips the later ones and leaves
    // word empty.
    EXPECT_EQ(rc, 0) << "sox failed on " << sound << " (scripts/deps installs it)";
    s.word = WavSamples(ref);
    return s;
}

const Speech& Word() {
    // The static local is made on the first call only, so espeak-ng runs once per process.
    static const Speech s = MakeWord();
    return s;
}

std::vector<double> WavSamples(const std::string& path) {
    WAVReader r;
    if (!r.Load(path)) return {};
    if (r.nSamplesPerSec != unsigned(kCompareRate) || r.nChannels != 1) {
        // The counter gives each conversion a file of its own in TempDir.
        static int n = 0;
        const std::string conv = TempDir() + "/converted" + std::to_string(++n) + ".wav";
        if (Run("sox " + Quote(path) + " -c 1 -r " + std::to_string(kCompareRate) + " -b 16 " +
                Quote(conv)) != 0 ||
            !r.Load(conv))
            return {};
    }
    if (r.wBitsPerSample == 8) {
        std::vector<double> v;
        // 8-bit WAV samples are unsigned around 128, so 0 becomes -128 and 255 becomes 127.
        for (uint8_t b : r.data)
            v.push_back(double(b) - 128.0);
        return v;
    }
    std::vector<double> v;
    for (size_t i = 0; i + 1 < r.data.size(); i += 2)
        v.push_back(double(int16_t(uint16_t(r.data[i] | r.data[i + 1] << 8))) / 256.0);
    return v;
}

std::vector<double> RawSamples16(const std::string& path) {
    const std::vector<uint8_t> b = ReadFile(path);
    std::vector<double> v;
    for (size_t i = 0; i + 1 < b.size(); i += 2)
        v.push_back(double(int16_t(uint16_t(b[i] | b[i + 1] << 8))) / 256.0);
    return v;
}

double BestCorrelation(const std::vector<double>& part, const std::vector<double>& whole,
                       long* bestLag) {
    double ea = 0, eb = 0;
    const std::vector<double> a = MeanFree(part, ea), b = MeanFree(whole, eb);
    // A silent or empty signal has no energy, so the result is 0.
    if (ea <= 0 || eb <= 0) return 0;
    const long n = long(a.size()), m = long(b.size());
    double best = 0;
    // For n=3 and m=5 the lags run from -2, pairing a[2] with b[0], to 4, pairing a[0] with b[4].
    for (long lag = -(n - 1); lag < m; ++lag) {
        const long from = std::max(0L, -lag), to = std::min(n, m - lag);
        double sum = 0;
        for (long i = from; i < to; ++i)
            sum += a[size_t(i)] * b[size_t(i + lag)];
        // best starts at 0, so a match of only negative sums returns 0 and leaves *bestLag
        // unchanged.
        if (sum > best) {
            best = sum;
            if (bestLag) *bestLag = lag;
        }
    }
    // Dividing by the whole energies bounds the result by 1.
    return best / std::sqrt(ea * eb);
}

} // namespace servertest
