/*
 * Builds the studio's Qt window and passes what happens in it to the owner's handlers. The
 * constructor lays out the parts held by VokStudioWidget and installs that widget as an
 * application-wide event filter, which turns key presses in its window into KEY values for onKey.
 * CStudioFrame's setters fill the parts, and Announce tells assistive technology. The frame owns
 * the widget and the optional speaker window.
 */
#include "widgets/StudioFrame.h"
#include "widgets/ScrollingPrompt.h"
#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

namespace {
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Keeps a graph window the size of its place.
class GraphHost : public QWidget {
  public:
    using QWidget::QWidget;
    CWnd* graph = nullptr;

  protected:
    // Moves the hosted graph window to fill this widget on each resize; nothing happens until
    // SetGraph gives one.
    void resizeEvent(QResizeEvent*) override {
        if (graph) graph->MoveWindow(CRect{0, 0, width(), height()});
    }
};

QLabel* NamedLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setAccessibleName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Maps Qt key codes to the VK_ values the owner handles; Qt's codes for A to Z are the capitals'
// character codes, so those pass through. Any other key gives 0, which the filter leaves to Qt.
unsigned KeyOf(int qtKey) {
    static const std::pair<int, unsigned> keys[] = {
        {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_Space, VK_SPACE},   {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT},
        {Qt::Key_Up, VK_UP},         {Qt::Key_Down, VK_DOWN},    {Qt::Key_Left, VK_LEFT},
        {Qt::Key_Right, VK_RIGHT},   {Qt::Key_Delete, VK_DELETE}, {Qt::Key_F1, VK_F1},
        {Qt::Key_F2, VK_F2}};
    for (const auto& [q, vk] : keys)
        if (q == qtKey) return vk;
    return qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z ? unsigned(qtKey) : 0;
}
} // namespace

class VokStudioWidget : public QWidget {
  public:
    explicit VokStudioWidget(CStudioFrame* frame) : m_frame(frame) {}
    CStudioFrame* m_frame;
    QLabel* state = nullptr;
    QLabel* progress = nullptr;
    QLabel* takeInfo = nullptr;
    QListWidget* list = nullptr;
    QListWidget* takes = nullptr;
    ScrollingPrompt* prompt = nullptr;
    GraphHost* graph = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only key presses and shortcut overrides are looked at; returning false lets Qt deliver
        // every other event as usual.
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // Keys in other top-level windows, such as the speaker view, are left alone, as is every
        // key while no onKey is set.
        if (!w || w->window() != this || !m_frame->onKey) return false;
        auto* e = static_cast<QKeyEvent*>(event);
        CStudioFrame::KEY key;
        key.key = KeyOf(e->key());
        if (!key.key) return false;
        if (e->modifiers() & Qt::ShiftModifier) key.flags |= MK_SHIFT;
        if (e->modifiers() & Qt::ControlModifier) key.flags |= MK_CONTROL;
        if (e->modifiers() & Qt::AltModifier) return false;
        key.autoRepeat = e->isAutoRepeat();
        // A printable character typed into the prompt list counts as typing, so the owner can let
        // the list search; Space and Ctrl combinations are still commands.
        key.typing = w == list && !e->text().isEmpty() && e->text()[0].isPrint() &&
                     e->key() != Qt::Key_Space && !(key.flags & MK_CONTROL);
        // Asked first whether the key is taken (so no shortcut takes it), then pressed.
        if (event->type() == QEvent::ShortcutOverride) {
            CStudioFrame::KEY probe = key;
            if (!m_probe || !m_probe(probe)) return false;
            // Accepting the override makes Qt send the key as a KeyPress instead of firing a
            // shortcut; this filter then sees it again as a KeyPress.
            event->accept();
            return true;
        }
        return m_frame->onKey(key);
    }
    void closeEvent(QCloseEvent* e) override {
        // Runs for a close by the user and for Close alike; the close is never refused.
        if (m_frame->onClose) m_frame->onClose();
        e->accept();
    }

  public:
    std::function<bool(const CStudioFrame::KEY&)> m_probe;
};

CStudioFrame::CStudioFrame(bool speakerView) : m_pWidget(new VokStudioWidget(this)) {
    VokStudioWidget* w = m_pWidget;
    w->setMinimumSize(640, 400);
    w->setAccessibleName("vokrec studio");
    w->state = NamedLabel(w, "Recording state");
    w->state->setAutoFillBackground(true);
    w->state->setMargin(4);
    QFont big = w->state->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    w->state->setFont(big);
    w->progress = NamedLabel(w, "Progress");
    w->progress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* top = new QHBoxLayout;
    top->addWidget(w->state, 1);
    top->addWidget(w->progress, 0);

    w->list = new QListWidget(w);
    w->list->setAccessibleName("Prompts");
    w->list->setMaximumWidth(200);
    w->list->setMinimumWidth(120);
    // Rows set while SetPromptList fills the list, and the -1 row a cleared list reports, are not
    // passed on as choices.
    QObject::connect(w->list, &QListWidget::currentRowChanged, w, [this](int row) {
        if (row >= 0 && !m_bFilling && onPromptChosen) onPromptChosen(row);
    });
    // The prompt fits between 40 and 14 points; the speaker's copy below fits between 72 and 24.
    w->prompt = new ScrollingPrompt(w, 40, 14);
    w->prompt->setAccessibleName("Prompt");
    w->graph = new GraphHost(w);
    w->graph->setMinimumHeight(70);
    w->graph->setAccessibleName("Take");
    w->takes = new QListWidget(w);
    w->takes->setAccessibleName("Takes of the prompt");
    w->takes->setFlow(QListView::LeftToRight);
    w->takes->setWrapping(false);
    w->takes->setFixedHeight(64);
    w->takes->setFocusPolicy(Qt::NoFocus);
    w->takeInfo = NamedLabel(w, "Shown take");

    auto* right = new QVBoxLayout;
    // Stretch 3 to 2 gives the prompt three fifths of the height the fixed-height strip and line
    // leave, and the graph two fifths.
    right->addWidget(w->prompt, 3);
    right->addWidget(w->graph, 2);
    right->addWidget(w->takes, 0);
    right->addWidget(w->takeInfo, 0);
    auto* middle = new QHBoxLayout;
    middle->addWidget(w->list, 0);
    middle->addLayout(right, 1);
    auto* all = new QVBoxLayout(w);
    all->setContentsMargins(6, 6, 6, 6);
    all->addLayout(top, 0);
    all->addLayout(middle, 1);
    w->setFocusPolicy(Qt::StrongFocus);
    // Filtering at the application level sees each key before the focused child does, wherever
    // focus is inside the window.
    qApp->installEventFilter(w);
    // A key is taken before any shortcut when the owner would use it.
    w->m_probe = [this](const KEY& k) {
        // Typing is never claimed at the override stage; the owner still gets it as a KeyPress
        // with typing set.
        if (k.typing) return false;
        return onKey && onKeyTaken ? onKeyTaken(k) : false;
    };

    // The speaker window is a separate top-level window; Show and Close open and close it with the
    // main one.
    if (speakerView) {
        m_speaker = std::make_unique<QWidget>();
        m_speaker->setWindowTitle("vokrec studio - speaker");
        m_speaker->setAccessibleName("Speaker view");
        auto* box = new QVBoxLayout(m_speaker.get());
        m_speakerPrompt = new ScrollingPrompt(m_speaker.get(), 72, 24);
        m_speakerPrompt->setAccessibleName("Prompt");
        box->addWidget(m_speakerPrompt);
        m_speaker->resize(800, 450);
    }
}

CStudioFrame::~CStudioFrame() {
    // The application filter is removed before the widget is deleted, so no later event is routed
    // to it.
    qApp->removeEventFilter(m_pWidget);
    m_pWidget->m_frame = nullptr;
    delete m_pWidget;
}

QWidget* CStudioFrame::Widget() const {
    return m_pWidget;
}
QWidget* CStudioFrame::GraphPlace() const {
    return m_pWidget->graph;
}
void CStudioFrame::SetGraph(CWnd* graph) {
    m_pWidget->graph->graph = graph;
}
void CStudioFrame::SetTitle(const std::string& title) {
    m_pWidget->setWindowTitle(Q(title));
}
void CStudioFrame::Show(int cx, int cy) {
    m_pWidget->resize(cx, cy);
    m_pWidget->show();
    if (m_speaker) m_speaker->show();
}
void CStudioFrame::Close() {
    m_pWidget->close();
    if (m_speaker) m_speaker->close();
}

void CStudioFrame::SetState(const std::string& text, uint32_t rgb) {
    QLabel* l = m_pWidget->state;
    l->setText(Q(text));
    QPalette pal = l->palette();
    // QRgb carries alpha in its top byte, so 0xff is added to make the colour opaque.
    const QColor c(QRgb(0xff000000u | rgb));
    pal.setColor(QPalette::Window, c);
    // qGray of kRecordingRgb 0xd01010 is 82, below 140, so its text is white; kCountInRgb 0xe0a000
    // gives 157 and kIdleRgb 0xe8e8e8 gives 232, both drawn with black text.
    pal.setColor(QPalette::WindowText, qGray(c.rgb()) < 140 ? Qt::white : Qt::black);
    l->setPalette(pal);
}
std::string CStudioFrame::State() const {
    return m_pWidget->state->text().toStdString();
}
void CStudioFrame::SetProgress(const std::string& text) {
    m_pWidget->progress->setText(Q(text));
}
void CStudioFrame::SetTakeInfo(const std::string& text) {
    m_pWidget->takeInfo->setText(Q(text));
}
void CStudioFrame::SetPrompt(const std::string& text) {
    m_pWidget->prompt->SetText(Q(text));
    if (m_speakerPrompt) m_speakerPrompt->SetText(Q(text));
}

void CStudioFrame::SetPromptList(const std::vector<std::string>& rows, const std::vector<bool>& hidden,
                                 int current) {
    QListWidget* list = m_pWidget->list;
    m_bFilling = true;
    // Items are rebuilt only when the row count changes; otherwise the existing items are
    // relabelled in place.
    if (list->count() != int(rows.size())) {
        list->clear();
        for (size_t i = 0; i < rows.size(); ++i) list->addItem(QString());
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        QListWidgetItem* it = list->item(int(i));
        it->setText(Q(rows[i]));
        // Rows beyond the end of hidden are shown.
        it->setHidden(i < hidden.size() && hidden[i]);
    }
    // Setting the row emits currentRowChanged while m_bFilling is still set, so the constructor's
    // handler does not report it as a choice.
    list->setCurrentRow(current);
    m_bFilling = false;
}

void CStudioFrame::SetTakes(const std::vector<TAKE_ENTRY>& takes, int current) {
    QListWidget* strip = m_pWidget->takes;
    strip->clear();
    for (const TAKE_ENTRY& t : takes) {
        auto* it = new QListWidgetItem(Q(t.text), strip);
        // An rgb of 0 keeps the strip's default text colour.
        if (t.rgb) it->setForeground(QColor(QRgb(0xff000000u | t.rgb)));
        // Screen readers read this accessible text instead of the entry's lines.
        it->setData(Qt::AccessibleTextRole, Q(t.accessible));
    }
    strip->setCurrentRow(current);
}

void CStudioFrame::Announce(PART part, const std::string& text) {
    // Any part other than state or prompt means the take strip.
    QWidget* w = part == PART_STATE    ? static_cast<QWidget*>(m_pWidget->state)
                 : part == PART_PROMPT ? static_cast<QWidget*>(m_pWidget->prompt)
                                       : static_cast<QWidget*>(m_pWidget->takes);
    w->setAccessibleDescription(Q(text));
    // The new description is published first and an alert raised after it, so the alert refers to
    // the text just set.
    QAccessibleEvent changed(w, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
    QAccessibleEvent alert(w, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

bool CStudioFrame::AskText(const std::string& title, const std::string& label, std::string& text) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(m_pWidget, Q(title), Q(label), QLineEdit::Normal, Q(text), &ok);
    // text holds the initial value on entry and is replaced, trimmed, only when the dialog is
    // accepted.
    if (ok) text = answer.trimmed().toStdString();
    return ok;
}

QLabel* CStudioFrame::StateLabel() const {
    return m_pWidget->state;
}
QLabel* CStudioFrame::ProgressLabel() const {
    return m_pWidget->progress;
}
QLabel* CStudioFrame::TakeLabel() const {
    return m_pWidget->takeInfo;
}
QListWidget* CStudioFrame::PromptList() const {
    return m_pWidget->list;
}
QListWidget* CStudioFrame::TakeStrip() const {
    return m_pWidget->takes;
}
ScrollingPrompt* CStudioFrame::PromptView() const {
    return m_pWidget->prompt;
}
QWidget* CStudioFrame::SpeakerView() const {
    return m_speaker.get();
}
