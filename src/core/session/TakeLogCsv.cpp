// The manifest's rows as CSV records and back.
#include "session/TakeLog.h"
#include "session/SessionRows.h"
#include "support/Csv.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {
std::string Fixed(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// The columns a manifest row is made of, in order, with the text cells that
// get the spreadsheet guard.
struct COLUMN {
    const char* name;
    bool text;
};
constexpr COLUMN kColumns[] = {
    {"item", true},       {"file", true},     {"take", true},    {"rate", false},
    {"bits", false},      {"start_s", false}, {"end_s", false},  {"duration_s", false},
    {"peak_dbfs", false}, {"clipped", false}, {"time", false},   {"take_no", false},
    {"status", false},    {"text", true},     {"speaker", true}, {"lost_ms", false},
    {"cut", false}};
constexpr size_t kColumnCount = std::size(kColumns);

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
            std::to_string(r.nLostMs),
            r.bCut ? "1" : "0"};
}

// The time written by IsoTime, back; 0 when it is not one.
std::time_t ParseTime(const std::string& s) {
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
        else if (h == "cut") r.bCut = num(c) != 0.0;
        else if (h == "status") {
            haveStatus = true;
            r.strStatus = c;
            if (c != TAKE_LOG::kKept && c != TAKE_LOG::kSaved && c != TAKE_LOG::kSuperseded &&
                c != TAKE_LOG::kRecording && c != TAKE_LOG::kRejected)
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

} // namespace

std::string TAKE_LOG::FormatRow(const TAKE_ROW& r) {
    const std::vector<std::string> cells = Cells(r);
    std::string line;
    for (size_t i = 0; i < kColumnCount; ++i) {
        if (i) line += ',';
        line += CsvField(cells[i], kColumns[i].text);
    }
    return line;
}

bool TAKE_LOG::ParseManifest(const std::string& text, std::vector<TAKE_ROW>& rows,
                             std::string& why) {
    SESSION_ROWS manifest;
    std::vector<int> lines;
    if (ParseSessionRows(text, manifest, why, &lines)) return false;
    for (const std::string& h : manifest.header)
        if (!Known(h)) {
            why = "has a column this version does not know: " + h;
            return false;
        }
    for (size_t i = 0; i < manifest.rows.size(); ++i) {
        TAKE_ROW r;
        if (!RowOf(manifest.header, manifest.rows[i], r)) {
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
    localtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S%z", &tm);
    std::string s = buf; // ...+hhmm: ISO 8601's extended form wants +hh:mm
    if (s.size() >= 5) s.insert(s.size() - 2, ":");
    return s;
}
