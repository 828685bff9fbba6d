#include "support/Csv.h"

bool CsvNeedsGuard(std::string_view s) {
    return !s.empty() && std::string_view("=+-@\t\r").find(s.front()) != std::string_view::npos;
}

namespace {
// True when s needs the guard or starts with apostrophes before what would:
// "'=x" is written "''=x", so that dropping one apostrophe gives it back.
bool Guarded(std::string_view s) {
    const size_t first = s.find_first_not_of('\'');
    return first != std::string_view::npos && CsvNeedsGuard(s.substr(first));
}
} // namespace

std::string CsvUnguard(std::string_view s) {
    if (s.size() >= 2 && s.front() == '\'' && Guarded(s.substr(1))) return std::string(s.substr(1));
    return std::string(s);
}

std::string CsvField(std::string_view s, bool guard) {
    std::string cell = (guard && Guarded(s)) ? "'" + std::string(s) : std::string(s);
    if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
    std::string q = "\"";
    for (char c : cell) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + '"';
}

namespace {
// A cursor over the text that counts lines as it goes.
struct Reader {
    std::string_view text;
    size_t pos = 0;
    int line = 1;

    bool AtEnd() const { return pos >= text.size(); }
    char Peek() const { return text[pos]; }
    // Consumes a line end (CR LF, LF or a lone CR) when one is next.
    bool LineEnd() {
        if (AtEnd()) return false;
        if (text[pos] == '\r') {
            ++pos;
            if (!AtEnd() && text[pos] == '\n') ++pos;
        } else if (text[pos] == '\n') {
            ++pos;
        } else {
            return false;
        }
        ++line;
        return true;
    }
};

bool Fail(CSV_ERROR& err, int line, const char* why) {
    err.nLine = line;
    err.strWhy = why;
    return false;
}

// A quoted field, the opening quote already consumed.
bool QuotedField(Reader& r, std::string& cell, int start, CSV_ERROR& err) {
    for (;;) {
        if (r.AtEnd()) return Fail(err, start, "a quoted field is never closed");
        const char c = r.text[r.pos++];
        if (c == '"') {
            if (!r.AtEnd() && r.Peek() == '"') {
                cell += '"';
                ++r.pos;
                continue;
            }
            if (r.AtEnd() || r.Peek() == ',' || r.Peek() == '\r' || r.Peek() == '\n') return true;
            return Fail(err, r.line, "text after a closing quote");
        }
        if (c == '\n' || (c == '\r' && (r.AtEnd() || r.Peek() != '\n'))) ++r.line;
        cell += c;
    }
}

// One record; the reader stands at its first character.
bool Record(Reader& r, CSV_ROW& row, CSV_ERROR& err) {
    const int start = r.line;
    for (;;) {
        std::string cell;
        if (!r.AtEnd() && r.Peek() == '"') {
            ++r.pos;
            if (!QuotedField(r, cell, start, err)) return false;
        } else {
            while (!r.AtEnd() && r.Peek() != ',' && r.Peek() != '\r' && r.Peek() != '\n') {
                if (r.Peek() == '"') return Fail(err, r.line, "a quote inside an unquoted field");
                cell += r.text[r.pos++];
            }
        }
        row.push_back(std::move(cell));
        if (!r.AtEnd() && r.Peek() == ',') {
            ++r.pos;
            continue;
        }
        r.LineEnd();
        return true;
    }
}
} // namespace

bool CsvParse(std::string_view text, std::vector<CSV_ROW>& rows, std::vector<int>* lines,
              CSV_ERROR& err, bool unguard) {
    rows.clear();
    if (lines) lines->clear();
    err = {};
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Reader r{text};
    while (!r.AtEnd()) {
        if (r.LineEnd()) continue; // an empty line holds no record
        const int start = r.line;
        CSV_ROW row;
        if (!Record(r, row, err)) return false;
        if (unguard)
            for (auto& cell : row) cell = CsvUnguard(cell);
        rows.push_back(std::move(row));
        if (lines) lines->push_back(start);
    }
    return true;
}

bool CsvParse(std::string_view text, std::vector<CSV_ROW>& rows, CSV_ERROR& err, bool unguard) {
    return CsvParse(text, rows, nullptr, err, unguard);
}
