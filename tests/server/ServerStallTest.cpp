// Long runs through the sound server, opt-in (docs/reliability.md): the test
// process is stopped and continued by a child of its own, as by a debugger,
// a suspended session or an overloaded machine. Stalls the server's buffer
// holds lose nothing; one past it is told with how much was lost and where.
// Run with --gtest_also_run_disabled_tests; they take minutes.
#include "MessageCapture.h"
#include "ServerDriver.h"
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace servertest;
using SoundServerStall = ServerTest;

namespace {
struct PAUSE {
    int afterMs; // from the previous pause's end
    int forMs;
};

void SleepMs(int ms) {
    timespec t{ms / 1000, long(ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0) {
    }
}

// A child that stops and continues this process on the schedule (only
// async-signal-safe calls after the fork).
pid_t PauseThisProcess(const std::vector<PAUSE>& schedule) {
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child != 0) return child;
    for (const PAUSE& p : schedule) {
        SleepMs(p.afterMs);
        kill(parent, SIGSTOP);
        SleepMs(p.forMs);
        kill(parent, SIGCONT);
    }
    _exit(0);
}

// Records the 60 s or 300 s take (list entry timeSel) at 48000 Hz 16-bit
// while a tone plays into the microphone feed and the schedule pauses this
// process; returns the messages.
std::vector<std::string> RecordPaused(int timeSel, const std::vector<PAUSE>& schedule,
                                      long* lostMs, long* kept) {
    MessageCapture boxes;
    const std::string folder = TempDir() + "/stall";
    std::filesystem::create_directories(folder);
    const std::string tone = TempDir() + "/tone.wav";
    Run("sox -n -r 48000 -b 16 -c 1 " + tone + " synth 330 sine 440 vol 0.3");
    const char* names[] = {"t01.wav"};
    DlgRecord d(folder.c_str(), names, 1);
    d.SetOptions(FormatOptions(48000, 16));
    rectest::runWith(d, [&] {
        d.m_listTime.SetCurSel(timeSel);
        click(d, DlgRecord::IDC_BUTTON_START);
        Process player(PlayIntoMic(tone), TempDir() + "/player.out");
        const pid_t pauser = PauseThisProcess(schedule);
        EXPECT_TRUE(PumpUntil([&] { return !d.m_bRecording; }, 400000));
        waitpid(pauser, nullptr, 0);
        *lostMs = d.GetLostMs();
        *kept = d.GetWaveChan()->GetLastSavedSample() + 1;
        d.EndDialog(IDCANCEL);
    });
    for (const std::string& t : boxes.texts)
        std::printf("[ stall    ] message: %s\n", t.c_str());
    std::printf("[ stall    ] lost_ms %ld, %ld samples kept\n", *lostMs, *kept);
    return boxes.texts;
}
} // namespace

// A 300 s take with a pause of 1 to 3 s every 10 to 30 s (and stress-ng
// beside it when the caller runs one): nothing lost, nothing told, the take
// whole.
TEST_F(SoundServerStall, DISABLED_FiveMinutesWithShortPausesLoseNothing) {
    std::vector<PAUSE> schedule;
    unsigned seed = 7;
    for (int t = 0; t < 280000;) {
        seed = seed * 1103515245u + 12345u;
        const PAUSE p{10000 + int(seed % 20000), 1000 + int((seed >> 8) % 2000)};
        schedule.push_back(p);
        t += p.afterMs + p.forMs;
    }
    long lostMs = -1, kept = 0;
    const auto texts = RecordPaused(6, schedule, &lostMs, &kept);
    EXPECT_EQ(texts, std::vector<std::string>{});
    EXPECT_EQ(lostMs, 0);
    EXPECT_EQ(kept, 300L * 48000);
}

// A 60 s take paused for 90 s after 5 s: the server holds about 45 s of it;
// the rest is lost and told, and the take ends 2 s past its time.
TEST_F(SoundServerStall, DISABLED_PausePastTheServersBufferIsTold) {
    long lostMs = 0, kept = 0;
    const auto texts = RecordPaused(5, {{5000, 90000}}, &lostMs, &kept);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().rfind("Sound was lost: ", 0), 0u) << texts.front();
    EXPECT_GT(lostMs, 20000);
}
