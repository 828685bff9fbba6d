/*
 * Builds a map from each item file to its saved manifest row, using the rows ReadSessionRows
 * gives, and answers lookups from that map. Read must come first; it clears the map at the start,
 * so a failed read leaves it empty.
 */
#include "session/SessionManifest.h"
#include "session/SessionRows.h"

#include <cerrno>

int SESSION_MANIFEST::Read(const std::string& folder, std::string* why) {
    m_saved.clear();
    SESSION_ROWS all;
    std::string reason;
    if (const int err = ReadSessionRows(folder, all, reason)) {
        if (why) *why = reason;
        // A -1 from ReadSessionRows (invalid CSV or no header) becomes EINVAL, so callers only
        // ever see errno values; ENOENT and other errno values pass through unchanged.
        return err < 0 ? EINVAL : err;
    }
    bool hasStatus = false;
    for (const std::string& h : all.header)
        hasStatus = hasStatus || h == "status";
    for (const CSV_ROW& cells : all.rows) {
        ROW row;
        for (size_t c = 0; c < all.header.size(); ++c)
            row[all.header[c]] = cells[c];
        std::string file = Cell(row, "file");
        if (file.empty()) file = Cell(row, "item");
        if (file.empty() || (hasStatus && Cell(row, "status") != "saved")) continue;
        // A later row overwrites an earlier one for the same file, so each item keeps its last
        // qualifying row.
        m_saved[file] = std::move(row);
    }
    return 0;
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
