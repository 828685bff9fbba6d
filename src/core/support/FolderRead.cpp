/*
 * Reads small regular files without being redirected by links. OpenFolderFile walks a relative
 * name below a folder descriptor one component at a time with O_NOFOLLOW. ReadFolderFile and
 * ReadChosenFile pass an open descriptor to ReadRegular, which checks type and size before
 * reading. Results are errno-style codes, with 0 for success, and Refuse puts either a fixed
 * phrase or the system text into why when why is non-null. Text is cleared on entry and again on
 * any read failure, so callers see the whole file or nothing.
 */
#include "support/FolderRead.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int Refuse(int err, const char* reason, std::string* why) {
    // A reason phrase takes precedence over the system text for err.
    if (why) *why = reason ? reason : std::strerror(err);
    return err;
}

// Opens the components of name below dirFd one by one without following a
// link; the last one non-blocking. The descriptor, or -1 with errno set.
int OpenBelow(int dirFd, const std::string& name) {
    int at = dirFd;
    size_t from = 0;
    for (;;) {
        const size_t slash = name.find('/', from);
        const std::string part = name.substr(from, slash == std::string::npos ? slash : slash - from);
        // Absolute names, doubled or trailing slashes and "." or ".." components all fail with
        // EINVAL, so each step goes exactly one level deeper.
        if (part.empty() || part == "." || part == "..") {
            if (at != dirFd) ::close(at);
            errno = EINVAL;
            return -1;
        }
        const bool last = slash == std::string::npos;
        // Middle components must be folders. The last opens non-blocking so that a FIFO does not
        // hang, and the caller checks its type.
        const int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY |
                          (last ? O_NONBLOCK : O_DIRECTORY);
        const int fd = ::openat(at, part.c_str(), flags);
        const int err = errno;
        // Each intermediate descriptor is closed once the next is open, while dirFd stays with the
        // caller. For "a/b.txt", "a" is opened under dirFd, then "b.txt" is opened under "a" and
        // "a" is closed.
        if (at != dirFd) ::close(at);
        if (fd < 0 || last) {
            errno = err;
            return fd;
        }
        at = fd;
        from = slash + 1;
    }
}

int ReadAll(int fd, size_t cap, std::string& text, std::string* why) {
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) return 0;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Refuse(errno, nullptr, why);
        // cap is enforced again while reading, since the file may grow after the size check.
        if (text.size() + size_t(n) > cap) return Refuse(EFBIG, "is too large to read", why);
        text.append(buf, size_t(n));
    }
}

// Reads the open fd when it is a regular file of at most cap bytes; closes it.
int ReadRegular(int fd, size_t cap, std::string& text, std::string* why) {
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = Refuse(errno, nullptr, why);
    else if (!S_ISREG(st.st_mode))
        err = Refuse(EINVAL, "is not a regular file", why);
    else if (size_t(st.st_size) > cap)
        err = Refuse(EFBIG, "is too large to read", why);
    else
        err = ReadAll(fd, cap, text, why);
    ::close(fd);
    // fd is closed on every path, and partial text is dropped on error.
    if (err) text.clear();
    return err;
}
} // namespace

int OpenFolderFile(const std::string& folder, const std::string& name, int& err, std::string* why) {
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        err = Refuse(errno, nullptr, why);
        return -1;
    }
    const int fd = OpenBelow(dirFd, name);
    const int openErr = errno;
    ::close(dirFd);
    err = 0;
    if (fd < 0) {
        // ELOOP comes from O_NOFOLLOW on a link. ENOTDIR comes from O_DIRECTORY on a middle
        // component that is not a folder.
        if (openErr == ELOOP)
            err = Refuse(ELOOP, "is a symbolic link", why);
        else if (openErr == ENOTDIR)
            err = Refuse(ENOTDIR, "has a symbolic link or a file on its way", why);
        else
            err = Refuse(openErr, nullptr, why);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        err = Refuse(errno, nullptr, why);
    else if (!S_ISREG(st.st_mode))
        err = Refuse(EINVAL, "is not a regular file", why);
    // On success the caller owns the returned descriptor and must close it.
    if (err) ::close(fd);
    return err ? -1 : fd;
}

int ReadFolderFile(const std::string& folder, const std::string& name, size_t cap,
                   std::string& text, std::string* why) {
    text.clear();
    int err = 0;
    const int fd = OpenFolderFile(folder, name, err, why);
    if (fd < 0) return err;
    return ReadRegular(fd, cap, text, why);
}

int ReadChosenFile(const std::string& path, size_t cap, std::string& text, std::string* why) {
    text.clear();
    // The chosen path is opened as given, links included. O_NONBLOCK keeps a FIFO from blocking
    // before ReadRegular rejects it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Refuse(errno, nullptr, why);
    return ReadRegular(fd, cap, text, why);
}
