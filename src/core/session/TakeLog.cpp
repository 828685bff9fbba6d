/*
 * Keeps a session's take rows in memory, writes take files and rewrites session.csv from those
 * rows. Open takes the folder lock, loads the manifest and adds rows for take files that no row
 * names. AddTake or BeginTake then number and create a new take file, MarkSaved and ChangeTake
 * edit rows, and Flush writes them all back. m_bInStep records whether the manifest was read in
 * full; until it is, Flush loads it again and merges before writing, so rows made in the meantime
 * go after the ones on disk. Each write first checks that the lock is still held.
 */
#include "session/TakeLog.h"
#include "audio/LevelMeter.h"
#include "audio/WavReader.h"
#include "audio/WavWriter.h"
#include "session/TakeStream.h"
#include "support/FileUtil.h"
#include "support/FolderRead.h"
#include "support/SafeSave.h"
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {
// Callers clear errno before the call, so a failure that sets no errno still yields a nonzero
// code.
int ErrnoOr(int fallback) {
    return errno ? errno : fallback;
}

// Writes all of s to fd; false with errno set when that fails.
bool WriteAll(int fd, const std::string& s) {
    // write may store fewer bytes than asked, so the loop continues from where it stopped; EINTR
    // retries, and a zero-byte write counts as failure so the loop cannot spin.
    size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// item without a final ".wav" (any case), unless that would leave its last
// component empty.
std::string Stem(const std::string& item) {
    const size_t n = item.size();
    // E.g. "a/b.WAV" gives "a/b", while "a/.wav" is kept because a slash precedes ".wav", and
    // ".wav" alone is kept because n must exceed 4.
    if (n > 4 && item[n - 5] != '/' && strcasecmp(item.c_str() + n - 4, ".wav") == 0)
        return item.substr(0, n - 4);
    return item;
}

std::string Leaf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The number NNN of a file name "leaf.NNN.wav"; 0 for any other name.
int NumberOf(const std::string& name, const std::string& leaf) {
    // E.g. "b.007.wav" with leaf "b" gives 7; "b.wav" is shorter than leaf plus 6 and gives 0, as
    // do "b.7x.wav" and ten-digit numbers, which also keeps atoi within int range; ".wav" is
    // matched case-sensitively here.
    if (name.size() < leaf.size() + 6 || name.compare(0, leaf.size(), leaf) != 0 ||
        name[leaf.size()] != '.' || name.compare(name.size() - 4, 4, ".wav") != 0)
        return 0;
    const std::string digits = name.substr(leaf.size() + 1, name.size() - leaf.size() - 5);
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::atoi(digits.c_str());
}

// The peak (dBFS, as the level meter gives it) and full-scale hits of a
// take's samples, into r.
void PeakOf(const std::vector<uint8_t>& data, int bits, TAKE_ROW& r) {
    int peak = 0;
    const bool wide = bits == 16;
    // 16-bit samples are read as little-endian signed and any other depth as 8-bit unsigned around
    // 128; a trailing odd byte is skipped, and a sample at either extreme marks the take clipped.
    for (size_t i = 0; i + (wide ? 1 : 0) < data.size(); i += wide ? 2 : 1) {
        const int v = wide ? int(int16_t(uint16_t(data[i] | data[i + 1] << 8))) : int(data[i]) - 128;
        r.bClipped = r.bClipped || v == (wide ? -32768 : -128) || v == (wide ? 32767 : 127);
        peak = std::max(peak, v < 0 ? -v : v);
    }
    // E.g. a 16-bit peak of 16384 gives ratio 0.5, about -6.02 dBFS; silence gives kSilenceDb.
    const double ratio = peak / (wide ? 32768.0 : 128.0);
    r.fPeakDb = ratio > 0.0 ? std::max(LEVEL_METER::kSilenceDb, 20.0 * std::log10(ratio))
                            : LEVEL_METER::kSilenceDb;
}

} // namespace

bool TAKE_LOG::Open(const std::string& folder, std::string* why,
                    const std::vector<std::string>& items) {
    m_strFolder = folder;
    // Rows are cleared before locking, so a failed Open leaves none.
    m_rows.clear();
    if (!m_lock.Acquire(folder, why)) return false;
    // A manifest that fails to load still lets Open succeed, with the reason in m_strFault;
    // unnamed takes are listed only after a full load, since rows an unread manifest names would
    // otherwise be added again.
    m_bInStep = Load(m_rows) == 0;
    if (m_bInStep) ListUnnamedTakes(items);
    return true;
}

std::string TAKE_LOG::LockFault() const {
    std::string why;
    return m_lock.StillHeld(&why) ? std::string() : why;
}

void TAKE_LOG::ListUnnamedTakes(const std::vector<std::string>& items) {
    std::set<std::string> named;
    for (const TAKE_ROW& r : m_rows) named.insert(r.strTake);
    std::vector<TAKE_ROW> found;
    std::error_code ec;
    // Folders are walked without following links; only regular files count.
    if (std::filesystem::is_symlink(m_strFolder + "/takes", ec)) return;
    // Any walk error sets ec and ends the loop, keeping what was found so far.
    auto it = std::filesystem::recursive_directory_iterator(m_strFolder + "/" + kTakes, ec);
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code kind;
        if (!it->is_regular_file(kind) || it->is_symlink(kind)) continue;
        const std::string take =
            kTakes + std::filesystem::relative(it->path(), m_strFolder + "/" + kTakes, kind).string();
        const std::string stem = DirectoryOf(take).substr(std::string_view(kTakes).size());
        TAKE_ROW r;
        // nTakeNo is nonzero only for a file named after its directory's leaf plus ".NNN.wav", the
        // shape TakeName produces; any other file below takes/ is ignored.
        r.nTakeNo = NumberOf(Leaf(take), Leaf(stem));
        if (kind || stem.empty() || r.nTakeNo == 0 || named.count(take)) continue;
        std::string bytes;
        WAVReader wav;
        // The file must also load as PCM WAV with a rate and at least 8 bits, which keeps the
        // bytes-per-sample divisor below from being zero.
        if (ReadFolderFile(m_strFolder, take, kFolderReadCap, bytes) ||
            !wav.LoadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) ||
            !wav.IsPcm() || wav.nSamplesPerSec == 0 || wav.wBitsPerSample < 8)
            continue; // not a take this program wrote
        // The item defaults to the directory plus ".wav"; a listed item whose TakeName matches
        // exactly replaces it, e.g. item "B.WAV" owns takes/B/B.002.wav where the default would be
        // "B.wav".
        r.strItem = stem + ".wav";
        for (const std::string& item : items)
            if (TakeName(item, r.nTakeNo) == take) r.strItem = item;
        r.strTake = take;
        r.nRate = int(wav.nSamplesPerSec);
        r.nBits = wav.wBitsPerSample;
        const size_t frames = wav.data.size() / (wav.wBitsPerSample / 8u);
        // The whole take counts as its part, so end equals duration and start stays 0.
        r.fEnd = r.fDuration = double(frames) / wav.nSamplesPerSec;
        PeakOf(wav.data, wav.wBitsPerSample, r);
        struct stat st {};
        // tWhen takes the file's modification time; it stays 0 when stat fails.
        if (::stat(it->path().c_str(), &st) == 0) r.tWhen = st.st_mtime;
        found.push_back(r);
    }
    // Found takes are sorted by item, then number, appended after every loaded row, and m_bDirty
    // makes the next Flush write them.
    std::sort(found.begin(), found.end(), [](const TAKE_ROW& a, const TAKE_ROW& b) {
        return std::tie(a.strItem, a.nTakeNo) < std::tie(b.strItem, b.nTakeNo);
    });
    m_rows.insert(m_rows.end(), found.begin(), found.end());
    if (!found.empty()) m_bDirty = true;
}

void TAKE_LOG::Close() {
    // Unflushed rows, the fault and the dirty flag are all discarded here.
    m_lock.Release();
    m_rows.clear();
    m_bInStep = false;
    m_bDirty = false;
    m_strFault.clear();
}

int TAKE_LOG::Load(std::vector<TAKE_ROW>& rows) {
    std::string text, why;
    int err = ReadFolderFile(m_strFolder, kManifest, kFolderReadCap, text, &why);
    // A missing manifest counts as empty. Other read errors and parse failures keep the reason,
    // prefixed with the file name, in m_strFault; a parse failure returns EINVAL.
    if (err == ENOENT) err = 0;
    else if (err) m_strFault = std::string(kManifest) + " " + why;
    else if (!ParseManifest(text, rows, why)) {
        m_strFault = std::string(kManifest) + " " + why;
        err = EINVAL;
    }
    if (!err) m_strFault.clear();
    return err;
}

void TAKE_LOG::Merge(std::vector<TAKE_ROW> onDisk) {
    // Saves made since Open win: each file saved in memory supersedes the disk's saved rows of
    // that file, e.g. disk take 1 and memory take 3 both saved as a.wav leave the disk row
    // superseded.
    for (const TAKE_ROW& r : m_rows)
        if (r.strStatus == kSaved) Supersede(onDisk, r.strFile, nullptr);
    onDisk.insert(onDisk.end(), m_rows.begin(), m_rows.end());
    m_rows = std::move(onDisk);
}

int TAKE_LOG::NextTakeNo(const std::string& item) const {
    // dir is the directory every take of item lives in, found from its take 1 name.
    const std::string dir = DirectoryOf(TakeName(item, 1));
    const std::string leaf = Leaf(Stem(item));
    int top = 0;
    // Rows and the directory listing both count, so neither a file without a row nor a row whose
    // file is gone has its number reused; e.g. rows up to 004 and a stray 006 file give 7.
    for (const TAKE_ROW& r : m_rows)
        if (DirectoryOf(r.strTake) == dir) top = std::max(top, NumberOf(Leaf(r.strTake), leaf));
    // Only names are listed here; the take is written without following a link.
    std::error_code ec;
    // A missing directory sets ec and lists nothing, so an item's first take is 1.
    for (const auto& e : std::filesystem::directory_iterator(m_strFolder + "/" + dir, ec))
        top = std::max(top, NumberOf(e.path().filename().string(), leaf));
    return top + 1;
}

int TAKE_LOG::AddTake(const TAKE_ROW& row, const WAVEFORMATEX& fmt, const void* data,
                      long nBytes) {
    if (!IsOpen()) return EBADF;
    if (!m_lock.StillHeld()) return ENOLCK;
    // Keeps the int cast passed to SaveIn from overflowing.
    if (nBytes < 0 || nBytes > INT32_MAX) return EFBIG;
    TAKE_ROW r = row;
    r.strStatus = kKept;
    // Under the folder's lock no other session numbers takes here; a file
    // that appeared all the same is never replaced, the next number is tried.
    for (int n = NextTakeNo(row.strItem), tries = 0; tries < 1000; ++n, ++tries) {
        r.nTakeNo = n;
        r.strTake = TakeName(row.strItem, n);
        errno = 0;
        if (WAVWriter().SaveIn(m_strFolder, r.strTake, &fmt, data, int(nBytes), true, true)) {
            // The row is added only once the file exists, so a failure adds nothing.
            m_rows.push_back(r);
            m_bDirty = true;
            return 0;
        }
        if (errno != EEXIST) return ErrnoOr(EIO);
    }
    return EEXIST;
}

int TAKE_LOG::BeginTake(TAKE_ROW& row, const WAVEFORMATEX& fmt, TAKE_STREAM& stream) {
    if (!IsOpen()) return EBADF;
    if (!m_lock.StillHeld()) return ENOLCK;
    // row is changed in place even on failure, keeping status recording and the last number tried.
    row.strStatus = kRecording;
    for (int n = NextTakeNo(row.strItem), tries = 0; tries < 1000; ++n, ++tries) {
        row.nTakeNo = n;
        row.strTake = TakeName(row.strItem, n);
        const int err = stream.Begin(m_strFolder, row.strTake, fmt);
        if (!err) {
            m_rows.push_back(row);
            m_bDirty = true;
            return 0;
        }
        if (err != EEXIST) return err;
    }
    return EEXIST;
}

bool TAKE_LOG::MarkSaved(const std::string& take, const TAKE_ROW& saved) {
    TAKE_ROW* row = nullptr;
    // This loop keeps the last row of take already saved as this file; the next keeps the first
    // row of take with no file.
    for (TAKE_ROW& r : m_rows)
        if (r.strTake == take && r.strFile == saved.strFile) row = &r;
    for (TAKE_ROW& r : m_rows)
        if (!row && r.strTake == take && r.strFile.empty()) row = &r;
    if (!row) {
        const auto any = std::find_if(m_rows.begin(), m_rows.end(),
                                      [&](const TAKE_ROW& r) { return r.strTake == take; });
        if (any == m_rows.end()) return false;
        // A take saved only as other files gets a copy of its first row, so the earlier save keeps
        // its own row; push_back may reallocate, so row is taken from back().
        m_rows.push_back(*any);
        row = &m_rows.back();
    }
    row->strFile = saved.strFile;
    row->fStart = saved.fStart;
    row->fEnd = saved.fEnd;
    row->fDuration = saved.fDuration;
    row->fPeakDb = saved.fPeakDb;
    row->bClipped = saved.bClipped;
    row->tWhen = saved.tWhen;
    row->strStatus = kSaved;
    // row is passed as keep, so only the file's other saved rows become superseded.
    Supersede(m_rows, saved.strFile, row);
    m_bDirty = true;
    return true;
}

const TAKE_ROW* TAKE_LOG::SavedRow(const std::string& take, const std::string& file) const {
    for (const TAKE_ROW& r : m_rows)
        if (r.strTake == take && r.strFile == file && r.strStatus == kSaved) return &r;
    return nullptr;
}

int TAKE_LOG::Flush(std::string* why) {
    if (!IsOpen()) return EBADF;
    // Another session may hold the folder now: its manifest is left to it.
    if (std::string lost; !m_lock.StillHeld(&lost)) {
        if (why) *why = std::string(kManifest) + " was not written: " + lost;
        return ENOLCK;
    }
    // The merge runs only once; if the manifest still cannot be read, Flush returns that error and
    // the file is left as it is.
    if (!m_bInStep) {
        // Left as it was until it can be read in full; the rows wait here.
        std::vector<TAKE_ROW> onDisk;
        if (const int err = Load(onDisk)) {
            if (why) *why = m_strFault;
            return err;
        }
        Merge(std::move(onDisk));
        m_bInStep = true;
    }
    // The file is rebuilt whole from m_rows, header first, with CRLF line ends.
    std::string text = std::string(kHeader) + "\r\n";
    for (const TAKE_ROW& r : m_rows)
        text += FormatRow(r) + "\r\n";
    // errno is cleared so a failure that sets none reports EIO; the descriptor is closed whether
    // or not Commit succeeded.
    errno = 0;
    SafeSave file;
    const int fd = file.Begin(m_strFolder, kManifest);
    bool ok = fd >= 0 && WriteAll(fd, text) && file.Commit(fd);
    const int err = ok ? 0 : ErrnoOr(EIO);
    if (fd >= 0) ::close(fd);
    if (err && why) *why = std::string(kManifest) + " could not be written: " + std::strerror(err);
    // Only a successful write clears the dirty flag, so Unwritten stays true after a failure.
    if (!err) m_bDirty = false;
    return err;
}

std::vector<size_t> TAKE_LOG::TakesOf(const std::string& item) const {
    std::vector<size_t> out;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const TAKE_ROW& r = m_rows[i];
        if (r.strItem != item) continue;
        // Only the first row index per take file is kept, in row order, so a take saved as several
        // files appears once.
        const bool seen = std::any_of(out.begin(), out.end(),
                                      [&](size_t k) { return m_rows[k].strTake == r.strTake; });
        if (!seen) out.push_back(i);
    }
    return out;
}

std::string TAKE_LOG::TakeName(const std::string& item, int n) {
    const std::string stem = Stem(item);
    char number[16];
    // E.g. item "a/b.wav" and n 7 give "takes/a/b/b.007.wav"; numbers above 999 simply get more
    // digits.
    std::snprintf(number, sizeof number, ".%03d.wav", n);
    return std::string(kTakes) + stem + "/" + Leaf(stem) + number;
}

// Every saved row of file but keep becomes superseded.
void TAKE_LOG::Supersede(std::vector<TAKE_ROW>& rows, const std::string& file,
                         const TAKE_ROW* keep) {
    // keep is compared by address, so it must point into rows to be spared; nullptr spares none.
    for (TAKE_ROW& r : rows)
        if (&r != keep && r.strFile == file && r.strStatus == kSaved)
            r.strStatus = kSuperseded;
}
