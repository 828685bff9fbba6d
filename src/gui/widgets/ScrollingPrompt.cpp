/*
 * Shows a prompt in a scroll area, in the largest type that fits. SetText and every resize call
 * Fit, which measures the wrapped text at falling point sizes against the view less its padding
 * and sets the first size that fits; whatever is still too tall scrolls.
 */
#include "widgets/ScrollingPrompt.h"
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>

namespace {
constexpr int kPad = 8;
}

ScrollingPrompt::ScrollingPrompt(QWidget* parent, double largest, double smallest)
    : QScrollArea(parent), m_label(new QLabel), m_largest(largest), m_smallest(smallest) {
    // The label takes the view's width and no horizontal bar is shown, so text wraps and only
    // scrolls vertically.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setMargin(kPad);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    m_label->setPalette(pal);
    m_label->setAutoFillBackground(true);
    setWidget(m_label);
    // Without focus here, keys go on to the window's own key handling.
    setFocusPolicy(Qt::NoFocus);
}

void ScrollingPrompt::SetText(const QString& text) {
    m_label->setText(text);
    m_label->setAccessibleName(text);
    Fit();
}

QString ScrollingPrompt::Text() const {
    return m_label->text();
}

double ScrollingPrompt::PointSize() const {
    return m_label->font().pointSizeF();
}

bool ScrollingPrompt::WhollyShown() const {
    const int need = m_label->heightForWidth(viewport()->width());
    return need <= viewport()->height() || verticalScrollBar()->isVisible();
}

void ScrollingPrompt::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
    Fit();
}

void ScrollingPrompt::Fit() {
    // The width the text has: the view's, less a scroll bar it may need.
    const int width = viewport()->width() - 2 * kPad;
    const int height = viewport()->height() - 2 * kPad;
    QFont f = m_label->font();
    double size = m_smallest;
    // Sizes from largest down to just above smallest are measured; smallest is the fallback, so
    // with 40 and 14 the sizes 40 to 15 are tried and 14 is used untested.
    for (double s = m_largest; s > m_smallest; s -= 1.0) {
        f.setPointSizeF(s);
        // The very tall rect leaves the wrapped height unbounded; max(1, width) keeps the rect
        // valid when the view is narrower than the padding.
        const QRect need = QFontMetrics(f).boundingRect(QRect(0, 0, std::max(1, width), 1 << 20),
                                                        Qt::AlignCenter | Qt::TextWordWrap, Text());
        if (need.width() <= width && need.height() <= height) {
            size = s;
            break;
        }
    }
    f.setPointSizeF(size);
    m_label->setFont(f);
}
