// The record dialog places its markers with the locator its options name:
// speech from 0.1 s is cut at the standard locator's 0.25-s lead-in and kept
// whole by the refined one; a take without speech, and markers that would lie
// after the last sample captured.
#include "DlgDriver.h"
#include "MessageCapture.h"
#include <gtest/gtest.h>

#include <algorithm>

using namespace rectest;

namespace {
const char* kNames[] = {"a01.wav"};

std::string text(DlgRecord& d, int id) {
    CControl* c = d.GetDlgItem(id);
    return c ? c->GetWindowText() : "(none)";
}

CRngFlt MarkersAfterRecording(int locator) {
    WriteBytes(InFile(), BurstInput(3.0, 0.1, 0.6));
    const std::string folder = NewFolder("locator");
    DlgRecord d(folder.c_str(), kNames, 1);
    RECORD_OPTIONS options;
    options.iLocator = locator;
    d.SetOptions(options);
    CRngFlt marks(-1.0f, -1.0f);
    runWith(d, [&] {
        recordToTheEnd(d);
        marks = d.GetMarkedTimes();
        d.EndDialog(IDCANCEL);
    });
    return marks;
}
} // namespace

TEST(DlgRecordLocator, OptionsChooseTheLocator) {
    MessageCapture boxes;
    EXPECT_EQ(DlgRecord(NewFolder("default").c_str(), kNames, 1).GetOptions().iLocator,
              LOCATOR_SPEC);
    const CRngFlt spec = MarkersAfterRecording(LOCATOR_SPEC);
    EXPECT_GE(spec.Lo, 0.15); // never before the lead-in less the 0.1-s margin
    const CRngFlt refined = MarkersAfterRecording(LOCATOR_REFINED);
    EXPECT_LT(refined.Lo, 0.1);
    EXPECT_GT(refined.Hi, 0.6);
    EXPECT_LT(refined.Hi, 0.75); // 0.1 s of margin
}

// A take of room noise alone: the refined locator finds no speech, the
// markers cover the whole take (up to its last sample, not the record time's
// end) and the take line says so; with the standard locator it only says the
// take is very quiet, and a take with speech gets no line.
TEST(DlgRecordLocator, NoSpeechIsMarkedWholeAndNamed) {
    MessageCapture boxes;
    std::vector<uint8_t> room(size_t(3 * 11025));
    for (size_t i = 0; i < room.size(); ++i)
        room[i] = uint8_t(127 + (i * 7919 + i / 5) % 3); // one count either way
    struct Case {
        std::vector<uint8_t> input;
        int locator;
        const char* line;
    };
    for (const Case& c : {Case{room, LOCATOR_REFINED, "No speech found"},
                          Case{room, LOCATOR_SPEC, "Very quiet"},
                          Case{BurstInput(3.0, 0.5, 1.0), LOCATOR_REFINED, ""}}) {
        WriteBytes(InFile(), c.input);
        DlgRecord d(NewFolder("nospeech").c_str(), kNames, 1);
        RECORD_OPTIONS options;
        options.iLocator = c.locator;
        options.bLevelMeter = 1;
        d.SetOptions(options);
        runWith(d, [&] {
            recordToTheEnd(d);
            const CRngFlt marks = d.GetMarkedTimes();
            SOFTCHAN_WAVE* w = d.GetWaveChan();
            ASSERT_NE(w, nullptr);
            const float last = w->TimeOfIndex(std::min(long(w->GetLastSavedSample()),
                                                       w->RtnNel() - 1));
            EXPECT_EQ(text(d, DlgRecord::IDC_STATIC_TAKE), c.line) << c.locator;
            EXPECT_LE(marks.Hi, last) << c.locator;
            if (c.locator == LOCATOR_REFINED && *c.line) {
                EXPECT_EQ(marks.Lo, 0.0f);
                EXPECT_EQ(marks.Hi, last);
            }
            d.EndDialog(IDCANCEL);
        });
    }
    EXPECT_TRUE(boxes.texts.empty()) << boxes.last();
}

// Stopped right after the first buffer of a 10-s record time, in the middle
// of the speech: neither locator puts the end marker after the last sample
// captured.
TEST(DlgRecordLocator, MarkersStayWithinTheSamplesCaptured) {
    MessageCapture boxes;
    for (int locator : {LOCATOR_SPEC, LOCATOR_REFINED}) {
        WriteBytes(InFile(), BurstInput(12.0, 0.0, 3.0));
        DlgRecord d(NewFolder("stopped").c_str(), kNames, 1);
        RECORD_OPTIONS options;
        options.iLocator = locator;
        d.SetOptions(options);
        runWith(d, [&] {
            d.m_listTime.SetCurSel(2); // 10 sec
            click(d, DlgRecord::IDC_BUTTON_START);
            SOFTCHAN_WAVE* w = d.GetWaveChan();
            EXPECT_TRUE(PumpUntil([&] { return w && w->GetLastSavedSample() >= 0; }));
            click(d, DlgRecord::IDC_BUTTON_STOP);
            EXPECT_EQ(d.m_bRecording, 0);
            if (w && w->GetLastSavedSample() >= 0) {
                const long last = std::min(long(w->GetLastSavedSample()), w->RtnNel() - 1);
                EXPECT_LT(last, w->RtnNel() - 1); // stopped early
                const CRngFlt marks = d.GetMarkedTimes();
                EXPECT_LE(marks.Hi, w->TimeOfIndex(last)) << locator;
                EXPECT_GT(marks.Hi, 0.1f) << locator;
            }
            d.EndDialog(IDCANCEL);
        });
    }
    EXPECT_TRUE(boxes.texts.empty()) << boxes.last();
}
