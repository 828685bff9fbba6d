// What the studio's keys do (StudioKeys.h lists them).
#include "base/MessageBox.h"
#include "studio/StudioWindow.h"
#include <climits>

namespace {
// Timer id of the count-in; CountInTick kills timer 1 directly, so this value must stay 1.
constexpr unsigned kCountInTimer = 1;
// Indexed by m_filter in the order NextFilter cycles through; the four entries match the modulus 4
// there.
const char* kFilterNames[] = {"all prompts", "prompts to do", "flagged prompts", "prompts with a cut take"};
} // namespace

// Record and Again share one toggle. During a count-in either key cancels it. While recording,
// only Record stops the take; Again then does nothing. Otherwise a count-in of at least one second
// begins, or the take starts at once.
void StudioWindow::Act(STUDIO_ACTION action) {
    switch (action) {
    case STUDIO_ACTION::Record:
    case STUDIO_ACTION::Again:
        if (CountingIn()) {
            m_notify->KillTimer(kCountInTimer);
            m_nCountIn = 0;
            Refresh();
        } else if (m_bRecording) {
            if (action == STUDIO_ACTION::Record) StopTake(false);
        } else if (m_options.fCountIn >= 1.0) {
            // The +1 is spent by the immediate CountInTick, which decrements before it shows
            // anything. With fCountIn 3.0 the value is 4: this tick shows "Get ready: 3", the 1 s
            // timer shows 2 and 1, and the take starts when it reaches 0. A fraction is dropped,
            // so 2.7 counts in two seconds.
            m_nCountIn = int(m_options.fCountIn) + 1;
            CountInTick();
            m_notify->SetTimer(kCountInTimer, 1000);
        } else {
            StartTake();
        }
        return;
    case STUDIO_ACTION::Accept:
        // StartTake set m_strShown to the recording take, so stopping first makes Accept act on
        // the take just recorded.
        if (m_bRecording) StopTake(false);
        Accept();
        return;
    case STUDIO_ACTION::Play: Play(); return;
    case STUDIO_ACTION::Reject: Reject(); return;
    case STUDIO_ACTION::TakeUp: StepTake(-1); return;
    case STUDIO_ACTION::TakeDown: StepTake(1); return;
    case STUDIO_ACTION::PromptBack: StepPrompt(-1); return;
    case STUDIO_ACTION::PromptOn: StepPrompt(1); return;
    case STUDIO_ACTION::Filter: NextFilter(); return;
    case STUDIO_ACTION::Note: EditNote(); return;
    case STUDIO_ACTION::Help: AfxMessageBox(StudioHelpText(), MB_OK | MB_ICONINFORMATION); return;
    case STUDIO_ACTION::Close: Close(); return;
    }
}

// An index out of range is ignored. Before switching, a running take ends, a count-in is cancelled
// and playback stops, so nothing goes on working for the previous prompt.
void StudioWindow::SelectPrompt(int p) {
    if (p < 0 || p >= m_session.Count()) return;
    // A take being recorded stays its own prompt's: it ends first.
    if (m_bRecording) StopTake(false);
    if (CountingIn()) {
        m_notify->KillTimer(kCountInTimer);
        m_nCountIn = 0;
    }
    m_player.Stop();
    // Taken before m_nPrompt is overwritten. The prompt is announced only when it changed or while
    // m_bOpen is false.
    const bool changed = p != m_nPrompt;
    m_nPrompt = p;
    // The chosen take, else the latest one, else none.
    const TAKE_ROW* chosen = m_session.ChosenOf(p);
    const auto takes = Takes();
    if (chosen) ShowTake(chosen->strTake);
    else if (!takes.empty()) ShowTake(takes.back()->strTake);
    else ShowNoTake();
    Refresh();
    if (changed || !m_bOpen) {
        const PROMPT_ITEM& item = m_session.Prompts()[size_t(p)];
        // The number is 1-based: p 0 of 20 prompts reads "Prompt 1 of 20: ".
        m_frame.Announce(CStudioFrame::PART_PROMPT, "Prompt " + std::to_string(p + 1) + " of " +
                                                       std::to_string(m_session.Count()) + ": " +
                                                       item.strText);
    }
}

// Accept needs a logged row for the shown take and asks before accepting a cut or rejected take.
// It saves the marked range, or the whole take when nothing is marked, then moves to the next
// prompt still to do.
void StudioWindow::Accept() {
    const PROMPT_ITEM& item = m_session.Prompts()[size_t(m_nPrompt)];
    const TAKE_ROW* row = m_session.RowOf(m_strShown);
    if (!row) {
        SetState(item.strId + ": no take to accept - Space records one", kIdleRgb);
        return;
    }
    if (row->bCut &&
        AfxMessageBox("This take was cut at the limit: speech went on when it reached " +
                          std::to_string(int(m_options.fMaxSeconds)) + " s.\nAccept it all the same?",
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (row->strStatus == TAKE_LOG::kRejected &&
        AfxMessageBox("This take was rejected.\nAccept it all the same?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    long first = 0, last = 0;
    // Without a marked range, 0 to LONG_MAX is passed to stand for the whole take.
    if (!MarkedSamples(first, last)) first = 0, last = LONG_MAX;
    std::string why;
    // A true return means the save failed; why then holds the reason, and the prompt stays
    // selected.
    if (m_session.Accept(m_nPrompt, m_strShown, first, last, why)) {
        AfxMessageBox("The take could not be saved as " + item.strFile + ".\n" + why,
                      MB_OK | MB_ICONEXCLAMATION);
        Refresh();
        return;
    }
    // A negative result means no prompt is left to do, so the done message replaces moving on.
    const int next = m_session.NextToDo(m_nPrompt);
    m_frame.Announce(CStudioFrame::PART_STATE, "Take accepted for " + item.strId);
    if (next < 0) {
        Refresh();
        SetState("All " + std::to_string(m_session.Count()) + " prompts have a chosen take", 0xb0e0b0);
    } else {
        SelectPrompt(next);
    }
}

void StudioWindow::Reject() {
    // There is nothing to reject without a shown take, and a take being recorded cannot be
    // rejected.
    if (m_strShown.empty() || m_bRecording) return;
    std::string why;
    if (m_session.Reject(m_strShown, why))
        AfxMessageBox("The take could not be rejected.\n" + why, MB_OK | MB_ICONEXCLAMATION);
    Refresh();
    m_frame.Announce(CStudioFrame::PART_STATE, "Take rejected");
}

// With no take shown (k < 0), stepping forward goes to the first take and back to the last.
// Otherwise the step is clamped at the ends: with 3 takes and k 2, step +1 clamps to 2, equals k,
// and nothing happens.
void StudioWindow::StepTake(int step) {
    if (m_bRecording) return;
    const auto takes = Takes();
    if (takes.empty()) return;
    const int k = ShownIndex();
    const int next = k < 0 ? (step > 0 ? 0 : int(takes.size()) - 1)
                           : std::clamp(k + step, 0, int(takes.size()) - 1);
    if (next == k) return;
    ShowTake(takes[size_t(next)]->strTake);
    Refresh();
    m_frame.Announce(CStudioFrame::PART_TAKES,
                     "Take " + std::to_string(next + 1) + " of " + std::to_string(takes.size()));
}

// Walks in the step's direction, skipping prompts the filter hides. It stops at either end without
// wrapping, so the selection stays put when no prompt passes.
void StudioWindow::StepPrompt(int step) {
    for (int p = m_nPrompt + step; p >= 0 && p < m_session.Count(); p += step)
        if (PassesFilter(p)) {
            SelectPrompt(p);
            return;
        }
}

void StudioWindow::NextFilter() {
    // Cycles 0, 1, 2, 3 and back to 0.
    m_filter = FILTER((int(m_filter) + 1) % 4); // all, to do, flagged, cut, all
    Refresh();
    SetState(std::string("Showing ") + kFilterNames[m_filter], kIdleRgb);
}

// Notes are kept per prompt index and persisted through SaveSettings. Cancelling the dialog leaves
// the note unchanged.
void StudioWindow::EditNote() {
    const PROMPT_ITEM& item = m_session.Prompts()[size_t(m_nPrompt)];
    std::string note = m_session.notes[m_nPrompt];
    if (!m_frame.AskText("Note", "A note on " + item.strId + ":", note)) return;
    m_session.notes[m_nPrompt] = note;
    SaveSettings();
    Refresh();
}
