// The record dialog's construction, layout, button states, message routing,
// deferred shutdown and cancel.
#include "dialog/DlgRecord.h"
#include "channels/SoftChanWave.h"
#include "sound/AudioSystem.h"
#include "locate/LocateSpeech.h"
#include "locate/RecordingAnalysis.h"
#include "support/NumUtil.h"
#include "support/SafeSave.h"
#include <cstdio>

// Recording lengths offered in the time list, in seconds and in list order; entry 0 (2 s) is
// selected at start.
const int DlgRecord::iTimes[7] = {2, 5, 10, 20, 30, 60, 300};
// Shared by every dialog in the process: while a shutdown waits for recording or playback to stop,
// it freezes the button states, and OnInitDialog clears it.
std::atomic<int> DlgRecord::m_bShuttingDown{0};

// A trailing slash is added to the folder, so a null folder gives "/". A null name counts as
// empty, and a null names array adds no files.
DlgRecord::DlgRecord(const char* folder, const char* const* names, int count) {
    InitModalIndirect(FindDialogTemplate(kVokModuleName, 150));
    m_strFolder = std::string(folder ? folder : "") + "/";
    for (int i = 0; i < count && names; ++i)
        m_arrFiles.emplace_back(names[i] ? names[i] : "");
    // Creating the recorder opens the device once to check that it can. The device is closed again
    // at once, and a failure is only reported, without stopping construction.
    if (!m_recorder.Create(WM_WAVEIN, 0, RATE_11025, SAMPLE_8BIT))
        AfxMessageBox("Error Creating Recorder Buttons", MB_OK);
    else
        m_recorder.DeviceClose(); // each recording opens it anew
}

DlgRecord::~DlgRecord() {
    // Nothing may write into or read from the channels once they are gone.
    AbortRecording();
    StopPlaybackAndWait();
    // The earlier device is restored only when OnInitDialog switched devices.
    if (m_bDeviceSelected) AudioSystem::SelectDevice(m_strOldDevice);
}

void DlgRecord::DoDataExchange(bool bSave) {
    DDX_Control(IDC_LIST_FILE, m_listFile);
    DDX_Control(IDC_LIST_TIME, m_listTime);
    DDX_Check(bSave, IDC_CHECK_AUTOSAVE, m_bAutosave);
}

bool DlgRecord::OnInitDialog() {
    // A shutdown of an earlier dialog in this process must not freeze this one.
    m_bShuttingDown = 0;
    // When the takes cannot be opened, the base initialisation, child windows and lists are all
    // skipped.
    if (!OpenTakes()) return true;
    // The chosen device is selected at most once, and the previous one is remembered for the
    // destructor to restore.
    if (!m_options.strDevice.empty() && !m_bDeviceSelected) {
        m_strOldDevice = AudioSystem::SelectDevice(m_options.strDevice);
        m_bDeviceSelected = true;
    }
    CDialog::OnInitDialog();
    CreateChildWindows();
    // What earlier runs killed in the middle of a save left in the folder.
    SafeSave::RemoveStale(m_strFolder);
    for (const std::string& name : m_arrFiles)
        m_listFile.AddString(name);
    m_listFile.SetCurSel(0);
    // The handler is called directly, so m_strFile and the take line follow the first entry.
    OnSelchangeListFile();
    for (int t : iTimes) {
        char text[32];
        // Each entry reads like "5 sec", in the order of iTimes.
        std::snprintf(text, sizeof text, "%d sec", t);
        m_listTime.AddString(text);
    }
    m_listTime.SetCurSel(0);
    SetDefID(IDC_BUTTON_START);
    InitSessionAids();
    InitPrompt();
    InitAccessibility();
    return true;
}

void DlgRecord::EnableButtons() {
    // During a deferred shutdown the buttons keep their current states.
    if (m_bShuttingDown) return;
    // Start needs idle; Play and Save also need a wave channel (m_iWaveChan >= 0); Stop is enabled
    // only while recording or playing.
    const bool busy = m_bRecording || m_bPlaying;
    const bool have = m_iWaveChan >= 0;
    auto set = [this](int id, bool on) {
        if (CControl* c = GetDlgItem(id)) c->EnableWindow(on);
    };
    set(IDC_BUTTON_START, !busy);
    set(IDC_BUTTON_PLAY, !busy && have);
    set(IDC_BUTTON_STOP, busy);
    set(IDC_BUTTON_SAVE, !busy && have);
    UpdateTakeLine();
}

// Returns 1 when nothing runs, so the dialog may close now. Otherwise it stops, flags the shutdown
// and returns 0, and TIMER_SHUTDOWN ends the dialog with IDOK a second later.
int DlgRecord::ShutDown() {
    if (!m_bRecording && !m_bPlaying) return 1;
    m_bShuttingDown = 1;
    OnButtonStop();
    SetTimer(TIMER_SHUTDOWN, 1000);
    return 0;
}

void DlgRecord::OnTimer(unsigned id) {
    if (id == TIMER_SHUTDOWN) {
        EndDialog(IDOK);
    } else if (id == TIMER_CURSOR) {
        OnCursorTimer();
    }
}

bool DlgRecord::OnCommand(int id, int code) {
    if (code == LBN_SELCHANGE && id == IDC_LIST_FILE) {
        OnSelchangeListFile();
        return true;
    }
    if (code != BN_CLICKED) return CDialog::OnCommand(id, code);
    // Take controls are checked before the fixed buttons, so an id they claim never reaches the
    // switch.
    if (OnTakeCommand(id)) return true;
    switch (id) {
    case IDC_BUTTON_PLAY:
        OnButtonPlay();
        return true;
    case IDC_BUTTON_START:
        OnButtonStart();
        return true;
    case IDC_BUTTON_STOP:
        OnButtonStop();
        return true;
    case IDC_BUTTON_NEXT:
        OnButtonNext();
        return true;
    case IDC_BUTTON_SAVE:
        OnButtonSave();
        return true;
    case IDC_BUTTON_HELP:
        OnButtonHelp();
        return true;
    default:
        return CDialog::OnCommand(id, code);
    }
}

intptr_t DlgRecord::WindowProc(unsigned msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == WM_WAVEIN) {
        // Each recorder notification runs LevelBuffer before OnWaveIn. Its lParam is 1 when the
        // channel is full or the device has ended or gone.
        LevelBuffer();
        return OnWaveIn(wParam, lParam);
    }
    if (msg == WM_PLAYDONE) {
        // Playback completion is passed on with its wParam and answered with 0.
        OnPlayDone(wParam);
        return 0;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

void DlgRecord::OnCancel() {
    // BeforeClose can veto the close; otherwise recording and playback are stopped before the base
    // ends the dialog.
    if (!BeforeClose()) return;
    AbortRecording();
    StopPlaybackAndWait();
    CDialog::OnCancel();
}

void DlgRecord::OnSelchangeListFile() {
    const int sel = m_listFile.GetCurSel();
    // An out-of-range selection, such as -1 for none, keeps the previous file name.
    if (sel >= 0 && sel < int(m_arrFiles.size())) m_strFile = m_arrFiles[size_t(sel)];
    UpdateLastItem(false);
    UpdateTakeLine();
    if (GetDefID() != IDC_BUTTON_START) SetDefID(IDC_BUTTON_START); // after EndOfList
}

int DlgRecord::LocateSpeech(CRngFlt& range) {
    return ::LocateSpeech(m_channels, m_iVolumeChan, range);
}

SOFTCHAN_WAVE* DlgRecord::GetWaveChan() const {
    SOFTCHAN* ch = m_channels.GetChan(m_iWaveChan);
    // Null when the index names no channel, or a channel that is not a wave channel.
    if (!ch || !ch->IsKindOf(RUNTIME_CLASS(SOFTCHAN_WAVE))) return nullptr;
    return static_cast<SOFTCHAN_WAVE*>(ch);
}

CRngFlt DlgRecord::GetMarkedTimes() const {
    CRngFlt r = GraphMarkers();
    r.Order();
    return r;
}

bool DlgRecord::GetMarkedSamples(long& first, long& last) const {
    SOFTCHAN_WAVE* w = GetWaveChan();
    // Returns false, leaving first and last untouched, when there is no wave channel or it holds
    // no samples.
    if (!w || w->RtnNel() < 1) return false;
    const CRngFlt r = GetMarkedTimes();
    // Nothing after the last sample captured (all of the channel before any is).
    long end = LastCapturedSample(*w);
    // A negative index means nothing is captured yet, so the whole channel bounds the markers:
    // RtnNel 1000 gives end 999.
    if (end < 0) end = w->RtnNel() - 1;
    // Both markers map to samples against the same end bound.
    first = MarkedSample(*w, r.Lo, end);
    last = MarkedSample(*w, r.Hi, end);
    return true;
}
