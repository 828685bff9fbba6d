/*
 * Wraps the widget pointer m_pWidget: each CControl call checks it for null and then does nothing
 * or returns empty, false, 0 or LB_ERR. Calls for one kind of control use qobject_cast, so a
 * widget of another kind acts like none, and CListBox reaches its list through list(). Done marks
 * are stored per item under kMarkRole and drawn by MarkDelegate, which SetItemMark installs on
 * first use.
 */
#include "platform/Controls.h"
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace {
// Item data under this role holds the bool done mark read by MarkDelegate and GetItemMark.
constexpr int kMarkRole = Qt::UserRole + 1;

// Draws the entries of a list with done marks: a margin on the left of every
// entry, holding a green tick beside each marked one.
class MarkDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kMargin = 14;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem text = option;
        text.rect.adjust(kMargin, 0, 0, 0);
        QStyledItemDelegate::paint(p, text, index);
        if (!index.data(kMarkRole).toBool()) return;
        const QRect r = option.rect;
        // The tick fits the margin: a 20-pixel row gives h = 10, y = top + 5 and points (x, y +
        // 5), (x + 3, y + 10), (x + 10, y).
        const int h = std::min(r.height(), kMargin) - 4, x = r.left() + 2;
        const int y = r.top() + (r.height() - h) / 2;
        // Saving and restoring keep the pen and antialiasing from reaching the drawing of later
        // items.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(QColor(0, 140, 0), 2));
        p->drawPolyline(
            QPolygon({QPoint(x, y + h / 2), QPoint(x + h / 3, y + h), QPoint(x + h, y)}));
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Widened by the margin so the shifted text is not cut off on the right.
        return QStyledItemDelegate::sizeHint(option, index) + QSize(kMargin, 0);
    }
};
} // namespace

void CControl::EnableWindow(bool enable) {
    if (m_pWidget) m_pWidget->setEnabled(enable);
}
bool CControl::IsWindowEnabled() const {
    return m_pWidget && m_pWidget->isEnabled();
}
void CControl::ShowWindow(int cmd) {
    // Every cmd other than SW_HIDE shows the control.
    if (m_pWidget) m_pWidget->setVisible(cmd != SW_HIDE);
}
bool CControl::IsWindowVisible() const {
    // isHidden reports only the widget's own hiding, so a control inside a hidden parent still
    // counts as visible.
    return m_pWidget && !m_pWidget->isHidden();
}
void CControl::SetFocus() {
    if (m_pWidget) m_pWidget->setFocus(Qt::OtherFocusReason);
}
bool CControl::HasFocus() const {
    return m_pWidget && m_pWidget->hasFocus();
}

void CControl::SetWindowText(const std::string& text) {
    QString t = QString::fromStdString(text);
    // Buttons, labels and line edits take the text as their content; any other widget takes it as
    // its window title.
    if (auto* b = qobject_cast<QAbstractButton*>(m_pWidget))
        b->setText(t);
    else if (auto* l = qobject_cast<QLabel*>(m_pWidget))
        l->setText(t);
    else if (auto* e = qobject_cast<QLineEdit*>(m_pWidget))
        e->setText(t);
    else if (m_pWidget)
        m_pWidget->setWindowTitle(t);
}
std::string CControl::GetWindowText() const {
    if (auto* b = qobject_cast<QAbstractButton*>(m_pWidget)) return b->text().toStdString();
    if (auto* l = qobject_cast<QLabel*>(m_pWidget)) return l->text().toStdString();
    if (auto* e = qobject_cast<QLineEdit*>(m_pWidget)) return e->text().toStdString();
    return m_pWidget ? m_pWidget->windowTitle().toStdString() : std::string();
}
void CControl::SetTextColor(int r, int g, int b) {
    if (!m_pWidget) return;
    QPalette pal = m_pWidget->palette();
    // Only the WindowText role is changed, so other colours of the palette stay.
    pal.setColor(QPalette::WindowText, QColor(r, g, b));
    m_pWidget->setPalette(pal);
}
void CControl::SetToolTip(const std::string& text) {
    if (m_pWidget) m_pWidget->setToolTip(QString::fromStdString(text));
}
std::string CControl::GetToolTip() const {
    return m_pWidget ? m_pWidget->toolTip().toStdString() : std::string();
}
void CControl::MoveWindow(const CRect& r) {
    if (m_pWidget) m_pWidget->setGeometry(r.left, r.top, r.Width(), r.Height());
}

void CControl::SetAccessibleName(const std::string& text) {
    if (m_pWidget) m_pWidget->setAccessibleName(QString::fromStdString(text));
}
void CControl::ShowFocusFrame() {
    // The focused frame is drawn only when the plain one is given too.
    if (m_pWidget)
        m_pWidget->setStyleSheet(QStringLiteral(
            "QListWidget { border: 1px solid palette(dark); padding: 1px; }"
            "QListWidget:focus { border: 2px solid palette(highlight); padding: 0px; }"));
}
void CControl::SetAccessibleDescription(const std::string& text) {
    if (m_pWidget) m_pWidget->setAccessibleDescription(QString::fromStdString(text));
}
CRect CControl::GetClientRectInParent() const {
    if (!m_pWidget) return {};
    QRect g = m_pWidget->geometry();
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void CButton::SetCheck(int state) {
    // Every state other than BST_CHECKED unchecks the button.
    if (auto* b = qobject_cast<QAbstractButton*>(m_pWidget)) b->setChecked(state == BST_CHECKED);
}
int CButton::GetCheck() const {
    auto* b = qobject_cast<QAbstractButton*>(m_pWidget);
    return b && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}
bool CButton::IsDefault() const {
    auto* b = qobject_cast<QPushButton*>(m_pWidget);
    return b && b->isDefault();
}

void CButton::Click() {
    if (auto* b = qobject_cast<QAbstractButton*>(m_pWidget)) b->click();
}

void CEdit::SetSel(int start, int end) {
    auto* e = qobject_cast<QLineEdit*>(m_pWidget);
    if (!e) return;
    // A negative start removes the selection; a negative end selects to the end of the text.
    if (start < 0) {
        e->deselect();
        return;
    }
    const int last = end < 0 ? int(e->text().size()) : end;
    // With "hello", SetSel(1, -1) selects 4 characters from 1; an end before start gives length 0.
    e->setSelection(start, std::max(0, last - start));
}

QListWidget* CListBox::list() const {
    return qobject_cast<QListWidget*>(m_pWidget);
}
int CListBox::AddString(const std::string& text) {
    if (!list()) return LB_ERR;
    list()->addItem(QString::fromStdString(text));
    return list()->count() - 1;
}
int CListBox::GetCount() const {
    return list() ? list()->count() : 0;
}
int CListBox::GetCurSel() const {
    if (!list()) return LB_ERR;
    int r = list()->currentRow();
    // A current row that is not selected does not count, so cleared selections report LB_ERR.
    return r >= 0 && list()->item(r)->isSelected() ? r : LB_ERR;
}
int CListBox::SetCurSel(int index) {
    if (!list()) return LB_ERR;
    // A program's own selection is not a user's choice: no notification.
    QSignalBlocker block(list());
    // An index out of range clears both the current row and the selection and reports LB_ERR.
    if (index < 0 || index >= list()->count()) {
        list()->setCurrentRow(-1);
        list()->clearSelection();
        return LB_ERR;
    }
    list()->setCurrentRow(index);
    return index;
}
std::string CListBox::GetText(int index) const {
    if (!list() || index < 0 || index >= list()->count()) return {};
    return list()->item(index)->text().toStdString();
}
void CListBox::ResetContent() {
    if (list()) list()->clear();
}
void CListBox::SetItemMark(int index, bool mark) {
    if (!list() || index < 0 || index >= list()->count()) return;
    // Installed once per list; the list is its parent and owns it.
    if (!dynamic_cast<MarkDelegate*>(list()->itemDelegate()))
        list()->setItemDelegate(new MarkDelegate(list()));
    QListWidgetItem* item = list()->item(index);
    item->setData(kMarkRole, mark);
    // The tick as text for assistive technology.
    item->setData(Qt::AccessibleTextRole,
                  mark ? QVariant(item->text() + QStringLiteral(", recorded")) : QVariant());
}
bool CListBox::GetItemMark(int index) const {
    if (!list() || index < 0 || index >= list()->count()) return false;
    return list()->item(index)->data(kMarkRole).toBool();
}
