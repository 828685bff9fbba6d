/*
 * Keeps the in-memory list of takes for one recording folder and writes it as the manifest,
 * session.csv. Open takes the folder's lock and loads the manifest. AddTake writes each whole take
 * as a numbered WAV under the takes folder and adds a "kept" row. MarkSaved records which take an
 * item's file was saved from and turns that file's earlier saved rows to superseded. Flush
 * rewrites the manifest whole through SafeSave, and when the manifest could not be read at Open it
 * first reloads and merges, writing nothing until that read succeeds.
 */
#include "record/TakeLog.h"
#include "capture/WavWriter.h"
#include "support/Csv.h"
#include "support/FileUtil.h"
#include "support/FolderRead.h"
#include "support/SafeSave.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {
// Callers zero errno before the call that may fail, so a failure that left errno at 0 still yields
// a nonzero code.
int ErrnoOr(int fallback) {
    return errno ? errno : fallback;
}

// Fixed(1.5, 2) gives "1.50".
std::string Fixed(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// Writes all of s to fd; false with errno set when that fails.
bool WriteAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        // A write interrupted by a signal is retried and a short write continues where it stopped;
        // a return of 0 counts as failure, so the loop cannot spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// item without a final ".wav" (any case), unless that would leave its last
// component empty.
std::string Stem(const std::string& item) {
    // "a/b.WAV" gives "a/b"; "a/.wav" stays whole because position n - 5 holds the slash, and n >
    // 4 keeps a bare ".wav" whole.
    const size_t n = item.size();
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
    // Needs at least leaf, a dot, one digit and ".wav" (matched case-sensitively here). With leaf
    // "hello", "hello.007.wav" gives 7, while "hello.wav" and "hello.x1.wav" give 0. At most nine
    // digits keeps atoi within int.
    if (name.size() < leaf.size() + 6 || name.compare(0, leaf.size(), leaf) != 0 ||
        name[leaf.size()] != '.' || name.compare(name.size() - 4, 4, ".wav") != 0)
        return 0;
    const std::string digits = name.substr(leaf.size() + 1, name.size() - leaf.size() - 5);
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::atoi(digits.c_str());
}

// The columns a manifest row is made of, in order, with the text cells that
// get the spreadsheet guard.
struct COLUMN {
    const char* name;
    bool text;
};
// Cells builds its vector in this exact order and FormatRow pairs the two by index, so a column
// added here must go into Cells at the same position. Known also accepts a manifest column only if
// it is listed here.
constexpr COLUMN kColumns[] = {
    {"item", true},       {"file", true},     {"take", true},    {"rate", false},
    {"bits", false},      {"start_s", false}, {"end_s", false},  {"duration_s", false},
    {"peak_dbfs", false}, {"clipped", false}, {"time", false},   {"take_no", false},
    {"status", false},    {"text", true},     {"speaker", true}, {"lost_ms", false}};
constexpr size_t kColumnCount = std::size(kColumns);

// Seconds are written with six decimals, the peak with two and the time in IsoTime's local form
// with its offset.
std::vector<std::string> Cells(const TAKE_ROW& r) {
    return {r.strItem,
            r.strFile,
            r.strTake,
            std::to_string(r.nRate),
            std::to_string(r.nBits),
            Fixed(r.fStart, 6),
            Fixed(r.fEnd, 6),
            Fixed(r.fDuration, 6),
            Fixed(r.fPeakDb, 2),
            r.bClipped ? "1" : "0",
            TAKE_LOG::IsoTime(r.tWhen),
            std::to_string(r.nTakeNo),
            r.strStatus,
            r.strText,
            r.strSpeaker,
            std::to_string(r.nLostMs)};
}

// The time written by IsoTime, back; 0 when it is not one.
std::time_t ParseTime(const std::string& s) {
    // All nine fields must convert. An offset "-05:30" gives sign '-', off_h 5 and off_m 30, so
    // offset = -(5*3600 + 30*60) = -19800, and 19800 s are added to the fields as timegm reads
    // them in UTC.
    std::tm tm{};
    int off_h = 0, off_m = 0;
    char sign = '+';
    if (std::sscanf(s.c_str(), "%d-%d-%dT%d:%d:%d%c%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &sign, &off_h, &off_m) != 9)
        return 0;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    const long offset = (sign == '-' ? -1 : 1) * (off_h * 3600L + off_m * 60L);
    return timegm(&tm) - offset;
}

// A row from cells named by header; false when a number is not one.
bool RowOf(const std::vector<std::string>& header, const CSV_ROW& cells, TAKE_ROW& r) {
    // ok goes false for any numeric cell that is empty or has trailing text, but every cell is
    // still copied. cells is indexed by header position, so it must be at least as long as header,
    // which ParseManifest checks.
    bool ok = true, haveStatus = false;
    auto num = [&ok](const std::string& s) {
        char* end = nullptr;
        const double v = std::strtod(s.c_str(), &end);
        if (s.empty() || *end) ok = false;
        return v;
    };
    for (size_t i = 0; i < header.size(); ++i) {
        const std::string& h = header[i];
        const std::string& c = cells[i];
        if (h == "item") r.strItem = c;
        else if (h == "file") r.strFile = c;
        else if (h == "take") r.strTake = c;
        else if (h == "rate") r.nRate = int(num(c));
        else if (h == "bits") r.nBits = int(num(c));
        else if (h == "start_s") r.fStart = num(c);
        else if (h == "end_s") r.fEnd = num(c);
        else if (h == "duration_s") r.fDuration = num(c);
        else if (h == "peak_dbfs") r.fPeakDb = num(c);
        else if (h == "clipped") r.bClipped = num(c) != 0.0;
        else if (h == "time") r.tWhen = ParseTime(c);
        else if (h == "take_no") r.nTakeNo = int(num(c));
        else if (h == "text") r.strText = c;
        else if (h == "speaker") r.strSpeaker = c;
        else if (h == "lost_ms") r.nLostMs = long(num(c));
        else if (h == "status") {
            haveStatus = true;
            r.strStatus = c;
            // Only the three known status words are accepted; any other makes the row invalid.
            if (c != TAKE_LOG::kKept && c != TAKE_LOG::kSaved && c != TAKE_LOG::kSuperseded)
                ok = false;
        }
    }
    // A row of the earlier one-row-per-save manifest is a save.
    if (!haveStatus) r.strStatus = TAKE_LOG::kSaved;
    return ok;
}

bool Known(const std::string& column) {
    return std::any_of(std::begin(kColumns), std::end(kColumns),
                       [&](const COLUMN& c) { return column == c.name; });
}

// Every saved row of file but keep becomes superseded.
void Supersede(std::vector<TAKE_ROW>& rows, const std::string& file, const TAKE_ROW* keep) {
    // keep is compared by address, so it must point into rows itself; nullptr supersedes every
    // saved row of file. Rows that are only kept are left as they are.
    for (TAKE_ROW& r : rows)
        if (&r != keep && r.strFile == file && r.strStatus == TAKE_LOG::kSaved)
            r.strStatus = TAKE_LOG::kSuperseded;
}
} // namespace

bool TAKE_LOG::Open(const std::string& folder, std::string* why) {
    m_strFolder = folder;
    m_rows.clear();
    if (!m_lock.Acquire(folder, why)) return false;
    // A missing manifest counts as in step because Load turns ENOENT into 0. An unreadable one
    // does not, yet Open still succeeds with the lock held.
    m_bInStep = Load(m_rows) == 0;
    return true;
}

void TAKE_LOG::Close() {
    m_lock.Release();
    m_rows.clear();
    m_bInStep = false;
    m_bDirty = false;
    m_strFault.clear();
}

// Appends to rows, since ParseManifest pushes back, so callers pass an empty vector. m_strFault
// keeps the last read or parse failure and is cleared on success.
int TAKE_LOG::Load(std::vector<TAKE_ROW>& rows) {
    std::string text, why;
    int err = ReadFolderFile(m_strFolder, kManifest, kFolderReadCap, text, &why);
    if (err == ENOENT) err = 0;
    else if (err) m_strFault = std::string(kManifest) + " " + why;
    else if (!ParseManifest(text, rows, why)) {
        m_strFault = std::string(kManifest) + " " + why;
        err = EINVAL;
    }
    if (!err) m_strFault.clear();
    return err;
}

// This session's rows go after the rows read from disk, and each file it saved turns the disk's
// saved rows of that file to superseded, so the session's save of a file is the one that stands.
void TAKE_LOG::Merge(std::vector<TAKE_ROW> onDisk) {
    for (const TAKE_ROW& r : m_rows)
        if (r.strStatus == kSaved) Supersede(onDisk, r.strFile, nullptr);
    onDisk.insert(onDisk.end(), m_rows.begin(), m_rows.end());
    m_rows = std::move(onDisk);
}

// One more than the highest number in use for this item, from both the rows and the files in the
// take folder; rows with hello.002.wav and a file hello.005.wav give 6. A missing folder sets ec
// and leaves the loop empty.
int TAKE_LOG::NextTakeNo(const std::string& item) const {
    const std::string dir = DirectoryOf(TakeName(item, 1));
    const std::string leaf = Leaf(Stem(item));
    int top = 0;
    for (const TAKE_ROW& r : m_rows)
        if (DirectoryOf(r.strTake) == dir) top = std::max(top, NumberOf(Leaf(r.strTake), leaf));
    // Only names are listed here; the take is written without following a link.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(m_strFolder + "/" + dir, ec))
        top = std::max(top, NumberOf(e.path().filename().string(), leaf));
    return top + 1;
}

int TAKE_LOG::AddTake(const TAKE_ROW& row, const WAVEFORMATEX& fmt, const void* data,
                      long nBytes) {
    if (!IsOpen()) return EBADF;
    // The byte count must fit the int that SaveIn takes.
    if (nBytes < 0 || nBytes > INT32_MAX) return EFBIG;
    TAKE_ROW r = row;
    // The new row is always "kept", whatever row says; it is added only once its file is in place.
    r.strStatus = kKept;
    // Under the folder's lock no other session numbers takes here; a file
    // that appeared all the same is never replaced, the next number is tried.
    for (int n = NextTakeNo(row.strItem), tries = 0; tries < 1000; ++n, ++tries) {
        r.nTakeNo = n;
        r.strTake = TakeName(row.strItem, n);
        // Zeroed so that a failure setting no errno is reported as EIO and is not mistaken for a
        // stale EEXIST, which would try the next number.
        errno = 0;
        if (WAVWriter().SaveIn(m_strFolder, r.strTake, &fmt, data, int(nBytes), true, true)) {
            m_rows.push_back(r);
            m_bDirty = true;
            return 0;
        }
        if (errno != EEXIST) return ErrnoOr(EIO);
    }
    return EEXIST;
}

// Picks the row to update in this order: the last row of this take already tied to this file, else
// the first row of the take with no file yet, else a copy of the take's first row appended as a
// new one, so one take saved to two files keeps a row for each. False when no row has this take.
bool TAKE_LOG::MarkSaved(const std::string& take, const TAKE_ROW& saved) {
    TAKE_ROW* row = nullptr;
    for (TAKE_ROW& r : m_rows)
        if (r.strTake == take && r.strFile == saved.strFile) row = &r;
    for (TAKE_ROW& r : m_rows)
        if (!row && r.strTake == take && r.strFile.empty()) row = &r;
    if (!row) {
        const auto any = std::find_if(m_rows.begin(), m_rows.end(),
                                      [&](const TAKE_ROW& r) { return r.strTake == take; });
        if (any == m_rows.end()) return false;
        m_rows.push_back(*any);
        row = &m_rows.back();
    }
    // Only the markers, level, clip flag and time come from saved; item, take, format and take
    // number stay those of the take's row.
    row->strFile = saved.strFile;
    row->fStart = saved.fStart;
    row->fEnd = saved.fEnd;
    row->fDuration = saved.fDuration;
    row->fPeakDb = saved.fPeakDb;
    row->bClipped = saved.bClipped;
    row->tWhen = saved.tWhen;
    row->strStatus = kSaved;
    Supersede(m_rows, saved.strFile, row);
    m_bDirty = true;
    return true;
}

// Null when that save was superseded or never happened.
const TAKE_ROW* TAKE_LOG::SavedRow(const std::string& take, const std::string& file) const {
    for (const TAKE_ROW& r : m_rows)
        if (r.strTake == take && r.strFile == file && r.strStatus == kSaved) return &r;
    return nullptr;
}

int TAKE_LOG::Flush(std::string* why) {
    if (!IsOpen()) return EBADF;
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
    // The whole manifest is rebuilt from m_rows in memory order each time, with CRLF line ends.
    std::string text = std::string(kHeader) + "\r\n";
    for (const TAKE_ROW& r : m_rows)
        text += FormatRow(r) + "\r\n";
    // Zeroed so that a failure of Begin or Commit that sets no errno still gives EIO.
    errno = 0;
    SafeSave file;
    const int fd = file.Begin(m_strFolder, kManifest);
    // The text goes to a temporary file that only Commit renames over the manifest, so on any
    // failure the old manifest stays and m_bDirty stays set for a later Flush.
    bool ok = fd >= 0 && WriteAll(fd, text) && file.Commit(fd);
    const int err = ok ? 0 : ErrnoOr(EIO);
    if (fd >= 0) ::close(fd);
    if (err && why) *why = std::string(kManifest) + " could not be written: " + std::strerror(err);
    if (!err) m_bDirty = false;
    return err;
}

// One index per distinct take of item, that of the take's first row, in row order; further rows of
// the same take, one per extra file it was saved to, are skipped.
std::vector<size_t> TAKE_LOG::TakesOf(const std::string& item) const {
    std::vector<size_t> out;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const TAKE_ROW& r = m_rows[i];
        if (r.strItem != item) continue;
        const bool seen = std::any_of(out.begin(), out.end(),
                                      [&](size_t k) { return m_rows[k].strTake == r.strTake; });
        if (!seen) out.push_back(i);
    }
    return out;
}

// Item "set1/hello.wav" with n 7 gives "takes/set1/hello/hello.007.wav": the folder is named after
// the whole stem, the file after its leaf. %03d pads to three digits; larger numbers just widen.
std::string TAKE_LOG::TakeName(const std::string& item, int n) {
    const std::string stem = Stem(item);
    char number[16];
    std::snprintf(number, sizeof number, ".%03d.wav", n);
    return std::string(kTakes) + stem + "/" + Leaf(stem) + number;
}

std::string TAKE_LOG::FormatRow(const TAKE_ROW& r) {
    const std::vector<std::string> cells = Cells(r);
    std::string line;
    for (size_t i = 0; i < kColumnCount; ++i) {
        if (i) line += ',';
        line += CsvField(cells[i], kColumns[i].text);
    }
    return line;
}

// Empty text succeeds with no rows. A column outside kColumns rejects the whole file, as does a
// record whose field count differs from the header's or whose cells RowOf rejects; lines gives
// that record's line for the message.
bool TAKE_LOG::ParseManifest(const std::string& text, std::vector<TAKE_ROW>& rows,
                             std::string& why) {
    std::vector<CSV_ROW> records;
    std::vector<int> lines;
    CSV_ERROR err;
    if (!CsvParse(text, records, &lines, err, true)) {
        why = "line " + std::to_string(err.nLine) + ": " + err.strWhy;
        return false;
    }
    if (records.empty()) return true;
    const CSV_ROW& header = records[0];
    for (const std::string& h : header)
        if (!Known(h)) {
            why = "has a column this version does not know: " + h;
            return false;
        }
    for (size_t i = 1; i < records.size(); ++i) {
        TAKE_ROW r;
        if (records[i].size() != header.size() || !RowOf(header, records[i], r)) {
            why = "line " + std::to_string(lines[i]) + " is not a row of takes";
            return false;
        }
        rows.push_back(r);
    }
    // Of the earlier manifest's saves of one file, the last one stands.
    for (size_t i = rows.size(); i-- > 0;)
        if (rows[i].strStatus == kSaved) Supersede(rows, rows[i].strFile, &rows[i]);
    return true;
}

std::string TAKE_LOG::IsoTime(std::time_t t) {
    std::tm tm{};
    // localtime_r uses the process's time zone, so the offset written is that zone's offset at
    // time t.
    localtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S%z", &tm);
    std::string s = buf; // ...+hhmm: ISO 8601's extended form wants +hh:mm
    // The colon goes before the last two characters: +0530 becomes +05:30.
    if (s.size() >= 5) s.insert(s.size() - 2, ":");
    return s;
}
