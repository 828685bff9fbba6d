// Every take kept (RECORD_OPTIONS::bKeepTakes): each recording that ends is
// written whole as the item's next take file and gets a manifest row; saving
// marks that row "saved"; "take k of n" and two buttons (PageUp / PageDown
// with the keyboard aid) step through the current item's takes, each loaded
// and analysed again (the level meter shows the take shown); the graph's
// title names the item the take was recorded for, and saving it under
// another item's name asks first. At open a take the item has no file of yet
// is shown again. With a session aid on and no kept takes, closing asks
// before an unsaved take goes.
#include "audio/WavReader.h"
#include "channels/SoftChanWave.h"
#include "graph/GraphWnd.h"
#include "base/MessageBox.h"
#include "dialog/DlgRecord.h"
#include "audio/LevelMeter.h"
#include "support/FolderRead.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {
// Left of the "File" list, above the graph, in dialog units.
const DLGITEMTEMPLATE kTakeControls[] = {
    {DlgRecord::IDC_STATIC_TAKES, DlgItemKind::Static, "", 0, 2, 70, 54, 10},
    {DlgRecord::IDC_BUTTON_TAKE_PREV, DlgItemKind::PushButton, "<", 0, 2, 82, 26, 14},
    {DlgRecord::IDC_BUTTON_TAKE_NEXT, DlgItemKind::PushButton, ">", 0, 30, 82, 26, 14},
};

// Where k lies in takes (rows of log); -1 when it is none of them.
int IndexOfTake(const TAKE_LOG& log, const std::vector<size_t>& takes, const std::string& take) {
    // Linear search by file name: the result is a position within takes, not an index into the
    // log's rows, so 0 means the item's first take.
    for (size_t i = 0; i < takes.size(); ++i)
        if (log.Rows()[takes[i]].strTake == take) return int(i);
    return -1;
}
} // namespace

// The first entry of m_arrFiles with this name decides; ItemText gives an empty string when that
// index lies beyond the script's items.
std::string DlgRecord::PromptTextOf(const std::string& item) const {
    // The script's text of the item; empty without a script.
    for (size_t k = 0; k < m_arrFiles.size(); ++k)
        if (m_arrFiles[k] == item) return ItemText(int(k));
    return {};
}

// A true result lets the dialog go on; false means it has already been ended with IDCANCEL. A
// manifest fault only warns: the log is open and takes are still kept.
bool DlgRecord::OpenTakes() {
    if (!m_options.bKeepTakes) return true;
    // m_strFolder carries a trailing separator; its last character is dropped to get the folder
    // itself.
    const std::string folder = m_strFolder.substr(0, m_strFolder.size() - 1);
    std::string why;
    if (!m_takeLog.Open(folder, &why, m_arrFiles)) {
        AfxMessageBox("The takes cannot be kept in " + folder + ": " + why + ".",
                      MB_OK | MB_ICONEXCLAMATION);
        EndDialog(IDCANCEL);
        return false;
    }
    if (!m_takeLog.ManifestFault().empty())
        AfxMessageBox(m_takeLog.ManifestFault() + ": it is left as it is, and the rows of "
                                                  "this session are kept until it can be written.",
                      MB_OK | MB_ICONEXCLAMATION);
    return true;
}

// Index 0 of tips and keys belongs to the previous-take button and index 1 to the next one,
// matching how id is picked in the loop.
void DlgRecord::InitTakes() {
    if (!m_options.bKeepTakes) return;
    for (const DLGITEMTEMPLATE& c : kTakeControls)
        AddControl(c);
    const char* tips[] = {"Previous take of the item", "Next take of the item"};
    const char* keys[] = {"PgUp", "PgDown"};
    for (int i = 0; i < 2; ++i) {
        const int id = i ? IDC_BUTTON_TAKE_NEXT : IDC_BUTTON_TAKE_PREV;
        std::string tip = tips[i];
        if (m_options.bKeyboard) {
            AddShortcut(keys[i], id);
            tip += i ? " (PageDown)" : " (PageUp)";
        }
        if (CControl* b = GetDlgItem(id)) b->SetToolTip(tip);
    }
    LoadPendingTake();
    UpdateTakeLine();
}

// Only when the current item has takes in the log and no file in the folder; the last of its takes
// in log order is shown.
void DlgRecord::LoadPendingTake() {
    const std::vector<size_t> takes = m_takeLog.TakesOf(m_strFile);
    std::error_code ec;
    if (takes.empty() || std::filesystem::exists(m_strFolder + m_strFile, ec)) return;
    LoadTake(m_takeLog.Rows()[takes.back()].strTake);
}

// True when no take is shown or the take belongs to the selected item; otherwise the question
// defaults to No.
bool DlgRecord::MaySaveAsSelected() {
    if (m_strTakeItem.empty() || m_strTakeItem == m_strFile) return true;
    return AfxMessageBox("The take shown was recorded for " + m_strTakeItem + ", not for " +
                             m_strFile + ".\nSave it as " + m_strFile + " all the same?",
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// Each recording gets a new m_nTake: a save noted for an earlier take never matches in
// SameAsLastSave, and the take's entry in m_unwritten is found by this number. m_strTakeFile stays
// empty until the take is on disk.
void DlgRecord::OnTakeStarting() {
    ++m_nTake;
    m_strTakeItem = m_strFile;
    m_strTakeFile.clear();
}

void DlgRecord::OnTakeEnded() {
    SOFTCHAN_WAVE* w = GetWaveChan();
    const auto* data = w ? w->SampleData() : nullptr;
    const long frames = w ? w->GetLastSavedSample() + 1 : 0;
    if (!m_options.bKeepTakes || !data || frames <= 0) return UpdateTakeLine();
    const WAVEFORMATEX& fmt = m_recorder.GetWaveFormatEx();
    const long align = std::max<long>(1, fmt.nBlockAlign);
    const double rate = fmt.nSamplesPerSec ? double(fmt.nSamplesPerSec) : 1.0;

    UNWRITTEN_TAKE take;
    TAKE_ROW& row = take.row;
    row.strItem = m_strTakeItem;
    row.nRate = int(fmt.nSamplesPerSec);
    row.nBits = fmt.wBitsPerSample;
    row.fEnd = row.fDuration = frames / rate;
    const LEVEL level = LEVEL_METER::Measure(data, size_t(frames), fmt.wBitsPerSample);
    row.fPeakDb = level.fPeakDb;
    row.bClipped = level.bClipped;
    row.tWhen = std::time(nullptr);
    row.strText = PromptTextOf(m_strTakeItem);
    row.strSpeaker = m_options.strSpeaker;
    row.nLostMs = GetLostMs();
    take.fmt = fmt;
    // The whole recording is copied, frames times the block size (at least 1 byte), so the channel
    // may change before the write succeeds.
    take.data.assign(data, data + frames * align);
    take.nTake = m_nTake;
    m_unwritten.push_back(std::move(take));
    const std::string fault = WriteUnwritten();
    if (!fault.empty()) AfxMessageBox(fault, MB_OK | MB_ICONEXCLAMATION);
    UpdateTakeLine();
}

// Every pending take is tried in order. ENOLCK keeps it and reports that it stays in memory only.
// Any other error keeps it for the next attempt. On success, the new take's name is read from the
// log's last row, a save noted while pending is marked on it, and the current take gets its file
// name. The log is flushed only if something was added. The messages are joined by newlines and
// the last one is removed; an empty result means no fault.
std::string DlgRecord::WriteUnwritten() {
    std::string faults;
    bool added = false;
    for (auto it = m_unwritten.begin(); it != m_unwritten.end();) {
        const int err =
            m_takeLog.AddTake(it->row, it->fmt, it->data.data(), long(it->data.size()));
        if (err == ENOLCK) {
            // Nothing more goes to the folder; the take stays here.
            faults += "The take of " + it->row.strItem + " was not written: " +
                      m_takeLog.LockFault() + ". It is kept in memory only.\n";
            ++it;
            continue;
        }
        if (err) {
            faults += "The take of " + it->row.strItem + " could not be written: " +
                      std::strerror(err) + ". It is kept and written with the next take.\n";
            ++it;
            continue;
        }
        added = true;
        const std::string take = m_takeLog.Rows().back().strTake;
        if (!it->saved.strFile.empty()) m_takeLog.MarkSaved(take, it->saved);
        if (it->nTake == m_nTake) m_strTakeFile = take;
        it = m_unwritten.erase(it);
    }
    std::string why;
    if (added && m_takeLog.Flush(&why))
        faults += why + ": it is left as it is, and its rows are kept for the next save.\n";
    if (!faults.empty()) faults.pop_back();
    return faults;
}

// Runs after SaveTake has written the item's file from the same channel. The saved range is kept
// in seconds: first 16000 and last 47999 at 16000 Hz give fStart 1.0, fEnd 3.0 and fDuration 2.0.
// The peak and clip flag are measured over that range only.
void DlgRecord::KeepTake(long first, long last) {
    SOFTCHAN_WAVE* w = GetWaveChan();
    const WAVEFORMATEX& fmt = m_recorder.GetWaveFormatEx();
    const double rate = fmt.nSamplesPerSec ? double(fmt.nSamplesPerSec) : 1.0;
    TAKE_ROW saved;
    saved.strFile = m_strFile;
    saved.fStart = first / rate;
    saved.fEnd = (last + 1) / rate;
    saved.fDuration = (last - first + 1) / rate;
    const LEVEL level = LEVEL_METER::Measure(w->SampleData() + first * w->BytesPerSample(),
                                             size_t(last - first + 1), fmt.wBitsPerSample);
    saved.fPeakDb = level.fPeakDb;
    saved.bClipped = level.bClipped;
    saved.tWhen = std::time(nullptr);
    // The current take is identified by m_nTake; its pending save is marked by WriteUnwritten once
    // the take is written.
    if (m_strTakeFile.empty()) {
        // Not on disk yet: the save is noted with the take and marked once it is written.
        for (UNWRITTEN_TAKE& t : m_unwritten)
            if (t.nTake == m_nTake) t.saved = saved;
        const std::string fault = WriteUnwritten();
        if (m_strTakeFile.empty())
            AfxMessageBox("The item was saved, but its take is not on disk yet." +
                              (fault.empty() ? std::string() : "\n" + fault),
                          MB_OK | MB_ICONEXCLAMATION);
        return UpdateTakeLine();
    }
    m_takeLog.MarkSaved(m_strTakeFile, saved);
    std::string why;
    // Flush returning true is treated as a fault, with why giving the reason.
    if (m_takeLog.Flush(&why))
        AfxMessageBox("The item was saved, but " + why +
                          ": it is left as it is, and its rows are kept for the next save.",
                      MB_OK | MB_ICONEXCLAMATION);
    UpdateTakeLine();
}

// A match needs the same take number and the same marker range. With anyFile, where the take went
// does not matter (HasUnsavedTake). Otherwise the same item name is also needed, and its file must
// still be a regular file.
bool DlgRecord::SameAsLastSave(long first, long last, bool anyFile) const {
    const SAVED_TAKE& s = m_lastSave;
    if (s.nTake != m_nTake || s.first != first || s.last != last) return false;
    if (anyFile) return true;
    // A file removed since is written again.
    std::error_code ec;
    return s.file == m_strFile &&
           std::filesystem::is_regular_file(m_strFolder + m_strFile, ec);
}

void DlgRecord::NoteSaved(long first, long last) {
    m_lastSave = {m_nTake, first, last, m_strFile};
}

// Refused while recording or playing. A name missing from the log fails as ENOENT. The file is
// read up to kFolderReadCap and must be mono PCM, in a rate and sample size the dialog offers,
// with data. Any failure is reported, using why when it is set and the errno text otherwise.
bool DlgRecord::LoadTake(const std::string& take) {
    if (m_bRecording || m_bPlaying) return false;
    const auto& rows = m_takeLog.Rows();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const TAKE_ROW& r) { return r.strTake == take; });
    std::string bytes, why;
    int err = row == rows.end() ? ENOENT
                                : ReadFolderFile(m_takeLog.Folder(), take, kFolderReadCap, bytes, &why);
    WAVReader wav;
    tagWAVERATE rate;
    tagSAMPLESIZE size;
    if (!err && !wav.LoadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        why = wav.Error();
        err = EINVAL;
    } else if (!err && (!wav.IsPcm() || wav.nChannels != 1 ||
                        !RateChoice(wav.nSamplesPerSec, rate) ||
                        !SizeChoice(wav.wBitsPerSample, size) || wav.data.empty())) {
        why = "it is not a take in a format the dialog records";
        err = EINVAL;
    }
    if (err) {
        AfxMessageBox("The take " + take + " could not be loaded: " +
                          (why.empty() ? std::strerror(err) : why),
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_recorder.SetFormat(rate, size);
    const long align = wav.wBitsPerSample / 8;
    // For example, 32000 data bytes at 16 bits give 16000 frames.
    const long frames = long(wav.data.size()) / align;
    SOFTCHAN_WAVE* w = NewWaveChannel(frames);
    w->InsertValues(int(frames * align), wav.data.data());
    // A loaded take counts as a new take, so any earlier save note no longer matches; it is set
    // again below when the log shows this take saved.
    ++m_nTake;
    m_strTakeItem = row->strItem;
    m_strTakeFile = take;
    // LevelEnd feeds the whole channel through LevelBuffer, so the meter shows the loaded take's
    // peak and RMS.
    LevelStart();
    LevelEnd();
    AnalyseAndShow();
    // Saved as this item's file with these very markers: a save writes nothing.
    long first = 0, last = 0;
    // The saved seconds are turned back into samples by rounding. For example, fStart 1.0 and fEnd
    // 3.0 at 16000 Hz match first 16000 and last 47999.
    const TAKE_ROW* saved = m_takeLog.SavedRow(take, m_strFile);
    if (saved && GetMarkedSamples(first, last) &&
        std::lround(saved->fStart * wav.nSamplesPerSec) == first &&
        std::lround(saved->fEnd * wav.nSamplesPerSec) == last + 1)
        NoteSaved(first, last);
    EnableButtons();
    return true;
}

void DlgRecord::StepTake(int step) {
    if (m_bRecording || m_bPlaying) return;
    const std::vector<size_t> takes = m_takeLog.TakesOf(m_strFile);
    const int n = int(takes.size());
    if (n == 0) return;
    const int k = IndexOfTake(m_takeLog, takes, m_strTakeFile);
    // When the shown take is not one of the item's, stepping forward goes to its first take and
    // back to its last. Otherwise the step is clamped to the ends. With n = 3, k = 2 and step +1,
    // next stays 2 and nothing is loaded.
    const int next = k < 0 ? (step > 0 ? 0 : n - 1) : std::clamp(k + step, 0, n - 1);
    if (next != k) LoadTake(m_takeLog.Rows()[takes[size_t(next)]].strTake);
}

void DlgRecord::ClearTake() {
    m_strTakeItem.clear();
    m_strTakeFile.clear();
    UpdateTakeLine();
}

// Gives text such as "take 2 of 3". It gives "-" for the position when the take shown is not among
// the selected item's takes, for example one recorded for another item.
std::string DlgRecord::TakeLineText() const {
    const std::vector<size_t> takes = m_takeLog.TakesOf(m_strFile);
    if (takes.empty()) return "no takes";
    const int k = IndexOfTake(m_takeLog, takes, m_strTakeFile);
    return "take " + (k < 0 ? std::string("-") : std::to_string(k + 1)) + " of " +
           std::to_string(takes.size());
}

// The step buttons work only when idle and the selected item has takes. The graph title names the
// item the take was recorded for, plus the row's own nTakeNo, which can differ from the position
// shown on the take line.
void DlgRecord::UpdateTakeLine() {
    if (!m_options.bKeepTakes) return;
    if (CControl* line = GetDlgItem(IDC_STATIC_TAKES)) line->SetWindowText(TakeLineText());
    const bool idle = !m_bRecording && !m_bPlaying;
    const bool any = !m_takeLog.TakesOf(m_strFile).empty();
    for (int id : {IDC_BUTTON_TAKE_PREV, IDC_BUTTON_TAKE_NEXT})
        if (CControl* b = GetDlgItem(id)) b->EnableWindow(idle && any);
    if (!m_pGraphWnd) return;
    std::string title = m_strTakeItem;
    const auto& rows = m_takeLog.Rows();
    for (const TAKE_ROW& r : rows)
        if (!m_strTakeFile.empty() && r.strTake == m_strTakeFile) {
            title += ", take " + std::to_string(r.nTakeNo);
            break;
        }
    m_pGraphWnd->SetTitle(title);
    // Invalidate followed by UpdateWindow repaints the graph at once, not only at the next paint
    // message.
    m_pGraphWnd->Invalidate();
    m_pGraphWnd->UpdateWindow();
}

// False for any other id, so the caller can handle that command itself.
bool DlgRecord::OnTakeCommand(int id) {
    if (id != IDC_BUTTON_TAKE_PREV && id != IDC_BUTTON_TAKE_NEXT) return false;
    StepTake(id == IDC_BUTTON_TAKE_NEXT ? 1 : -1);
    return true;
}

bool DlgRecord::AnySessionAid() const {
    const RECORD_OPTIONS& o = m_options;
    return o.bProgress || o.bResume || o.bLevelMeter || o.bKeyboard || o.bKeepTakes || o.bHelp;
}

// Needs a channel with at least one written sample and valid markers, and that range of this take
// not noted as saved under any file.
bool DlgRecord::HasUnsavedTake() const {
    SOFTCHAN_WAVE* w = GetWaveChan();
    long first = 0, last = 0;
    return w && w->GetLastSavedSample() >= 0 && GetMarkedSamples(first, last) &&
           !SameAsLastSave(first, last, true);
}

// With kept takes, stopping a recording ends the take, which OnTakeEnded keeps. Pending takes are
// written, then the log is flushed only if that gave no fault. Any remaining fault asks, and Yes
// closes and loses what was not written. Without kept takes and without any aid, closing goes
// ahead at once. With an aid, playback and recording stop first and an unsaved take is asked
// about.
bool DlgRecord::BeforeClose() {
    if (m_options.bKeepTakes) {
        if (m_bRecording) OnButtonStop(); // the take ends, and is kept
        std::string fault = m_unwritten.empty() ? std::string() : WriteUnwritten();
        std::string why;
        if (fault.empty() && m_takeLog.Unwritten() && m_takeLog.Flush(&why))
            fault = why + ": the rows of this session are not in it.";
        if (fault.empty()) return true;
        return AfxMessageBox(fault + "\nClose all the same? What was not written is lost.",
                             MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
    }
    if (!AnySessionAid()) return true;
    StopPlaybackAndWait();
    if (m_bRecording) OnButtonStop();
    if (!HasUnsavedTake()) return true;
    std::string question = "Save the take of " + m_strTakeItem + "?";
    if (m_strTakeItem != m_strFile) question += "\nIt is saved as " + m_strFile + ".";
    if (m_bCutAtLimit)
        question += "\nIt ran to the end of the record time with speech still going: its end "
                    "may be cut off.";
    // Yes returns SaveTake's result, so a failed save keeps the dialog open. Cancel, or any other
    // answer, also keeps it open.
    switch (AfxMessageBox(question, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return SaveTake();
    case IDNO: return true;
    default: return false;
    }
}
