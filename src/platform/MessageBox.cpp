/*
 * Routes message boxes through a replaceable sink: AfxMessageBox calls the sink set by
 * SetMessageBoxSink, or a default that shows a Qt message box or prints to stderr.
 */
#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <mutex>

namespace {
std::mutex g_sinkLock;
MessageBoxSink g_sink;

int DefaultSink(const std::string& text, unsigned type) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // With no QApplication or on the offscreen platform, the text is printed and answered at once:
    // Yes for yes/no kinds, OK for others, so no call waits.
    if (!app || QGuiApplication::platformName() == "offscreen") {
        std::fprintf(stderr, "%s\n", text.c_str());
        const unsigned kind = type & 0xF;
        return kind == MB_YESNO || kind == MB_YESNOCANCEL ? IDYES : IDOK;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The type's low four bits pick the buttons and the next four the icon.
    switch (type & 0xF0) {
    case MB_ICONHAND: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if ((type & 0xF) == MB_OKCANCEL) buttons = QMessageBox::Ok | QMessageBox::Cancel;
    if ((type & 0xF) == MB_YESNO) buttons = QMessageBox::Yes | QMessageBox::No;
    if ((type & 0xF) == MB_YESNOCANCEL)
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QMessageBox box(icon, QCoreApplication::applicationName(), QString::fromStdString(text),
                    buttons);
    switch (box.exec()) {
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDOK;
    }
}
} // namespace

int AfxMessageBox(const std::string& text, unsigned type) {
    MessageBoxSink sink;
    {
        std::lock_guard<std::mutex> lock(g_sinkLock);
        // The sink is copied under the lock and called outside it, so a sink may block on a modal
        // box or replace itself without deadlock.
        sink = g_sink;
    }
    return sink ? sink(text, type) : DefaultSink(text, type);
}

MessageBoxSink SetMessageBoxSink(MessageBoxSink sink) {
    std::lock_guard<std::mutex> lock(g_sinkLock);
    // Returns the previous sink, so a caller can put it back.
    std::swap(g_sink, sink);
    return sink;
}
