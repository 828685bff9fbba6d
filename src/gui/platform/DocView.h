// The least of a document/view model that lets the library find what the user
// is working on. A host registers its main frame (AfxSetMainWnd), makes the
// views it shows active in their frames (SetActiveView) and attaches each view
// to its document (SetDocument). A multiple-document frame holds child frames
// and has one of them active (MDIActivate).
//
// None of these links owns anything. Each side forgets the other when either
// is destroyed, and making a view or child active in a new frame takes it out
// of the old one, so a look-up never reaches a deleted object. GUI thread only.
#pragma once
#include "base/Export.h"
#include "base/Object.h"
#include "platform/Wnd.h"
#include <vector>

class CView;
class CFrameWnd;
class CMDIFrameWnd;

class VOK_API CDocument : public CObject {
  public:
    CDocument() = default;
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    // The views showing this document, in the order they were attached.
    const std::vector<CView*>& GetViews() const { return m_views; }

  private:
    friend class CView;
    std::vector<CView*> m_views;
};

class VOK_API CView : public CWnd {
  public:
    ~CView() override;
    // Shows doc in this view, leaving the document shown before; null detaches.
    void SetDocument(CDocument* doc);
    CDocument* GetDocument() const { return m_pDocument; }
    // The frame in which this view is active; null when none.
    CFrameWnd* GetFrame() const { return m_pFrame; }

  private:
    friend class CDocument;
    friend class CFrameWnd;
    CDocument* m_pDocument = nullptr;
    CFrameWnd* m_pFrame = nullptr;
};

class VOK_API CFrameWnd : public CWnd {
  public:
    ~CFrameWnd() override;
    // Makes view the active one (taking it from a frame where it was active);
    // null leaves the frame without one.
    void SetActiveView(CView* view);
    CView* GetActiveView() const { return m_pActiveView; }
    // The multiple-document frame in which this frame is the active child; null when none.
    CMDIFrameWnd* GetMDIFrame() const { return m_pMDIFrame; }

  private:
    friend class CMDIFrameWnd;
    CView* m_pActiveView = nullptr;
    CMDIFrameWnd* m_pMDIFrame = nullptr;
};

class VOK_API CMDIFrameWnd : public CFrameWnd {
  public:
    ~CMDIFrameWnd() override;
    // Makes child the active child frame (taking it from another frame where
    // it was active); null leaves none active.
    void MDIActivate(CFrameWnd* child);
    CFrameWnd* MDIGetActive() const { return m_pActiveChild; }

  private:
    CFrameWnd* m_pActiveChild = nullptr;
};

// The application's main window: null until the host sets one, and again once
// that frame is destroyed. A set frame need not have its window yet.
VOK_API void AfxSetMainWnd(CFrameWnd* frame);
VOK_API CFrameWnd* AfxGetMainWnd();
