/*
 * Puts a picture of a widget, taken with grab, on the clipboard; for a top-level window with its
 * frame, the picture is the frame's size, filled black and with the client picture placed at its
 * offset. CWndHider hides a widget while it lives, through a guarded pointer. The CWnd overloads
 * forward through GetSafeHwnd.
 */
#include "platform/Clipboard.h"

#include "platform/Wnd.h"

#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

void CopyWindowToClipboard(QWidget* window, bool clientOnly) {
    // Without a widget or an application nothing is copied.
    if (!window || !QApplication::instance()) return;
    QPixmap client = window->grab();
    QPixmap picture = client;
    // A child's own rectangle is its client area; only a top-level window has a
    // frame around it.
    if (!clientOnly && window->isWindow()) {
        QRect frame = window->window()->frameGeometry();
        QPoint origin = window->mapFromGlobal(frame.topLeft()); // at or above-left of (0,0)
        picture = QPixmap(frame.size());
        picture.fill(Qt::black);
        QPainter p(&picture);
        // origin is zero or negative, so a border of 8 and a title of 30 give origin (-8, -30) and
        // the client lands at (8, 30); the frame area stays black.
        p.drawPixmap(-origin, client);
    }
    QApplication::clipboard()->setPixmap(picture);
}

void CopyWindowToClipboard(CWnd* window, bool clientOnly) {
    CopyWindowToClipboard(window ? window->GetSafeHwnd() : nullptr, clientOnly);
}

CWndHider::CWndHider(QWidget* window) : m_window(window) {
    if (m_window) m_window->hide();
}

CWndHider::CWndHider(CWnd* window) : CWndHider(window ? window->GetSafeHwnd() : nullptr) {}

CWndHider::~CWndHider() {
    if (m_window) m_window->show();
}
