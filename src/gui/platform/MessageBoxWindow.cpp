// The modal QMessageBox behind AfxMessageBox's default sink, installed when
// the window library is loaded.
#include "base/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace {
bool ShowMessageBox(const std::string& text, unsigned type, int& answer) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Without a widget application, or on the offscreen platform, no box is shown and false
    // reports that.
    if (!app || QGuiApplication::platformName() == "offscreen") return false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The bits 0xF0 of type select the icon and the low four bits select the buttons; an unknown
    // icon value shows no icon, and an unknown button value shows only OK.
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
    // MB_DEFBUTTON2 makes No the default only when a No button exists, so OK and OK/Cancel boxes
    // ignore it.
    if ((type & MB_DEFBUTTON2) && (buttons & QMessageBox::No))
        box.setDefaultButton(QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Cancel: answer = IDCANCEL; break;
    case QMessageBox::Yes: answer = IDYES; break;
    case QMessageBox::No: answer = IDNO; break;
    default: answer = IDOK; break;
    }
    return true;
}

// Registers the sink while this file is statically initialised, that is, as the library loads.
[[maybe_unused]] const bool g_installed = (SetMessageBoxWindow(ShowMessageBox), true);
} // namespace
