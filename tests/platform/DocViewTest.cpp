// The document/view links: each side forgets the other when either goes, and
// a view, a child frame or a document's view belongs to one place at a time.
#include "platform/DocView.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

TEST(DocView, ViewsFollowTheirDocumentAndForgetItWhenEitherGoes) {
    auto first = std::make_unique<CDocument>();
    CDocument second;
    CView a, b;
    a.SetDocument(first.get());
    b.SetDocument(first.get());
    EXPECT_EQ(first->GetViews(), (std::vector<CView*>{&a, &b}));
    a.SetDocument(&second); // moves: the first document no longer lists it
    EXPECT_EQ(first->GetViews(), std::vector<CView*>{&b});
    EXPECT_EQ(second.GetViews(), std::vector<CView*>{&a});
    {
        CView c;
        c.SetDocument(&second);
        EXPECT_EQ(second.GetViews().size(), 2u);
    }
    EXPECT_EQ(second.GetViews(), std::vector<CView*>{&a});
    first.reset();
    EXPECT_EQ(b.GetDocument(), nullptr);
    EXPECT_EQ(a.GetDocument(), &second);
    a.SetDocument(nullptr);
    EXPECT_TRUE(second.GetViews().empty());
}

TEST(DocView, AnActiveViewBelongsToOneFrameAndIsForgottenWhenItGoes) {
    CFrameWnd one, two;
    CView kept;
    {
        CView view;
        one.SetActiveView(&view);
        EXPECT_EQ(view.GetFrame(), &one);
        two.SetActiveView(&view); // taken from the first frame
        EXPECT_EQ(one.GetActiveView(), nullptr);
        EXPECT_EQ(two.GetActiveView(), &view);
        EXPECT_EQ(view.GetFrame(), &two);
        one.SetActiveView(&kept);
    }
    EXPECT_EQ(two.GetActiveView(), nullptr);
    EXPECT_EQ(one.GetActiveView(), &kept);
    {
        CFrameWnd gone;
        gone.SetActiveView(&kept);
        EXPECT_EQ(one.GetActiveView(), nullptr);
    }
    EXPECT_EQ(kept.GetFrame(), nullptr);
    two.SetActiveView(&kept); // the destroyed frame no longer holds it
    EXPECT_EQ(two.GetActiveView(), &kept);
}

TEST(DocView, AnActiveChildBelongsToOneFrameAndIsForgottenWhenEitherGoes) {
    CMDIFrameWnd one, two;
    {
        CFrameWnd child;
        one.MDIActivate(&child);
        EXPECT_EQ(one.MDIGetActive(), &child);
        EXPECT_EQ(child.GetMDIFrame(), &one);
        two.MDIActivate(&child); // taken from the first frame
        EXPECT_EQ(one.MDIGetActive(), nullptr);
        EXPECT_EQ(two.MDIGetActive(), &child);
        EXPECT_EQ(child.GetMDIFrame(), &two);
    }
    EXPECT_EQ(two.MDIGetActive(), nullptr);
    one.MDIActivate(&one); // a frame is never its own child
    EXPECT_EQ(one.MDIGetActive(), nullptr);

    CFrameWnd child;
    {
        CMDIFrameWnd gone;
        gone.MDIActivate(&child);
    }
    EXPECT_EQ(child.GetMDIFrame(), nullptr);
    one.MDIActivate(&child);
    two.MDIActivate(&child); // the destroyed frame no longer holds it
    EXPECT_EQ(one.MDIGetActive(), nullptr);
    EXPECT_EQ(two.MDIGetActive(), &child);
}

TEST(DocView, TheMainWindowIsForgottenWhenItsFrameGoes) {
    CFrameWnd other;
    {
        CMDIFrameWnd main;
        AfxSetMainWnd(&main);
        EXPECT_EQ(AfxGetMainWnd(), &main);
        {
            CFrameWnd notMain;
        }
        EXPECT_EQ(AfxGetMainWnd(), &main);
    }
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    AfxSetMainWnd(&other);
    EXPECT_EQ(AfxGetMainWnd(), &other);
    AfxSetMainWnd(nullptr);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}
