// WAVWriter: writes one block of PCM samples and its format as a RIFF "WAVE"
// file: a "fmt " chunk with the whole 18-byte format record and a "data" chunk
// (padded to an even size). The file is created through SafeSave: complete or
// not at all, so a failed or interrupted save leaves an earlier file of that
// name as it was and no partial file behind.
#pragma once
#include "base/Export.h"
#include "base/MMSystem.h"
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class VOK_API WAVWriter {
  public:
    WAVWriter() = default;
    WAVWriter(const WAVWriter&) = default;
    WAVWriter& operator=(const WAVWriter&) = default;
    // Without sync, a save does not wait for the file to reach the disk (see
    // SafeSave::SetSync); on by default.
    void SetSync(bool sync) { m_bSync = sync; }

    // 1 when the whole file was written and is in place, 0 otherwise.
    int Save(const char* path, const WAVEFORMATEX* pFormat, const void* pData, int nBytes);
    // As Save, for the file name below folder: 0 when name would leave the
    // folder or passes through a symbolic link on the way. With makeFolders,
    // missing folders of name are made (below folder, not through a link).
    // With keepExisting, an existing file of the name is never replaced: 0
    // with errno EEXIST.
    int SaveIn(const std::string& folder, const std::string& name, const WAVEFORMATEX* pFormat,
               const void* pData, int nBytes, bool makeFolders = false,
               bool keepExisting = false);

    // The 46 bytes before the samples of a file of dataBytes bytes of
    // samples in format (the data chunk's pad byte follows the samples).
    static constexpr size_t kHeaderBytes = 46;
    static void Header(uint8_t* head, const WAVEFORMATEX& format, uint32_t dataBytes);

    // The system's error number of the last failed Save (0 when it failed
    // for no system reason, as for a name that leaves the folder).
    int GetErrno() const { return m_nErrno; }

    FILE* m_hmmio = nullptr; // the open file, null outside Save

  private:
    int m_nErrno = 0;
    enum : int { kErrOpen = 10, kErrFormat = 20, kErrData = 30, kErrFinish = 40 };
    bool m_bSync = true;
};
