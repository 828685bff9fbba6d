/*
 * Writes a WAV take while it is recorded, and repairs one left unfinished. Begin writes a 46-byte
 * header with an empty data chunk and names the file at once, Append writes samples after the
 * header with pwrite and rewrites both size fields once half a second of unsynced bytes has built
 * up, and Finish pads, writes the final sizes, syncs and closes. m_fd, m_nData and m_nSynced carry
 * that state from Begin through Append to Finish, and the destructor finishes a stream left open.
 * Repair works on a closed file with no stream: it checks the header and sets the sizes from the
 * file's length.
 */
#include "session/TakeStream.h"
#include "audio/WavWriter.h"
#include "support/SafeSave.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr uint32_t kHeader = WAVWriter::kHeaderBytes; // RIFF, WAVE, the 18-byte "fmt " chunk, "data" and its size

// Little-endian, as the RIFF size fields are stored; Get32 reads them back.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A negative offset writes at the file position (the header in Begin); otherwise pwrite, so
// appends never move the position. A zero-byte write counts as failure, and an interrupted call is
// retried.
bool WriteAllAt(int fd, const void* data, size_t n, off_t at) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        const ssize_t w = at >= 0 ? ::pwrite(fd, p, n, at) : ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w, n -= size_t(w);
        if (at >= 0) at += w;
    }
    return true;
}

// The sizes of a file whose data chunk holds nData bytes.
int PutSizes(int fd, uint32_t nData) {
    uint8_t riff[4], data[4];
    // The RIFF size is the file size less its first 8 bytes: 38 header bytes plus the data plus a
    // pad byte when the data is odd. For nData 1001 that is 1040, and the data size at offset 42
    // is 1001.
    Put32(riff, 38u + nData + (nData & 1u));
    Put32(data, nData);
    return WriteAllAt(fd, riff, 4, 4) && WriteAllAt(fd, data, 4, 42) ? 0 : (errno ? errno : EIO);
}

// name below folder opened for reading and writing, no component a link.
int OpenBelow(const std::string& folder, const std::string& name) {
    // Each component is opened relative to the one before it with O_NOFOLLOW, so a link anywhere
    // in name fails the open; a failed openat leaves dir negative and ends the loop with -1.
    int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    size_t from = 0;
    while (dir >= 0) {
        const size_t slash = name.find('/', from);
        const std::string part = name.substr(from, slash == std::string::npos ? slash : slash - from);
        if (part.empty() || part == "." || part == "..") {
            ::close(dir);
            errno = EINVAL;
            return -1;
        }
        const int flags = slash == std::string::npos ? O_RDWR | O_NOFOLLOW | O_CLOEXEC
                                                     : O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        const int next = ::openat(dir, part.c_str(), flags);
        ::close(dir);
        if (slash == std::string::npos) return next;
        dir = next;
        from = slash + 1;
    }
    return -1;
}
} // namespace

TAKE_STREAM::~TAKE_STREAM() {
    if (m_fd >= 0) Finish();
}

int TAKE_STREAM::Begin(const std::string& folder, const std::string& name, const WAVEFORMATEX& fmt) {
    if (m_fd >= 0) return EBUSY;
    uint8_t head[kHeader];
    WAVEFORMATEX plain = fmt;
    // Clearing cbSize keeps the fmt chunk at the fixed size that Repair expects.
    plain.cbSize = 0; // PCM: no extra format bytes
    WAVWriter::Header(head, plain, 0);
    errno = 0;
    SafeSave file;
    const int fd = file.Begin(folder, name, true);
    if (fd < 0) return errno ? errno : EIO;
    // Named at once (never over another file); it then grows in place.
    if (!WriteAllAt(fd, head, kHeader, -1) || !file.CommitNew(fd)) {
        const int err = errno ? errno : EIO;
        ::close(fd);
        return err;
    }
    m_fd = fd;
    m_nData = m_nSynced = 0;
    // Taken from the caller's fmt: at 192000 bytes per second that is 96000 bytes between size
    // updates, and a rate below 2 gives 0, which updates the sizes on every Append.
    m_nPerHalfSecond = fmt.nAvgBytesPerSec / 2;
    return 0;
}

int TAKE_STREAM::Append(const void* data, long nBytes) {
    if (m_fd < 0) return EBADF;
    if (nBytes <= 0) return 0;
    // Keeps the whole file, its header and a possible pad byte within the 32-bit RIFF size.
    if (uint64_t(m_nData) + uint64_t(nBytes) + kHeader + 1 > UINT32_MAX) return EFBIG;
    if (!WriteAllAt(m_fd, data, size_t(nBytes), off_t(kHeader + m_nData))) return errno ? errno : EIO;
    m_nData += uint32_t(nBytes);
    if (m_nData - m_nSynced >= m_nPerHalfSecond) return WriteSizes();
    return 0;
}

int TAKE_STREAM::WriteSizes() {
    m_nSynced = m_nData;
    return PutSizes(m_fd, m_nData);
}

int TAKE_STREAM::Finish() {
    if (m_fd < 0) return EBADF;
    int err = 0;
    if (m_nData & 1u) {
        const uint8_t zero = 0;
        if (!WriteAllAt(m_fd, &zero, 1, off_t(kHeader + m_nData))) err = errno ? errno : EIO;
    }
    if (!err) err = WriteSizes();
    if (!err && ::fsync(m_fd) != 0) err = errno;
    ::close(m_fd);
    m_fd = -1;
    return err;
}

long TAKE_STREAM::Repair(const std::string& folder, const std::string& name) {
    const int fd = OpenBelow(folder, name);
    if (fd < 0) return -1;
    struct stat st {};
    uint8_t head[kHeader];
    long result = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= off_t(kHeader) &&
        st.st_size < off_t(UINT32_MAX) && ::pread(fd, head, kHeader, 0) == ssize_t(kHeader) &&
        std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVEfmt ", 8) == 0 &&
        Get32(head + 16) == 18 && std::memcmp(head + 38, "data", 4) == 0) {
        // nBlockAlign of the fmt chunk. The data is cut to whole blocks: with an align of 4, 1003
        // bytes become 1000.
        const uint32_t align = head[32] | uint32_t(head[33]) << 8;
        uint32_t n = uint32_t(st.st_size) - kHeader;
        if (align > 1) n -= n % align;
        // A padding byte a finished file ends with is not a sample.
        if (align <= 1 && Get32(head + 42) + 1 == n && (n & 1u) == 0) n -= 1;
        if (PutSizes(fd, n) == 0 && ::fsync(fd) == 0) result = long(n);
    } else {
        errno = EINVAL;
    }
    // close may change errno, and callers read errno after a -1.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return result;
}
