// "Record Item": the modal dialog that records a list of spoken items one after
// another into WAV files in a folder. Handlers are split by concern:
//   DlgRecord.cpp        construction, layout, buttons, routing, shutdown, cancel
//   DlgRecordCapture.cpp Record, Stop and the capture notification
//   DlgRecordPlay.cpp    playback of the marked part, its worker and cursor
//   DlgRecordSave.cpp    Save, Next, item selection and OK
//   DlgRecordGraph.cpp   the graph and counter windows
//   DlgRecordAccess.cpp  names for assistive technology
// Session aids a host switches on with RECORD_OPTIONS, each off by default:
//   DlgRecordProgress.cpp done marks, "n of m recorded", resume
//   DlgRecordLevel.cpp    level meter, "Clipped" and "Very quiet"
//   DlgRecordKeys.cpp     keyboard shortcuts and marker moves
//   DlgRecordHelp.cpp     the help text
//   DlgRecordTakes.cpp    every take kept, "take k of n", the manifest
// A prompt script a host sets with SetScript (DlgRecordPrompt.cpp): the
// prompt pane above the graph and a resizable window.
//
// Threads: everything runs on the GUI thread except the sound driver's
// playback callback (it only signals m_evPlayDone) and one playback worker per
// playback, which waits on that event, closes the device and posts
// WM_PLAYDONE; it never touches a control or a channel.
#pragma once
#include "capture/RecorderButtons.h"
#include "platform/Dialog.h"
#include "platform/Event.h"
#include "base/Export.h"
#include "sound/WaveOut.h"
#include "audio/LevelMeter.h"
#include "session/PromptScript.h"
#include "locate/RecordOptions.h"
#include "channels/SoftChannels.h"
#include "session/TakeLog.h"
#include "support/Range.h"
#include <atomic>
#include <string>
#include <thread>
#include <vector>

class CGraphWnd;
class CCounterWnd;
class CLevelMeterWnd;
class SOFTCHAN_WAVE;
class CPromptPane;

class VOK_API DlgRecord : public CDialog {
  public:
    enum : int {
        IDC_BUTTON_NEXT = 1179,
        IDC_BUTTON_START = 1160,
        IDC_BUTTON_STOP = 1161,
        IDC_BUTTON_PLAY = 1035,
        IDC_BUTTON_SAVE = 1036,
        IDC_CHECK_AUTOSAVE = 1174,
        IDC_GRAPH_FRAME = 1158,
        IDC_COUNTER_FRAME = 1171,
        IDC_BUTTON_HELP = 1138,
        IDC_LIST_FILE = 2001,
        IDC_LIST_TIME = 2003,
    };
    // Controls the session aids add: the "n of m recorded" line and the
    // "Clipped" / "Very quiet" line.
    enum : int { IDC_STATIC_PROGRESS = 2010, IDC_STATIC_TAKE = 2011 };
    // Controls of kept takes: "take k of n" and the buttons stepping through
    // the current item's takes.
    enum : int { IDC_STATIC_TAKES = 2020, IDC_BUTTON_TAKE_PREV = 2021, IDC_BUTTON_TAKE_NEXT = 2022 };
    // The prompt pane a script adds.
    enum : int { IDC_PROMPT = 2012 };
    // Control ids of the child windows the dialog creates.
    enum : unsigned { IDC_GRAPH_WND = 150, IDC_COUNTER_WND = 151, IDC_LEVEL_WND = 152 };
    enum : unsigned { TIMER_CURSOR = 151, TIMER_SHUTDOWN = 152 };
    static constexpr unsigned WM_WAVEIN = WM_APP + 5;
    // Posted by the playback worker once it has closed the device; wParam is
    // the number of the playback that ended.
    static constexpr unsigned WM_PLAYDONE = WM_APP + 6;

    // Folder gets one '/' appended; the first count names become the items.
    DlgRecord(const char* folder, const char* const* names, int count);
    // Stops a running capture or playback before the channels go.
    ~DlgRecord() override;

    // Additions beyond the standard behaviour; call before DoModal. Each
    // "Record" records in the options' format (nRate, nBits); one the capture
    // engine does not offer gives "Error Opening Audio".
    void SetOptions(const RECORD_OPTIONS& options) { m_options = options; }
    const RECORD_OPTIONS& GetOptions() const { return m_options; }

    // A prompt script, beyond the standard behaviour; call before DoModal.
    // The items become the script's files (replacing the constructor's
    // names), the dialog shows the current item's text in large type above
    // the graph with instructions (may be empty) and its position, and the
    // window can be resized. Returns what ItemNames::Check finds in the
    // files (an empty text counts too); with any problem nothing is taken.
    std::vector<NAME_PROBLEM> SetScript(const std::vector<PROMPT_ITEM>& items,
                                        const std::string& instructions = "");
    bool HasScript() const { return m_bScript; }
    // The text of item index (list order); "" without a script or for an
    // index outside the list.
    const std::string& ItemText(int index) const;
    // The prompt pane; null without a script or window.
    CPromptPane* PromptPane();

    bool OnInitDialog() override;
    void OnOK() override;
    // Stops a running capture (the recording is discarded) or playback, then
    // ends the dialog with IDCANCEL; nothing is saved.
    void OnCancel() override;
    bool OnCommand(int id, int code) override;
    void OnTimer(unsigned id) override;
    void DoDataExchange(bool bSave) override;
    intptr_t WindowProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    // The window is gone, and the graph and counter windows with it.
    void PostNcDestroy() override;

    void EnableButtons();
    // 1 when the dialog may end now; 0 when it ends itself a second later.
    int ShutDown();

    void OnButtonStart();
    void OnButtonStop();
    long OnWaveIn(uintptr_t wParam, intptr_t lParam);
    void OnButtonPlay();
    void OnButtonSave();
    void OnButtonNext();
    void OnSelchangeListFile();
    void OnButtonHelp();
    // Lays the controls out for the window's size (with a script only).
    void OnSize(int cx, int cy) override;

    // Driver callback of the playback device: signals m_evPlayDone on WOM_DONE.
    static void waveOutProc(HWAVEOUT hwo, unsigned int msg, DWORD_PTR instance, DWORD_PTR p1,
                            DWORD_PTR p2);
    // The playback worker: waits for the end, closes the device, posts WM_PLAYDONE.
    static unsigned int WorkerInit(void* pDlg);

    // Record times in seconds, in list order.
    static const int iTimes[7];
    // Set by a deferred shutdown; cleared when a dialog starts.
    static std::atomic<int> m_bShuttingDown;

    // An item name that stays inside the folder: not empty, relative, no "..".
    static bool IsSafeItemName(const std::string& name);

    // The wave channel of the current recording; null when there is none.
    SOFTCHAN_WAVE* GetWaveChan() const;
    // The marker times ordered so that Lo <= Hi.
    CRngFlt GetMarkedTimes() const;
    // Milliseconds of sound the capture lost in the last recording (device
    // overflows and gaps behind the clock; see WaveInAudio::LostMs); 0 when
    // nothing was lost or nothing was recorded.
    long GetLostMs() const { return m_recorder.LostMs(); }
    // First and last sample of the wave channel between the markers; false
    // without a recording.
    bool GetMarkedSamples(long& first, long& last) const;

    CListBox m_listFile;
    CListBox m_listTime;
    int m_bAutosave = 1;
    int m_iWaveChan = -1;
    int m_iVolumeChan = -1;
    float m_fLastCursor = -1.0f;
    CGraphWnd* m_pGraphWnd = nullptr;
    CCounterWnd* m_pCounterWnd = nullptr;
    std::string m_strFolder;
    int m_iTimeSel = 0;
    std::string m_strFile;
    int m_bRecording = 0;
    std::atomic<int> m_bPlaying{0};
    int m_bSaved = 0;
    SOFTCHANNELS m_channels;
    RecorderButtons m_recorder;
    std::vector<std::string> m_arrFiles;
    std::thread m_pPlayThread;
    std::atomic<HWAVEOUT> m_hWaveOut{nullptr};
    WAVEHDR m_waveHdr{};
    CEvent m_evPlayDone{false, false};
    RECORD_OPTIONS m_options;

    // Session aids.
    // Items whose file exists in the folder, in list order.
    std::vector<bool> RecordedItems() const;
    // Marker moves the keyboard makes, in seconds.
    static constexpr float kSmallStep = 0.01f, kLargeStep = 0.1f;
    // Shortcuts as the help and the tooltips list them.
    static const char* const kShortcutText;
    static const char* const kHelpText;
    // Said when "Next" ends a list whose every item has its file.
    static const char* const kAllRecorded;
    // The take line's word for a take that filled its record time with speech
    // still going at its end.
    static const char* const kCutAtLimit;
    // The take shown filled its record time and its located speech reaches
    // its last sample (judged with a session aid on).
    bool m_bCutAtLimit = false;
    LEVEL_METER m_levelMeter;
    CLevelMeterWnd* m_pLevelWnd = nullptr;

    // Kept takes (bKeepTakes). The folder's takes and manifest, open (and the
    // folder locked) for the dialog's run.
    TAKE_LOG m_takeLog;
    std::string m_strTakeItem; // the item the current take was recorded for
    std::string m_strTakeFile; // its take file; "" while it is not on disk
    // "take k of n" for the current item ("take - of n" while the take shown
    // is not one of its takes; "no takes" before the first).
    std::string TakeLineText() const;
    // Shows take file take (a strTake of the log) as the current take: its
    // analysis runs again. False, after a message, when it cannot be read.
    bool LoadTake(const std::string& take);
    // The text the speaker was given for item, written to the manifest.
    std::string PromptTextOf(const std::string& item) const;

  protected:
    int LocateSpeech(CRngFlt& range);

  private:
    // Ends a running playback and waits for its worker; returns once the
    // device is closed and nothing reads the channels any more.
    void StopPlaybackAndWait();
    // Stops a running capture without analysing what was recorded.
    void AbortRecording();
    // The worker's end of a playback, on the GUI thread.
    void OnPlayDone(uintptr_t nPlayback);
    // Cleans up a playback whose start failed and returns to idle.
    void FailPlayback(int code);
    // "Save": the marked samples to the item's file; false, after the error
    // box, when that failed (true when there is nothing to save).
    bool SaveTake();
    // Timer 151: moves the playback cursor, removes it once the device is closed.
    void OnCursorTimer();

    // Session aids, each doing nothing unless its option is on.
    void InitSessionAids();
    void UpdateProgress();        // marks and "n of m recorded"
    void SelectFirstUnrecorded(); // resume
    // "Next" on the last item with a session aid on ends the list: the take
    // stays, Enter presses "OK" instead of recording the item again, and the
    // progress line (or a box) says how the list stands. False elsewhere.
    bool EndOfList();
    void InitLevelMeter();
    void LevelStart();  // a recording starts
    void LevelBuffer(); // a buffer has arrived
    void LevelEnd();    // the recording has ended, before its analysis
    void LevelSpeech(int located); // after the analysis: the refined locator found no speech
    // After the analysis: whether the take was cut at its record time, told
    // on the take line.
    void NoteCut(const CRngFlt& speech, int located);
    // Before an automatic save ("Next" with Autosave, OK) of a take cut at
    // the limit: asks; false when it is not to be saved.
    bool MaySaveCutTake();
    void InitKeyboard();
    bool OnGraphKey(unsigned key, unsigned flags);
    // After "Next": a focused "Next" hands the focus to the list, so that
    // Enter records the item now shown instead of skipping it.
    void FocusAfterNext();
    void OnItemSaved(); // the current item's file is in place

    // Takes (DlgRecordTakes.cpp). Every recording is a take; m_nTake numbers
    // them, so that a save of the same take and markers is known again.
    bool OpenTakes(); // at open: false, after the message, when the folder is in use
    void InitTakes();
    void OnTakeStarting();
    void OnTakeEnded(); // written at once with bKeepTakes
    // Writes the takes that could not be written before; the reasons of
    // those that still cannot be, one per line.
    std::string WriteUnwritten();
    // The take's row becomes saved for the item file just written; reports a
    // failure without touching the item's file.
    void KeepTake(long first, long last);
    bool SameAsLastSave(long first, long last, bool anyFile) const;
    void NoteSaved(long first, long last);
    void StepTake(int step);
    void ClearTake(); // the take is discarded by "Next"
    // At open: the selected item's newest take, when the item has no file
    // yet (a take left by closing or a crash), is shown.
    void LoadPendingTake();
    // A save of a take recorded for another item than the selected one asks
    // first; false when it is not to be saved under the selected name.
    bool MaySaveAsSelected();
    void UpdateTakeLine();
    bool OnTakeCommand(int id);
    // Escape, close or OK: with a session aid on (and no kept takes) asks
    // whether to save an unsaved take; false when the dialog is to stay.
    bool BeforeClose();
    bool AnySessionAid() const;
    // The current recording has samples and was not saved as it is marked.
    bool HasUnsavedTake() const;

    // A fresh wave channel of nSamples in the recorder's format, the only
    // channel left.
    SOFTCHAN_WAVE* NewWaveChannel(long nSamples);
    // The recording's "Volume" curve with the located markers, shown.
    void AnalyseAndShow();

    struct UNWRITTEN_TAKE {
        TAKE_ROW row;
        WAVEFORMATEX fmt{};
        std::vector<uint8_t> data;
        unsigned nTake = 0;
        TAKE_ROW saved; // its save as an item file, once saved (strFile set)
    };
    std::vector<UNWRITTEN_TAKE> m_unwritten;
    unsigned m_nTake = 0;
    struct SAVED_TAKE {
        unsigned nTake = 0;
        long first = -1, last = -1;
        std::string file;
    } m_lastSave;

    // Names for assistive technology (DlgRecordAccess.cpp).
    void InitAccessibility();

    // Graph and counter (DlgRecordGraph.cpp).
    void CreateChildWindows();
    void GraphShowChannel(int chan);
    void GraphSetMarkers(float start, float end);
    CRngFlt GraphMarkers() const;
    void GraphCursor(float t);
    void GraphForgetCursor(); // after the last line was removed
    void CounterShow(bool show);
    void CounterStart(int seconds);
    void CounterStop();

    unsigned m_nPlayback = 0; // number of the current playback (GUI thread)
    // The device selection the options replaced while the dialog runs.
    std::string m_strOldDevice;
    bool m_bDeviceSelected = false;
    long m_nLevelPos = 0; // samples of the recording the meter has seen

    // Prompt script (DlgRecordPrompt.cpp).
    void InitPrompt();
    void UpdatePrompt(); // the current item's text and position
    // Whether the pane shows that the list is done: after the last item has
    // been saved, while it stays selected and nothing new is recorded.
    void UpdateLastItem(bool saved);
    bool m_bScript = false;
    std::vector<PROMPT_ITEM> m_script; // the items with their texts, in list order
    std::string m_strInstructions;
    bool m_bListDone = false;
    // Where the controls stand at the standard size, by control id.
    std::vector<std::pair<int, CRect>> m_layout;
    CRect m_rcGraph, m_rcCounter;
    int m_cxStandard = 0, m_cyStandard = 0;
};
