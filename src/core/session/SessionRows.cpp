/*
 * Reads a folder's session.csv and splits it into a header record and data rows. It rejects a file
 * in which any record's cell count differs from the header's. ReadSessionRows fetches the bytes
 * through ReadFolderFile with kFolderReadCap and passes them to ParseSessionRows, which does the
 * CSV work and records where each row starts.
 */
#include "session/SessionRows.h"

#include "session/TakeLog.h"
#include "support/FolderRead.h"

#include <cstring>
#include <iterator>

int ParseSessionRows(const std::string& text, SESSION_ROWS& manifest, std::string& why,
                     std::vector<int>* lines) {
    manifest = SESSION_ROWS();
    std::vector<CSV_ROW> records;
    std::vector<int> starts;
    CSV_ERROR bad;
    if (!CsvParse(text, records, &starts, bad, true)) {
        why = "line " + std::to_string(bad.nLine) + ": " + bad.strWhy;
        return -1;
    }
    if (records.empty()) return 0;
    // Every record after the header must match its cell count; e.g. a 17-name header and a 16-cell
    // record give "line N: 16 fields, the header has 17", with N the line that record starts on.
    for (size_t i = 1; i < records.size(); ++i) {
        if (records[i].size() == records[0].size()) continue;
        why = "line " + std::to_string(starts[i]) + ": " + std::to_string(records[i].size()) +
              " fields, the header has " + std::to_string(records[0].size());
        return -1;
    }
    manifest.header = std::move(records[0]);
    manifest.rows.assign(std::make_move_iterator(records.begin() + 1),
                         std::make_move_iterator(records.end()));
    if (lines) lines->assign(starts.begin() + 1, starts.end());
    return 0;
}

int ReadSessionRows(const std::string& folder, SESSION_ROWS& manifest, std::string& why) {
    manifest = SESSION_ROWS();
    std::string text;
    if (const int err = ReadFolderFile(folder, TAKE_LOG::kManifest, kFolderReadCap, text, &why)) {
        // Falls back to the system message when ReadFolderFile supplied no reason.
        if (why.empty()) why = std::strerror(err);
        return err;
    }
    if (const int err = ParseSessionRows(text, manifest, why)) return err;
    if (manifest.header.empty()) {
        why = "no header";
        return -1;
    }
    return 0;
}
