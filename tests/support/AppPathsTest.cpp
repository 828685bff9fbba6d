/*
 * Checks how the program's folders are found, then the version text, the process error message and
 * the lookup of the active view and document. RegistryFixture gives each case a fresh temporary
 * folder and points VOK_REGISTRY at a file in it, read as lines of key, '|', value name, '=' and
 * value. With no entries the folders fall back to the running executable's folder. ActiveView
 * clears the main window before and after each case, so no case sees another's frame.
 */
#include "support/AppPaths.h"
#include "MessageCapture.h"
#include "platform/DocView.h"
#include "support/FileUtil.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// Points the registry stand-in at a private file in a folder of this test's
// own (tests run side by side).
struct RegistryFixture : ::testing::Test {
    std::string root, file;
    void SetUp() override {
        // mkdtemp replaces the trailing six X characters in place, so it is given the string's own
        // writable buffer; a null result stops the setup before any path is stored.
        std::string tmpl = ::testing::TempDir() + "vok_apppaths_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        file = root + "/registry";
        setenv("VOK_REGISTRY", file.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("VOK_REGISTRY");
        std::system(("rm -rf '" + root + "'").c_str());
    }
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the next lookup; each call replaces the whole file.
    void Write(const std::string& text) { std::ofstream(file) << text; }
    static std::string ProgramDir() {
        char buf[4096];
        // readlink adds no terminating zero, so only the n bytes read are used; a failure (n = -1)
        // gives an empty path.
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        return DirectoryOf(std::string(buf, std::size_t(n > 0 ? n : 0)));
    }
};
const std::string kKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
} // namespace

TEST_F(RegistryFixture, NoEntriesFallBackToTheProgramFolder) {
    std::string dir = ProgramDir();
    EXPECT_EQ(GetAppPath(false, false), dir);
    EXPECT_EQ(GetAppPath(true, true), dir + "/");
    std::string main = dir;
    // A last folder named bin is dropped for the main folder: /x/bin gives /x/.
    if (FileNameOf(main) == "bin") main = DirectoryOf(main);
    EXPECT_EQ(GetMainAppDir(), main + "/");
}

TEST_F(RegistryFixture, EntriesGiveFoldersWithBinDropped) {
    MakeDir(root + "/Prog");
    MakeDir(root + "/Prog/BIN");
    MakeDir(root + "/Mark");
    // Keys and value names differ in case from line to line (CVOKW.EXE, CVokW.exe; Path, path), so
    // the lookups shown must ignore case.
    Write(kKey + "CVOKW.EXE|=" + root + "/Prog/BIN/main.exe\n" + kKey + "CVokW.exe|Path=" + root +
          "/Prog/\n" + kKey + "Mark4.Exe|path=" + root + "/Mark\n");
    // root/Prog/BIN/main.exe and Path root/Prog/ both lead to root/Prog/ once the file name and a
    // final BIN are dropped.
    EXPECT_EQ(GetMainAppDir(), root + "/Prog/");
    EXPECT_EQ(GetAppPath(true, false), root + "/Prog/"); // no second separator
    EXPECT_EQ(GetAppPath(false, true), root + "/Mark");
    EXPECT_EQ(GetAppFile("x.dat"), root + "/Mark/x.dat");
    EXPECT_EQ(GetSampleDataDir(), root + "/Mark/Sample Data");
}

TEST_F(RegistryFixture, MissingFolderGivesTheRoot) {
    // The unnamed value names a file in a folder that does not exist, and the main folder then
    // falls back to the root.
    Write(kKey + "cvokw.exe|=" + root + "/gone/main.exe\n");
    EXPECT_EQ(GetMainAppDir(), "/");
}

TEST(AppPaths, VersionAndProcessError) {
    std::string v = GetVersionString(true);
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.find_first_not_of("0123456789."), std::string::npos) << v;
    EXPECT_EQ(GetVersionString(false).rfind("Copyright ", 0), 0u) << GetVersionString(false);
    MessageCapture cap;
    ShowProcessError(2);
    EXPECT_EQ(cap.last(), "CreateProcess failed: No such file or directory 2");
}

namespace {
// Each case starts and ends without a main window.
struct ActiveView : ::testing::Test {
    void SetUp() override { AfxSetMainWnd(nullptr); }
    void TearDown() override { AfxSetMainWnd(nullptr); }
    // A view showing doc, active in frame.
    static void Show(CFrameWnd& frame, CView& view, CDocument* doc) {
        view.SetDocument(doc);
        frame.SetActiveView(&view);
    }
};
} // namespace

TEST_F(ActiveView, SingleFrameGivesItsActiveViewAndDocument) {
    CFrameWnd frame;
    ASSERT_TRUE(frame.CreateHidden());
    CView view;
    CDocument doc;
    EXPECT_EQ(FindActiveView(), nullptr); // no main window
    EXPECT_EQ(FindActiveDocument(), nullptr);
    AfxSetMainWnd(&frame);
    EXPECT_EQ(FindActiveView(), nullptr); // no active view
    EXPECT_EQ(FindActiveDocument(), nullptr);
    Show(frame, view, nullptr);
    EXPECT_EQ(FindActiveView(), &view);
    EXPECT_EQ(FindActiveDocument(), nullptr); // a view without a document
    // Setting the document after activation is seen at once, so the document is read from the view
    // at each call.
    view.SetDocument(&doc);
    EXPECT_EQ(FindActiveView(), &view);
    EXPECT_EQ(FindActiveDocument(), &doc);
}

TEST_F(ActiveView, MainFrameWithoutALiveWindowGivesNothing) {
    CView view;
    CDocument doc;
    {
        CFrameWnd frame; // never given a window
        Show(frame, view, &doc);
        AfxSetMainWnd(&frame);
        EXPECT_EQ(FindActiveView(), nullptr);
        EXPECT_EQ(FindActiveDocument(), nullptr);
        ASSERT_TRUE(frame.CreateHidden());
        EXPECT_EQ(FindActiveView(), &view);
        frame.DestroyWindow(); // the object stays, its window is gone
        EXPECT_EQ(FindActiveView(), nullptr);
        EXPECT_EQ(FindActiveDocument(), nullptr);
        ASSERT_TRUE(frame.CreateHidden());
    } // a destroyed main frame is forgotten
    EXPECT_EQ(FindActiveView(), nullptr);
    EXPECT_EQ(FindActiveDocument(), nullptr);
}

TEST_F(ActiveView, MultipleDocumentFrameGivesItsActiveChildsView) {
    CMDIFrameWnd main;
    ASSERT_TRUE(main.CreateHidden());
    CFrameWnd child;
    CView mainView, childView;
    CDocument mainDoc, childDoc;
    Show(main, mainView, &mainDoc); // never the answer for a multiple-document frame
    AfxSetMainWnd(&main);
    EXPECT_EQ(FindActiveView(), nullptr); // no active child
    EXPECT_EQ(FindActiveDocument(), nullptr);
    // The child frame is never given a window, yet its active view is found once it is shown.
    main.MDIActivate(&child);
    EXPECT_EQ(FindActiveView(), nullptr); // a child without an active view
    EXPECT_EQ(FindActiveDocument(), nullptr);
    Show(child, childView, &childDoc);
    EXPECT_EQ(FindActiveView(), &childView);
    EXPECT_EQ(FindActiveDocument(), &childDoc);
    main.MDIActivate(nullptr);
    EXPECT_EQ(FindActiveView(), nullptr);
    EXPECT_EQ(FindActiveDocument(), nullptr);
}
