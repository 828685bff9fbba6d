// Sound the capture device loses or never delivers: a stall longer than the
// device can buffer is told after Stop with how much was lost and where, and
// is the dialog's lost-milliseconds figure; a device that stops delivering,
// or falls 2 s behind the clock, ends the recording with what was captured
// and says why. The device is the file input paced as a clocked device by the
// test program's PortAudio read (capture/PaFault.h).
#include "DlgDriver.h"
#include "MessageCapture.h"
#include "capture/PaFault.h"
#include "capture/WaveInAudio.h"
#include <gtest/gtest.h>
#include <regex>

using namespace rectest;

namespace {
constexpr double kRate = 11025;

// Pseudo-random bytes, so a frame's place in the input can be told from its
// value and the next ones.
std::vector<uint8_t> Ramp(double seconds) {
    std::vector<uint8_t> v(size_t(seconds * kRate));
    uint32_t x = 12345;
    for (uint8_t& b : v) {
        x = x * 1664525u + 1013904223u;
        b = uint8_t(x >> 24);
    }
    return v;
}

// Where in the input the recorded frames starting at `at` come from (the
// first place where 64 frames match), or -1.
long SourceOf(DlgRecord& d, const std::vector<uint8_t>& input, long at) {
    const std::vector<uint8_t> piece = recorded(d, at, at + 63);
    auto it = std::search(input.begin(), input.end(), piece.begin(), piece.end());
    return it == input.end() ? -1 : long(it - input.begin());
}
} // namespace

// A 2 s recording whose reader stalls for a second 0.5 s in, on a device that
// holds 0.3 s: 0.7 s of sound is gone after 0.8 s of the recording. Whether
// or not the device reports the overflow, Stop tells it and the dialog's
// figure says it; the frames after the gap are those of 1.5 s of the input.
// A stall the device can hold loses nothing and tells nothing.
TEST(DlgRecordLoss, StallPastTheDeviceBufferIsToldWithWhereAndHowMuch) {
    struct Case {
        int stallMs;
        bool reportOverflow;
        bool lost;
    };
    const std::vector<uint8_t> input = Ramp(6.0);
    for (const Case& c : {Case{1000, false, true}, Case{1000, true, true}, Case{200, false, false}}) {
        SCOPED_TRACE(std::to_string(c.stallMs) + (c.reportOverflow ? " ms, overflow" : " ms"));
        MessageCapture boxes;
        pafault::Guard guard;
        WriteBytes(InFile(), input);
        const std::string folder = NewFolder("stall");
        const char* names[] = {"s01.wav"};
        DlgRecord d(folder.c_str(), names, 1);
        auto body = [&] {
            d.m_listTime.SetCurSel(0); // 2 sec
            pafault::CLOCKED_READS clock;
            clock.bufferFrames = uint64_t(0.3 * kRate);
            clock.stallAt = uint64_t(0.5 * kRate);
            clock.stallMs = c.stallMs;
            clock.reportOverflow = c.reportOverflow;
            pafault::ClockReads(clock);
            recordToTheEnd(d);
            if (!c.lost) {
                EXPECT_EQ(pafault::FramesLost(), 0u);
                EXPECT_EQ(boxes.texts, std::vector<std::string>{});
                EXPECT_EQ(d.GetLostMs(), 0);
                EXPECT_EQ(SourceOf(d, input, long(1.5 * kRate)), long(1.5 * kRate));
                return;
            }
            const double lost = double(pafault::FramesLost()) / kRate;
            EXPECT_NEAR(lost, 0.7, 0.05);
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_TRUE(std::regex_match(boxes.last(),
                                         std::regex("Sound was lost: 0\\.[678] s at 0\\.[789] s")))
                << boxes.last();
            EXPECT_NEAR(d.GetLostMs(), lost * 1000, 60);
            EXPECT_EQ(d.m_recorder.device.health.overflows, c.reportOverflow ? 1u : 0u);
            // Before the gap the input as it came, after it the input 0.7 s on.
            EXPECT_EQ(SourceOf(d, input, long(0.7 * kRate)), long(0.7 * kRate));
            EXPECT_NEAR(SourceOf(d, input, long(0.9 * kRate)), (0.9 + lost) * kRate, 2);
        };
        runWith(d, [&] {
            body();
            d.EndDialog(IDCANCEL);
        });
    }
}

// The device stops delivering 1 s into a 10 s recording without an error:
// 3 s later the recording ends with the second captured and says why.
TEST(DlgRecordLoss, NoSoundFor3sEndsTheRecordingWithWhatWasCaptured) {
    MessageCapture boxes;
    pafault::Guard guard;
    const std::vector<uint8_t> input = Ramp(12.0);
    WriteBytes(InFile(), input);
    const std::string folder = NewFolder("nosound");
    const char* names[] = {"n01.wav"};
    DlgRecord d(folder.c_str(), names, 1);
    auto body = [&] {
        d.m_listTime.SetCurSel(2); // 10 sec
        pafault::HangReadsAfter(uint64_t(kRate));
        click(d, DlgRecord::IDC_BUTTON_START);
        ASSERT_EQ(d.m_bRecording, 1);
        ASSERT_TRUE(PumpUntil([&] { return !d.m_bRecording; }, 8000)) << "the recording hangs";
        pafault::Clear();
        EXPECT_EQ(boxes.last(), "No Sound From the Audio Device for 3 s - Recording Stopped");
        const long kept = d.GetWaveChan()->GetLastSavedSample() + 1;
        EXPECT_GE(kept, 4 * 2205);
        EXPECT_LE(kept, long(kRate));
        EXPECT_EQ(recorded(d, 0, kept - 1), expected(input, 0, kept - 1));
        click(d, DlgRecord::IDC_BUTTON_SAVE);
        EXPECT_EQ(d.m_bSaved, 1);
    };
    runWith(d, [&] {
        body();
        d.EndDialog(IDOK);
    });
}

// A device that delivers at a third of the rate it was opened with: the 2 s
// recording ends 2 s past its time by the clock, two thirds full, and says why.
TEST(DlgRecordLoss, RecordingEndsTwoSecondsPastItsTimeByTheClock) {
    MessageCapture boxes;
    pafault::Guard guard;
    WriteBytes(InFile(), Ramp(6.0));
    const std::string folder = NewFolder("overtime");
    const char* names[] = {"o01.wav"};
    DlgRecord d(folder.c_str(), names, 1);
    auto body = [&] {
        d.m_listTime.SetCurSel(0); // 2 sec
        pafault::CLOCKED_READS slow;
        slow.rate = kRate / 3;
        slow.bufferFrames = uint64_t(kRate);
        pafault::ClockReads(slow);
        click(d, DlgRecord::IDC_BUTTON_START);
        ASSERT_TRUE(PumpUntil([&] { return !d.m_bRecording; }, 8000)) << "the recording hangs";
        EXPECT_EQ(boxes.last(), "Audio Device 2 s Behind the Clock - Recording Stopped");
        const long kept = d.GetWaveChan()->GetLastSavedSample() + 1;
        EXPECT_GT(kept, long(1.1 * kRate));
        EXPECT_LT(kept, long(1.6 * kRate));
        EXPECT_GT(d.GetLostMs(), 0) << "the device fell behind the clock";
    };
    runWith(d, [&] {
        body();
        d.EndDialog(IDCANCEL);
    });
}

// What Stop tells of the gaps: an overflow whose loss was too short to
// measure (0 frames) tells nothing, a loss under 0.05 s is not "0.0 s".
TEST(DlgRecordLoss, LossTextLeavesOutOverflowsThatLostNothing) {
    struct Case {
        std::vector<WAVEIN_GAP> gaps;
        const char* text;
    };
    for (const Case& c : {Case{{}, ""}, Case{{{5512, 0}}, ""},
                          Case{{{5512, 110}}, "Sound was lost: 0.010 s at 0.5 s"},
                          Case{{{5512, 0}, {11025, 7718}}, "Sound was lost: 0.7 s at 1.0 s"}}) {
        WaveInAudio device;
        device.wfx.nSamplesPerSec = 11025;
        device.health.gaps = c.gaps;
        EXPECT_EQ(device.LossText(), c.text);
    }
}
