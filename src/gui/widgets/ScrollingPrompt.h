// The prompt as the speaker reads it: word-wrapped and centred in the
// largest type (from largest down to smallest points) at which the whole
// text fits the view; when even the smallest does not fit, the view scrolls,
// so that no part of a prompt is ever out of reach. Right-to-left and CJK
// text are laid out by the text engine.
#pragma once
#include <QScrollArea>

class QLabel;

class ScrollingPrompt : public QScrollArea {
  public:
    ScrollingPrompt(QWidget* parent, double largest, double smallest);
    void SetText(const QString& text);
    QString Text() const;
    // The text's label and the point size it is drawn in.
    QLabel* Label() const { return m_label; }
    double PointSize() const;
    // The whole text lies inside what the view shows now.
    bool WhollyShown() const;

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    void Fit();
    QLabel* m_label;
    double m_largest, m_smallest;
};
