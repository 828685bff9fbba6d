#include "support/SafeSave.h"
#include "support/FolderLock.h"

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kPrefix = ".vok-", kSuffix = ".tmp";

std::string TempName() {
    static std::atomic<unsigned> counter{0};
    return std::string(kPrefix) + std::to_string(getpid()) + "-" + std::to_string(++counter) +
           std::string(kSuffix);
}

// True for a temporary name ".vok-PID-N.tmp" this program makes.
bool IsTempName(std::string_view name) {
    if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) ||
        !name.ends_with(kSuffix))
        return false;
    name = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    const size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size() || dash > 9)
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (i != dash && (name[i] < '0' || name[i] > '9')) return false;
    return true;
}

// Whether name in dirFd is the file open as fd (not replaced meanwhile).
bool SameFile(int dirFd, const char* name, int fd) {
    struct stat a {}, b {};
    return fstatat(dirFd, name, &a, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporary name in dirFd when no process holds it. Its lock is
// held while the name is checked and removed, so a save that takes it later
// finds its name gone and starts again.
bool RemoveIfUnheld(int dirFd, const char* name) {
    const int fd =
        openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool gone = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && TryLockFile(fd) &&
                      SameFile(dirFd, name, fd) && unlinkat(dirFd, name, 0) == 0;
    close(fd);
    return gone;
}

// Opens the folder of name below dirFd, one component at a time, never
// following a symbolic link and never going up; leaf gets the last component.
// With make, a missing folder on the way is made first.
int OpenBeneath(int dirFd, std::string_view name, std::string& leaf, bool make) {
    if (name.empty() || name.front() == '/') return -1;
    int cur = dup(dirFd);
    for (;;) {
        const size_t slash = name.find('/');
        const std::string part(name.substr(0, slash));
        if (slash == std::string_view::npos) {
            if (part.empty() || part == "." || part == "..") break;
            leaf = part;
            return cur;
        }
        name.remove_prefix(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") break;
        if (make && mkdirat(cur, part.c_str(), 0777) != 0 && errno != EEXIST) break;
        const int next = openat(cur, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(cur);
        cur = next;
        if (cur < 0) return -1;
    }
    if (cur >= 0) close(cur);
    return -1;
}

} // namespace

SafeSave::~SafeSave() {
    if (!m_temp.empty()) unlinkat(m_dirFd, m_temp.c_str(), 0);
    if (m_dirFd >= 0) close(m_dirFd);
}

int SafeSave::Begin(const std::string& folder, const std::string& name, bool makeFolders) {
    if (m_dirFd >= 0 || folder.empty()) return -1;
    const int top = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) return -1;
    m_dirFd = OpenBeneath(top, name, m_leaf, makeFolders);
    close(top);
    if (m_dirFd < 0) return -1;
    if (m_bClearStale) RemoveStaleAt(m_dirFd);
    int fd = openat(m_dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    m_unnamed = fd >= 0;
    // Held before it has a name, so no clean-up takes it for a leftover.
    if (m_unnamed && !TryLockFile(fd)) {
        close(fd);
        return -1;
    }
    return m_unnamed ? fd : CreateTemp();
}

// No unnamed files here: a named one of its own, removed unless committed.
int SafeSave::CreateTemp() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = TempName();
        const int fd = openat(m_dirFd, temp.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return -1;
        if (fd < 0) continue;
        // A clean-up may have taken the new name for a leftover before it was
        // locked: then it is gone, and another is made.
        if (TryLockFile(fd) && SameFile(m_dirFd, temp.c_str(), fd)) {
            m_temp = std::move(temp);
            return fd;
        }
        close(fd);
    }
    return -1;
}

namespace {
// Links the unnamed file fd as name in dirFd; false with errno set (EEXIST
// when the name is taken).
bool LinkUnnamed(int fd, int dirFd, const char* name) {
    if (linkat(fd, "", dirFd, name, AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) return false;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), dirFd, name, AT_SYMLINK_FOLLOW) == 0;
}
} // namespace

// Gives the unnamed file fd a temporary name in the folder.
bool SafeSave::LinkTemp(int fd) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = TempName();
        if (LinkUnnamed(fd, m_dirFd, temp.c_str())) {
            m_temp = std::move(temp);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool SafeSave::Commit(int fd) {
    if (m_dirFd < 0 || fd < 0) return false;
    // On disk before it has a name, so the name never points at a partial file.
    if (m_bSync && fsync(fd) != 0) return false;
    if (m_unnamed && !LinkTemp(fd)) return false;
    if (m_temp.empty() || renameat(m_dirFd, m_temp.c_str(), m_dirFd, m_leaf.c_str()) != 0)
        return false;
    m_temp.clear();
    return true;
}

bool SafeSave::CommitNew(int fd) {
    if (m_dirFd < 0 || fd < 0) return false;
    if (fsync(fd) != 0) return false;
    if (m_unnamed) return LinkUnnamed(fd, m_dirFd, m_leaf.c_str());
    // A link fails on an existing name where a rename would replace it.
    if (m_temp.empty() || linkat(m_dirFd, m_temp.c_str(), m_dirFd, m_leaf.c_str(), 0) != 0)
        return false;
    unlinkat(m_dirFd, m_temp.c_str(), 0);
    m_temp.clear();
    return true;
}

int SafeSave::RemoveStale(const std::string& folder) {
    const int dirFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return 0;
    const int n = RemoveStaleAt(dirFd);
    close(dirFd);
    return n;
}

int SafeSave::RemoveStaleAt(int dirFd) {
    const int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return 0;
    }
    int removed = 0;
    while (const dirent* e = readdir(dir))
        if (IsTempName(e->d_name) && RemoveIfUnheld(dirFd, e->d_name)) ++removed;
    closedir(dir);
    return removed;
}
