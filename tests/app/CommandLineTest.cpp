// The command line as a new user meets it: `vokrec --help` and each command's
// --help name every option its parser takes (read from the parser's own
// source, so the help cannot fall behind), a mistyped word gets one line with
// the nearest valid one, and an unreadable item file names the reason.
#include "dialog/RecordTestEnv.h"
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>

using namespace rectest;

namespace {
std::set<std::string> Matches(const std::string& text, const std::regex& re) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
         ++it)
        found.insert((*it)[1]);
    return found;
}

// The options a parser compares arguments with: the string literals of its
// code (comments left out) that are exactly an option ("--folder", "-j").
std::set<std::string> ParserOptions(const std::string& source) {
    std::ifstream in(std::string(VOK_TEST_DATA_DIR) + "/../../app/" + source);
    std::string code, line;
    while (std::getline(in, line))
        code += line.substr(0, line.find("//")) + "\n";
    EXPECT_FALSE(code.empty()) << source;
    return Matches(code, std::regex("\"(--?[a-z][a-z-]*)\""));
}

// The options a help text names.
std::set<std::string> HelpOptions(const std::string& help) {
    return Matches(help, std::regex("(?:^|[^a-zA-Z0-9-])(--?[a-z][a-z-]*)"));
}
} // namespace

TEST(CommandLine, HelpNamesEveryOptionTheParsersTakeAndNoOther) {
    const std::map<std::string, std::string> parsers = {{"record", "Record.cpp"},
                                                        {"analyse", "AnalyseArgs.cpp"},
                                                        {"devices", "Devices.cpp"},
                                                        {"export", "ExportArgs.cpp"},
                                                        {"studio", "Studio.cpp"},
                                                        {"", "main.cpp"}};
    const VokrecRun top = RunVokrec("--help");
    ASSERT_EQ(top.status, 0);
    const std::set<std::string> listed = HelpOptions(top.out);
    std::set<std::string> all, named;
    for (const auto& [command, source] : parsers) {
        const std::set<std::string> takes = ParserOptions(source);
        EXPECT_FALSE(takes.empty()) << source;
        all.insert(takes.begin(), takes.end());
        const VokrecRun own = RunVokrec(command + " --help");
        ASSERT_EQ(own.status, 0) << command;
        const std::set<std::string> says = HelpOptions(own.out);
        named.insert(says.begin(), says.end());
        for (const std::string& o : takes) {
            EXPECT_TRUE(says.count(o)) << "vokrec " << command << " --help lacks " << o;
            EXPECT_TRUE(listed.count(o)) << "vokrec --help lacks " << o << " of " << command;
        }
    }
    // A help may name another command's option, but none that no parser takes.
    for (const std::string& o : named)
        EXPECT_TRUE(all.count(o)) << "a --help names " << o;
    for (const char* command : {"record", "studio", "analyse", "export", "devices"})
        EXPECT_NE(top.out.find(std::string("vokrec ") + command), std::string::npos) << command;
}

TEST(CommandLine, MistypedWordIsOneLineWithTheNearestAndTheHint) {
    struct Case {
        const char* args;
        const char* err;
    };
    for (const Case& c : {
             Case{"record --foldr /tmp --items a", "vokrec record: unknown option '--foldr'; did "
                                                   "you mean --folder?\nRun 'vokrec record --help' "
                                                   "for the usage.\n"},
             Case{"record --folder /tmp --items a --sesion",
                  "vokrec record: unknown option '--sesion'; did you mean --session?\n"
                  "Run 'vokrec record --help' for the usage.\n"},
             Case{"record --qqqqqq", "vokrec record: unknown option '--qqqqqq'\n"
                                     "Run 'vokrec record --help' for the usage.\n"},
             Case{"analyse --sumary a.wav",
                  "vokrec analyse: unknown option '--sumary'; did you mean --summary?\n"},
             Case{"devices --hepl", "vokrec devices: unknown option '--hepl'; did you mean "
                                    "--help?\nRun 'vokrec devices --help' for the usage.\n"},
             Case{"recrod", "vokrec: unknown command 'recrod'; did you mean record?\n"
                            "Run 'vokrec --help' for the usage.\n"},
         }) {
        const VokrecRun r = RunVokrec(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
}

TEST(CommandLine, UnreadableItemFileNamesTheReason) {
    const VokrecRun r = RunVokrec("record --folder /tmp --item-file /no/such/list.txt");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("vokrec record: cannot read item file /no/such/list.txt: it "
                                 "cannot be opened: ") +
                         std::strerror(ENOENT) + "\n");
}
