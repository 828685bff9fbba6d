/*
 * Builds a folder in a hidden, flock-held stage beside the target and puts it in place with one
 * rename. Begin keeps a descriptor of the target's parent, checks the target, clears stages whose
 * lock is free, refuses while a live stage remains, then makes and locks its own stage. WriteFile
 * saves into the stage without per-file flushes, Commit flushes and renames, and the destructor
 * deletes a stage that was never committed.
 */
#include "support/StagedFolder.h"
#include "support/SafeSave.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr const char* kStageMark = ".vok-stage-";

// Stores the reason only when the caller asked for one and passes err through, so a failure reads
// as return Fail(...).
int Fail(int err, const std::string& reason, std::string* why) {
    if (why) *why = reason;
    return err;
}

// An open descriptor of the folder at dirFd/name, not through a link; -1 on failure.
int OpenFolderAt(int dirFd, const char* name) {
    return openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Calls f(name) for each entry of the folder fd other than "." and "..".
template <typename F> int EachEntry(int fd, F f) {
    // Works on a duplicate so that closedir does not close the caller's fd; fdopendir takes over
    // the duplicate.
    const int dup = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = dup >= 0 ? fdopendir(dup) : nullptr;
    if (!dir) {
        if (dup >= 0) close(dup);
        return errno ? errno : EIO;
    }
    rewinddir(dir); // the duplicate shares its position with fd's earlier readings
    while (const dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            if (!f(std::string(e->d_name))) break;
    }
    closedir(dir);
    return 0;
}
} // namespace

STAGED_FOLDER::~STAGED_FOLDER() {
    if (!m_bCommitted && !m_strStageName.empty() && m_parentFd >= 0)
        RemoveTree(m_parentFd, m_strStageName);
    if (m_lockFd >= 0) close(m_lockFd);
    if (m_parentFd >= 0) close(m_parentFd);
}

int STAGED_FOLDER::CheckTarget(int parentFd, const std::string& name, std::string* why) {
    struct stat st {};
    if (fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : Fail(errno, std::strerror(errno), why);
    if (S_ISLNK(st.st_mode)) return Fail(ELOOP, "is a symbolic link", why);
    if (!S_ISDIR(st.st_mode)) return Fail(ENOTDIR, "exists and is not a folder", why);
    const int fd = OpenFolderAt(parentFd, name.c_str());
    if (fd < 0) return Fail(errno, std::strerror(errno), why);
    bool empty = true;
    // The lambda assigns false and returns it, so the walk stops at the first entry found.
    const int err = EachEntry(fd, [&](const std::string&) { return empty = false; });
    close(fd);
    if (err) return Fail(err, std::strerror(err), why);
    return empty ? 0 : Fail(ENOTEMPTY, "is not empty", why);
}

int STAGED_FOLDER::RemoveTree(int dirFd, const std::string& name) {
    struct stat st {};
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    // Files, links and other non-folders are unlinked, so a link is removed itself and never
    // followed.
    if (!S_ISDIR(st.st_mode)) return unlinkat(dirFd, name.c_str(), 0) == 0 ? 0 : errno;
    const int fd = OpenFolderAt(dirFd, name.c_str());
    if (fd < 0) return errno;
    // Names are collected first so that nothing is deleted while the directory stream is still
    // being read.
    std::vector<std::string> names;
    EachEntry(fd, [&](const std::string& n) {
        names.push_back(n);
        return true;
    });
    for (const std::string& n : names)
        RemoveTree(fd, n);
    close(fd);
    return unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

// Stages of this target whose lock can be taken belong to no running process.
void STAGED_FOLDER::RemoveStale() {
    // Stage names are ".NAME.vok-stage-PID-N", so for a target named out this prefix is
    // ".out.vok-stage-" and picks only that target's stages.
    const std::string prefix = "." + m_strName + kStageMark;
    std::vector<std::string> stale;
    EachEntry(m_parentFd, [&](const std::string& n) {
        if (n.compare(0, prefix.size(), prefix) == 0) stale.push_back(n);
        return true;
    });
    for (const std::string& n : stale) {
        const int fd = OpenFolderAt(m_parentFd, n.c_str());
        if (fd < 0) continue;
        // A lock that can be taken means no running process holds the stage; the tree is removed
        // while the lock is held, and closing fd releases it.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) RemoveTree(m_parentFd, n);
        close(fd);
    }
}

int STAGED_FOLDER::MakeStage(std::string* why) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = "." + m_strName + kStageMark + std::to_string(getpid()) + "-" +
                                 std::to_string(++counter);
        if (mkdirat(m_parentFd, name.c_str(), 0777) != 0) {
            if (errno == EEXIST) continue;
            return Fail(errno, std::string("cannot make a folder beside it: ") + std::strerror(errno),
                        why);
        }
        const int fd = OpenFolderAt(m_parentFd, name.c_str());
        struct stat mine {}, there {};
        // Another run's clean-up may have taken the new folder before it was locked.
        if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &mine) == 0 &&
            fstatat(m_parentFd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
            mine.st_ino == there.st_ino && mine.st_dev == there.st_dev) {
            // The locked descriptor stays open for the object's life, since closing it would free
            // the stage for another run's clean-up.
            m_lockFd = fd;
            m_strStageName = name;
            m_strStage = m_strParent + "/" + name;
            return 0;
        }
        if (fd >= 0) close(fd);
    }
    return Fail(EEXIST, "cannot make a folder beside it", why);
}

int STAGED_FOLDER::Begin(const std::string& target, std::string* why) {
    if (m_parentFd >= 0) return Fail(EINVAL, "already begun", why);
    std::string t = target;
    // Trailing slashes are dropped except a lone "/": "a/b/" splits into parent "a" and name "b",
    // "b" gets parent ".", and "/b" gets parent "/".
    while (t.size() > 1 && t.back() == '/')
        t.pop_back();
    const size_t slash = t.rfind('/');
    m_strParent = slash == std::string::npos ? "." : slash == 0 ? "/" : t.substr(0, slash);
    m_strName = slash == std::string::npos ? t : t.substr(slash + 1);
    if (m_strName.empty() || m_strName == "." || m_strName == ".." || m_strName == "/")
        return Fail(EINVAL, "is not a folder name", why);
    m_parentFd = open(m_strParent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_parentFd < 0)
        return Fail(errno, "its parent folder cannot be opened: " + std::string(std::strerror(errno)),
                    why);
    if (const int err = CheckTarget(m_parentFd, m_strName, why)) return err;
    // Stale stages are cleared before the busy check, so only a stage locked by a running process
    // counts as busy.
    RemoveStale();
    const std::string prefix = "." + m_strName + kStageMark;
    bool busy = false;
    EachEntry(m_parentFd, [&](const std::string& n) {
        return !(busy = n.compare(0, prefix.size(), prefix) == 0);
    });
    if (busy) return Fail(EBUSY, "another export into it is running", why);
    return MakeStage(why);
}

int STAGED_FOLDER::WriteFile(const std::string& name, const std::string& text) {
    SafeSave file;
    file.SetSync(false);       // Commit flushes the whole stage at once
    file.SetClearStale(false); // the stage is this run's own: no leftovers in it
    // Cleared first, so a failure that sets no errno is reported as EIO rather than an earlier
    // value.
    errno = 0;
    const int fd = file.Begin(m_strStage, name, true);
    if (fd < 0) return errno ? errno : EIO;
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        return EIO;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() &&
                    std::fflush(f) == 0 && file.Commit(fd);
    const int err = ok ? 0 : (errno ? errno : EIO);
    std::fclose(f);
    return err;
}

int STAGED_FOLDER::Commit(std::string* why) {
    if (m_lockFd < 0 || m_bCommitted) return Fail(EINVAL, "nothing staged", why);
    // syncfs on the stage's descriptor flushes its whole file system once, covering the per-file
    // flushes WriteFile skipped.
    if (syncfs(m_lockFd) != 0) return Fail(errno, std::strerror(errno), why);
    if (renameat(m_parentFd, m_strStageName.c_str(), m_parentFd, m_strName.c_str()) != 0) {
        const int err = errno;
        // A rename onto a folder that gained entries since Begin can fail with either ENOTEMPTY or
        // EEXIST; both are reported as not empty.
        if (err == ENOTEMPTY || err == EEXIST) return Fail(err, "is not empty", why);
        return Fail(err, std::strerror(err), why);
    }
    m_bCommitted = true;
    // Flushes the parent so the rename itself is on disk; a failure here does not undo the commit.
    fsync(m_parentFd);
    return 0;
}
