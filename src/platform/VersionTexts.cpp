// SetVersionTexts of support/AppPaths.h: it fills dialog controls, so it is
// built with the window layer rather than with the rest of the support library.
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "support/AppPaths.h"

void SetVersionTexts(CDialog* dialog, const std::string& product, int versionId, int copyrightId) {
    if (!dialog) return;
    if (CControl* c = dialog->GetDlgItem(versionId)) {
        std::string v;
        for (char ch : GetVersionString(true))
            if (ch != ' ') v += ch == ',' ? '.' : ch;
        c->SetWindowText(product + " Version " + v);
    }
    if (CControl* c = dialog->GetDlgItem(copyrightId)) c->SetWindowText(GetVersionString(false));
}
