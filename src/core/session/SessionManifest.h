// Reading a session's manifest (session.csv) for what was saved of each item.
// Columns are found by their header name, so added, reordered or missing
// columns do no harm: a row's item is its "file" (or, without one, "item")
// cell. Where a "status" column exists, an item's row is its last row whose
// status is "saved"; without one it is the item's last row. The rows come
// from ReadSessionRows (record/SessionRows.h): the file read safely (no link,
// a regular file, capped) as RFC 4180 with the spreadsheet guard removed,
// every row as long as the header.
#pragma once
#include <map>
#include <string>
#include <vector>

class SESSION_MANIFEST {
  public:
    using ROW = std::map<std::string, std::string>; // column name -> cell

    // Reads folder's manifest. 0 when read; ENOENT when there is none (the
    // manifest is then empty); else an errno value (EINVAL for a file that is
    // not valid CSV) with the reason in why.
    int Read(const std::string& folder, std::string* why = nullptr);

    // The saved row of item file, or null.
    const ROW* SavedRow(const std::string& file) const;
    // The item files that have a saved row, in name order.
    std::vector<std::string> Files() const;
    // A cell of row, empty when the column is missing.
    static std::string Cell(const ROW& row, const std::string& column);

  private:
    std::map<std::string, ROW> m_saved; // item file -> its saved row
};
