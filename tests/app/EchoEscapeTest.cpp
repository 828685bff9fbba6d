// Names vokrec echoes in its messages (a device asked for, VOK_AUDIO_DEVICE,
// a folder, an argument, a command) never reach the terminal with their control bytes:
// an escape sequence in one is shown as \x1b..., so it cannot move the
// cursor, retitle the window or recolour what follows.
#include "dialog/RecordTestEnv.h"
#include <gtest/gtest.h>

using namespace rectest;

TEST(EchoEscape, ControlBytesInEchoedNamesAreShownEscaped) {
    const std::string folder = NewFolder("echo");
    const std::string esc = "\x1b]0;owned\x07\x1b[31m";
    const std::string shown = "\\x1b]0;owned\\x07\\x1b[31m";
    struct Case {
        std::string args, env;
    };
    const std::vector<Case> cases = {
        {"record --folder " + Quote(folder) + " --items a --device " + Quote(esc), ""},
        {"record --folder " + Quote(folder) + " --items a", "VOK_AUDIO_DEVICE=" + Quote(esc)},
        {"record --folder " + Quote(folder + "/" + esc) + " --items a", ""},
        {"record " + Quote(esc) + " --folder " + Quote(folder) + " --items a", ""},
        {"record --folder " + Quote(folder) + " --items a --locate " + Quote(esc), ""},
        {"devices " + Quote(esc), ""},
        {Quote(esc), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args + " " + c.env);
        const VokrecRun r = RunVokrec(c.args, c.env);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(shown), std::string::npos) << r.err;
        for (char b : {'\x1b', '\x07'})
            EXPECT_EQ(r.err.find(b), std::string::npos) << "a raw control byte reaches the terminal";
    }
}
