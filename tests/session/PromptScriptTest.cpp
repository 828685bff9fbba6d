// Prompt scripts: the three layouts with byte order marks, CR LF, quotes and
// separators inside the text; detection; comments and the instruction line;
// every problem reported with its line, names checked as a session's names.
#include "session/PromptScript.h"
#include "support/Csv.h"
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// One expected item. file is the id with ".wav" added unless the id already ends in it, in any
// case. line is where the item's record starts.
struct Want {
    std::string id, file, text;
    int line;
};

void ExpectItems(const PromptScript& s, const std::vector<Want>& want) {
    // The count is asserted first so the loop below never indexes past Items(). The report is
    // shown on a mismatch.
    ASSERT_EQ(s.Items().size(), want.size()) << s.Report();
    for (size_t i = 0; i < want.size(); ++i) {
        const PROMPT_ITEM& it = s.Items()[i];
        EXPECT_EQ(it.strId, want[i].id);
        EXPECT_EQ(it.strFile, want[i].file);
        EXPECT_EQ(it.strText, want[i].text);
        EXPECT_EQ(it.nLine, want[i].line) << it.strId;
    }
}

// The lines of the problems found in text.
std::vector<int> ProblemLines(const std::string& text, PROMPT_FORMAT f = PROMPT_AUTO,
                              bool csvName = false) {
    PromptScript s;
    s.SetFormat(f);
    EXPECT_FALSE(s.Parse(text, csvName)) << text;
    std::vector<int> lines;
    for (const NAME_PROBLEM& p : s.Problems()) lines.push_back(p.nLine);
    return lines;
}

const std::string kBom = "\xEF\xBB\xBF";
} // namespace

TEST(PromptScript, TabSeparatedWithBomCrLfAndPipesInTheText) {
    PromptScript s;
    ASSERT_TRUE(s.Parse(kBom + "# a comment\r\na01\tThe cat | sat.\r\n\r\n"
                               "b02.wav\t  \"Quoted\" text\twith a tab \r\nc03.WAV\tx"))
        << s.Report();
    EXPECT_EQ(s.Format(), PROMPT_TSV);
    ExpectItems(s, {{"a01", "a01.wav", "The cat | sat.", 2},
                    {"b02.wav", "b02.wav", "\"Quoted\" text\twith a tab", 4},
                    {"c03.WAV", "c03.WAV", "x", 5}});
    // Without a "# instructions:" line the instructions are empty.
    EXPECT_EQ(s.Instructions(), "");
}

TEST(PromptScript, PipeSeparatedTakesTheSecondField) {
    PromptScript s;
    // The id is the first field and the text the second. The third field is dropped, and the
    // quotes and the tab stay as written.
    ASSERT_TRUE(s.Parse(kBom + "LJ001-0001|Printing, in the \"only\" sense|Printing, in the only "
                               "sense\r\nLJ001-0002|In\tbeing comparatively modern.\r\n"))
        << s.Report();
    EXPECT_EQ(s.Format(), PROMPT_PIPE);
    ExpectItems(s, {{"LJ001-0001", "LJ001-0001.wav", "Printing, in the \"only\" sense", 1},
                    {"LJ001-0002", "LJ001-0002.wav", "In\tbeing comparatively modern.", 2}});
    // A metadata.csv without a header row is still a pipe script.
    ASSERT_TRUE(s.Parse("LJ1|Hello, \"world\"|Hello, world\n", true)) << s.Report();
    // The second argument says the file is named *.csv. A line whose first separator is a pipe is
    // still read as a pipe script.
    EXPECT_EQ(s.Format(), PROMPT_PIPE);
}

TEST(PromptScript, CsvWithHeaderQuotesLineBreaksAndGuardedCells) {
    PromptScript s;
    const std::string text = kBom + "# instructions: Read calmly, please.\r\n"
                                    "speaker,File_Name,Sentence,text\r\n"
                                    "x,a01,\"Hello, \"\"you\"\"\",shown\r\n"
                                    "# not a comment inside the data? it is one\r\n"
                                    "y,b02,\"two\r\nlines\",\"say\r\n# this is text\"\r\n"
                                    "z," + CsvField("-minus", true) + ",," + CsvField("=1+1", true) +
                             "\r\n";
    // The true argument, a *.csv name, is what lets auto detection take the header row as csv.
    ASSERT_TRUE(s.Parse(text, true)) << s.Report();
    EXPECT_EQ(s.Format(), PROMPT_CSV);
    EXPECT_EQ(s.Instructions(), "Read calmly, please.");
    // "text" is the first text column name, wherever it stands.
    ExpectItems(s, {{"a01", "a01.wav", "shown", 3},
                    {"b02", "b02.wav", "say\n# this is text", 5},
                    {"-minus", "-minus.wav", "=1+1", 8}});
    // Chosen by name, without the .csv file name.
    s.SetFormat(PROMPT_CSV);
    // With the format chosen, a header is accepted without the csv name. "ID" gives the id and
    // "Prompt" the text.
    ASSERT_TRUE(s.Parse("ID,Prompt\n1,one\n")) << s.Report();
    ExpectItems(s, {{"1", "1.wav", "one", 2}});
}

TEST(PromptScript, DetectionAndChosenFormats) {
    PromptScript s;
    // In these two texts, whichever of tab or pipe comes first on a line names the layout.
    ASSERT_TRUE(s.Parse("a\tone|two\nb\tthree\n"));
    EXPECT_EQ(s.Format(), PROMPT_TSV);
    ASSERT_TRUE(s.Parse("a|one\ttwo\nb|three\n"));
    EXPECT_EQ(s.Format(), PROMPT_PIPE);
    // A header row is csv only in a file named *.csv.
    EXPECT_FALSE(s.Parse("id,text\n1,one\n"));
    s.SetFormat(PROMPT_PIPE);
    EXPECT_FALSE(s.Parse("a\tb|a tab in the id\n")); // a name with a control character
    EXPECT_EQ(s.Problems().at(0).nLine, 1);
    PROMPT_FORMAT f = PROMPT_AUTO;
    EXPECT_TRUE(PromptScript::FormatByName("pipe", f));
    EXPECT_EQ(f, PROMPT_PIPE);
    // "TSV" in upper case is refused.
    EXPECT_FALSE(PromptScript::FormatByName("TSV", f));
}

TEST(PromptScript, InstructionLineAndComments) {
    PromptScript s;
    ASSERT_TRUE(s.Parse("#Instructions:   Speak slowly.  \n# instructions: second\n#x\ta\n"
                        "a\tone\n"));
    EXPECT_EQ(s.Instructions(), "Speak slowly.");
    ExpectItems(s, {{"a", "a.wav", "one", 4}});
}

TEST(PromptScript, EveryProblemWithItsLine) {
    EXPECT_EQ(ProblemLines("a\tone\nno separator\n\tempty id\nb\t \nc\tok\n"),
              (std::vector<int>{2, 3, 4}));
    // A pipe line with four fields is refused. One with three is fine.
    EXPECT_EQ(ProblemLines("a|one\nb|x|y|z\nc|ok\n"), (std::vector<int>{2}));
    // A control byte, a broken UTF-8 sequence and a 9000-byte line each give their own problem.
    EXPECT_EQ(ProblemLines("a\tbad \x01 byte\nb\tbad\xC3(\nc\t" + std::string(9000, 'x') + "\n"),
              (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ProblemLines("just words\nmore\n"), (std::vector<int>{1}));
    EXPECT_EQ(ProblemLines("id,text\n1,one\n2,\"open\n", PROMPT_AUTO, true),
              (std::vector<int>{3}));
    EXPECT_EQ(ProblemLines("id,words\n1,one\n", PROMPT_CSV), (std::vector<int>{1}));
    // A cell more than the header has is refused, not dropped.
    EXPECT_EQ(ProblemLines("id,text\n1,one\na01,Hello, world and more\n", PROMPT_AUTO, true),
              (std::vector<int>{3}));
    PromptScript noText;
    EXPECT_FALSE(noText.Parse("id,words\n1,one\n", true));
    EXPECT_EQ(noText.Report(),
              "line 1: the header names no text column (text, transcription, sentence, prompt)");
    EXPECT_EQ(ProblemLines("\n# only comments\n"), (std::vector<int>{0}));
    EXPECT_EQ(ProblemLines(""), (std::vector<int>{0}));
    // Names: unsafe, reserved, duplicate, case and normalisation twins.
    const std::string names = "../up\tx\n"
                              "takes/a\tx\n"
                              "session.csv\tx\n"
                              "a01\tx\n"
                              "a01.wav\tx\n"
                              "A01\tx\n"
                              "\xC3\x84\tx\n"
                              "A\xCC\x88.wav\tx\n"
                              ".\tx\n"                 // the hidden ..wav
                              "..\tx\n"                // the hidden ...wav
                              "a\xE2\x80\xA8" "b\tx\n" // U+2028
                              "a\xC2\x85" "b\tx\n" +    // U+0085
                              std::string(248, 'n') + "\tx\n"; // its take files are too long
    PromptScript s;
    EXPECT_FALSE(s.Parse(names));
    EXPECT_EQ(s.Items().size(), 13u);
    std::vector<int> lines, other;
    for (const NAME_PROBLEM& p : s.Problems()) lines.push_back(p.nLine), other.push_back(p.nOtherLine);
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 5, 6, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(other, (std::vector<int>{0, 0, 4, 4, 7, 0, 0, 0, 0, 0}));
    // The report names the file names, ".wav" included, and cites the earlier line.
    EXPECT_NE(s.Report().find("line 6: 'A01.wav' and 'a01.wav' (line 4)"), std::string::npos)
        << s.Report();
    // session.csv gets ".wav" and so is no longer the manifest.
    EXPECT_EQ(s.Report().find("line 3"), std::string::npos);
}

TEST(PromptScript, PortableNamesOnRequestAndLongReports) {
    PromptScript s;
    EXPECT_TRUE(s.Parse("aux\tx\nwhat?\ty\n"));
    // Portable checks are off until asked for, and the setting holds for later Parse calls.
    s.SetPortableNames(true);
    EXPECT_FALSE(s.Parse("aux\tx\nwhat?\ty\n"));
    EXPECT_EQ(s.Problems().size(), 2u);
    std::string many;
    for (int i = 0; i < 30; ++i) many += "dup\tx\n";
    // 30 equal ids give 29 duplicates. 20 are listed, leaving 9.
    EXPECT_FALSE(s.Parse(many));
    EXPECT_TRUE(s.Report().ends_with("\nand 9 more")) << s.Report();
}

TEST(PromptScript, ReadsOnlyRegularFiles) {
    // The process id keeps concurrent runs out of each other's folders.
    const std::string dir = testing::TempDir() + "prompt-script-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/s.csv") << "id,text\n1,one\n";
    std::ofstream(dir + "/s.txt") << "id,text\n1,one\n";
    PromptScript s;
    EXPECT_TRUE(s.ReadFile(dir + "/s.csv")) << s.Report();
    EXPECT_EQ(s.Format(), PROMPT_CSV);
    // ReadFile takes the csv name from the path itself, so the same header in s.txt fails.
    EXPECT_FALSE(s.ReadFile(dir + "/s.txt")); // no .csv name: not read as csv
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    EXPECT_FALSE(s.ReadFile(dir + "/fifo")); // refused without blocking
    EXPECT_NE(s.Report().find("not a regular file"), std::string::npos) << s.Report();
    // A missing file gives one problem and leaves no items from the earlier successful read.
    EXPECT_FALSE(s.ReadFile(dir + "/missing"));
    EXPECT_EQ(s.Problems().size(), 1u);
    EXPECT_TRUE(s.Items().empty());
    std::filesystem::remove_all(dir);
}
