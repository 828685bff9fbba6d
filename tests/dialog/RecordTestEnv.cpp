/*
 * Implements the record tests' helpers: fresh folders under TempDir(), 8-bit capture input with a
 * burst, the rows of a session manifest, the data chunk of a WAV file, a timed run of the Qt event
 * loop, and running vokrec through the shell. The only state they share is the pair of files
 * vokrec.out and vokrec.err under TempDir(), which every RunVokrec call overwrites before reading
 * them back.
 */
#include "RecordTestEnv.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <QElapsedTimer>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/wait.h>
#include <thread>


namespace rectest {

std::vector<TAKE_ROW> ManifestRows(const std::string& folder) {
    std::ifstream in(folder + "/session.csv", std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    std::vector<TAKE_ROW> rows;
    std::string why;
    // A missing file gives empty text, which still goes to ParseManifest; a parse failure is
    // recorded with its reason, and the rows are returned either way.
    EXPECT_TRUE(TAKE_LOG::ParseManifest(text, rows, why)) << why;
    return rows;
}

std::string NewFolder(const std::string& name) {
    std::string p = TempDir() + "/" + name;
    std::error_code ec;
    // The error code makes a missing folder no error; create_directories then makes it anew and
    // throws if it cannot.
    std::filesystem::remove_all(p, ec);
    std::filesystem::create_directories(p);
    return p;
}

std::vector<uint8_t> BurstInput(double seconds, double fromSec, double toSec) {
    const long n = long(seconds * 11025);
    std::vector<uint8_t> v(size_t(n), 128);
    // Example: BurstInput(2, 0.5, 1) gives 22050 samples of 128, with samples 5512 to 11024 set to
    // 28 at even and 228 at odd indices; a toSec past the end stops at n.
    for (long i = long(fromSec * 11025); i < long(toSec * 11025) && i < n; ++i)
        v[size_t(i)] = uint8_t(i % 2 ? 228 : 28);
    return v;
}

std::vector<uint8_t> WavData(const std::string& path) {
    const std::vector<uint8_t> f = ReadBytes(path);
    if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) != 0 ||
        std::memcmp(f.data() + 8, "WAVE", 4) != 0)
        return {};
    size_t p = 12;
    while (p + 8 <= f.size()) {
        const uint32_t len = uint32_t(f[p + 4]) | uint32_t(f[p + 5]) << 8 |
                             uint32_t(f[p + 6]) << 16 | uint32_t(f[p + 7]) << 24;
        if (std::memcmp(f.data() + p, "data", 4) == 0) {
            // A data chunk that claims more bytes than the file holds gives an empty result.
            if (p + 8 + len > f.size()) return {};
            return std::vector<uint8_t>(f.begin() + long(p + 8), f.begin() + long(p + 8 + len));
        }
        // Chunk lengths are little-endian, and an odd length is followed by one pad byte, so the
        // walk skips len + 1.
        p += 8 + len + (len & 1);
    }
    return {};
}

void PumpFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // The short sleep keeps the loop from spinning; the total can pass ms by one batch of
        // events.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

VokrecRun RunVokrec(const std::string& args, const std::string& env) {
    const char* exe = std::getenv("VOKREC");
    const std::string out = TempDir() + "/vokrec.out", err = TempDir() + "/vokrec.err";
    // A non-empty VOKREC overrides the built program; args and env go to the shell unquoted, so
    // callers quote what needs it.
    const std::string cmd = env + " " + Quote(exe && *exe ? exe : VOK_TEST_VOKREC) + " " + args +
                            " >" + Quote(out) + " 2>" + Quote(err);
    const int rc = std::system(cmd.c_str());
    VokrecRun r;
    // system gives -1 when no shell could run; a run ended by a signal also reports -1.
    r.status = rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    const std::vector<uint8_t> o = ReadBytes(out), e = ReadBytes(err);
    r.out.assign(o.begin(), o.end());
    r.err.assign(e.begin(), e.end());
    return r;
}

} // namespace rectest
