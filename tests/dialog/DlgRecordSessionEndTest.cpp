// What the session aids add where a new user trips: a failed save names the
// path and the system's reason under the unchanged message, the last item
// ends the list instead of starting it over, Enter presses the focused
// button (and records after "Next"), and a take cut at the record time is
// asked about before it is saved.
#include "DlgDriver.h"
#include "MessageCapture.h"
#include <QApplication>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

using namespace rectest;
namespace fs = std::filesystem;

namespace {
RECORD_OPTIONS Aids(bool on) {
    RECORD_OPTIONS o;
    o.bHelp = on;
    o.bKeyboard = on;
    return o;
}
} // namespace

// With an aid on the message gains a line "PATH: REASON"; with none it is
// exactly the standard text.
TEST(DlgRecordSessionEnd, SaveFailureNamesThePathAndTheReason) {
    struct Case {
        const char* name;
        int code;
        std::string reason;
    };
    const std::string noEntry = std::strerror(ENOENT);
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        MessageCapture boxes;
        WriteBytes(InFile(), BurstInput(3.0, 0.5, 1.0));
        const std::string folder = NewFolder("save-detail");
        const Case cases[] = {{"../a.wav", 20, "the name leads outside the folder"},
                              {"missing/x.wav", 20, noEntry},
                              {"a01.wav", 10, noEntry}}; // the folder removed
        const char* names[] = {cases[0].name, cases[1].name, cases[2].name};
        DlgRecord d(folder.c_str(), names, 3);
        d.SetOptions(Aids(on));
        runWith(d, [&] {
            recordToTheEnd(d);
            for (int i = 0; i < 3; ++i) {
                const Case& c = cases[i];
                select(d, i);
                if (c.code == 10) fs::remove_all(folder);
                click(d, DlgRecord::IDC_BUTTON_SAVE);
                const std::string path = c.code == 10 ? folder : folder + "/" + c.name;
                const std::string standard =
                    "Error Saving to Dictionary - " + std::to_string(c.code);
                EXPECT_EQ(boxes.last(), on ? standard + "\n" + path + ": " + c.reason : standard);
                EXPECT_EQ(d.m_bSaved, 0);
            }
            d.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(boxes.texts.size(), 3u);
    }
}

// "Next" on the last item with an aid on keeps the take and says the list is
// done, in the progress line when there is one, else in a box; Enter then
// presses "OK" (the item is not recorded again). Without aids "Next" clears
// the take and Enter records the last item again, as standard.
TEST(DlgRecordSessionEnd, NextOnTheLastItemEndsTheList) {
    struct Case {
        int progress, keys;
        const char* line;              // the progress line after the last "Next"
        std::vector<std::string> said; // the boxes
    };
    for (const Case& c : {Case{1, 1, "All items recorded", {}},
                          Case{0, 1, "(none)", {"All items recorded"}}, Case{0, 0, "(none)", {}}}) {
        SCOPED_TRACE(c.progress * 10 + c.keys);
        MessageCapture boxes;
        const std::vector<uint8_t> input = BurstInput(3.0, 0.5, 1.0);
        const std::string folder = NewFolder("end-of-list");
        const char* names[] = {"a01.wav", "a02.wav"};
        DlgRecord d(folder.c_str(), names, 2);
        RECORD_OPTIONS o;
        o.bProgress = c.progress;
        o.bKeyboard = c.keys;
        d.SetOptions(o);
        const int result = runWith(d, [&] {
            for (int item = 0; item < 2; ++item) {
                WriteBytes(InFile(), input);
                recordToTheEnd(d);
                click(d, DlgRecord::IDC_BUTTON_NEXT);
            }
            EXPECT_TRUE(fs::exists(folder + "/a02.wav"));
            EXPECT_EQ(d.m_listFile.GetCurSel(), 1);
            CControl* line = d.GetDlgItem(DlgRecord::IDC_STATIC_PROGRESS);
            EXPECT_EQ(line ? line->GetWindowText() : "(none)", c.line);
            EXPECT_EQ(boxes.texts, c.said);
            const bool aids = c.progress || c.keys;
            EXPECT_EQ(d.GetWaveChan() != nullptr, aids); // the take stays
            WriteBytes(InFile(), input);
            d.m_listFile.GetWidget()->setFocus();
            QTest::keyClick(d.m_listFile.GetWidget(), Qt::Key_Return);
            EXPECT_EQ(d.m_bRecording, aids ? 0 : 1);
            if (d.m_bRecording) {
                ASSERT_TRUE(PumpUntil([&] { return !d.m_bRecording; }));
                d.EndDialog(IDCANCEL);
            }
        });
        EXPECT_EQ(result, (c.progress || c.keys) ? IDOK : IDCANCEL);
    }
}

// With the keys on, Enter on a focused button presses it; in the list it
// still presses "Record". After "Next" (focused, as a click leaves it) Enter
// records the item now shown instead of pressing "Next" again.
TEST(DlgRecordSessionEnd, EnterPressesTheFocusedButton) {
    MessageCapture boxes;
    WriteBytes(InFile(), BurstInput(3.0, 0.5, 1.0));
    const char* names[] = {"a01", "a02", "a03"};
    DlgRecord d(NewFolder("enter").c_str(), names, 3);
    d.SetOptions(Aids(true));
    runWith(d, [&] {
        recordToTheEnd(d);
        QWidget* play = d.GetDlgItem(DlgRecord::IDC_BUTTON_PLAY)->GetWidget();
        d.GetSafeHwnd()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.GetSafeHwnd()));
        play->setFocus();
        QTest::keyClick(play, Qt::Key_Return);
        EXPECT_EQ(d.m_bRecording, 0);
        EXPECT_EQ(d.m_bPlaying.load(), 1);
        ASSERT_TRUE(PumpUntil([&] { return !d.m_bPlaying; }));
        QTest::keyClick(d.m_listFile.GetWidget(), Qt::Key_Return);
        EXPECT_EQ(d.m_bRecording, 1);
        ASSERT_TRUE(PumpUntil([&] { return !d.m_bRecording; }));
        QWidget* next = d.GetDlgItem(DlgRecord::IDC_BUTTON_NEXT)->GetWidget();
        next->setFocus();
        QTest::keyClick(next, Qt::Key_Return);
        ASSERT_EQ(d.m_listFile.GetCurSel(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(d.m_listFile.GetCurSel(), 1);
        EXPECT_EQ(d.m_bRecording, 1);
        ASSERT_TRUE(PumpUntil([&] { return !d.m_bRecording; }));
        d.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(boxes.texts.empty()) << boxes.last();
}

// A take whose speech runs to the end of the record time is "Cut at the
// limit" with a session aid on: the take line says so and "Next" (Autosave)
// asks before saving it; No (the default) saves nothing and stays. A take
// that ends in silence is saved without a question, and the standard dialog
// saves either without one.
TEST(DlgRecordSessionEnd, TakeCutAtTheRecordTimeIsAskedAboutBeforeAutosave) {
    struct Case {
        int aids, locator;
        double burstEnd; // seconds; the record time is 2 s
        int answer;
        bool asked, saved;
    };
    const std::string question = "The take of a01.wav ran to the end of the record time with "
                                 "speech still going: its end may be cut off.\nSave it as "
                                 "a01.wav all the same?";
    for (const Case& c : {Case{1, LOCATOR_REFINED, 2.5, IDOK, true, false},
                          Case{1, LOCATOR_SPEC, 2.5, IDOK, true, false},
                          Case{1, LOCATOR_REFINED, 2.5, IDYES, true, true},
                          Case{1, LOCATOR_REFINED, 1.0, IDOK, false, true},
                          Case{0, LOCATOR_REFINED, 2.5, IDOK, false, true}}) {
        SCOPED_TRACE(std::to_string(c.aids) + " " + std::to_string(c.locator) + " " +
                     std::to_string(c.burstEnd) + " " + std::to_string(c.answer));
        MessageCapture boxes;
        boxes.answer = c.answer;
        WriteBytes(InFile(), BurstInput(3.0, 0.5, c.burstEnd));
        const std::string folder = NewFolder("cut");
        const char* names[] = {"a01.wav", "a02.wav"};
        DlgRecord d(folder.c_str(), names, 2);
        RECORD_OPTIONS o;
        o.bLevelMeter = c.aids;
        o.iLocator = c.locator;
        d.SetOptions(o);
        runWith(d, [&] {
            recordToTheEnd(d);
            CControl* line = d.GetDlgItem(DlgRecord::IDC_STATIC_TAKE);
            EXPECT_EQ(line ? line->GetWindowText() : "", c.asked ? "Cut at the limit" : "");
            if (line) { // drawn whole
                EXPECT_LE(line->GetWidget()->sizeHint().width(), line->GetWidget()->width());
            }
            click(d, DlgRecord::IDC_BUTTON_NEXT);
            EXPECT_EQ(d.m_listFile.GetCurSel(), c.saved ? 1 : 0);
            d.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(boxes.texts, c.asked ? std::vector<std::string>{question} : std::vector<std::string>{});
        EXPECT_EQ(fs::exists(folder + "/a01.wav"), c.saved);
    }
}
