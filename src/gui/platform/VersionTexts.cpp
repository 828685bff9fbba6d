// SetVersionTexts, FindActiveView and FindActiveDocument of support/AppPaths.h:
// they use dialog controls and frame windows, so they are built with the window
// layer rather than with the rest of the support library.
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/DocView.h"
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

CView* FindActiveView() {
    CFrameWnd* frame = AfxGetMainWnd();
    if (!frame || !frame->IsWindow()) return nullptr;
    if (auto* mdi = dynamic_cast<CMDIFrameWnd*>(frame)) {
        frame = mdi->MDIGetActive();
        if (!frame) return nullptr;
    }
    return frame->GetActiveView();
}

CDocument* FindActiveDocument() {
    CView* view = FindActiveView();
    return view ? view->GetDocument() : nullptr;
}
