// The folder lock: one holder at a time, in this process or another; it goes
// with its holder, also when that is killed; a lock file that is a link or
// not a regular file is refused with the reason and left as it is.
#include "support/FolderLock.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
struct FolderLockTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("vok-folderlock-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};
} // namespace

TEST_F(FolderLockTest, OneHolderAtATime) {
    FolderLock a, b;
    std::string why;
    ASSERT_TRUE(a.Acquire(dir.string(), &why)) << why;
    EXPECT_TRUE(fs::is_regular_file(dir / ".vok-lock"));
    EXPECT_FALSE(b.Acquire(dir.string(), &why));
    EXPECT_EQ(why, "another recording session is using it (.vok-lock is locked)");
    EXPECT_FALSE(FolderLock::Available(dir.string()));
    a.Release();
    EXPECT_TRUE(FolderLock::Available(dir.string()));
    EXPECT_TRUE(b.Acquire(dir.string()));
    EXPECT_FALSE(a.Acquire(dir.string()));
}

// A holder killed with SIGKILL releases the folder; while it lives, this
// process is refused.
TEST_F(FolderLockTest, KilledHolderReleasesTheFolder) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        FolderLock lock;
        if (!lock.Acquire(dir.string())) _exit(1);
        (void)!write(ready[1], "r", 1);
        pause();
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_FALSE(FolderLock::Available(dir.string()));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(FolderLock::Available(dir.string()));
    close(ready[0]);
    close(ready[1]);
}

TEST_F(FolderLockTest, LinkedOrOddLockFilesAreRefusedAndLeftAlone) {
    std::ofstream(dir / "target") << "keep";
    const struct {
        const char* kind;
        const char* why;
    } cases[] = {{"link", ".vok-lock is a symbolic link"},
                 {"dangling", ".vok-lock is a symbolic link"},
                 {"fifo", ".vok-lock is not a regular file"},
                 {"folder", ".vok-lock is not a regular file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const fs::path lock = dir / ".vok-lock";
        fs::remove_all(lock);
        const std::string kind = c.kind;
        if (kind == "link") fs::create_symlink(dir / "target", lock);
        if (kind == "dangling") fs::create_symlink(dir / "made-by-lock", lock);
        if (kind == "fifo") {
            ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0);
        }
        if (kind == "folder") fs::create_directory(lock);
        FolderLock l;
        std::string why;
        EXPECT_FALSE(l.Acquire(dir.string(), &why));
        EXPECT_EQ(why, c.why);
        EXPECT_FALSE(fs::exists(dir / "made-by-lock"));
    }
    std::ifstream in(dir / "target");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "keep");
    FolderLock missing;
    EXPECT_FALSE(missing.Acquire((dir / "none").string()));
}
