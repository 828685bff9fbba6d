// The studio: a window for recording a prompt script, one take after another,
// with the keyboard alone. Beside the prompt in large type it shows the
// recording state, the shown take's "Volume" curve with its markers, the
// strip of the prompt's takes and the prompt list; a second, prompt-only
// window may face the speaker.
//
// A take is the prompt's from the moment it starts (STUDIO_SESSION): its file
// is written while it is recorded, so closing, a crash or a kill leaves it on
// disk with its row. A take ends on Stop, on speech followed by the silence
// the options give (SPEECH_GATE), or at the longest take ("cut at the limit"
// when speech was still going on). Where the window stood (prompt, shown
// take, notes, filter) is remembered per user and restored when the same
// folder and script are opened again.
//   StudioWindow.cpp   layout, showing the prompt and its takes, settings
//   StudioCapture.cpp  recording, the take's analysis, playback
//   StudioActions.cpp  the keys' actions
#pragma once
#include "capture/RecorderButtons.h"
#include "base/Export.h"
#include "widgets/StudioFrame.h"
#include "platform/Wnd.h"
#include "session/PromptScript.h"
#include "channels/SoftChannels.h"
#include "studio/StudioKeys.h"
#include "studio/StudioOptions.h"
#include "studio/StudioPlayer.h"
#include "studio/StudioSession.h"
#include "studio/SpeechGate.h"
#include <memory>
#include <string>

class CGraphWnd;
class StudioWindow;
class SOFTCHAN_WAVE;

// Receives the capture engine's posted messages for the window.
class StudioNotify : public CWnd {
  public:
    explicit StudioNotify(StudioWindow* w) : m_w(w) { CreateHidden(); }
    static constexpr unsigned kWaveIn = 0x8000 + 7;

  protected:
    intptr_t OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    // The count-in's second.
    void OnTimer(unsigned id) override;

  private:
    StudioWindow* m_w;
};

class VOK_API StudioWindow {
  public:
    enum FILTER { FILTER_ALL, FILTER_TODO, FILTER_FLAGGED, FILTER_CUT };
    // The state colour while recording, during a count-in, and idle.
    static constexpr uint32_t kRecordingRgb = 0xd01010, kCountInRgb = 0xe0a000, kIdleRgb = 0xe8e8e8;
    static constexpr uint32_t kChosenRgb = 0xc08000; // the star and text of the chosen take

    StudioWindow(const STUDIO_OPTIONS& options, const std::vector<PROMPT_ITEM>& prompts);
    ~StudioWindow();
    StudioWindow(const StudioWindow&) = delete;
    StudioWindow& operator=(const StudioWindow&) = delete;
    // Opens the session (the folder's lock, repairs) and restores where the
    // window stood; false with why when the folder is in use.
    bool Open(std::string* why);
    // Opens, shows and runs until the window is closed (RunStudioWindow).
    static int Run(const STUDIO_OPTIONS& options, const std::vector<PROMPT_ITEM>& prompts);

    void Act(STUDIO_ACTION action);
    void SelectPrompt(int p);
    int Prompt() const { return m_nPrompt; }
    const std::string& ShownTake() const { return m_strShown; }
    bool Recording() const { return m_bRecording; }
    bool CountingIn() const { return m_nCountIn > 0; }
    FILTER Filter() const { return m_filter; }
    STUDIO_SESSION& Session() { return m_session; }
    CGraphWnd* Graph() const { return m_pGraph; }
    CStudioFrame& Frame() { return m_frame; }
    // Shows the window at cx x cy pixels; Close ends it as the user does
    // (a running take ends and stays, where it stood is remembered).
    void Show(int cx, int cy) { m_frame.Show(cx, cy); }
    void Close() { m_frame.Close(); }
    // The markers of the shown take in samples (first, last); false without one.
    bool MarkedSamples(long& first, long& last) const;
    // From the capture engine (through the notify window).
    void OnWaveIn(intptr_t lParam);

    void CountInTick();

  private:
    friend class StudioNotify;
    bool OnKey(const CStudioFrame::KEY& key);
    void OnClose();
    void BuildLayout();
    void Refresh(); // everything shown from the session
    void RefreshList();
    void RefreshTakes();
    void SetState(const std::string& text, uint32_t rgb, bool announce = true);
    void SaveSettings();
    void RestoreSettings();
    std::vector<const TAKE_ROW*> Takes() const { return m_session.TakesOf(m_nPrompt); }
    int ShownIndex() const;
    bool PassesFilter(int p) const;
    // Capture.
    void StartTake();
    void StopTake(bool limit);
    void TakeSamples(); // what arrived since the last call to the file and the gate
    bool ShowTake(const std::string& take); // loads and analyses the take file
    void ShowNoTake();
    void AnalyseShown(long frames, int bits, const std::string& text);
    SOFTCHAN_WAVE* NewWave(long samples, int bits, unsigned rate);
    SOFTCHAN_WAVE* Wave() const;
    void Play();
    // Actions.
    void Accept();
    void Reject();
    void StepTake(int step);
    void StepPrompt(int step);
    void EditNote();
    void NextFilter();

    CStudioFrame m_frame;
    STUDIO_OPTIONS m_options;
    std::vector<PROMPT_ITEM> m_prompts;
    STUDIO_SESSION m_session;
    SOFTCHANNELS m_channels;
    RecorderButtons m_recorder;
    std::unique_ptr<StudioNotify> m_notify;
    std::unique_ptr<SPEECH_GATE> m_gate;
    STUDIO_PLAYER m_player;
    int m_iWave = -1, m_iVolume = -1;
    int m_nPrompt = 0;
    int m_nRecPrompt = -1;   // the prompt the running take belongs to
    std::string m_strShown;  // the take shown ("" none)
    long m_nFed = 0;         // samples of the running take written and judged
    bool m_bRecording = false;
    int m_nCountIn = 0;      // count-in seconds left; 0 none running
    bool m_bOpen = false, m_bDeviceSelected = false;
    std::string m_strOldDevice;
    FILTER m_filter = FILTER_ALL;
    bool m_bQuitOnClose = false;
    bool m_bRefreshing = false; // the list is being filled: its signals are not choices

    CGraphWnd* m_pGraph = nullptr;
};
