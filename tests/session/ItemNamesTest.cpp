// The one checker of a session's item names: the program's own files are
// refused, duplicates and names that collapse into one file on a
// case-insensitive or normalising file system are listed with both lines,
// non-portable names are refused only on request, and long listings stop
// after 20 lines.
#include "dialog/DlgRecord.h"
#include "session/ItemNames.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// Numbers the names from 1 in their given order, so a problem's nLine is the name's index plus
// one.
std::vector<ITEM_NAME> Lines(const std::vector<std::string>& names) {
    std::vector<ITEM_NAME> list;
    for (size_t i = 0; i < names.size(); ++i) list.push_back({names[i], int(i) + 1});
    return list;
}
// Checks the names as a session's item list, with the non-portable checks off unless asked for.
std::vector<NAME_PROBLEM> Check(const std::vector<std::string>& names, bool portable = false) {
    return ItemNames::Check(Lines(names), portable);
}
} // namespace

TEST(ItemNames, TheProgramsOwnFilesAreReserved) {
    for (const char* name : {"takes", "takes/a01.wav", "./takes/x", "Takes/x.wav", "TAKES",
                             "session.csv", "Session.CSV", "./session.csv", ".vok-lock",
                             ".vok-99999-1.tmp", "sub/.vok-1-1.tmp", ".VOK-x"}) {
        EXPECT_NE(ItemNames::ReservedFault(name), "") << name;
        const auto p = Check({"ok.wav", name});
        ASSERT_EQ(p.size(), 1u) << name;
        EXPECT_EQ(p[0].nLine, 2);
        EXPECT_NE(p[0].strText.find("reserved"), std::string::npos) << p[0].strText;
    }
    // The lock file's name is pinned and also sits in the reserved list above, so no item can be
    // named like the lock.
    EXPECT_EQ(std::string(ItemNames::kLockName), ".vok-lock");
    // Reservation follows whole path parts, not substrings. "mistakes/a.wav" only contains
    // "takes", "sub/session.csv" names the manifest below the folder rather than in it, and
    // "vok-1.wav" and "a.vok-x" lack the leading ".vok-".
    for (const char* name : {"takes.wav", "mistakes/a.wav", "sub/session.csv", "session.csv.wav",
                             "vok-1.wav", "a.vok-x"})
        EXPECT_EQ(ItemNames::ReservedFault(name), "") << name;
}

TEST(ItemNames, DuplicatesAndTwinsAreListedWithBothLines) {
    // One pair of clashing names. says is a piece of text the report must contain.
    struct Case {
        const char* first;
        const char* second;
        const char* says;
    } cases[] = {
        {"a01.wav", "a01.wav", "repeats line 1"},
        {"sub/a.wav", "sub//a.wav", "repeats line 1"},
        {"a01.wav", "A01.wav", "one file on a case-insensitive"},
        {"\xC3\x84.wav", "A\xCC\x88.wav", "one file"},      // U+00C4 and A + U+0308
        {"Stra\xC3\x9F" "e", "STRASSE", "one file"},         // full case folding
        {"\xC3\xA9t\xC3\xA9", "E\xCC\x81T\xC3\x89", "one file"}, // NFC vs NFD, case
    };
    for (const Case& c : cases) {
        const auto p = Check({c.first, "other.wav", c.second});
        ASSERT_EQ(p.size(), 1u) << c.second;
        EXPECT_EQ(p[0].nLine, 3);
        EXPECT_EQ(p[0].nOtherLine, 1);
        EXPECT_NE(p[0].strText.find(c.says), std::string::npos) << p[0].strText;
        // The later name is quoted in the report exactly as it was written.
        EXPECT_NE(p[0].strText.find(std::string("'") + c.second + "'"), std::string::npos);
        EXPECT_EQ(p[0].strText.rfind("line 3: ", 0), 0u) << p[0].strText;
    }
    // Distinct names pass. The last two only look alike: the second carries a different combining
    // mark than the U+0308 of the twin case above, so they do not fold into one file.
    EXPECT_TRUE(Check({"a01.wav", "a02.wav", "\xC3\xA4.wav", "a\xCC\x8A.wav"}).empty());
}

TEST(ItemNames, UnsafeNamesAreRefusedWithoutEchoingBadBytes) {
    // The explicit length keeps the NUL and the byte after it, which the literal alone would cut
    // off.
    const auto p = Check({"", "/etc/passwd", "../up.wav", "a/../../b", std::string("nul\0x", 5),
                          "bad\xFF.wav", "ctl\x1B[31m"});
    // There is one problem per unsafe name and they come in line order, so index i belongs to line
    // i + 1.
    ASSERT_EQ(p.size(), 7u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(p[i].nLine, i + 1);
    EXPECT_NE(p[1].strText.find("leaves the folder"), std::string::npos);
    EXPECT_NE(p[2].strText.find("leaves the folder"), std::string::npos);
    // For the NUL, invalid UTF-8 and escape-sequence names, the report holds no quote mark (the
    // name is not echoed) and no ESC byte that could drive a terminal.
    for (int i = 4; i < 7; ++i) {
        EXPECT_EQ(p[i].strText.find('\''), std::string::npos) << p[i].strText;
        EXPECT_EQ(p[i].strText.find('\x1B'), std::string::npos);
    }
    // The dialog's own check is the same rule.
    EXPECT_FALSE(DlgRecord::IsSafeItemName("../up.wav"));
    // Subfolders are allowed. Only paths that climb out of the folder are refused.
    EXPECT_TRUE(DlgRecord::IsSafeItemName("sub/a.wav"));
}

// Hidden files and names whose item or take files (takes/STEM/STEM.NNNN.wav)
// would not fit a file name's 255 bytes or, below the folder, PATH_MAX.
TEST(ItemNames, HiddenNamesAndNamesWhoseFilesCannotBeMadeAreRefused) {
    struct Case {
        std::string name;
        // folder stands in for the length of the folder's path, which the PATH_MAX check adds to
        // each file below it.
        size_t folder; // bytes of the folder's path
        const char* says; // "" when the name passes
    } cases[] = {
        {".bashrc", 0, "starts with a dot"},
        {".ssh/authorized_keys", 0, "starts with a dot"},
        {"..wav", 0, "starts with a dot"}, // the file of the script id "."
        {"./a.wav", 0, "starts with a dot"},
        {"sub/.x.wav", 0, "has a part that starts with a dot"},
        {std::string(248, 'n') + ".wav", 0, "its take files"}, // 252 bytes
        {std::string(247, 'n') + ".WAV", 0, "its take files"},
        {std::string(247, 'n'), 0, "its take files"},
        {std::string(256, 'n'), 0, "a part longer than the 255 bytes"},
        {std::string(256, 'd') + "/a.wav", 0, "a part longer than the 255 bytes"},
        {"a.wav", 4077, "paths would pass the 4096 bytes"},
        {std::string(246, 'n') + ".wav", 0, ""},
        {std::string(246, 'n'), 0, ""},
        {std::string(250, 'd') + "/" + std::string(246, 'n'), 0, ""},
        {"a.wav", 4076, ""}, // FOLDER/takes/a/a.NNNN.wav: 4095 bytes and the NUL
        {"sub/a.b.wav", 0, ""},
    };
    for (const Case& c : cases) {
        // The third argument is the word that labels each line in the report, and the fourth is
        // the folder path's length. Worked numbers: 247 'n' plus ".wav" drops the extension, and
        // the take file n…n.NNNN.wav is then 247 + 9 = 256 bytes, one too many, while 246 gives
        // exactly 255. With a folder of 4076 bytes, "/takes/a/a.NNNN.wav" adds 19, which makes
        // 4095 plus the NUL.
        const auto p = ItemNames::Check(Lines({c.name}), false, "line", c.folder);
        // An empty says means the name must pass. On failure the message prints its length and the
        // full listing.
        if (!*c.says) {
            EXPECT_TRUE(p.empty()) << c.name.size() << ": " << ItemNames::Listing(p);
            continue;
        }
        ASSERT_EQ(p.size(), 1u) << c.name;
        EXPECT_NE(p[0].strText.find(c.says), std::string::npos) << p[0].strText;
    }
}

// Each case pairs a name with the reason text its portable check must give.
TEST(ItemNames, NonPortableNamesAreRefusedOnlyOnRequest) {
    struct Case {
        const char* name;
        const char* why;
    } cases[] = {{"CON", "device name"},      {"aux.wav", "device name"},
                 {"sub/Com1.txt.wav", "device name"}, {"lpt9", "device name"},
                 {"nul .wav", "device name"}, {"a:b.wav", "':'"},
                 {"what?.wav", "'?'"},        {"sub\\up.wav", "'\\'"},
                 {"a<b", "'<'"},              {"star*.wav", "'*'"},
                 {"q\"uote", "'\"'"},         {"p|ipe", "'|'"},
                 {"dot.", "ends with a dot"}, {"sub./a.wav", "ends with a dot"},
                 {"space ", "ends with a space"}};
    for (const Case& c : cases) {
        // Without the portable flag these names pass. With it, each gives exactly one problem
        // carrying its reason.
        EXPECT_TRUE(Check({c.name}, false).empty()) << c.name;
        const auto p = Check({c.name}, true);
        ASSERT_EQ(p.size(), 1u) << c.name;
        EXPECT_NE(p[0].strText.find(c.why), std::string::npos) << p[0].strText;
    }
    // Near misses pass: COM0 and com10 fall outside the numbered device names, "console" and
    // "con_a" only begin with one, and "lpt" has no digit.
    for (const char* name : {"com10.wav", "console.wav", "COM0", "lpt.wav", "con_a.wav", "a.b.wav"})
        EXPECT_EQ(ItemNames::PortableFault(name), "") << name;
}

TEST(ItemNames, ListingShowsTwentyThenHowManyMore) {
    std::vector<std::string> names(26, "same.wav");
    const auto p = Check(names);
    ASSERT_EQ(p.size(), 25u);
    const std::string text = ItemNames::Listing(p);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20);
    EXPECT_NE(text.find("line 21: 'same.wav' repeats line 1"), std::string::npos) << text;
    EXPECT_EQ(text.find("line 22:"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\nand 5 more")) << text;
    // A single problem is listed alone, with no trailing newline and no tail.
    EXPECT_EQ(ItemNames::Listing(Check({"a", "a"})), "line 2: 'a' repeats line 1");
    // Line numbers come from the ITEM_NAME entries rather than from positions, and the label
    // replaces "line" in both places in the text.
    EXPECT_EQ(ItemNames::Check({{"a", 2}, {"a", 4}}, false, "--items name")[0].strText,
              "--items name 4: 'a' repeats --items name 2");
}
