// A prompt script: the pane above the graph with the current item's text in
// large type, its id and position and an instruction line; the window can be
// resized (the pane and the graph take the room, the buttons keep their size,
// the standard size is the smallest); after the last item has been saved the
// pane says how the list stands: all recorded, or how many are.
#include "graph/CounterWnd.h"
#include "graph/GraphWnd.h"
#include "platform/PromptPane.h"
#include "platform/SystemMetrics.h"
#include "dialog/DlgRecord.h"
#include <algorithm>

namespace {
// Over the graph's place, in dialog units; OnSize gives it its share.
const DLGITEMTEMPLATE kPane = {DlgRecord::IDC_PROMPT, DlgItemKind::Prompt, "", 0, 15, 99, 279, 40};
// The pane's share of the room the pane and the graph have; the pixels between them.
constexpr double kPaneShare = 0.45;
constexpr int kGap = 4;
// The first window size: this share of the screen, at least the standard size.
constexpr double kScreenShare = 0.75;

// How a control moves when the window grows by dx, dy: by dx * x / 2 and dy * y.
struct ANCHOR {
    int id;
    int x, y;
};
constexpr ANCHOR kAnchors[] = {
    {DlgRecord::IDC_BUTTON_NEXT, 2, 1},    {DlgRecord::IDC_BUTTON_START, 2, 1},
    {DlgRecord::IDC_BUTTON_STOP, 2, 1},    {DlgRecord::IDC_BUTTON_PLAY, 2, 1},
    {DlgRecord::IDC_BUTTON_SAVE, 2, 1},    {DlgRecord::IDC_CHECK_AUTOSAVE, 2, 1},
    {DlgRecord::IDC_COUNTER_FRAME, 2, 0},  {IDOK, 1, 1},
    {DlgRecord::IDC_BUTTON_HELP, 0, 1},    {DlgRecord::IDC_STATIC_PROGRESS, 0, 1},
};

CRect Moved(CRect r, int dx, int dy) {
    r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
    return r;
}
} // namespace

std::vector<NAME_PROBLEM> DlgRecord::SetScript(const std::vector<PROMPT_ITEM>& items,
                                               const std::string& instructions) {
    std::vector<ITEM_NAME> names;
    for (const PROMPT_ITEM& item : items) names.push_back({item.strFile, item.nLine});
    std::vector<NAME_PROBLEM> problems = ItemNames::Check(names, false);
    for (const PROMPT_ITEM& item : items)
        if (item.strText.empty())
            problems.push_back({item.nLine, 0, "line " + std::to_string(item.nLine) + ": the text is empty"});
    if (!problems.empty()) return problems;
    m_script = items;
    m_arrFiles.clear();
    for (const PROMPT_ITEM& item : items) m_arrFiles.push_back(item.strFile);
    m_strInstructions = instructions;
    m_bScript = true;
    return {};
}

const std::string& DlgRecord::ItemText(int index) const {
    static const std::string none;
    return index >= 0 && index < int(m_script.size()) ? m_script[size_t(index)].strText : none;
}

CPromptPane* DlgRecord::PromptPane() {
    return dynamic_cast<CPromptPane*>(GetDlgItem(IDC_PROMPT));
}

void DlgRecord::InitPrompt() {
    if (!m_bScript) return;
    const CRect standard = MapDialogRect(0, 0, 350, 215);
    m_cxStandard = standard.Width(), m_cyStandard = standard.Height();
    for (const ANCHOR& a : kAnchors)
        if (CControl* c = GetDlgItem(a.id)) m_layout.emplace_back(a.id, c->GetClientRectInParent());
    if (CControl* c = GetDlgItem(IDC_GRAPH_FRAME)) m_rcGraph = c->GetClientRectInParent();
    if (CControl* c = GetDlgItem(IDC_COUNTER_FRAME)) m_rcCounter = c->GetClientRectInParent();
    CPromptPane* pane = dynamic_cast<CPromptPane*>(AddControl(kPane));
    if (!pane) return;
    pane->SetInstruction(m_strInstructions);
    UpdatePrompt();
    SetResizable(int(GetSystemMetrics(SM_CXSCREEN) * kScreenShare),
                 int(GetSystemMetrics(SM_CYSCREEN) * kScreenShare));
}

void DlgRecord::OnSize(int cx, int cy) {
    if (!m_bScript || m_layout.empty()) return;
    const int dx = std::max(0, cx - m_cxStandard), dy = std::max(0, cy - m_cyStandard);
    for (const auto& [id, rect] : m_layout)
        for (const ANCHOR& a : kAnchors)
            if (a.id == id)
                if (CControl* c = GetDlgItem(id)) c->MoveWindow(Moved(rect, dx * a.x / 2, dy * a.y));
    if (m_pCounterWnd) m_pCounterWnd->MoveWindow(Moved(m_rcCounter, dx, 0));
    // The graph's place, grown with the window, shared by the pane and the graph.
    CRect room = m_rcGraph;
    room.right += dx, room.bottom += dy;
    const int paneHeight = int(room.Height() * kPaneShare);
    CRect graph = room;
    graph.top += paneHeight + kGap;
    if (CPromptPane* pane = PromptPane()) pane->MoveWindow({room.left, room.top, room.right, room.top + paneHeight});
    if (CControl* frame = GetDlgItem(IDC_GRAPH_FRAME)) frame->MoveWindow(graph);
    if (m_pGraphWnd) m_pGraphWnd->MoveWindow(graph);
}

void DlgRecord::UpdatePrompt() {
    CPromptPane* pane = PromptPane();
    if (!pane) return;
    const int sel = m_listFile.GetCurSel(), count = int(m_script.size());
    const std::string m = std::to_string(count);
    if (sel < 0 || sel >= count) {
        pane->SetPosition("");
        pane->SetPrompt("");
        return;
    }
    pane->SetPosition(m_script[size_t(sel)].strId + "    " + std::to_string(sel + 1) + " of " + m);
    if (!m_bListDone) return pane->SetPrompt(m_script[size_t(sel)].strText);
    // As the progress line says it: all only when every item has its file.
    const std::vector<bool> done = RecordedItems();
    const std::string n = std::to_string(std::count(done.begin(), done.end(), true));
    pane->SetPrompt(n == m ? "All " + m + " items recorded"
                           : "End of the list: " + n + " of " + m + " recorded");
}

void DlgRecord::UpdateLastItem(bool saved) {
    if (!m_bScript) return;
    const int sel = m_listFile.GetCurSel();
    const bool last = sel >= 0 && sel == m_listFile.GetCount() - 1;
    m_bListDone = last && (saved || m_bListDone);
    UpdatePrompt();
}
