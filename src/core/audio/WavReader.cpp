/*
 * Parses RIFF WAVE images from a file or from memory, and reads mono sample blocks by file offset.
 * Load and LoadBytes both reset the reader and hand a stream with its length to Parse, which walks
 * the chunks and fills the format fields, the data offset and up to a limit of sample bytes.
 * WAV_BLOCKS keeps a descriptor from OpenFolderFile, parses only the header through that same
 * descriptor, and then serves any sample range with pread, decoding it with DecodePcm.
 */
#include "audio/WavReader.h"

#include "support/FolderRead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {
// Little-endian fields, assembled byte by byte, so the host's byte order does not matter.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// A chunk id made printable for messages.
std::string IdText(const uint8_t* id) {
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += (id[i] >= 32 && id[i] < 127) ? char(id[i]) : '?';
    return s;
}
} // namespace

int WAVReader::Fail(const std::string& why, int err) {
    m_strError = why;
    m_nErrno = err;
    return 0;
}

// The reset leaves no field of an earlier load behind, even when this one fails.
int WAVReader::Load(const std::string& path, uint32_t maxDataBytes) {
    *this = WAVReader();
    std::error_code ec;
    const auto st = std::filesystem::status(path, ec);
    // A missing path is reported with ENOENT; a failing status call gives its own error code.
    if (ec || !std::filesystem::exists(st))
        return Fail("cannot open: " + (ec ? ec.message() : std::string(std::strerror(ENOENT))),
                    ec ? ec.value() : ENOENT);
    if (!std::filesystem::is_regular_file(st))
        return Fail("not a regular file", std::filesystem::is_directory(st) ? EISDIR : EINVAL);
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(std::string("cannot open: ") + std::strerror(errno), errno);
    // The length comes from seeking to the end; Parse checks every chunk against it.
    in.seekg(0, std::ios::end);
    const std::streamoff fileSize = in.tellg();
    in.seekg(0);
    if (fileSize < 0) return Fail("cannot read the file", EIO);
    return Parse(in, fileSize, maxDataBytes);
}

// Null bytes are read as an empty image, which Parse rejects as shorter than the 12-byte header.
int WAVReader::LoadBytes(const uint8_t* bytes, size_t size, uint32_t maxDataBytes) {
    *this = WAVReader();
    std::istringstream in(std::string(reinterpret_cast<const char*>(bytes), bytes ? size : 0),
                          std::ios::binary);
    return Parse(in, std::streamoff(bytes ? size : 0), maxDataBytes);
}

int WAVReader::Parse(std::istream& in, std::streamoff fileSize, uint32_t maxDataBytes) {
    uint8_t head[12];
    if (fileSize < 12 || !in.read(reinterpret_cast<char*>(head), 12))
        return Fail("not a RIFF/WAVE file (shorter than its 12-byte header)");
    if (std::memcmp(head, "RIFF", 4) != 0) return Fail("not a RIFF file (no RIFF header)");
    if (std::memcmp(head + 8, "WAVE", 4) != 0)
        return Fail("not a WAVE file (RIFF form is not WAVE)");

    // Chunks end at the RIFF chunk's end; a RIFF size beyond the file is taken
    // as the file's end, since each chunk is checked against the file as well.
    std::streamoff end = 8 + std::streamoff(Le32(head + 4));
    if (end > fileSize) end = fileSize;

    bool haveFmt = false, haveData = false;
    std::streamoff pos = 12;
    // Stops at the RIFF end, or as soon as both chunks are found, so any later chunk is never
    // checked.
    while (pos + 8 <= end && !(haveFmt && haveData)) {
        uint8_t ch[8];
        in.seekg(pos);
        if (!in.read(reinterpret_cast<char*>(ch), 8)) return Fail("cannot read chunk header");
        const uint32_t size = Le32(ch + 4);
        const std::streamoff body = pos + 8;
        // Compares the size with the bytes left rather than adding it to body, so a size near 4
        // GiB cannot overflow the sum.
        const bool fits = std::streamoff(size) <= end - body;
        const std::string id = IdText(ch);
        // A second "fmt " or "data" chunk falls through to the last branch and is skipped like any
        // other chunk that fits.
        if (std::memcmp(ch, "fmt ", 4) == 0 && !haveFmt) {
            if (!fits) return Fail("\"fmt \" chunk runs past the end of the file");
            if (size < 16)
                return Fail("\"fmt \" chunk too short (" + std::to_string(size) + " bytes)");
            uint8_t f[16];
            if (!in.read(reinterpret_cast<char*>(f), 16)) return Fail("cannot read \"fmt \" chunk");
            wFormatTag = Le16(f);
            nChannels = Le16(f + 2);
            nSamplesPerSec = Le32(f + 4);
            nAvgBytesPerSec = Le32(f + 8);
            nBlockAlign = Le16(f + 12);
            wBitsPerSample = Le16(f + 14);
            // Extensible: cbSize 22, valid bits, channel mask, then the sub-format GUID.
            if (wFormatTag == kFormatExtensible && size >= 40) {
                uint8_t x[24];
                if (!in.read(reinterpret_cast<char*>(x), 24))
                    return Fail("cannot read \"fmt \" chunk");
                wSubFormat = Le16(x + 8);
            }
            haveFmt = true;
        } else if (std::memcmp(ch, "data", 4) == 0 && !haveData) {
            if (!fits)
                return Fail("\"data\" chunk declares " + std::to_string(size) +
                            " bytes, but only " + std::to_string(end - body) +
                            " follow (truncated file?)");
            nDataBytes = size;
            nDataOffset = uint64_t(body);
            // A limit of 0 reads no samples but still records the declared size and the offset, as
            // WAV_BLOCKS::Open needs.
            data.resize(size < maxDataBytes ? size : maxDataBytes);
            if (!data.empty() &&
                !in.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size())))
                return Fail("cannot read \"data\" chunk");
            haveData = true;
        } else if (!fits) {
            return Fail("chunk \"" + id + "\" runs past the end of the file");
        }
        // Chunk bodies are padded to an even length.
        pos = body + std::streamoff(size) + (size & 1u);
    }
    if (!haveFmt) return Fail("no \"fmt \" chunk");
    if (!haveData) return Fail("no \"data\" chunk");
    return 1;
}

WAV_BLOCKS::~WAV_BLOCKS() {
    if (m_fd >= 0) close(m_fd);
}

// On any failure after the open, m_fd stays open; the destructor closes it.
std::string WAV_BLOCKS::Open(const std::string& folder, const std::string& name) {
    std::string why;
    int err = 0;
    m_fd = OpenFolderFile(folder, name, err, &why);
    if (m_fd < 0) return why;
    WAVReader r; // the header only, through the descriptor already checked
    // Parsing through the descriptor's /proc path reads the same file OpenFolderFile checked, not
    // whatever the name points to by then.
    if (!r.Load("/proc/self/fd/" + std::to_string(m_fd), 0)) return r.Error();
    const bool isFloat =
        r.wFormatTag == WAVE_FORMAT_IEEE_FLOAT ||
        (r.wFormatTag == WAVReader::kFormatExtensible && r.wSubFormat == WAVE_FORMAT_IEEE_FLOAT);
    if (r.nChannels != 1) return "not mono (" + std::to_string(r.nChannels) + " channels)";
    if (!r.IsPcm() && !isFloat) return "not PCM (format code " + std::to_string(r.wFormatTag) + ")";
    m_format = PCM_FORMAT{r.wBitsPerSample, isFloat};
    // Floats are always 4 bytes wide; integers must be whole bytes, 1 to 4.
    m_nWidth = size_t(isFloat ? 4 : r.wBitsPerSample / 8);
    if (isFloat ? r.wBitsPerSample != 32
                : (r.wBitsPerSample % 8 != 0 || m_nWidth < 1 || m_nWidth > 4))
        return "samples of " + std::to_string(r.wBitsPerSample) + " bits cannot be read";
    m_nRate = r.nSamplesPerSec;
    m_nOffset = r.nDataOffset;
    // Trailing bytes short of a whole sample are ignored; e.g. 7 bytes of 16-bit samples give 3.
    m_nSamples = r.nDataBytes / m_nWidth;
    return {};
}

bool WAV_BLOCKS::Read(uint64_t first, size_t n, std::vector<double>& out, std::string& why) {
    out.clear();
    // A start at or past the end gives no samples and no error.
    if (first >= m_nSamples) return true;
    n = size_t(std::min<uint64_t>(n, m_nSamples - first));
    m_bytes.resize(n * m_nWidth);
    size_t got = 0;
    // pread may return fewer bytes than asked; the loop continues at the next offset until the
    // block is full.
    while (got < m_bytes.size()) {
        const ssize_t r = pread(m_fd, m_bytes.data() + got, m_bytes.size() - got,
                                off_t(m_nOffset + first * m_nWidth + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            // A zero return means end of file before the declared data ended.
            why = r < 0 ? std::strerror(errno) : "the file became shorter while it was read";
            return false;
        }
        got += size_t(r);
    }
    return DecodePcm(m_bytes.data(), m_bytes.size(), m_format, out);
}
