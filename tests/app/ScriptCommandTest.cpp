// `vokrec record` refuses a bad list or folder before any window opens: every
// script problem with its line, reserved, duplicate, twin and non-portable
// names from any source, an empty list, a folder that is missing, not a
// folder or not writable. Each run has a time limit and a working capture
// device, so a command that opened the dialog instead would time out (124).
#include "dialog/RecordTestEnv.h"
#include <filesystem>
#include <gtest/gtest.h>

using namespace rectest;

namespace {
// Every run gets a working capture device and a 20-second limit, so a command that passed its
// checks and opened the dialog would be killed and exit 124 instead of 2.
const std::string kEnv = "VOK_AUDIO_DEVICE=vok_file timeout 20";

VokrecRun RecordRun(const std::string& args) {
    return RunVokrec("record " + args, kEnv);
}
// Writes the text and returns the path already quoted, ready to splice into a command line.
std::string Text(const std::string& path, const std::string& text) {
    WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    return Quote(path);
}
} // namespace

TEST(ScriptCommand, ScriptProblemsAreListedWithTheirLinesBeforeAnyWindow) {
    const std::string dir = NewFolder("script-cmd");
    const std::string script = Text(dir + "/s.tsv", "# instructions: Read.\n"
                                                    "a01\tHello.\n"
                                                    "A01\tTwin.\n"
                                                    "b02\tOne.\n"
                                                    "b02.wav\tDuplicate.\n"
                                                    "c03\n"
                                                    "takes/x\tReserved.\n"
                                                    "aux\tDevice.\n");
    const VokrecRun r = RecordRun("--script " + script + " --folder " + Quote(dir));
    EXPECT_EQ(r.status, 2) << r.err;
    for (const char* line :
         {"line 3: 'A01.wav' and 'a01.wav' (line 2) are one file on a case-insensitive",
          "line 5: 'b02.wav' repeats line 4", "line 6: no tab separates the id from the text",
          "line 7: 'takes/x.wav' is reserved", "line 8: 'aux.wav' is a device name on Windows"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    EXPECT_NE(r.err.find("(5 problems)"), std::string::npos) << r.err;
}

TEST(ScriptCommand, ItemListsGetTheSameNameChecks) {
    const std::string dir = NewFolder("items-cmd");
    struct Case {
        std::string args;
        const char* says;
    } cases[] = {
        {"--items a01.wav A01.wav", "--items name 2: 'A01.wav' and 'a01.wav' (--items name 1)"},
        {"--items session.csv", "'session.csv' is reserved for the manifest"},
        {"--items .vok-1-1.tmp", "is reserved for the program's temporary files"},
        {"--items 'what?.wav'", "contains '?'"},
        {"--item-file " + Text(dir + "/l.txt", "x.wav\n\ny.wav\nX.WAV\n"),
         "line 4: 'X.WAV' and 'x.wav' (line 1)"},
        {"--items a.wav --item-file " + Text(dir + "/m.txt", "b.wav\na.wav\n"),
         "item 3: 'a.wav' repeats item 1"},
        {"--items", "the item list is empty"},
        {"--item-file " + Text(dir + "/e.txt", "\n \n"), "the item list is empty"},
        {"--script " + Text(dir + "/e.tsv", "# nothing\n"), "the script holds no items"},
        {"--script " + Text(dir + "/t.tsv", "a\tb\n") + " --items c", "cannot be combined"},
        {"--script " + Text(dir + "/u.tsv", "a\tb\n") + " --script-format xls",
         "--script-format needs tsv, pipe or csv, not 'xls'"},
        {"--items a --instructions Hi", "need --script"},
    };
    for (const Case& c : cases) {
        // For the bare --items case, --folder follows at once, so the list it gets is empty.
        const VokrecRun r = RecordRun(c.args + " --folder " + Quote(dir));
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    }
}

TEST(ScriptCommand, FolderMustExistBeAFolderAndTakeAFile) {
    const std::string dir = NewFolder("folder-cmd");
    Text(dir + "/file", "x");
    struct Case {
        std::string folder;
        const char* says;
    } cases[] = {{dir + "/missing", "does not exist"},
                 {dir + "/file", "is not a directory"},
                 {"/proc/1", "cannot write in /proc/1: "}};
    for (const Case& c : cases) {
        const VokrecRun r = RecordRun("--items a.wav --folder " + Quote(c.folder));
        EXPECT_EQ(r.status, 2) << c.folder;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST(ScriptCommand, AGoodScriptOpensTheDialogAndLeavesTheFolderAsItWas) {
    const std::string dir = NewFolder("good-cmd");
    std::filesystem::create_directory(dir + "/out");
    // The script starts with a UTF-8 byte order mark, has a header row, uses CRLF line ends and
    // quotes a field that holds a comma, and all of this must be accepted.
    const std::string script = Text(dir + "/s.csv", "\xEF\xBB\xBFid,text\r\na01,\"Hello, world\"\r\n");
    const VokrecRun r =
        RunVokrec("record --script " + script + " --folder " + Quote(dir + "/out"),
                  "VOK_AUDIO_DEVICE=vok_file timeout 2");
    // With only two seconds allowed, status 124 means timeout killed a command that was still
    // running, so none of the checks refused the script or the folder.
    EXPECT_EQ(r.status, 124) << r.err; // still showing the dialog
    // The script sits in dir, not in out, so any file in out would have been made by the command
    // itself.
    EXPECT_TRUE(std::filesystem::is_empty(dir + "/out")); // the write test left nothing
}
