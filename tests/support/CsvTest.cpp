// Comma-separated values: what is written reads back the same, spreadsheet
// formulas are guarded and the guard comes off again, malformed text is
// refused at the line it starts on.
#include "support/Csv.h"

#include <gtest/gtest.h>

namespace {
std::vector<CSV_ROW> Parse(std::string_view text, bool unguard = false) {
    std::vector<CSV_ROW> rows;
    CSV_ERROR err;
    EXPECT_TRUE(CsvParse(text, rows, err, unguard)) << err.strWhy;
    return rows;
}
} // namespace

TEST(Csv, FieldsRoundTripThroughWriterAndReader) {
    const std::vector<std::string> cells = {"plain", "a,b", "say \"hi\"", "two\r\nlines",
                                            "lone\nLF", "", "é ü 日本"};
    std::string line;
    for (const auto& c : cells) line += (line.empty() ? "" : ",") + CsvField(c);
    const auto rows = Parse(line + "\r\n" + line);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], cells);
    EXPECT_EQ(rows[1], cells);
}

TEST(Csv, FormulaCellsAreGuardedAndUnguardedOnRequest) {
    // A cell that already starts with the guard before a formula character
    // gets one more, so that it too reads back as it was.
    for (std::string s : {"=SUM(A1)", "+1", "-2", "@cmd", "\tx", "\rx", "'=) is a smiley",
                          "'-1.wav", "''+x", "'@"}) {
        const std::string cell = CsvField(s, true);
        EXPECT_NE(cell.find('\''), std::string::npos) << cell;
        const auto rows = Parse(cell + "\r\n", true);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], s);
        EXPECT_EQ(Parse(cell + "\r\n", false)[0][0], "'" + s);
    }
    EXPECT_EQ(CsvField("-3.5"), "-3.5"); // numbers are written unguarded
    EXPECT_EQ(CsvField("'quoted", true), "'quoted");
    EXPECT_EQ(Parse("'quoted\n", true)[0][0], "'quoted"); // only the guard comes off
}

TEST(Csv, BomEmptyLinesAndMissingLastLineEnd) {
    const auto rows = Parse("\xEF\xBB\xBFid,text\n\n1,a\r\n2,b");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "id");
    EXPECT_EQ(rows[2], (CSV_ROW{"2", "b"}));
    EXPECT_EQ(Parse("a,\n")[0], (CSV_ROW{"a", ""}));
}

TEST(Csv, MalformedTextIsRefusedWithItsLine) {
    struct Case {
        const char* text;
        int line;
    } cases[] = {{"a\nb\"c\n", 2}, {"a\n\"x\"y\n", 2}, {"a\nb\n\"open\nstill", 3}};
    for (const auto& c : cases) {
        std::vector<CSV_ROW> rows;
        std::vector<int> lines;
        CSV_ERROR err;
        EXPECT_FALSE(CsvParse(c.text, rows, &lines, err)) << c.text;
        EXPECT_EQ(err.nLine, c.line) << c.text;
        EXPECT_FALSE(err.strWhy.empty());
    }
}

TEST(Csv, RecordsKnowTheLineTheyStartOn) {
    std::vector<CSV_ROW> rows;
    std::vector<int> lines;
    CSV_ERROR err;
    ASSERT_TRUE(CsvParse("h\n\"a\nb\"\n\nc\n", rows, &lines, err));
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 5}));
}
