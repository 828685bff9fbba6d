// The prompt pane of a dialog (template kind DlgItemKind::Prompt): the text
// a speaker reads, word-wrapped and centred in large type (the largest size
// from four times the dialog's font down to that font at which it fits; a
// text that does not fit even then ends with an ellipsis; right-to-left and
// CJK text are laid out by the text engine with the system's fallback fonts),
// a header line with an instruction at the start and a position ("a01.wav  3
// of 300") at the end.
#pragma once
#include "platform/Controls.h"
#include "base/Export.h"
#include <string>

class VOK_API CPromptPane : public CControl {
  public:
    // The pane's widget, built by the dialog as a child of parent.
    static QWidget* MakeWidget(QWidget* parent);

    void SetPrompt(const std::string& text);
    std::string GetPrompt() const;
    void SetInstruction(const std::string& text);
    std::string GetInstruction() const;
    void SetPosition(const std::string& text);
    std::string GetPosition() const;
    // Point size the prompt is drawn in; its ratio to the dialog's font.
    double PromptScale() const;
    // Where the prompt is drawn, in the pane's coordinates.
    CRect PromptRect() const;
    // The prompt's colour (red, green, blue), drawn nowhere else in the pane.
    static constexpr int kTextRgb[3] = {0, 0, 0};
};
