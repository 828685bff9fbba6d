/*
 * Writes a mono or other PCM block as a 46-byte header, the samples and an even-length pad byte,
 * through SafeSave. Save splits a path into folder and name for SaveIn; SaveIn validates the
 * arguments, opens the temporary descriptor, wraps it in m_hmmio, writes, flushes and commits.
 * Every failure is thrown as an int and turned into a 0 result, with errno kept in m_nErrno.
 */
#include "audio/WavWriter.h"
#include "support/FileUtil.h"
#include "support/SafeSave.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

} // namespace

void WAVWriter::Header(uint8_t* head, const WAVEFORMATEX& f, uint32_t n) {
    std::memcpy(head + 0, "RIFF", 4);
    // RIFF size covers "WAVE" (4), the fmt chunk (8 + 18), the data header (8), the samples and
    // the pad; e.g. 3 data bytes give 38 + 3 + 1 = 42.
    Put32(head + 4, 38u + n + (n & 1u));
    std::memcpy(head + 8, "WAVE", 4);
    std::memcpy(head + 12, "fmt ", 4);
    // 18 bytes, so the cbSize field is written as well.
    Put32(head + 16, 18);
    Put16(head + 20, f.wFormatTag);
    Put16(head + 22, f.nChannels);
    Put32(head + 24, f.nSamplesPerSec);
    Put32(head + 28, f.nAvgBytesPerSec);
    Put16(head + 32, f.nBlockAlign);
    Put16(head + 34, f.wBitsPerSample);
    Put16(head + 36, f.cbSize);
    std::memcpy(head + 38, "data", 4);
    Put32(head + 42, n);
}

int WAVWriter::Save(const char* path, const WAVEFORMATEX* pFormat, const void* pData, int nBytes) {
    // A null or empty path fails without changing m_nErrno.
    if (!path || !*path) return 0;
    const std::string folder = DirectoryOf(path);
    return SaveIn(folder.empty() ? "." : folder, FileNameOf(path), pFormat, pData, nBytes);
}

int WAVWriter::SaveIn(const std::string& folder, const std::string& name,
                      const WAVEFORMATEX* pFormat, const void* pData, int nBytes,
                      bool makeFolders, bool keepExisting) {
    int result = 1;
    m_nErrno = 0;
    SafeSave file;
    errno = 0;
    try {
        // errno is still 0 here, so these failures report GetErrno 0.
        if (!pFormat || nBytes < 0 || (nBytes > 0 && !pData)) throw int(kErrOpen);
        // The RIFF size field, 38 + n + pad, must fit in 32 bits.
        if (uint64_t(nBytes) + 38u + 1u > UINT32_MAX) throw int(kErrOpen);
        file.SetSync(m_bSync);
        int fd = file.Begin(folder, name, makeFolders);
        if (fd < 0) throw int(kErrOpen);
        m_hmmio = fdopen(fd, "wb");
        // Without a FILE the descriptor is not owned by anything, so it is closed here.
        if (!m_hmmio) {
            close(fd);
            throw int(kErrOpen);
        }

        const uint32_t n = uint32_t(nBytes), pad = n & 1u;
        uint8_t head[kHeaderBytes];
        Header(head, *pFormat, n);

        if (std::fwrite(head, 1, 38, m_hmmio) != 38) throw int(kErrFormat);
        if (std::fwrite(head + 38, 1, 8, m_hmmio) != 8) throw int(kErrData);
        if (n > 0 && std::fwrite(pData, 1, n, m_hmmio) != n) throw int(kErrData);
        if (pad) {
            const uint8_t zero = 0;
            if (std::fwrite(&zero, 1, 1, m_hmmio) != 1) throw int(kErrData);
        }
        // Buffered bytes must reach the descriptor before the commit sees it.
        if (std::fflush(m_hmmio) != 0) throw int(kErrFinish);
        const int out = fileno(m_hmmio);
        if (!(keepExisting ? file.CommitNew(out) : file.Commit(out))) throw int(kErrFinish);
    } catch (int) {
        result = 0;
        m_nErrno = errno;
    }
    // fclose may change errno; the value from the failure is restored for the caller.
    const int err = errno; // the reason of a failure, kept across the close
    if (m_hmmio) std::fclose(m_hmmio);
    errno = err;
    m_hmmio = nullptr;
    return result;
}
