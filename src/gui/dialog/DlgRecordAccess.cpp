// What assistive technology is told of the dialog's controls that have no
// text of their own: the two lists, the graph and the counter. Buttons, the
// check box and the lines are read by their text; the graph and the level
// meter describe themselves as they change.
#include "graph/CounterWnd.h"
#include "graph/GraphWnd.h"
#include "dialog/DlgRecord.h"

void DlgRecord::InitAccessibility() {
    m_listFile.SetAccessibleName("Items");
    m_listTime.SetAccessibleName("Record time");
    // With the session aids the lists show where the keyboard is; the
    // standard dialog keeps its look.
    if (m_options.AnySessionAid()) {
        m_listFile.ShowFocusFrame();
        m_listTime.ShowFocusFrame();
    }
    if (m_pGraphWnd) m_pGraphWnd->SetAccessible(WndRole::Chart, "Volume graph");
    if (m_pCounterWnd) m_pCounterWnd->SetAccessible(WndRole::Counter, "Seconds recorded");
    // The frame the graph was placed in is covered by it: not a control.
    if (m_pGraphWnd)
        if (CControl* frame = GetDlgItem(IDC_GRAPH_FRAME)) frame->ShowWindow(SW_HIDE);
}
