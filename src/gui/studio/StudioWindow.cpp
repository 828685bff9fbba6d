/*
 * Runs the studio window. The frame holds the prompt list, the takes, the graph and the state
 * line, and this code refills them from STUDIO_SESSION. The constructor builds the layout and key
 * handlers. Open opens the session, selects the recording device and restores where the user
 * stood, while OnClose ends a recording, stops playback and saves that place again. Key presses go
 * through the StudioKeys table to Act, and wave-in messages and the count-in timer reach the
 * window through StudioNotify.
 */
#include "studio/StudioWindow.h"
#include "graph/GraphWnd.h"
#include "platform/Application.h"
#include "sound/AudioSystem.h"
#include "widgets/UserSettings.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {
// The id of the timer that drives the count-in before a take.
constexpr unsigned kCountInTimer = 1;

std::string Fixed(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// The hex digits of s's bytes: a settings key any id can be.
std::string Hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Each byte becomes two lowercase digits, high nibble first, so "a1" gives "6131".
    for (unsigned char c : s) out += digits[c >> 4], out += digits[c & 15];
    return out;
}

std::string Absolute(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(path, ec);
    // On failure the path is used as given; normalising makes "x/./y" and "x/y" the same settings
    // key.
    return ec ? path : p.lexically_normal().string();
}
} // namespace

intptr_t StudioNotify::OnMessage(unsigned msg, uintptr_t, intptr_t lParam) {
    if (msg == kWaveIn) m_w->OnWaveIn(lParam);
    return 0;
}

void StudioNotify::OnTimer(unsigned id) {
    if (id == kCountInTimer) m_w->CountInTick();
}

StudioWindow::StudioWindow(const STUDIO_OPTIONS& options, const std::vector<PROMPT_ITEM>& prompts)
    : m_frame(options.bSpeakerView), m_options(options), m_prompts(prompts) {
    // Starting values for rate and size, handed to RateChoice and SizeChoice along with the
    // options' numbers.
    tagWAVERATE rate = RATE_48000;
    tagSAMPLESIZE size = SAMPLE_16BIT;
    RateChoice(unsigned(options.nRate), rate);
    SizeChoice(unsigned(options.nBits), size);
    // The notifier is made before the recorder, which is given StudioNotify's message id for its
    // wave-in notices.
    m_notify = std::make_unique<StudioNotify>(this);
    if (m_recorder.Create(StudioNotify::kWaveIn, 0, rate, size)) m_recorder.DeviceClose();
    m_frame.SetTitle("vokrec studio - " + options.strFolder);
    BuildLayout();
}

StudioWindow::~StudioWindow() {
    // Callbacks are cleared first, so no frame event reaches the window while it is being torn
    // down.
    m_frame.onClose = nullptr;
    m_frame.onKey = nullptr;
    m_frame.onPromptChosen = nullptr;
    // A running take ends and stays, as on close. The device chosen in Open is then restored, and
    // the session is closed last.
    if (m_bRecording) StopTake(false);
    m_player.Stop();
    if (m_bDeviceSelected) AudioSystem::SelectDevice(m_strOldDevice);
    m_session.Close();
}

void StudioWindow::BuildLayout() {
    m_pGraph = new CGraphWnd(&m_channels);
    if (m_pGraph->Create(CRect{0, 0, 400, 100}, m_frame.GraphPlace(), 1)) {
        m_frame.SetGraph(m_pGraph);
        m_pGraph->SetAccessible(WndRole::Chart, "Volume of the shown take");
        // As the dialog's keys do: Left/Right the start marker, with Shift the end.
        m_pGraph->SetKeyHandler([this](unsigned key, unsigned flags) {
            if (key != VK_LEFT && key != VK_RIGHT) return false;
            const int marker = (flags & MK_SHIFT) ? 1 : 0;
            // The step is 10 ms a press, or 100 ms with Ctrl. Marker 0 is the start, and with
            // Shift marker 1 is the end. An end marker at 1.25 s moved by Shift+Ctrl+Left goes to
            // 1.15 s, and no marker goes below 0.
            const float step = ((flags & MK_CONTROL) ? 0.1f : 0.01f) * (key == VK_LEFT ? -1 : 1);
            const CRngFlt t = m_pGraph->GetSaveTimes();
            m_pGraph->MoveMarkerTo(marker, std::max(0.0f, (marker ? t.Hi : t.Lo) + step));
            return true;
        });
    } else {
        // Without a graph m_pGraph is null, and every use below checks it.
        m_pGraph = nullptr;
    }
    m_frame.onKey = [this](const CStudioFrame::KEY& k) { return OnKey(k); };
    // Tells the frame which keys the window takes, using the same table test as OnKey, so a
    // focused graph keeps its arrow keys.
    m_frame.onKeyTaken = [this](const CStudioFrame::KEY& k) {
        STUDIO_ACTION a;
        const bool graphKey = m_pGraph && m_pGraph->HasFocus() && (k.key == VK_LEFT || k.key == VK_RIGHT);
        return !graphKey && StudioActionOf(k.key, k.flags, a);
    };
    m_frame.onPromptChosen = [this](int row) {
        if (row != m_nPrompt) SelectPrompt(row);
    };
    m_frame.onClose = [this] { OnClose(); };
}

bool StudioWindow::Open(std::string* why) {
    // The device is changed only after the session has opened, so a folder in use leaves the
    // system's device as it was.
    if (!m_session.Open(m_options.strFolder, m_prompts, m_options.strSpeaker, why)) return false;
    if (!m_options.strDevice.empty()) {
        m_strOldDevice = AudioSystem::SelectDevice(m_options.strDevice);
        m_bDeviceSelected = true;
    }
    m_bOpen = true;
    RestoreSettings();
    return true;
}

int StudioWindow::Run(const STUDIO_OPTIONS& options, const std::vector<PROMPT_ITEM>& prompts) {
    StudioWindow w(options, prompts);
    std::string why;
    if (!w.Open(&why)) {
        std::fprintf(stderr, "vokrec studio: cannot record in %s: %s\n", options.strFolder.c_str(),
                     why.c_str());
        return 3;
    }
    // Only a window run this way quits the event loop when closed; w lives until the loop returns.
    w.m_bQuitOnClose = true;
    w.Show(1024, 700);
    return CWinApp::Run();
}

int RunStudioWindow(const STUDIO_OPTIONS& options, const std::vector<PROMPT_ITEM>& prompts) {
    return StudioWindow::Run(options, prompts);
}

// ---- showing the session ----

void StudioWindow::SetState(const std::string& text, uint32_t rgb, bool announce) {
    m_frame.SetState(text, rgb);
    if (announce) m_frame.Announce(CStudioFrame::PART_STATE, text);
}

bool StudioWindow::PassesFilter(int p) const {
    switch (m_filter) {
    // FILTER_CUT keeps a prompt that has at least one take cut at the limit, whether chosen or
    // not.
    case FILTER_TODO: return !m_session.ChosenOf(p);
    case FILTER_FLAGGED: return m_session.StateOf(p) == STUDIO_SESSION::kFlagged;
    case FILTER_CUT:
        for (const TAKE_ROW* t : m_session.TakesOf(p))
            if (t->bCut) return true;
        return false;
    default: return true;
    }
}

void StudioWindow::RefreshList() {
    std::vector<std::string> rows;
    std::vector<bool> hidden;
    for (int p = 0; p < m_session.Count(); ++p) {
        const PROMPT_ITEM& item = m_session.Prompts()[size_t(p)];
        // The id first, so that typing an id jumps to it.
        rows.push_back(item.strId + "  [" + m_session.StateOf(p) + "]  " + item.strText);
        // The current prompt is never hidden, even when the filter would drop it.
        hidden.push_back(!PassesFilter(p) && p != m_nPrompt);
    }
    m_frame.SetPromptList(rows, hidden, m_nPrompt);
    // Example: "12 of 40 prompts, 3.5 min recorded", where the minutes are summed from the chosen
    // takes' saved parts.
    m_frame.SetProgress(std::to_string(m_session.ChosenCount()) + " of " +
                        std::to_string(m_session.Count()) + " prompts, " +
                        Fixed(m_session.ChosenSeconds() / 60.0, 1) + " min recorded");
}

int StudioWindow::ShownIndex() const {
    const auto takes = Takes();
    for (size_t k = 0; k < takes.size(); ++k)
        if (takes[k]->strTake == m_strShown) return int(k);
    // -1 when the shown take is not one of this prompt's takes.
    return -1;
}

void StudioWindow::RefreshTakes() {
    const TAKE_ROW* chosen = m_session.ChosenOf(m_nPrompt);
    const auto takes = Takes();
    std::vector<CStudioFrame::TAKE_ENTRY> entries;
    for (const TAKE_ROW* t : takes) {
        const TAKE_ROW& r = *m_session.RowOf(t->strTake);
        const bool isChosen = chosen && chosen->strTake == r.strTake;
        CStudioFrame::TAKE_ENTRY e;
        // The chosen take is starred and shows its saved length between its markers; other takes
        // show their whole length.
        e.text = (isChosen ? "\u2605 " : "") + std::to_string(r.nTakeNo) + "  " +
                 Fixed(isChosen ? chosen->fDuration : r.fDuration, 1) + " s  " + Fixed(r.fPeakDb, 0) + " dB";
        std::string marks;
        auto mark = [&marks](const std::string& m) { marks += (marks.empty() ? "" : ", ") + m; };
        if (r.strStatus == TAKE_LOG::kRecording) mark("recording");
        if (r.strStatus == TAKE_LOG::kRejected) mark("rejected");
        if (r.bCut) mark("cut at the limit");
        if (const STUDIO_FIGURES* f = m_session.FiguresOf(r.strTake); f && f->bNoSpeech) mark("no speech");
        if (r.bClipped) mark("clipped");
        if (const std::string drift = m_session.DriftOf(r.strTake); !drift.empty()) mark(drift);
        if (!marks.empty()) e.text += "\n" + marks;
        e.accessible = (isChosen ? "chosen take " : "take ") + e.text;
        // The chosen take is drawn in kChosenRgb, rejected ones in grey, and the rest in colour 0.
        e.rgb = isChosen ? kChosenRgb : r.strStatus == TAKE_LOG::kRejected ? 0x808080 : 0;
        entries.push_back(e);
    }
    const int shown = ShownIndex();
    m_frame.SetTakes(entries, shown);
    if (shown >= 0) {
        const TAKE_ROW& r = *m_session.RowOf(m_strShown);
        // The count is 1-based in the text: the second of three takes reads "take 2 of 3".
        std::string info = "take " + std::to_string(shown + 1) + " of " + std::to_string(takes.size());
        if (const STUDIO_FIGURES* f = m_session.FiguresOf(m_strShown); f && !f->bNoSpeech)
            info += ", level " + Fixed(f->fLevelDb, 1) + " dBFS, " + Fixed(f->fRate, 1) +
                    " characters a second";
        if (r.bCut) info += ", cut at the limit";
        m_frame.SetTakeInfo(info);
    } else {
        m_frame.SetTakeInfo(takes.empty() ? "no takes" : std::to_string(takes.size()) + " takes");
    }
}

void StudioWindow::Refresh() {
    // With no prompts m_nPrompt indexes nothing, so nothing is shown.
    if (m_session.Count() == 0) return;
    const PROMPT_ITEM& item = m_session.Prompts()[size_t(m_nPrompt)];
    m_frame.SetPrompt(item.strText);
    RefreshList();
    RefreshTakes();
    // While recording or counting in, the state line keeps what those show.
    if (!m_bRecording && !CountingIn()) {
        std::string state = item.strId + ": " + m_session.StateOf(m_nPrompt);
        const auto it = m_session.notes.find(m_nPrompt);
        if (it != m_session.notes.end() && !it->second.empty()) state += "  (note: " + it->second + ")";
        SetState(state, kIdleRgb, false);
    }
}

// ---- where the window stood, per user ----

namespace {
// The settings of a folder and script.
CUserSettings SettingsOf(const STUDIO_OPTIONS& o) {
    // Keyed by both absolute paths, so the same folder with another script gets settings of its
    // own, while relative paths to the same place share them.
    return CUserSettings("studio\n" + Absolute(o.strFolder) + "\n" + Absolute(o.strScript));
}
} // namespace

void StudioWindow::SaveSettings() {
    // Nothing is saved before Open succeeds, or when there is no prompt for m_nPrompt to name.
    if (!m_bOpen || m_session.Count() == 0) return;
    CUserSettings s = SettingsOf(m_options);
    s.Set("prompt", m_session.Prompts()[size_t(m_nPrompt)].strId);
    s.Set("take", m_strShown);
    s.Set("filter", std::to_string(int(m_filter)));
    // All notes are removed and the non-empty ones written again, so a cleared note does not come
    // back. Ids are hex-encoded so that any character in an id makes a valid key.
    s.Remove("notes");
    for (const auto& [p, note] : m_session.notes)
        if (!note.empty()) s.Set("notes/" + Hex(m_session.Prompts()[size_t(p)].strId), note);
    s.Sync();
}

void StudioWindow::RestoreSettings() {
    const CUserSettings s = SettingsOf(m_options);
    const std::string id = s.Get("prompt"), take = s.Get("take");
    // A filter that does not parse reads as 0, and the value is clamped to the four FILTER values.
    m_filter = FILTER(std::clamp(std::atoi(s.Get("filter", "0").c_str()), 0, 3));
    for (int p = 0; p < m_session.Count(); ++p) {
        const std::string note = s.Get("notes/" + Hex(m_session.Prompts()[size_t(p)].strId));
        if (!note.empty()) m_session.notes[p] = note;
    }
    int p = -1;
    for (int k = 0; k < m_session.Count(); ++k)
        if (m_session.Prompts()[size_t(k)].strId == id) p = k;
    // With no saved prompt: start at 0 if prompt 0 has no chosen take, otherwise at the next
    // prompt to do, or at 0 when every prompt has a chosen take.
    if (p < 0) p = m_session.ChosenOf(0) ? std::max(0, m_session.NextToDo(0)) : 0;
    SelectPrompt(p);
    // The take shown last, when it is still one of the prompt's.
    const TAKE_ROW* row = m_session.RowOf(take);
    // The saved take is shown only when it still belongs to this prompt.
    if (row && row->strItem == m_session.Prompts()[size_t(p)].strFile) ShowTake(take);
    Refresh();
}

// ---- keys and closing ----

bool StudioWindow::OnKey(const CStudioFrame::KEY& key) {
    // The graph's own marker keys, and typing an id in the prompt list.
    const bool graphKey = m_pGraph && m_pGraph->HasFocus() && (key.key == VK_LEFT || key.key == VK_RIGHT);
    STUDIO_ACTION action;
    // Returning false lets the frame handle the key itself: graph arrows, typed ids and keys
    // outside the table.
    if (graphKey || key.typing || !StudioActionOf(key.key, key.flags, action)) return false;
    // A held key repeats only the take moves; a held Space or Enter acts once.
    if (!key.autoRepeat || action == STUDIO_ACTION::TakeUp || action == STUDIO_ACTION::TakeDown) Act(action);
    return true;
}

void StudioWindow::OnClose() {
    // A take being recorded ends here and stays, with its row.
    if (m_bRecording) StopTake(false);
    // The count-in is dropped so that no take starts after the window has closed.
    m_notify->KillTimer(kCountInTimer);
    m_nCountIn = 0;
    m_player.Stop();
    SaveSettings();
    if (m_bQuitOnClose) CWinApp::Quit(0);
}
