// The dialog to assistive technology through Qt's accessibility interfaces
// (the AT-SPI walk of the running program is tests/dialog/accessibility-tree),
// and the focus frames of the lists and the graph as drawn.
#include "DlgDriver.h"
#include "MessageCapture.h"
#include "graph/GraphWnd.h"
#include "graph/LevelMeterWnd.h"
#include <QAccessible>
#include <gtest/gtest.h>

using namespace rectest;

namespace {
// Records a failure without ending the test when Qt has no interface for the widget; the result is
// returned either way.
QAccessibleInterface* Accessible(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    EXPECT_NE(a, nullptr);
    return a;
}

// Pixels of colour c in the three-pixel ring inside the widget's edge.
int RingPixels(const QImage& img, QRgb c) {
    // Counts pixels of colour c within three pixels of any edge; for a 100 by 20 image the ring
    // holds 2000 - 94 * 14 = 684 pixels.
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const bool ring = x < 3 || y < 3 || x >= img.width() - 3 || y >= img.height() - 3;
            // The bool adds 1 only when the pixel is in the ring and has the colour.
            n += ring && img.pixel(x, y) == c;
        }
    return n;
}
} // namespace

TEST(DlgRecordAccess, ListsGraphAndMeterAreNamedAndDescribed) {
    MessageCapture boxes;
    // Capture input of 3 s with a burst, so the 2 s recording below has something for the analysis
    // to mark.
    WriteBytes(InFile(), BurstInput(3.0, 0.5, 1.0));
    const std::string folder = NewFolder("access");
    // An existing file for a02 makes its list entry read "a02, recorded" before anything is
    // recorded.
    WriteBytes(folder + "/a02", {1});
    const char* names[] = {"a01", "a02", "a03"};
    DlgRecord d(folder.c_str(), names, 3);
    RECORD_OPTIONS o;
    o.bProgress = o.bLevelMeter = 1;
    d.SetOptions(o);
    runWith(d, [&] {
        QAccessibleInterface* items = Accessible(d.m_listFile.GetWidget());
        EXPECT_EQ(items->text(QAccessible::Name), "Items");
        EXPECT_EQ(Accessible(d.m_listTime.GetWidget())->text(QAccessible::Name), "Record time");
        ASSERT_EQ(items->childCount(), 3);
        EXPECT_EQ(items->child(0)->text(QAccessible::Name), "a01");
        EXPECT_EQ(items->child(1)->text(QAccessible::Name), "a02, recorded");
        QAccessibleInterface* graph = Accessible(d.m_pGraphWnd->GetSafeHwnd());
        EXPECT_EQ(graph->role(), QAccessible::Chart);
        EXPECT_EQ(graph->text(QAccessible::Name), "Volume graph");
        // With no channels yet, the graph describes itself as having no recording.
        EXPECT_EQ(graph->text(QAccessible::Description), "No recording");
        QAccessibleInterface* meter = Accessible(d.m_pLevelWnd->GetSafeHwnd());
        EXPECT_EQ(meter->text(QAccessible::Name), "Level meter");

        // The default time choice records 2 s, hence "2.0 s" in the expected description.
        recordToTheEnd(d);
        // The expected text is built from the graph's own markers, so it holds wherever the
        // analysis put them.
        const CRngFlt m = d.m_pGraphWnd->GetSaveTimes();
        char want[160];
        std::snprintf(want, sizeof want,
                      "Recording of 2.0 s; start marker at %.2f s, end marker at %.2f s",
                      double(m.Lo), double(m.Hi));
        EXPECT_EQ(graph->text(QAccessible::Description).toStdString(), want);
        EXPECT_EQ(meter->text(QAccessible::Description).toStdString(),
                  d.m_pLevelWnd->GetDisplayText());
        // Without this, the equality above would also pass with both texts empty.
        EXPECT_FALSE(d.m_pLevelWnd->GetDisplayText().empty());
        click(d, DlgRecord::IDC_BUTTON_SAVE);
        // Saving the recording for the current item a01 adds ", recorded" to its accessible name.
        EXPECT_EQ(items->child(0)->text(QAccessible::Name), "a01, recorded");
        d.EndDialog(IDCANCEL);
    });
    // Message boxes shown during the run are captured; this test expects none.
    EXPECT_TRUE(boxes.texts.empty()) << boxes.last();
}

// A focused list or graph is framed in the highlight colour; without the
// focus it is not.
TEST(DlgRecordAccess, FocusedListsAndGraphAreFramed) {
    MessageCapture boxes;
    WriteBytes(InFile(), BurstInput(3.0, 0.5, 1.0));
    const char* names[] = {"a01", "a02"};
    DlgRecord d(NewFolder("focus").c_str(), names, 2);
    RECORD_OPTIONS o;
    o.bKeyboard = 1; // the graph takes the focus
    d.SetOptions(o);
    runWith(d, [&] {
        recordToTheEnd(d);
        // Focus changes are checked only once the dialog is the active window.
        d.GetSafeHwnd()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.GetSafeHwnd()));
        QWidget* ok = d.GetDlgItem(IDOK)->GetWidget();
        for (QWidget* w :
             {d.m_listFile.GetWidget(), d.m_listTime.GetWidget(), d.m_pGraphWnd->GetSafeHwnd()}) {
            const QRgb highlight = w->palette().color(QPalette::Highlight).rgb();
            // Measured first with the focus on OK: the highlight colour may already be in the
            // ring, so only the gain with focus counts.
            ok->setFocus();
            ASSERT_TRUE(PumpUntil([&] { return ok->hasFocus(); }));
            const int without = RingPixels(w->grab().toImage(), highlight);
            // Focus arrives as it would by the Tab key.
            w->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(PumpUntil([&] { return w->hasFocus(); }));
            const QImage shot = w->grab().toImage();
            // For a 200 by 100 widget the gain must exceed 300 of the 596 pixels on the outermost
            // edge.
            const int with = RingPixels(shot, highlight);
            // Most of the ring's outer pixels.
            EXPECT_GT(with - without, shot.width() + shot.height())
                << w->accessibleName().toStdString();
        }
        // Cancel ends the modal loop, so no save is made at the end.
        d.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(boxes.texts.empty()) << boxes.last();
}
