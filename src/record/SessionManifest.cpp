/*
 * Reads the folder's take manifest into a map from file name to the named cells of its saved row.
 * Read loads the file through ReadFolderFile and passes the text to Parse, which keys each data
 * row's cells by the header's column names. SavedRow and Files then answer from that map. A row
 * counts when it names a file (or, failing that, an item) and, if the header has a status column,
 * its status is "saved".
 */
#include "record/SessionManifest.h"
#include "record/TakeLog.h"
#include "support/Csv.h"
#include "support/FolderRead.h"

int SESSION_MANIFEST::Read(const std::string& folder, std::string* why) {
    m_saved.clear();
    std::string text;
    const int err = ReadFolderFile(folder, TAKE_LOG::kManifest, kFolderReadCap, text, why);
    if (err) return err;
    return Parse(text, why) ? 0 : EINVAL;
}

bool SESSION_MANIFEST::Parse(const std::string& text, std::string* why) {
    m_saved.clear();
    std::vector<CSV_ROW> rows;
    CSV_ERROR err;
    if (!CsvParse(text, rows, err, true)) {
        if (why) *why = "line " + std::to_string(err.nLine) + ": " + err.strWhy;
        return false;
    }
    if (rows.empty()) return true;
    const CSV_ROW& header = rows[0];
    bool hasStatus = false;
    for (const std::string& h : header)
        hasStatus = hasStatus || h == "status";
    for (size_t r = 1; r < rows.size(); ++r) {
        ROW row;
        // Cells past the header's width are dropped, and columns a short row lacks are simply
        // absent, so Cell gives an empty string for them.
        for (size_t c = 0; c < header.size() && c < rows[r].size(); ++c)
            row[header[c]] = rows[r][c];
        std::string file = Cell(row, "file");
        if (file.empty()) file = Cell(row, "item");
        if (file.empty() || (hasStatus && Cell(row, "status") != "saved")) continue;
        // A later row for the same file replaces an earlier one, so the map keeps the last saved
        // row of each file.
        m_saved[file] = std::move(row);
    }
    return true;
}

const SESSION_MANIFEST::ROW* SESSION_MANIFEST::SavedRow(const std::string& file) const {
    const auto it = m_saved.find(file);
    return it == m_saved.end() ? nullptr : &it->second;
}

std::vector<std::string> SESSION_MANIFEST::Files() const {
    std::vector<std::string> files;
    for (const auto& [file, row] : m_saved)
        files.push_back(file);
    return files;
}

std::string SESSION_MANIFEST::Cell(const ROW& row, const std::string& column) {
    const auto it = row.find(column);
    return it == row.end() ? std::string() : it->second;
}
