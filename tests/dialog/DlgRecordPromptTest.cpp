// The record dialog with a prompt script, as the speaker sees it: the text
// drawn large inside the pane (English, Arabic, Chinese, a 500-character
// sentence) at common screen sizes, the position following Next, the list
// and the keyboard, the resizable window, the end of the list. Without a
// script the dialog is drawn exactly as before (tests/data/record-standard.png
// was grabbed from the dialog as it was before scripts existed, by the same
// steps as the test).
#include "DlgDriver.h"
#include "MessageCapture.h"
#include "graph/GraphTestSupport.h"
#include "platform/PromptPane.h"
#include <QApplication>
#include <filesystem>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QWidget>
#include <gtest/gtest.h>

using namespace rectest;

namespace {
const std::string kLong = [] {
    std::string s;
    while (s.size() < 500) s += "The quick brown fox jumps over the lazy dog near the river bank. ";
    return s.substr(0, 500);
}();
// Item 0 English, 1 Arabic, 2 Chinese, 3 the long sentence; then 296 more.
std::vector<PROMPT_ITEM> MixedScript(int count = 300) {
    const std::string texts[] = {"Please call Stella. Ask her to bring these things with her from the store.",
                                 "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD9\x83\xD9\x85 "
                                 "\xD9\x81\xD9\x8A \xD8\xA7\xD9\x84\xD8\xA8\xD9\x8A\xD8\xAA",
                                 "\xE4\xBB\x8A\xE5\xA4\xA9\xE5\xA4\xA9\xE6\xB0\x94\xE5\xBE\x88"
                                 "\xE5\xA5\xBD\xE3\x80\x82",
                                 kLong};
    std::vector<PROMPT_ITEM> items;
    for (int i = 0; i < count; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "s%03d", i + 1);
        items.push_back({id, std::string(id) + ".wav", texts[i % 4], i + 1});
    }
    return items;
}

QRect ToQ(const CRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The prompt's pixels in the window's grab: some inside the prompt's
// rectangle, none in a band along its edge (text that does not fit is cut off
// there). The prompt's colour is drawn nowhere else in the pane.
void ExpectPromptDrawnInside(DlgRecord& d, const std::string& what, double least = 2.0) {
    CPromptPane* pane = d.PromptPane();
    ASSERT_NE(pane, nullptr);
    const QImage shot = d.GetSafeHwnd()->grab().toImage();
    const QRect paneRect = ToQ(pane->GetClientRectInParent());
    const QRect text = ToQ(pane->PromptRect()).translated(paneRect.topLeft());
    EXPECT_TRUE(paneRect.contains(text)) << what;
    // In device pixels of the grab.
    const qreal k = shot.devicePixelRatio();
    const QRect inDevice(QPoint(int(text.left() * k), int(text.top() * k)),
                         QSize(int(text.width() * k), int(text.height() * k)));
    const COLORREF ink = RGB(CPromptPane::kTextRgb[0], CPromptPane::kTextRgb[1], CPromptPane::kTextRgb[2]);
    EXPECT_GT(CountColor(shot, ink, inDevice), 20) << what;
    const int band = int(4 * k);
    const QRect inner = inDevice.adjusted(band, band, -band, -band);
    EXPECT_EQ(CountColor(shot, ink, inDevice) - CountColor(shot, ink, inner), 0)
        << what << ": text reaches the edge of " << text.width() << "x" << text.height();
    EXPECT_GE(pane->PromptScale(), least) << what;
}

// The text the pane's prompt label draws.
std::string ShownPrompt(DlgRecord& d) {
    const auto labels = d.PromptPane()->GetWidget()->findChildren<QLabel*>();
    return labels.isEmpty() ? "" : labels.back()->text().toStdString();
}

// Runs body in a dialog over a script, sized cx x cy.
void WithScript(const std::vector<PROMPT_ITEM>& items, int cx, int cy,
                const std::function<void(DlgRecord&)>& body, const RECORD_OPTIONS& o = {}) {
    DlgRecord d(NewFolder("prompt").c_str(), nullptr, 0);
    d.SetOptions(o);
    ASSERT_TRUE(d.SetScript(items, "Read each sentence aloud, at your normal pace.").empty());
    runWith(d, [&] {
        if (cx > 0) d.GetSafeHwnd()->resize(cx, cy);
        PumpFor(50);
        body(d);
        d.EndDialog(IDCANCEL);
    });
}
} // namespace

// At the smallest size (the standard one) the type may shrink to the
// dialog's own, and the long sentence, which does not fit even then, ends
// with an ellipsis inside the pane instead of being cut off unseen.
TEST(DlgRecordPrompt, TextIsDrawnLargeInsideThePaneAtScreenSizes) {
    MessageCapture boxes;
    for (QSize size : {QSize(1, 1), QSize(1280, 800), QSize(1920, 1080)})
        WithScript(MixedScript(), size.width(), size.height(), [&](DlgRecord& d) {
            for (int item = 0; item < 4; ++item) {
                select(d, item);
                PumpFor(20);
                ExpectPromptDrawnInside(d, std::to_string(size.width()) + " item " + std::to_string(item),
                                        size.width() == 1 ? 1.0 : 2.0);
                const bool cut = size.width() == 1 && item == 3;
                EXPECT_EQ(ShownPrompt(d).ends_with("\u2026"), cut) << ShownPrompt(d);
                if (!cut) {
                    EXPECT_EQ(ShownPrompt(d), d.ItemText(item));
                }
            }
            select(d, 0);
            PumpFor(20);
            if (size.width() == 1280) WriteDocPicture(d.GetSafeHwnd()->grab().toImage(), "record-script.png");
        });
    EXPECT_TRUE(boxes.texts.empty()) << boxes.last();
}

// The same at twice the scale, in a process of its own (the scale is read at start).
TEST(DlgRecordPrompt, TextIsDrawnInsideThePaneAtScaleTwo) {
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == "2") {
        WithScript(MixedScript(), 1280, 800, [&](DlgRecord& d) {
            for (int item = 0; item < 4; ++item) {
                select(d, item);
                PumpFor(20);
                ExpectPromptDrawnInside(d, "scaled item " + std::to_string(item));
            }
        });
        return;
    }
    QProcess p;
    QStringList env = QProcess::systemEnvironment();
    env << "QT_SCALE_FACTOR=2";
    p.setEnvironment(env);
    p.start(QApplication::applicationFilePath(),
            {"--gtest_filter=DlgRecordPrompt.TextIsDrawnInsideThePaneAtScaleTwo"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = p.readAllStandardOutput();
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

TEST(DlgRecordPrompt, ArabicAndChineseAreDrawnAsGlyphsNotBoxes) {
    // Two different characters give two different pictures; missing glyphs
    // would be drawn as the same empty box.
    auto picture = [](const std::string& text) {
        QImage img;
        WithScript({{"a", "a.wav", text, 1}}, 800, 600, [&](DlgRecord& d) {
            img = d.GetSafeHwnd()->grab().toImage().copy(ToQ(d.PromptPane()->GetClientRectInParent()));
        });
        return img;
    };
    for (auto [one, two] : {std::pair<std::string, std::string>{"\xE4\xB8\xAD", "\xE6\x96\x87"},
                            {"\xD8\xB3", "\xD9\x84"}}) {
        const QImage a = picture(one), b = picture(two);
        ASSERT_FALSE(a.isNull());
        EXPECT_NE(a, b) << one << " and " << two << " look the same";
    }
}

TEST(DlgRecordPrompt, PositionFollowsNextListAndKeyboard) {
    RECORD_OPTIONS o;
    o.bKeyboard = 1;
    WithScript(MixedScript(), 1280, 800, [&](DlgRecord& d) {
        CPromptPane* pane = d.PromptPane();
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->GetPosition(), "s001    1 of 300");
        EXPECT_EQ(pane->GetPrompt(), d.ItemText(0));
        EXPECT_EQ(pane->GetInstruction(), "Read each sentence aloud, at your normal pace.");
        click(d, DlgRecord::IDC_BUTTON_NEXT);
        EXPECT_EQ(pane->GetPosition(), "s002    2 of 300");
        EXPECT_EQ(pane->GetPrompt(), d.ItemText(1));
        QTest::keyClick(d.GetSafeHwnd(), Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(pane->GetPosition(), "s003    3 of 300");
        auto* list = qobject_cast<QListWidget*>(d.m_listFile.GetWidget());
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(pane->GetPosition(), "s004    4 of 300");
        EXPECT_EQ(pane->GetPrompt(), kLong);
        select(d, 149);
        EXPECT_EQ(pane->GetPosition(), "s150    150 of 300");
        EXPECT_EQ(d.m_strFile, "s150.wav");
    }, o);
}

TEST(DlgRecordPrompt, ResizingGrowsThePaneAndTheGraphNotTheButtons) {
    WithScript(MixedScript(8), 0, 0, [&](DlgRecord& d) {
        QWidget* w = d.GetSafeHwnd();
        const QSize least = w->minimumSize();
        EXPECT_EQ(least, QSize(d.MapDialogRect(0, 0, 350, 215).Width(), d.MapDialogRect(0, 0, 350, 215).Height()));
        auto sizes = [&] {
            PumpFor(20);
            return std::vector<QRect>{ToQ(d.PromptPane()->GetClientRectInParent()),
                                      ToQ(d.GetDlgItem(DlgRecord::IDC_GRAPH_FRAME)->GetClientRectInParent()),
                                      ToQ(d.GetDlgItem(DlgRecord::IDC_BUTTON_START)->GetClientRectInParent()),
                                      ToQ(d.GetDlgItem(IDOK)->GetClientRectInParent())};
        };
        w->resize(least);
        const auto small = sizes();
        w->resize(least.width() + 400, least.height() + 300);
        const auto big = sizes();
        EXPECT_EQ(w->size(), QSize(least.width() + 400, least.height() + 300));
        EXPECT_EQ(big[0].width(), small[0].width() + 400);
        EXPECT_GT(big[0].height(), small[0].height() + 100);
        EXPECT_EQ(big[1].width(), small[1].width() + 400);
        EXPECT_GT(big[1].height(), small[1].height() + 100);
        EXPECT_LT(big[0].bottom(), big[1].top()); // the pane above the graph
        for (int i : {2, 3}) EXPECT_EQ(big[i].size(), small[i].size());
        EXPECT_EQ(big[2].topLeft(), small[2].topLeft() + QPoint(400, 300));
        EXPECT_LE(big[2].right(), w->width());
        w->resize(100, 100); // never below the standard size
        EXPECT_EQ(w->size(), least);
    });
}

// After the last item is saved the pane says how the list stands, as the
// progress line does: all recorded only when every item has its file.
TEST(DlgRecordPrompt, AfterTheLastItemIsSavedThePaneSaysHowTheListStands) {
    MessageCapture boxes;
    WriteBytes(InFile(), BurstInput(3.0, 0.5, 1.0));
    for (auto [before, said] : {std::pair<int, const char*>{0, "End of the list: 1 of 3 recorded"},
                                {2, "All 3 items recorded"}})
        WithScript(MixedScript(3), 1280, 800, [&](DlgRecord& d) {
            for (int i = 0; i < before; ++i) WriteBytes(d.m_strFolder + "s00" + std::to_string(i + 1) + ".wav", {1});
            CPromptPane* pane = d.PromptPane();
            select(d, 2);
            recordToTheEnd(d);
            EXPECT_EQ(pane->GetPrompt(), d.ItemText(2)); // recorded, not yet saved
            click(d, DlgRecord::IDC_BUTTON_NEXT);        // saves (Autosave), stays at the end
            EXPECT_EQ(d.m_listFile.GetCurSel(), 2);
            EXPECT_EQ(pane->GetPrompt(), said);
            EXPECT_EQ(ShownPrompt(d), said);
            EXPECT_TRUE(std::filesystem::is_regular_file(d.m_strFolder + "s003.wav"));
            click(d, DlgRecord::IDC_BUTTON_NEXT);
            EXPECT_EQ(d.m_listFile.GetCurSel(), 2);
            EXPECT_EQ(pane->GetPrompt(), said);
            select(d, 0);
            EXPECT_EQ(pane->GetPrompt(), d.ItemText(0));
        });
    EXPECT_TRUE(boxes.texts.empty()) << boxes.last();
}

TEST(DlgRecordPrompt, ScriptWithBadNamesIsRefusedByTheDialog) {
    DlgRecord d("/tmp", nullptr, 0);
    const auto problems = d.SetScript({{"a", "a.wav", "x", 1}, {"A", "A.wav", "y", 2},
                                       {"s", "session.csv", "z", 3}, {"e", "e.wav", "", 4}});
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_FALSE(d.HasScript());
    EXPECT_EQ(d.ItemText(0), "");
}

TEST(DlgRecordPrompt, WithoutAScriptTheDialogIsDrawnAsBefore) {
    const char* names[] = {"a01.wav", "a02.wav", "a03.wav", "a04.wav", "a05.wav"};
    DlgRecord d(NewFolder("standard").c_str(), names, 5);
    QImage shot;
    runWith(d, [&] {
        PumpFor(50);
        EXPECT_EQ(d.PromptPane(), nullptr);
        EXPECT_EQ(d.GetSafeHwnd()->minimumSize(), d.GetSafeHwnd()->maximumSize()); // fixed size
        shot = d.GetSafeHwnd()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        d.EndDialog(IDCANCEL);
    });
    const QString ref = qEnvironmentVariable("VOK_TEST_DATA") + "/record-standard.png";
    const QImage before = QImage(ref).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(before.isNull()) << ref.toStdString();
    EXPECT_EQ(shot.size(), before.size());
    if (shot != before) shot.save(qEnvironmentVariable("VOK_BUILD_DIR") + "/record-standard-now.png");
    EXPECT_TRUE(shot == before) << "the standard dialog is drawn differently";
}
