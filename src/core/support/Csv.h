// RFC 4180 comma-separated values, as the session manifest and spreadsheet
// users expect them: fields separated by commas, records by CR LF (a lone LF
// is read too), a field holding a comma, quote or line break quoted with its
// quotes doubled.
//
// Spreadsheet-safe text: a text cell that begins with '=', '+', '-', '@', a
// tab or a carriage return would be taken by a spreadsheet as a formula, so
// CsvField writes it with a leading apostrophe (the usual guard), and
// CsvParse drops that apostrophe again when asked, so a name such as "=SUM"
// round-trips. A cell that starts with apostrophes before such a character
// ("'=) smile") gets one more, so that every text reads back as it was: the
// rule for any reader is to drop one leading apostrophe when the rest of the
// cell starts, after any further apostrophes, with one of those characters.
// Numbers the program formats itself are written unguarded.
#pragma once
#include <string>
#include <string_view>
#include <vector>

using CSV_ROW = std::vector<std::string>;

// One field as RFC 4180 writes it; with guard, a leading apostrophe is added
// to a cell a spreadsheet would read as a formula.
std::string CsvField(std::string_view s, bool guard = false);
// True when s would be read as a formula by a spreadsheet.
bool CsvNeedsGuard(std::string_view s);
// s without the guard CsvField(s, true) added.
std::string CsvUnguard(std::string_view s);

struct CSV_ERROR {
    int nLine = 0; // 1-based line where the bad record starts
    std::string strWhy;
};

// Parses text into records. A UTF-8 byte order mark at the start is skipped,
// a last record without a line end is kept, and completely empty lines are
// skipped. With unguard, every cell passes CsvUnguard. False, with err set and
// rows holding the records before it, on a quote inside an unquoted field,
// text after a closing quote or a quoted field never closed.
bool CsvParse(std::string_view text, std::vector<CSV_ROW>& rows, CSV_ERROR& err,
              bool unguard = false);
// The 1-based line on which each record returned by the last CsvParse started
// is given in lines when it is not null.
bool CsvParse(std::string_view text, std::vector<CSV_ROW>& rows, std::vector<int>* lines,
              CSV_ERROR& err, bool unguard = false);
