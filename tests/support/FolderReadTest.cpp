// Reading the program's own files in a folder: a link, FIFO, device or an
// oversized file is refused at once (never followed, never blocking) and left
// as it is; a regular file is read whole.
#include "support/FolderRead.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {
struct FolderReadTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vok-folderread-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "sub");
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
    int Read(const std::string& name, std::string& text, std::string& why, size_t cap = 1024) {
        return ReadFolderFile(dir.string(), name, cap, text, &why);
    }
};
} // namespace

TEST_F(FolderReadTest, RegularFilesAreReadWhole) {
    Write(dir / "session.csv", "a,b\r\n");
    Write(dir / "sub" / "x.txt", "nested");
    std::string text, why;
    EXPECT_EQ(Read("session.csv", text, why), 0);
    EXPECT_EQ(text, "a,b\r\n");
    EXPECT_EQ(Read("sub/x.txt", text, why), 0);
    EXPECT_EQ(text, "nested");
    EXPECT_EQ(Read("missing.csv", text, why), ENOENT);
}

TEST_F(FolderReadTest, LinksFifosDevicesAndLargeFilesAreRefusedAndLeftAlone) {
    Write(dir / "secret", "private");
    fs::create_symlink(dir / "secret", dir / "link.csv");
    fs::create_symlink("/dev/zero", dir / "zero.csv");
    fs::create_directory_symlink(dir / "sub", dir / "linkdir");
    Write(dir / "sub" / "x.txt", "nested");
    ASSERT_EQ(::mkfifo((dir / "fifo.csv").c_str(), 0600), 0);
    Write(dir / "big.csv", std::string(2000, 'x'));
    struct Case {
        const char* name;
        int err;
    } cases[] = {{"link.csv", ELOOP},   {"zero.csv", ELOOP},      {"fifo.csv", EINVAL},
                 {"big.csv", EFBIG},    {"linkdir/x.txt", ENOTDIR}, {"sub", EINVAL},
                 {"../secret", EINVAL}, {"/etc/passwd", EINVAL}};
    for (const auto& c : cases) {
        std::string text = "stale", why;
        EXPECT_EQ(Read(c.name, text, why), c.err) << c.name;
        EXPECT_TRUE(text.empty()) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    EXPECT_TRUE(fs::is_symlink(dir / "link.csv"));
    EXPECT_TRUE(fs::is_fifo(dir / "fifo.csv"));
}

// A file the user named: a link the user named is followed, anything but a
// regular file within the cap is refused without blocking.
TEST_F(FolderReadTest, ChosenFilesFollowTheNamedLinkButReadOnlyRegularFiles) {
    Write(dir / "script.tsv", "a\tb\n");
    fs::create_symlink(dir / "script.tsv", dir / "link.tsv");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    Write(dir / "big", std::string(2000, 'x'));
    std::string text, why;
    EXPECT_EQ(ReadChosenFile((dir / "link.tsv").string(), 1024, text, &why), 0);
    EXPECT_EQ(text, "a\tb\n");
    EXPECT_EQ(ReadChosenFile((dir / "fifo").string(), 1024, text, &why), EINVAL);
    EXPECT_EQ(why, "is not a regular file");
    EXPECT_EQ(ReadChosenFile("/dev/zero", 1024, text, &why), EINVAL);
    EXPECT_EQ(ReadChosenFile((dir / "big").string(), 1024, text, &why), EFBIG);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(ReadChosenFile((dir / "missing").string(), 1024, text, &why), ENOENT);
}
