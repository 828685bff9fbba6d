/*
 * Reads the folder's manifest as plain CSV: the first record becomes the header and the rest
 * become the rows, with no meaning given to any column. The result is reset first, so on any
 * failure manifest stays empty and why says what went wrong.
 */
#include "record/SessionRows.h"

#include "record/TakeLog.h"
#include "support/FolderRead.h"

#include <cstring>

int ReadSessionRows(const std::string& folder, SESSION_ROWS& manifest, std::string& why) {
    manifest = SESSION_ROWS();
    std::string text;
    if (const int err = ReadFolderFile(folder, TAKE_LOG::kManifest, kFolderReadCap, text, &why)) {
        // why falls back to the errno text when the reader left it empty.
        if (why.empty()) why = std::strerror(err);
        return err;
    }
    std::vector<CSV_ROW> records;
    std::vector<int> lines;
    CSV_ERROR bad;
    if (!CsvParse(text, records, &lines, bad, true)) {
        why = "line " + std::to_string(bad.nLine) + ": " + bad.strWhy;
        return -1;
    }
    if (records.empty()) {
        why = "no header";
        return -1;
    }
    // Every row must have exactly as many fields as the header; a 3-field row under a 4-field
    // header fails, naming its line.
    for (size_t i = 1; i < records.size(); ++i) {
        if (records[i].size() == records[0].size()) continue;
        why = "line " + std::to_string(lines[i]) + ": " +
              std::to_string(records[i].size()) + " fields, the header has " +
              std::to_string(records[0].size());
        return -1;
    }
    manifest.header = std::move(records[0]);
    manifest.rows.assign(std::make_move_iterator(records.begin() + 1),
                         std::make_move_iterator(records.end()));
    return 0;
}
