/*
 * Builds a Qt dialog window from a template. Sizes are converted from dialog units through
 * font-derived base units, and each item gets a widget plus a handle kept in m_items by id.
 * Clicks, list selection changes, shortcuts, Escape and the close box all reach OnCommand. DoModal
 * runs exec, and CreateIndirect shows the window without blocking. ModalEnd is shared with a
 * running DoModal, so the dialog may delete itself during the modal loop.
 */
#include "platform/Dialog.h"
#include "platform/PromptPane.h"
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>

// The window of a CDialog: Escape and the close box become IDCANCEL commands.
class VokDialogWidget : public QDialog {
  public:
    explicit VokDialogWidget(CDialog* owner) : m_pOwner(owner) {}
    // Escape and the close box do not close the window directly. They send IDCANCEL, so OnCancel
    // decides whether and how the dialog ends.
    void reject() override {
        if (m_pOwner) m_pOwner->OnCommand(IDCANCEL, BN_CLICKED);
    }
    void accept() override {
        if (m_pOwner) m_pOwner->OnCommand(IDOK, BN_CLICKED);
    }
    // This bypasses the accept and reject overrides, so EndDialog closes without sending another
    // command.
    void end(int code) { QDialog::done(code); }
    void resizeEvent(QResizeEvent* e) override {
        QDialog::resizeEvent(e);
        if (m_pOwner) m_pOwner->OnSize(width(), height());
    }
    // Set to null when the dialog detaches, so late events from a window waiting for deletion
    // reach no dead dialog.
    CDialog* m_pOwner;
};

CDialog::~CDialog() {
    // A DoModal still on the stack sees this and returns without touching members of the destroyed
    // dialog.
    m_end->alive = false;
    if (m_pWnd) {
        m_pWnd->m_pOwner = nullptr;
        delete m_pWnd;
        m_pWnd = nullptr;
    }
}

// This only stores the template; the window is built later, by DoModal.
bool CDialog::InitModalIndirect(const DLGTEMPLATE* tmpl) {
    m_pTemplate = tmpl;
    return tmpl != nullptr;
}

CRect CDialog::MapDialogRect(int x, int y, int cx, int cy) const {
    // X is measured in quarters of the base width and y in eighths of the base height, rounded to
    // nearest. With bases 6 and 13, x 10 gives (60+2)/4 = 15 and y 8 gives 13. The right and
    // bottom edges map x+cx and y+cy, so rounding does not add up.
    auto mx = [this](int v) { return (v * m_baseX + 2) / 4; };
    auto my = [this](int v) { return (v * m_baseY + 4) / 8; };
    return {mx(x), my(y), mx(x + cx), my(y + cy)};
}

bool CDialog::build() {
    // There is no build without a template, and a window that already exists is not rebuilt.
    // DoModal then returns -1.
    if (!m_pTemplate || m_pWnd) return false;
    m_pWnd = new VokDialogWidget(this);
    m_pWnd->setWindowTitle(QString::fromUtf8(m_pTemplate->title));
    QFont font(QString::fromUtf8(m_pTemplate->fontName), m_pTemplate->pointSize);
    m_pWnd->setFont(font);
    // Dialog base units: the font's average character width and its height.
    QFontMetrics fm(font);
    const QString alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The 52 letters divided by 26 give twice the average width, and +1 then /2 rounds it. For
    // example, 364 pixels gives 14, then 7. Both bases are kept at 1 or more.
    m_baseX = std::max(1, (fm.horizontalAdvance(alphabet) / 26 + 1) / 2);
    m_baseY = std::max(1, fm.height());
    CRect size = MapDialogRect(0, 0, m_pTemplate->cx, m_pTemplate->cy);
    m_pWnd->setFixedSize(size.Width(), size.Height());

    for (int i = 0; i < m_pTemplate->nItems; ++i)
        addItem(m_pTemplate->items[i]);
    // Applied after every item exists, so the default button is found. A DefPushButton item may
    // have changed m_nDefID; the last one wins.
    SetDefID(m_nDefID);
    return true;
}

CControl* CDialog::addItem(const DLGITEMTEMPLATE& it) {
    const QString caption = QString::fromUtf8(it.caption ? it.caption : "");
    QWidget* w = nullptr;
    std::unique_ptr<CControl> handle;
    switch (it.kind) {
    case DlgItemKind::PushButton:
    case DlgItemKind::DefPushButton: {
        auto* b = new QPushButton(caption, m_pWnd);
        // With autodefault off, Enter presses the default button rather than the focused one,
        // until SetEnterPressesFocusedButton changes it.
        b->setAutoDefault(false);
        if (it.kind == DlgItemKind::DefPushButton) m_nDefID = it.id;
        // The window is the context, so the connection ends with the window.
        QObject::connect(b, &QPushButton::clicked, m_pWnd,
                         [this, id = it.id] { OnCommand(id, BN_CLICKED); });
        w = b;
        handle = std::make_unique<CButton>();
        break;
    }
    case DlgItemKind::CheckBox: {
        auto* b = new QCheckBox(caption, m_pWnd);
        // Qt emits clicked for user clicks and click(), not for setChecked, so SetCheck sends no
        // command.
        QObject::connect(b, &QCheckBox::clicked, m_pWnd,
                         [this, id = it.id] { OnCommand(id, BN_CLICKED); });
        w = b;
        handle = std::make_unique<CButton>();
        break;
    }
    case DlgItemKind::GroupBox:
        w = new QGroupBox(caption, m_pWnd);
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        handle = std::make_unique<CControl>();
        break;
    case DlgItemKind::Static: {
        auto* l = new QLabel(caption, m_pWnd);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (it.style & DIS_BORDER) l->setFrameStyle(QFrame::Box | QFrame::Plain);
        w = l;
        handle = std::make_unique<CControl>();
        break;
    }
    case DlgItemKind::Edit:
        w = new QLineEdit(caption, m_pWnd);
        handle = std::make_unique<CEdit>();
        break;
    case DlgItemKind::Prompt:
        w = CPromptPane::MakeWidget(m_pWnd);
        handle = std::make_unique<CPromptPane>();
        break;
    case DlgItemKind::ListBox: {
        auto* l = new QListWidget(m_pWnd);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        if (it.style & DIS_VSCROLL) l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Selection changes become commands only for lists with DIS_NOTIFY.
        if (it.style & DIS_NOTIFY)
            QObject::connect(l, &QListWidget::itemSelectionChanged, m_pWnd,
                             [this, id = it.id] { OnCommand(id, LBN_SELCHANGE); });
        w = l;
        handle = std::make_unique<CListBox>();
        break;
    }
    }
    CRect r = MapDialogRect(it.x, it.y, it.cx, it.cy);
    w->setGeometry(r.left, r.top, r.Width(), r.Height());
    // Lowered so a group box frame does not cover the controls inside it.
    if (it.kind == DlgItemKind::GroupBox) w->lower(); // frames stay behind what they frame
    if (it.style & DIS_HIDDEN) w->hide();
    if (it.id != IDC_NONE) w->setObjectName(QString::number(it.id));
    handle->Attach(w, it.id);
    // The widget stays in the window, owned by it. An IDC_NONE or duplicate item is still drawn,
    // but its handle is freed here and it cannot be found by id.
    if (it.id == IDC_NONE || m_items.count(it.id)) return nullptr;
    CControl* c = handle.get();
    m_items[it.id] = std::move(handle);
    return c;
}

CControl* CDialog::AddControl(const DLGITEMTEMPLATE& item) {
    // The duplicate check comes before addItem, so a taken id creates no stray widget.
    if (!m_pWnd || (item.id != IDC_NONE && m_items.count(item.id))) return nullptr;
    CControl* c = addItem(item);
    // Children added to a window already shown stay hidden until shown, so the new control is
    // shown here unless marked hidden.
    if (c && !(item.style & DIS_HIDDEN)) c->GetWidget()->show();
    return c;
}

void CDialog::AddShortcut(const std::string& keys, int id) {
    if (!m_pWnd) return;
    auto* sc = new QShortcut(QKeySequence(QString::fromStdString(keys)), m_pWnd);
    // The control is looked up at each press. An id with no control still sends the command; only
    // a disabled control blocks it.
    QObject::connect(sc, &QShortcut::activated, m_pWnd, [this, id] {
        CControl* c = GetDlgItem(id);
        if (!c || c->IsWindowEnabled()) OnCommand(id, BN_CLICKED);
    });
}

int CDialog::DoModal() {
    if (!build()) return -1;
    // This copy keeps ModalEnd alive even if the dialog is deleted during OnInitDialog or exec.
    const std::shared_ptr<ModalEnd> end = m_end;
    end->result = IDCANCEL;
    bool ended = false;
    // Catches EndDialog called from OnInitDialog; its done emits finished before exec, and exec is
    // then skipped.
    QObject::connect(m_pWnd, &QDialog::finished, m_pWnd, [&ended] { ended = true; });
    if (!OnInitDialog()) m_pWnd->setFocus();
    if (end->alive && m_pWnd && !ended) m_pWnd->exec();
    // The dialog is gone, so only the shared result may be read.
    if (!end->alive) return end->result;
    const int result = end->result;
    DestroyWindow();
    return result;
}

bool CDialog::CreateIndirect(const DLGTEMPLATE* tmpl) {
    m_pTemplate = tmpl;
    if (!build()) return false;
    // If OnInitDialog destroyed the window, nothing is shown, yet the call still returns true.
    m_pWnd->setWindowModality(Qt::NonModal);
    OnInitDialog();
    if (m_pWnd) m_pWnd->show();
    return true;
}

void CDialog::EndDialog(int result) {
    // The result is stored before done, so DoModal reads the code even when no window exists.
    m_end->result = result;
    if (m_pWnd) m_pWnd->end(result);
}

void CDialog::DestroyWindow() {
    if (!m_pWnd) return;
    // Timers stop and handles are cleared first, because the handles point into widgets about to
    // go.
    StopTimers();
    m_items.clear();
    VokDialogWidget* w = m_pWnd;
    m_pWnd = nullptr;
    // Detached before hide, so events raised while hiding do not call back into this dialog.
    w->m_pOwner = nullptr;
    w->hide();
    // Deferred: this may run inside one of the window's own signal handlers.
    w->deleteLater();
    // PostNcDestroy runs last, so nothing after it here touches members.
    PostNcDestroy();
}

QDialog* CDialog::GetSafeHwnd() const {
    return m_pWnd;
}

QWidget* CDialog::Widget() const {
    return m_pWnd;
}

CControl* CDialog::GetDlgItem(int id) {
    auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second.get();
}
CButton* CDialog::GetButton(int id) {
    // These casts give null when the id exists but holds another kind of control, such as
    // GetButton on a list.
    return dynamic_cast<CButton*>(GetDlgItem(id));
}
CListBox* CDialog::GetListBox(int id) {
    return dynamic_cast<CListBox*>(GetDlgItem(id));
}
CEdit* CDialog::GetEdit(int id) {
    return dynamic_cast<CEdit*>(GetDlgItem(id));
}

void CDialog::SetDefID(int id) {
    m_nDefID = id;
    // Only the push button with a matching id becomes default. Check boxes are not QPushButtons
    // and are skipped. Before build, m_items is empty and the id is only stored.
    for (auto& [cid, c] : m_items)
        if (auto* b = qobject_cast<QPushButton*>(c->GetWidget())) b->setDefault(cid == id);
}

void CDialog::SetEnterPressesFocusedButton(bool on) {
    // Only push buttons already present are changed. Ones added later start with autodefault off.
    for (auto& [cid, c] : m_items)
        if (auto* b = qobject_cast<QPushButton*>(c->GetWidget())) b->setAutoDefault(on);
}

intptr_t CDialog::WindowProc(unsigned msg, uintptr_t, intptr_t) {
    if (msg == WM_CLOSE) {
        // A modal close goes through OnCancel, so overrides apply. A modeless close destroys the
        // window.
        if (m_pWnd && m_pWnd->isModal())
            OnCancel();
        else
            DestroyWindow();
    }
    return 0;
}

void CDialog::SetResizable(int cx, int cy) {
    if (!m_pWnd) return;
    // A fixed-size window has its minimum equal to the template size, so reading it captures that
    // size before the maximum is lifted.
    const QSize least = m_pWnd->minimumSize();
    m_pWnd->setMinimumSize(least);
    m_pWnd->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_pWnd->setSizeGripEnabled(true);
    m_pWnd->resize(std::max(cx, least.width()), std::max(cy, least.height()));
    // Called directly, so the layout runs once now, whether or not the resize produced a resize
    // event.
    OnSize(m_pWnd->width(), m_pWnd->height());
}

void CDialog::OnSize(int, int) {}

bool CDialog::UpdateData(bool bSaveAndValidate) {
    DoDataExchange(bSaveAndValidate);
    return true;
}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}
void CDialog::OnOK() {
    // The fields are read back from the controls before the dialog ends with IDOK.
    UpdateData(true);
    EndDialog(IDOK);
}
void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

bool CDialog::OnCommand(int id, int code) {
    // Only clicks are routed here. LBN_SELCHANGE and other codes return false, for derived dialogs
    // to handle.
    if (code != BN_CLICKED) return false;
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

void CDialog::DoDataExchange(bool) {}

void CDialog::DDX_Control(int id, CControl& control) {
    // The caller's handle shares the widget and owns nothing. An unknown id leaves the handle
    // unchanged.
    if (CControl* c = GetDlgItem(id)) control.Attach(c->GetWidget(), id);
}
void CDialog::DDX_Check(bool bSave, int id, int& value) {
    CButton* b = GetButton(id);
    if (!b) return;
    if (bSave)
        value = b->GetCheck();
    else
        b->SetCheck(value ? BST_CHECKED : BST_UNCHECKED);
}
void CDialog::DDX_Text(bool bSave, int id, std::string& value) {
    CControl* c = GetDlgItem(id);
    if (!c) return;
    if (bSave)
        value = c->GetWindowText();
    else
        c->SetWindowText(value);
}
