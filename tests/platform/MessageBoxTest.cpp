#include "MessageCapture.h"
#include <gtest/gtest.h>

TEST(MessageBox, SinkReceivesTextAndRestores) {
    {
        MessageCapture cap;
        cap.answer = IDCANCEL;
        EXPECT_EQ(AfxMessageBox("Memory Allocation Error", MB_OKCANCEL), IDCANCEL);
        ASSERT_EQ(cap.texts.size(), 1u);
        EXPECT_EQ(cap.texts[0], "Memory Allocation Error");
    }
    // Default sink without a GUI application answers OK (Yes; No when that is
    // the default button) and prints to stderr.
    EXPECT_EQ(AfxMessageBox("x"), IDOK);
    EXPECT_EQ(AfxMessageBox("x?", MB_YESNO), IDYES);
    EXPECT_EQ(AfxMessageBox("x?", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
}
