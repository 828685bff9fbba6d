// The studio's session over a folder and a prompt script: the prompts, their
// takes (TAKE_LOG: takes/<id>/<id>.NNN.wav, session.csv) and the take chosen
// for each prompt (its saved row; the prompt's file <id>.wav holds it, cut at
// its markers). A take belongs to the prompt it was begun for: its row names
// that prompt, and only that prompt's file is ever written from it.
//
// Open repairs what a killed program left: a take whose row still says
// recording, and a take file in a prompt's takes folder without a row, are
// made whole (TAKE_STREAM::Repair) and kept.
#pragma once
#include "session/PromptScript.h"
#include "session/TakeLog.h"
#include "session/TakeStream.h"
#include <map>
#include <string>
#include <vector>

// What the strip shows of a take, measured when it is analysed.
struct STUDIO_FIGURES {
    double fLevelDb = 0;  // RMS of the speech, dBFS
    double fRate = 0;     // characters of the prompt a second of speech
    bool bNoSpeech = false;
};

class STUDIO_SESSION {
  public:
    static constexpr const char* kToDo = "to do";
    static constexpr const char* kRecorded = "recorded";
    static constexpr const char* kFlagged = "flagged";
    static constexpr const char* kRejected = "rejected";

    // Takes the folder's lock, reads the manifest and repairs interrupted
    // takes. False with why when the folder is in use.
    bool Open(const std::string& folder, const std::vector<PROMPT_ITEM>& prompts,
              const std::string& speaker, std::string* why);
    void Close() { m_log.Close(); }
    const std::vector<PROMPT_ITEM>& Prompts() const { return m_prompts; }
    int Count() const { return int(m_prompts.size()); }
    const TAKE_LOG& Log() const { return m_log; }
    const std::string& Folder() const { return m_log.Folder(); }

    // The takes of prompt p (their first rows), oldest first.
    std::vector<const TAKE_ROW*> TakesOf(int p) const;
    // The take chosen for prompt p (its saved row), or null.
    const TAKE_ROW* ChosenOf(int p) const;
    // The first row of take, or null.
    const TAKE_ROW* RowOf(const std::string& take) const;
    // to do, recorded, flagged (a note, a take far from the session's
    // median, or only cut takes) or rejected (every take rejected).
    std::string StateOf(int p) const;
    // The first prompt after p (wrapping) that is still to do (no chosen
    // take); -1 when none is.
    int NextToDo(int p) const;
    int ChosenCount() const;
    double ChosenSeconds() const;

    // A take of prompt p begins: its file is created and its row written
    // (status recording). 0, or an errno value with why.
    int BeginTake(int p, const WAVEFORMATEX& fmt, std::string& why);
    TAKE_STREAM& Stream() { return m_stream; }
    const std::string& RecordingTake() const { return m_strRecording; }
    // The take ends: its file is finished, its row kept with its figures.
    int EndTake(bool cut, long lostMs, std::string& why);

    // The take becomes prompt p's chosen take: its own audio from sample
    // first to last is written as the prompt's file and its row saved. A
    // take of another prompt is refused (EINVAL). 0, or an errno value.
    int Accept(int p, const std::string& take, long first, long last, std::string& why);
    // The take is rejected: status rejected; when it was the prompt's chosen
    // take the prompt's file goes (the take stays). 0, or an errno value.
    int Reject(const std::string& take, std::string& why);

    // Figures of analysed takes and the session's medians over them.
    void SetFigures(const std::string& take, const STUDIO_FIGURES& f) { m_figures[take] = f; }
    const STUDIO_FIGURES* FiguresOf(const std::string& take) const;
    // "" or why the take stands out: "level -9 dB" / "rate +40 %" against the
    // median of the session's takes (three at least).
    std::string DriftOf(const std::string& take) const;
    // Notes on prompts, by prompt index.
    std::map<int, std::string> notes;

  private:
    int Flush(std::string& why);
    void Recover();
    int IndexOf(const std::string& item) const;

    TAKE_LOG m_log;
    TAKE_STREAM m_stream;
    std::string m_strRecording, m_strSpeaker;
    std::vector<PROMPT_ITEM> m_prompts;
    std::map<std::string, STUDIO_FIGURES> m_figures;
};
