#include "platform/PromptPane.h"
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
// Largest and smallest prompt size, as multiples of the dialog's font: large
// type as long as it fits, down to the dialog's own size in a small pane.
constexpr double kLargest = 4.0, kSmallest = 1.0, kStep = 0.25;
// Pixels of the prompt's rectangle text that fits keeps free along its edges.
constexpr int kPad = 6;

class VokPromptWidget : public QFrame {
  public:
    explicit VokPromptWidget(QWidget* parent) : QFrame(parent) {
        setObjectName("prompt");
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        pal.setColor(QPalette::WindowText, QColor(160, 160, 160)); // the frame
        setPalette(pal);
        m_base = font().pointSizeF();
        auto* header = new QHBoxLayout;
        for (QLabel* l : {m_instruction, m_position}) {
            QPalette lp = l->palette();
            lp.setColor(QPalette::WindowText, QColor(80, 80, 80));
            l->setPalette(lp);
        }
        m_instruction->setWordWrap(true);
        m_position->setAlignment(Qt::AlignRight | Qt::AlignTop);
        header->addWidget(m_instruction, 1);
        header->addWidget(m_position, 0, Qt::AlignTop);
        m_prompt->setWordWrap(true);
        m_prompt->setAlignment(Qt::AlignCenter);
        m_prompt->setTextFormat(Qt::PlainText);
        m_prompt->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        QPalette tp = m_prompt->palette();
        tp.setColor(QPalette::WindowText, QColor(CPromptPane::kTextRgb[0], CPromptPane::kTextRgb[1],
                                                 CPromptPane::kTextRgb[2]));
        m_prompt->setPalette(tp);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(8, 4, 8, 8);
        box->addLayout(header);
        box->addWidget(m_prompt, 1);
    }
    QLabel* m_instruction = new QLabel(this);
    QLabel* m_position = new QLabel(this);
    QLabel* m_prompt = new QLabel(this);
    QString m_text; // the whole prompt; the label may show it shortened
    double m_scale = kSmallest;

    // The largest size at which the prompt fits its label; at the smallest
    // size a prompt that still does not fit ends with an ellipsis where the
    // room ends, so that it is never cut off unseen.
    void Fit() {
        const QRect room = m_prompt->contentsRect().adjusted(kPad, kPad, -kPad, -kPad);
        QFont f = font();
        m_scale = kSmallest;
        for (double scale = kLargest; scale > kSmallest - kStep / 2; scale -= kStep) {
            f.setPointSizeF(m_base * scale);
            if (Fits(QFontMetrics(f), room, m_text)) {
                m_scale = scale;
                break;
            }
        }
        f.setPointSizeF(m_base * m_scale);
        m_prompt->setFont(f);
        m_prompt->setText(Shortened(QFontMetrics(f), room));
    }

    static bool Fits(const QFontMetrics& fm, const QRect& room, const QString& text) {
        const QRect need = fm.boundingRect(QRect(0, 0, room.width(), 1 << 20),
                                           Qt::AlignCenter | Qt::TextWordWrap, text);
        return need.width() <= room.width() && need.height() <= room.height();
    }
    // The longest start of the prompt that fits with an ellipsis after it.
    QString Shortened(const QFontMetrics& fm, const QRect& room) const {
        if (room.isEmpty() || Fits(fm, room, m_text)) return m_text;
        const QString dots = QString(QChar(0x2026));
        auto start = [&](qsizetype n) {
            if (n > 0 && n < m_text.size() && m_text[n].isLowSurrogate()) --n;
            return m_text.left(n).trimmed() + dots;
        };
        qsizetype lo = 0, hi = m_text.size(); // start(lo) fits or lo is 0; start(hi) does not
        while (hi - lo > 1) {
            const qsizetype mid = (lo + hi) / 2;
            (Fits(fm, room, start(mid)) ? lo : hi) = mid;
        }
        return start(lo);
    }

  protected:
    void resizeEvent(QResizeEvent* e) override {
        QFrame::resizeEvent(e);
        Fit();
    }

  private:
    double m_base;
};

VokPromptWidget* Pane(QWidget* w) {
    return dynamic_cast<VokPromptWidget*>(w);
}
} // namespace

QWidget* CPromptPane::MakeWidget(QWidget* parent) {
    return new VokPromptWidget(parent);
}

void CPromptPane::SetPrompt(const std::string& text) {
    if (auto* p = Pane(m_pWidget)) {
        p->m_text = QString::fromStdString(text);
        p->Fit();
    }
}
std::string CPromptPane::GetPrompt() const {
    auto* p = Pane(m_pWidget);
    return p ? p->m_text.toStdString() : "";
}
void CPromptPane::SetInstruction(const std::string& text) {
    if (auto* p = Pane(m_pWidget)) {
        p->m_instruction->setText(QString::fromStdString(text));
        p->Fit();
    }
}
std::string CPromptPane::GetInstruction() const {
    auto* p = Pane(m_pWidget);
    return p ? p->m_instruction->text().toStdString() : "";
}
void CPromptPane::SetPosition(const std::string& text) {
    if (auto* p = Pane(m_pWidget)) p->m_position->setText(QString::fromStdString(text));
}
std::string CPromptPane::GetPosition() const {
    auto* p = Pane(m_pWidget);
    return p ? p->m_position->text().toStdString() : "";
}
double CPromptPane::PromptScale() const {
    auto* p = Pane(m_pWidget);
    return p ? p->m_scale : 0.0;
}
CRect CPromptPane::PromptRect() const {
    auto* p = Pane(m_pWidget);
    if (!p) return {};
    const QRect g = p->m_prompt->geometry();
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}
