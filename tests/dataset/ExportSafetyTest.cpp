// `vokrec export` never leaves a half-written OUT: a kill -9 during an
// export leaves no OUT (and the next run clears what it left), an OUT that is
// not empty or is a link is refused untouched, and bad arguments are refused.
#include "ExportTestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace rectest {
namespace {

// Names in dir that begin with prefix.
std::vector<std::string> Starting(const std::string& dir, const std::string& prefix) {
    // Looks only at the top level of dir. The order of the result is whatever directory_iterator
    // gives.
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            out.push_back(e.path().filename().string());
    return out;
}

class ExportSafety : public ExportTest {
  protected:
    // Writes items item100.wav upward, each a 48 kHz sweep starting at a different frequency. The
    // manifest gives them all speaker s1.
    void Session(int items, double seconds) {
        std::string manifest = "file,text,speaker\r\n";
        for (int i = 0; i < items; ++i) {
            const std::string name = "item" + std::to_string(100 + i) + ".wav";
            // A failed ASSERT here returns only from Session. Callers go on unless they check
            // HasFatalFailure.
            ASSERT_TRUE(audioref::WriteWav(session + "/" + name,
                                           audioref::Sweep(48000, seconds, 100 + i, 5000, 0.3),
                                           48000, {16, false}));
            manifest += name + ",Item number " + std::to_string(i) + ",s1\r\n";
        }
        PutText("session.csv", manifest);
    }
};

TEST_F(ExportSafety, KillDuringAnExportLeavesNoOutAndTheNextRunClearsUp) {
    Session(16, 3.0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // In the child, stdout and stderr go to /dev/null. If exec fails, _exit(127) ends the
        // child without running the test framework's exit handlers.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        const char* exe = std::getenv("VOKREC");
        exe = exe && *exe ? exe : VOK_TEST_VOKREC;
        execl(exe, exe, "export", session.c_str(), out.c_str(), "--format", "kaldi", "--rate",
              "22050", "--loudness", "-20", nullptr);
        _exit(127);
    }
    // Kill it once its stage holds audio files: in the middle of the items.
    bool staged = false;
    // Polls for up to about 10 s (2000 × 5 ms). It waits for the hidden stage beside OUT to hold a
    // non-empty wav folder, meaning items are partly written. Sixteen 3 s items with a resample
    // and a loudness pass keep the export running past that point.
    for (int i = 0; i < 2000 && !staged; ++i) {
        for (const std::string& s : Starting(dir, ".out.vok-stage-"))
            staged = staged || (std::filesystem::exists(dir + "/" + s + "/wav") &&
                                !std::filesystem::is_empty(dir + "/" + s + "/wav"));
        if (!staged) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The kill and waitpid come before any ASSERT, so a failed check cannot leave the child
    // running or unreaped.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(staged) << "the export never began writing";
    // If the export finished before the signal, nothing would show what a kill leaves behind.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the export ended before it was killed";
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(Starting(dir, ".out.vok-stage-").size(), 1u) << "the dead run's stage stays hidden";

    // A second run, into the same OUT, must remove the dead run's stage and complete normally.
    const VokrecRun r = Export({session, out, "--format", "ljspeech"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Starting(dir, ".out.vok-stage-").size(), 0u) << "cleared by the next run";
    EXPECT_EQ(Lines(ReadText(out + "/metadata.csv")).size(), 16u);
}

TEST_F(ExportSafety, RefusesAnOutThatIsNotEmptyOrALink) {
    Session(2, 0.5);
    std::filesystem::create_directories(out);
    WriteBytes(out + "/keep.txt", {'k'});
    VokrecRun r = Export({session, out, "--format", "ljspeech"});
    // A refusal exits with status 2, prints nothing on stdout and creates no stage.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("is not empty"), std::string::npos) << r.err;
    EXPECT_EQ(FilesBelow(out), std::vector<std::string>{"keep.txt"});
    EXPECT_TRUE(Starting(dir, ".out.vok-stage-").empty());

    const std::string link = dir + "/link", empty = dir + "/empty";
    std::filesystem::create_directories(empty);
    // OUT is a symbolic link to an empty directory. The export must refuse it without writing
    // through the link.
    std::filesystem::create_directory_symlink(empty, link);
    r = Export({session, link, "--format", "ljspeech"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("is a symbolic link"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(empty));

    // An empty OUT is taken, and a second export into it is refused.
    r = Export({session, empty, "--format", "ljspeech"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Three files: metadata.csv and the two wavs. The directory is now not empty, so the next
    // export is refused.
    EXPECT_EQ(FilesBelow(empty).size(), 3u);
    r = Export({session, empty, "--format", "ljspeech"});
    EXPECT_EQ(r.status, 2);
}

TEST_F(ExportSafety, ItemLinksAndManifestLinksAreNotFollowed) {
    Session(2, 0.5);
    // An item that is a symbolic link is skipped with a reason, and the export still succeeds.
    std::filesystem::create_symlink(session + "/item100.wav", session + "/other.wav");
    VokrecRun r = Export({session, out, "--format", "ljspeech"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("{\"item\":\"other.wav\",\"reason\":\"is a symbolic link\"}"),
              std::string::npos)
        << r.out;
    std::filesystem::rename(session + "/session.csv", dir + "/real.csv");
    // A manifest that is a symbolic link refuses the whole export, and no OUT is created.
    std::filesystem::create_symlink(dir + "/real.csv", session + "/session.csv");
    r = Export({session, out + "2", "--format", "ljspeech"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("session.csv: is a symbolic link"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out + "2"));
}

TEST_F(ExportSafety, BadArgumentsAreRefused) {
    Session(1, 0.5);
    struct {
        std::vector<std::string> args;
        const char* says;
    } rows[] = {
        {{session, out}, "--format is needed"},
        {{session, out, "--format", "wav2vec"}, "--format needs one of ljspeech"},
        {{session, out, "--format", "kaldi", "--bits", "8"}, "--bits needs 16, 24 or 32f"},
        {{session, out, "--format", "kaldi", "--rate", "100"}, "--rate needs"},
        {{session, out, "--format", "kaldi", "--loudness", "+3"}, "--loudness needs"},
        {{session, out, "--format", "kaldi", "--pad-ms", "20"}, "--pad-ms needs --trim markers"},
        {{session, out, "--format", "kaldi", "--speaker", "a b"}, "--speaker: the id or speaker"},
        {{session, out, "--format", "mfa", "--speaker", "../x"}, "--speaker: the speaker id"},
        {{session, out, "--format", "mfa", "--colour", "x"}, "unknown option '--colour'"},
        {{session}, "FOLDER and OUT are needed"},
    };
    // Every row must be refused with status 2, empty stdout and the given text in stderr. No row
    // may create OUT.
    for (const auto& row : rows) {
        const VokrecRun r = Export(row.args);
        EXPECT_EQ(r.status, 2) << row.says;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}

// A folder as the standard dialog saves it (no session.csv), texts from a
// script; an item whose header claims 1 Hz is left out, never resampled.
TEST_F(ExportSafety, AFolderWithoutManifestAndAnItemAtOneHertz) {
    Put("a.wav", Wav(Ramp(11025)));
    // b.wav's header claims 1 Hz. Resampling its 220500 samples to 48000 Hz would mean about
    // 1.06·10¹⁰ samples.
    Put("b.wav", Wav(Ramp(220500), 1, 1));
    const std::string script = dir + "/s.tsv", text = "a\thello\nb\tworld\n";
    WriteBytes(script, std::vector<uint8_t>(text.begin(), text.end()));
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const char* cap = ""; // a sanitizer's shadow memory cannot live under an address-space cap
#else
    // ulimit -v counts in KiB, so the export runs with roughly 2 GB of address space.
    const char* cap = "ulimit -v 2000000;";
#endif
    const VokrecRun r =
        Export({session, out, "--format", "ljspeech", "--script", script, "--rate", "48000"}, cap);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadText(out + "/metadata.csv"), "a|hello|hello\n");
    EXPECT_NE(r.out.find("{\"item\":\"b.wav\",\"reason\":\"a sample rate of 1 Hz, not one of "
                         "the recording rates"),
              std::string::npos)
        << r.out;
}

TEST_F(ExportSafety, NoItemToExportMakesNoOut) {
    PutText("session.csv", "file,text\r\nx.wav,\r\n");
    Put("x.wav", Wav(Ramp(1000)));
    const VokrecRun r = Export({session, out, "--format", "piper"});
    // Status 1, not 2, when the arguments are accepted but every item is left out. Neither OUT nor
    // a stage remains.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no item could be exported"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_TRUE(Starting(dir, ".out.vok-stage-").empty());
}

} // namespace
} // namespace rectest

#include "support/StagedFolder.h"

namespace rectest {
namespace {

TEST_F(ExportSafety, StageIsRemovedWithoutFollowingLinksAndIsExclusive) {
    const std::string outside = dir + "/outside";
    std::filesystem::create_directories(outside);
    WriteBytes(outside + "/precious", {'p'});
    {
        STAGED_FOLDER stage;
        std::string why;
        // Begin returns 0 on success or an error number, with a reason in why.
        ASSERT_EQ(stage.Begin(out, &why), 0) << why;
        ASSERT_EQ(stage.WriteFile("sub/a.txt", "a"), 0);
        // A link inside the stage points outside it. Removing the stage must delete the link
        // itself, not what it points to.
        std::filesystem::create_directory_symlink(outside, stage.Path() + "/sub/link");
        STAGED_FOLDER second;
        // While one STAGED_FOLDER holds this OUT, a second Begin on it returns EBUSY.
        EXPECT_EQ(second.Begin(out, &why), EBUSY);
        EXPECT_EQ(why, "another export into it is running");
    } // not committed: removed
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_TRUE(Starting(dir, ".out.vok-stage-").empty());
    EXPECT_EQ(ReadBytes(outside + "/precious"), std::vector<uint8_t>{'p'});

    STAGED_FOLDER stage;
    std::string why;
    // A trailing slash on OUT is accepted. Commit then puts the staged files in place under OUT.
    ASSERT_EQ(stage.Begin(out + "/", &why), 0) << why;
    ASSERT_EQ(stage.WriteFile("x", "x"), 0);
    ASSERT_EQ(stage.Commit(&why), 0) << why;
    EXPECT_EQ(ReadText(out + "/x"), "x");
    EXPECT_TRUE(Starting(dir, ".out.vok-stage-").empty());
}

} // namespace
} // namespace rectest

namespace rectest {
namespace {

// The export on a terminal (script(1) gives it one for standard error):
// a run that lasts over a second (the test stops it for 1.2 s midway) shows
// the progress line; standard output gets only the summary.
TEST_F(ExportSafety, ProgressLineOnATerminalOnceARunLastsASecond) {
    Session(8, 2.0);
    const char* exe = std::getenv("VOKREC");
    // The summary goes to a file from inside the command, so the screen file collects only what
    // appears on the terminal.
    const std::string cmd = Quote(exe && *exe ? exe : VOK_TEST_VOKREC) + " export " +
                            Quote(session) + " " + Quote(out) +
                            " --format ljspeech --rate 22050 >" +
                            Quote(dir + "/summary.json");
    const std::string screen = dir + "/screen.txt";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int fd = open(screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        // script -qec runs cmd under a pseudo-terminal, discards its own record in /dev/null, and
        // exits with the command's status.
        execlp("script", "script", "-qec", cmd.c_str(), "/dev/null", nullptr);
        _exit(127);
    }
    pid_t exporter = 0;
    for (int i = 0; i < 2000 && !exporter; ++i) {
        for (const std::string& s : Starting(dir, ".out.vok-stage-"))
            if (std::filesystem::exists(dir + "/" + s + "/wavs"))
                exporter = pid_t(std::stol(s.substr(std::strlen(".out.vok-stage-"))));
        if (!exporter) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_GT(exporter, 0) << "the export never began writing";
    // Stopping the exporter for 1.2 s makes the run last over a second, whatever the machine's
    // speed.
    kill(exporter, SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    kill(exporter, SIGCONT);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(screen);
    EXPECT_NE(ReadText(screen).find("/8 items"), std::string::npos) << ReadText(screen);
    const std::string summary = ReadText(dir + "/summary.json");
    EXPECT_EQ(summary.rfind("{\"out\":", 0), 0u) << summary;
    // Standard output must hold exactly one line, the JSON summary beginning {"out":.
    EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 1) << summary;

    // A short run on a terminal draws nothing.
    const std::string small = dir + "/small";
    std::filesystem::create_directories(small);
    std::filesystem::copy_file(session + "/item100.wav", small + "/item100.wav");
    std::filesystem::copy_file(session + "/session.csv", small + "/session.csv");
    const auto t0 = std::chrono::steady_clock::now();
    const std::string quick = audioref::Output(
        "script -qec " +
        Quote(Quote(exe && *exe ? exe : VOK_TEST_VOKREC) + " export " + Quote(small) + " " +
              Quote(dir + "/small-out") + " --format mfa >/dev/null") +
        " /dev/null");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Only a run under 0.9 s must draw nothing. A slower machine may pass the one-second mark and
    // rightly show progress.
    if (seconds < 0.9) {
        EXPECT_EQ(quick, "") << "a run of " << seconds << " s";
    }
}

} // namespace
} // namespace rectest
