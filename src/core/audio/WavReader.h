// Reads a RIFF WAVE file: the first "fmt " chunk and the first "data" chunk.
// Every chunk is checked against the file's end and the RIFF chunk's end, so a
// truncated file or a header with wrong sizes gives an error, never a read
// outside the file.
#pragma once
#include "audio/PcmSamples.h"
#include "base/Export.h"
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class VOK_API WAVReader {
  public:
    // Format fields of the "fmt " chunk.
    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    // Format code of an extensible "fmt " chunk (its sub-format GUID's first two
    // bytes); 0 for any other chunk.
    uint16_t wSubFormat = 0;

    // Byte count the "data" chunk declares, and the bytes read from it (at most
    // the limit given to Load).
    uint32_t nDataBytes = 0;
    std::vector<uint8_t> data;
    // Where the "data" chunk's samples begin in the file.
    uint64_t nDataOffset = 0;

    // 1 on success; 0 with a one-line reason in Error() (without the path: the
    // caller names the file).
    int Load(const std::string& path, uint32_t maxDataBytes = UINT32_MAX);
    // The same on a file image in memory.
    int LoadBytes(const uint8_t* bytes, size_t size, uint32_t maxDataBytes = UINT32_MAX);
    const std::string& Error() const { return m_strError; }
    // With an error of Load: the system error (errno value) when the file could
    // not be opened or read; 0 when its content is at fault.
    int ErrorNumber() const { return m_nErrno; }

    // Plain PCM, or extensible with a PCM sub-format.
    bool IsPcm() const {
        return wFormatTag == kFormatPcm ||
               (wFormatTag == kFormatExtensible && wSubFormat == kFormatPcm);
    }

    static constexpr uint16_t kFormatPcm = 1;
    static constexpr uint16_t kFormatExtensible = 0xFFFE;

  private:
    int Parse(std::istream& in, std::streamoff fileSize, uint32_t maxDataBytes);
    int Fail(const std::string& why, int err = 0);
    std::string m_strError;
    int m_nErrno = 0;
};

// A mono PCM (or float) WAV file below a folder, read a block of samples at a
// time, so that a file of any length is read in memory of one block. Opened
// as the program's folder files are: no symbolic link followed, a regular
// file only.
class VOK_API WAV_BLOCKS {
  public:
    WAV_BLOCKS() = default;
    WAV_BLOCKS(const WAV_BLOCKS&) = delete;
    WAV_BLOCKS& operator=(const WAV_BLOCKS&) = delete;
    ~WAV_BLOCKS();

    // Opens folder/name. Empty on success, else why it cannot be read as a
    // mono PCM or float file.
    std::string Open(const std::string& folder, const std::string& name);
    unsigned Rate() const { return m_nRate; }
    PCM_FORMAT Format() const { return m_format; }
    uint64_t Samples() const { return m_nSamples; }
    // Reads up to n samples from sample first on into out (fewer at the
    // end). False with why when the file cannot be read.
    bool Read(uint64_t first, size_t n, std::vector<double>& out, std::string& why);

  private:
    int m_fd = -1;
    uint64_t m_nOffset = 0, m_nSamples = 0;
    unsigned m_nRate = 0;
    PCM_FORMAT m_format;
    size_t m_nWidth = 2;
    std::vector<uint8_t> m_bytes;
};
