/*
 * Keeps the main frame pointer and the two-way links between views and documents, frames and
 * active views, and multiple-document frames and active children. Each setter breaks the old link
 * on both sides before making the new one, and every destructor clears the links that point at its
 * object.
 */
#include "platform/DocView.h"

#include <algorithm>

namespace {
CFrameWnd* g_pMainWnd = nullptr;
}

void AfxSetMainWnd(CFrameWnd* frame) {
    g_pMainWnd = frame;
}

CFrameWnd* AfxGetMainWnd() {
    return g_pMainWnd;
}

CDocument::~CDocument() {
    // The views forget the document, so they never erase from a destroyed list.
    for (CView* v : m_views)
        v->m_pDocument = nullptr;
}

CView::~CView() {
    SetDocument(nullptr);
    if (m_pFrame) m_pFrame->SetActiveView(nullptr);
}

void CView::SetDocument(CDocument* doc) {
    if (doc == m_pDocument) return;
    if (m_pDocument) std::erase(m_pDocument->m_views, this);
    m_pDocument = doc;
    if (doc) doc->m_views.push_back(this);
}

CFrameWnd::~CFrameWnd() {
    SetActiveView(nullptr);
    if (m_pMDIFrame) m_pMDIFrame->MDIActivate(nullptr);
    // The global is cleared only if it still points at this frame.
    if (g_pMainWnd == this) g_pMainWnd = nullptr;
}

void CFrameWnd::SetActiveView(CView* view) {
    if (view == m_pActiveView) return;
    if (m_pActiveView) m_pActiveView->m_pFrame = nullptr;
    // The view is taken from its previous frame, so only one frame names it.
    if (view && view->m_pFrame) view->m_pFrame->m_pActiveView = nullptr;
    m_pActiveView = view;
    if (view) view->m_pFrame = this;
}

CMDIFrameWnd::~CMDIFrameWnd() {
    MDIActivate(nullptr);
}

void CMDIFrameWnd::MDIActivate(CFrameWnd* child) {
    // A frame cannot become its own active child.
    if (child == m_pActiveChild || child == this) return;
    if (m_pActiveChild) m_pActiveChild->m_pMDIFrame = nullptr;
    if (child && child->m_pMDIFrame) child->m_pMDIFrame->m_pActiveChild = nullptr;
    m_pActiveChild = child;
    if (child) child->m_pMDIFrame = this;
}
