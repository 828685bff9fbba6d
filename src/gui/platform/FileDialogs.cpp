/*
 * Wraps Qt's folder chooser and open-file dialog in string-based calls that fail quietly when no
 * QApplication exists. CFileDialogX stores its settings at construction and fills in the working
 * folder when none is given. DoModal turns those settings into a QFileDialog, converting the
 * pipe-separated filter through QtFilter, and keeps the chosen path for GetPathName.
 */
#include "platform/FileDialogs.h"

#include "base/MessageBox.h"

#include <QApplication>
#include <QFileDialog>
#include <unistd.h>

bool BrowseForFolder(const std::string& title, std::string& out) {
    out.clear();
    // Without a widget application, or with no application at all, no dialog can be shown, so the
    // call returns false with out empty.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    QString dir = QFileDialog::getExistingDirectory(QApplication::activeWindow(),
                                                    QString::fromStdString(title));
    if (dir.isEmpty()) return false;
    out = dir.toStdString();
    return true;
}

CFileDialogX::CFileDialogX(const std::string& defExt, const std::string& fileName, unsigned flags,
                           const std::string& filter, const std::string& title,
                           const std::string& initialDir)
    : m_defExt(defExt), m_fileName(fileName), m_filter(filter), m_title(title), m_dir(initialDir),
      m_flags(flags) {
    if (m_dir.empty()) {
        char buf[4096];
        // getcwd returns null on failure, for instance when the path is longer than the buffer,
        // and the folder then stays empty.
        m_dir = ::getcwd(buf, sizeof buf) ? buf : "";
    }
}

std::string CFileDialogX::QtFilter() const {
    // Pairs of "description|pattern"; Qt takes the descriptions, which carry the patterns.
    std::string result;
    std::size_t pos = 0;
    while (pos < m_filter.size()) {
        std::size_t bar = m_filter.find('|', pos);
        // Stops at a trailing "|" or at the "||" terminator, where the description would be empty;
        // "Text (*.txt)|*.txt|All (*.*)|*.*||" becomes "Text (*.txt);;All (*.*)".
        if (bar == std::string::npos || bar == pos) break;
        std::size_t bar2 = m_filter.find('|', bar + 1);
        std::string desc = m_filter.substr(pos, bar - pos);
        std::string pat = m_filter.substr(bar + 1, bar2 == std::string::npos ? std::string::npos
                                                                             : bar2 - bar - 1);
        for (char& c : pat)
            if (c == ';') c = ' ';
        if (!result.empty()) result += ";;";
        // A description without parentheses gets its patterns appended, because Qt reads patterns
        // only from inside the parentheses; "Images|*.png;*.jpg" becomes "Images (*.png *.jpg)".
        result += desc.find('(') == std::string::npos ? desc + " (" + pat + ")" : desc;
        if (bar2 == std::string::npos) break;
        pos = bar2 + 1;
    }
    return result;
}

int CFileDialogX::DoModal() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return IDCANCEL;
    QFileDialog dlg(QApplication::activeWindow());
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (!m_title.empty()) dlg.setWindowTitle(QString::fromStdString(m_title));
    dlg.setDirectory(QString::fromStdString(m_dir));
    if (!m_defExt.empty()) dlg.setDefaultSuffix(QString::fromStdString(m_defExt));
    if (!m_fileName.empty()) dlg.selectFile(QString::fromStdString(m_fileName));
    std::string f = QtFilter();
    if (!f.empty()) dlg.setNameFilter(QString::fromStdString(f));
    // Cancelling, or accepting with no file selected, gives IDCANCEL and leaves any earlier path
    // unchanged.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return IDCANCEL;
    m_path = dlg.selectedFiles().first().toStdString();
    return IDOK;
}
