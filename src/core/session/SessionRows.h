// All rows of FOLDER/session.csv, the manifest TAKE_LOG writes (TAKE_LOG::
// kManifest): the header and the rows, by the RFC 4180 reader, the file read
// without following a link.
#pragma once
#include "base/Export.h"
#include "support/Csv.h"

#include <string>
#include <vector>

struct SESSION_ROWS {
    CSV_ROW header;            // the column names of the first record
    std::vector<CSV_ROW> rows; // each as long as the header
};

// The one reader of session.csv: SESSION_MANIFEST picks each item's saved row
// from what it reads. 0 when read; an errno value with why set when the file
// cannot be opened or read (ENOENT when there is none); -1 with why
// ("line N: ...", "no header") when it is not valid CSV, has no header or a
// row's length differs from the header's.
VOK_API int ReadSessionRows(const std::string& folder, SESSION_ROWS& manifest, std::string& why);

// The same on the text of such a file, with the line each row starts on in
// lines when it is not null: 0, or -1 with why. Text without any record
// gives no header and no rows (which ReadSessionRows calls "no header").
VOK_API int ParseSessionRows(const std::string& text, SESSION_ROWS& manifest, std::string& why,
                             std::vector<int>* lines = nullptr);
