// The studio's window as drawn: a state line (its colour tells recording
// from idle), a progress line, the prompt list, the prompt in large type
// (ScrollingPrompt), a place for the take's graph window, the strip of takes
// and a line about the shown take; optionally a second, prompt-only window
// for the speaker. It holds no session: its owner fills it and is told of
// keys, a prompt chosen in the list, and the window closing.
#pragma once
#include "base/Export.h"
#include "platform/Wnd.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class QLabel;
class QListWidget;
class ScrollingPrompt;
class VokStudioWidget;

// Keys a frame reports beside VK_LEFT and VK_RIGHT (letters as their capitals).
enum : unsigned {
    VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22,
    VK_UP = 0x26, VK_DOWN = 0x28, VK_DELETE = 0x2E, VK_F1 = 0x70, VK_F2 = 0x71,
};

class VOK_API CStudioFrame {
  public:
    struct KEY {
        unsigned key = 0;     // a VK_ value, or a capital letter
        unsigned flags = 0;   // MK_SHIFT, MK_CONTROL
        bool autoRepeat = false;
        bool typing = false;  // a character typed into the prompt list (it searches)
    };
    struct TAKE_ENTRY {
        std::string text;       // lines of the strip's entry
        std::string accessible; // what assistive technology reads
        uint32_t rgb = 0;       // text colour 0xRRGGBB
    };
    enum PART { PART_STATE, PART_PROMPT, PART_TAKES };

    explicit CStudioFrame(bool speakerView);
    ~CStudioFrame();
    CStudioFrame(const CStudioFrame&) = delete;
    CStudioFrame& operator=(const CStudioFrame&) = delete;

    QWidget* Widget() const;
    // The parent for the graph window, which the frame keeps at the size of
    // its place.
    QWidget* GraphPlace() const;
    void SetGraph(CWnd* graph);
    void SetTitle(const std::string& title);
    void Show(int cx, int cy);
    void Close();

    void SetState(const std::string& text, uint32_t rgb);
    std::string State() const;
    void SetProgress(const std::string& text);
    void SetTakeInfo(const std::string& text);
    void SetPrompt(const std::string& text);
    // The list's rows (shown ones and hidden ones) and the current row.
    void SetPromptList(const std::vector<std::string>& rows, const std::vector<bool>& hidden,
                       int current);
    void SetTakes(const std::vector<TAKE_ENTRY>& takes, int current);
    // Tells assistive technology what changed in part.
    void Announce(PART part, const std::string& text);
    // A line of text asked for in a small dialog; false when cancelled.
    bool AskText(const std::string& title, const std::string& label, std::string& text);

    // Handlers: a key in the window (true when used), a row chosen in the
    // prompt list, the window closing (by the user or Close).
    std::function<bool(const KEY&)> onKey;
    // Whether onKey would use the key (asked before the window's shortcuts).
    std::function<bool(const KEY&)> onKeyTaken;
    std::function<void(int)> onPromptChosen;
    std::function<void()> onClose;

    // The parts, for the window's tests.
    QLabel* StateLabel() const;
    QLabel* ProgressLabel() const;
    QLabel* TakeLabel() const;
    QListWidget* PromptList() const;
    QListWidget* TakeStrip() const;
    ScrollingPrompt* PromptView() const;
    QWidget* SpeakerView() const;

  private:
    VokStudioWidget* m_pWidget; // the window, owned
    std::unique_ptr<QWidget> m_speaker;
    ScrollingPrompt* m_speakerPrompt = nullptr;
    bool m_bFilling = false;
};
