/*
 * Locks a folder by opening its lock file relative to the folder's descriptor and taking a
 * non-blocking flock. The descriptor and the folder path are the only state, and StillHeld later
 * compares the locked file with what that path names now. Failures return false and put a reason
 * in why when why is non-null.
 */
#include "support/FolderLock.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool Fail(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}
} // namespace

bool TryLockFile(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        // A signal interrupting flock causes a retry. Any other error, EWOULDBLOCK among them,
        // leaves errno for the caller.
        if (errno != EINTR) return false;
    }
}

bool FolderLock::Acquire(const std::string& folder, std::string* why) {
    // Any earlier lock is dropped first, so a failed Acquire leaves nothing held.
    Release();
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return Fail(why, std::strerror(errno));
    // O_NOFOLLOW makes a link named kName fail with ELOOP, and a folder there gives EISDIR.
    // O_NONBLOCK keeps the open of a FIFO from hanging before the type check.
    const int fd = ::openat(dirFd, kName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC |
                                              O_NOCTTY, 0644);
    // errno is saved before close, which may overwrite it.
    const int openErr = errno;
    ::close(dirFd);
    if (fd < 0 && openErr == ELOOP) return Fail(why, std::string(kName) + " is a symbolic link");
    if (fd < 0 && openErr == EISDIR) return Fail(why, std::string(kName) + " is not a regular file");
    if (fd < 0) return Fail(why, std::string(kName) + ": " + std::strerror(openErr));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Fail(why, std::string(kName) + " is not a regular file");
    }
    // A lock held through another descriptor fails here with EWOULDBLOCK, even when this process
    // holds it.
    if (!TryLockFile(fd)) {
        const int err = errno;
        ::close(fd);
        return Fail(why, err == EWOULDBLOCK ? "another recording session is using it (" +
                                                  std::string(kName) + " is locked)"
                                            : std::string(kName) + ": " + std::strerror(err));
    }
    m_fd = fd;
    m_strFolder = folder;
    return true;
}

bool FolderLock::StillHeld(std::string* why) const {
    if (m_fd < 0) return Fail(why, "the folder is not locked");
    struct stat held {}, entry {};
    const std::string path = m_strFolder + "/" + kName;
    if (::fstat(m_fd, &held) != 0) return Fail(why, std::string(kName) + ": " + std::strerror(errno));
    const bool gone = ::fstatat(AT_FDCWD, path.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0;
    // A matching device and inode means the entry at the path is still the locked file. Because
    // links are not followed, a link put in its place does not match.
    if (!gone && entry.st_dev == held.st_dev && entry.st_ino == held.st_ino) return true;
    return Fail(why, "the folder lock " + path + (gone ? " was removed" : " was replaced") +
                         " (or the folder was moved), so another session may be using the "
                         "folder");
}

void FolderLock::Release() {
    if (m_fd >= 0) ::close(m_fd); // closing the only descriptor drops the lock
    m_fd = -1;
}

bool FolderLock::Available(const std::string& folder, std::string* why) {
    FolderLock probe;
    // probe releases the lock when destroyed, so the lock is taken and dropped at once. A lock
    // this process already holds through another descriptor makes the answer false.
    return probe.Acquire(folder, why);
}
