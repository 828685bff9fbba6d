/*
 * Reads a prompt script, whose lines pair an item id with the text to show, as tab-separated,
 * pipe-separated or CSV with a header. Parse resets all state and splits the text with DataLines,
 * which also takes the first "# instructions:" line. It picks the form with Detect, then fills
 * items and problems through ReadSeparated or ReadCsv and AddItem. CheckNames runs
 * ItemNames::Check on each item's file name and sorts all problems by line, and Parse succeeds
 * only when none was recorded.
 */
#include "session/PromptScript.h"
#include "session/ItemList.h"
#include "support/Csv.h"
#include "support/FileUtil.h"
#include "support/FolderRead.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::string_view, 4> kIdColumns = {"id", "file_name", "file", "path"};
constexpr std::array<std::string_view, 4> kTextColumns = {"text", "transcription", "sentence",
                                                          "prompt"};
constexpr std::string_view kInstructions = "instructions:";

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// The text of a "# instructions: TEXT" line; false for any other line.
bool InstructionLine(std::string_view line, std::string& text) {
    // Drops the leading '#', so the caller must pass a line that starts with it. The keyword
    // matches in any ASCII case once blanks are trimmed.
    line.remove_prefix(1);
    line = ItemList::Trim(line);
    if (Lower(line.substr(0, kInstructions.size())) != kInstructions) return false;
    text = ItemList::Trim(line.substr(kInstructions.size()));
    return true;
}

// The first header cell named by one of names, in the order of names; -1
// when there is none.
int FindColumn(const CSV_ROW& header, const auto& names) {
    // Names are tried in list order, not header order: in the header "path,file", "file" at index
    // 1 is chosen because it comes before "path" in kIdColumns.
    for (std::string_view name : names)
        for (size_t i = 0; i < header.size(); ++i)
            if (Lower(ItemList::Trim(header[i])) == name) return int(i);
    return -1;
}

// Why text cannot be shown as a prompt; "" when it can.
std::string TextFault(std::string_view text) {
    if (!ItemList::IsUtf8(text)) return "the text is not valid UTF-8";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Tab and line feed may appear in a prompt; every other C0 control and DEL is refused.
        if ((u < 0x20 && c != '\t' && c != '\n') || u == 0x7F)
            return "the text contains a control character";
    }
    if (text.size() > PromptScript::kMaxText)
        return "the text is longer than " + std::to_string(PromptScript::kMaxText) + " bytes";
    return "";
}

} // namespace

bool PromptScript::FormatByName(std::string_view name, PROMPT_FORMAT& format) {
    if (name == "tsv") format = PROMPT_TSV;
    else if (name == "pipe") format = PROMPT_PIPE;
    else if (name == "csv") format = PROMPT_CSV;
    else return false;
    return true;
}

std::string PromptScript::FileOf(std::string_view id) {
    // The extension test ignores ASCII case: "a01" becomes "a01.wav", while "A01.WAV" is kept as
    // it is.
    const bool wav = id.size() >= 4 && Lower(id.substr(id.size() - 4)) == ".wav";
    return std::string(id) + (wav ? "" : ".wav");
}

void PromptScript::Problem(int line, const std::string& why) {
    m_problems.push_back({line, 0, line > 0 ? "line " + std::to_string(line) + ": " + why : why});
}

std::vector<PromptScript::LINE> PromptScript::DataLines(std::string_view text) {
    std::vector<LINE> lines;
    int number = 1;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        // Lines end at LF, CR LF or a lone CR. number counts every physical line, comment and
        // blank lines included, so items keep the numbers an editor shows.
        if (i < text.size() && text[i] != '\n' && text[i] != '\r') continue;
        const std::string_view line = text.substr(start, i - start);
        std::string instructions;
        // A comment is a line whose first byte is '#'. Only the first instruction line is kept;
        // later ones are ignored.
        if (line.starts_with('#')) {
            if (InstructionLine(line, instructions) && m_strInstructions.empty())
                m_strInstructions = instructions;
        } else if (!ItemList::Trim(line).empty()) {
            lines.push_back({line, number});
        }
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
        start = i + 1;
        ++number;
    }
    return lines;
}

PROMPT_FORMAT PromptScript::Detect(const std::vector<LINE>& lines, bool csvName) const {
    if (m_format != PROMPT_AUTO) return m_format;
    if (lines.empty()) return PROMPT_AUTO;
    const std::string_view first = lines.front().text;
    const size_t tab = first.find('\t'), pipe = first.find('|');
    // CSV is considered only when the caller says the file is named as CSV, and then the first
    // data line is parsed as a header.
    if (csvName) {
        // A header of several cells makes it csv even when it misses a column
        // (which ReadCsv then names).
        std::vector<CSV_ROW> rows;
        CSV_ERROR err;
        if (CsvParse(first, rows, err) && rows.size() == 1 &&
            ((FindColumn(rows[0], kIdColumns) >= 0 && FindColumn(rows[0], kTextColumns) >= 0) ||
             (rows[0].size() > 1 && tab == std::string_view::npos && pipe == std::string_view::npos)))
            return PROMPT_CSV;
    }
    // npos is the largest size_t, so the earlier separator wins and a missing one never does. A
    // tab before any '|' makes the script TSV, and a '|' before any tab makes it pipe.
    if (tab == std::string_view::npos && pipe == std::string_view::npos) return PROMPT_AUTO;
    return tab < pipe ? PROMPT_TSV : PROMPT_PIPE;
}

void PromptScript::AddItem(std::string_view id, std::string_view text, int line) {
    id = ItemList::Trim(id);
    text = ItemList::Trim(text);
    // An empty id adds no item, but an empty or faulty text still adds one, so that its file name
    // is checked too.
    if (id.empty()) return Problem(line, "the id is empty");
    if (text.empty()) Problem(line, "the text is empty");
    else if (const std::string fault = TextFault(text); !fault.empty()) Problem(line, fault);
    m_items.push_back({std::string(id), FileOf(id), std::string(text), line});
}

void PromptScript::ReadSeparated(const std::vector<LINE>& lines, char separator) {
    for (const LINE& l : lines) {
        // Only the first separator splits id from text, so in TSV any later tabs stay in the text.
        const size_t at = l.text.find(separator);
        if (at == std::string_view::npos) {
            Problem(l.number, separator == '\t' ? "no tab separates the id from the text"
                                                : "no '|' separates the id from the text");
            continue;
        }
        std::string_view text = l.text.substr(at + 1);
        if (separator == '|') {
            // id|text|normalized text: the second field is shown.
            const size_t next = text.find('|');
            // "a|b|c" shows "b", "a|b" shows "b", and "a|b|c|d" is refused.
            if (next != std::string_view::npos && text.find('|', next + 1) != std::string_view::npos) {
                Problem(l.number, "more than three fields separated by '|'");
                continue;
            }
            text = text.substr(0, next);
        }
        AddItem(l.text.substr(0, at), text, l.number);
    }
}

void PromptScript::ReadCsv(std::string_view text) {
    // Comment lines outside a quoted field become empty lines (which the
    // reader skips), so that records keep their line numbers.
    std::string kept;
    bool quoted = false;
    m_strInstructions.clear();
    // Each source line adds exactly one '\n' to kept, CR LF and lone CR included, so CSV record
    // lines match the file's lines.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        std::string instructions;
        if (quoted || !line.starts_with('#')) kept += line;
        else if (InstructionLine(line, instructions) && m_strInstructions.empty())
            m_strInstructions = instructions;
        kept += '\n';
        // An odd count of quote characters on a line toggles whether the next line continues a
        // quoted field. A doubled quote adds two, so it changes nothing.
        if (std::count(line.begin(), line.end(), '"') % 2) quoted = !quoted;
        start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    std::vector<CSV_ROW> rows;
    std::vector<int> lines;
    CSV_ERROR err;
    if (!CsvParse(kept, rows, &lines, err, true)) Problem(err.nLine, err.strWhy);
    if (rows.empty()) return;
    const int id = FindColumn(rows[0], kIdColumns), col = FindColumn(rows[0], kTextColumns);
    if (id < 0) Problem(lines[0], "the header names no id column (id, file_name, file, path)");
    if (col < 0)
        Problem(lines[0],
                "the header names no text column (text, transcription, sentence, prompt)");
    if (id < 0 || col < 0) return;
    for (size_t r = 1; r < rows.size(); ++r) {
        const CSV_ROW& row = rows[r];
        // A cell more than the header has would be lost ("a01,Hello, world").
        if (row.size() > rows[0].size()) {
            Problem(lines[r], std::to_string(row.size()) + " cells, the header has " +
                                  std::to_string(rows[0].size()) +
                                  " (quote a cell that holds a comma)");
            continue;
        }
        // A row with fewer cells than the header reads the missing ones as empty, which AddItem
        // then reports.
        const auto cell = [&](int i) { return size_t(i) < row.size() ? row[i] : std::string(); };
        AddItem(cell(id), cell(col), lines[r]);
    }
}

void PromptScript::CheckNames() {
    std::vector<ITEM_NAME> names;
    // Names are checked as files, with ".wav" added, and the default "line" wording matches
    // Problem's messages.
    for (const PROMPT_ITEM& item : m_items) names.push_back({item.strFile, item.nLine});
    for (NAME_PROBLEM& p : ItemNames::Check(names, m_bPortable)) m_problems.push_back(p);
    std::stable_sort(m_problems.begin(), m_problems.end(),
                     [](const NAME_PROBLEM& a, const NAME_PROBLEM& b) { return a.nLine < b.nLine; });
}

bool PromptScript::Parse(std::string_view text, bool csvName) {
    m_items.clear();
    m_problems.clear();
    m_strInstructions.clear();
    m_used = PROMPT_AUTO;
    if (text.size() > kMaxFile) {
        Problem(0, "the script is larger than " + std::to_string(kMaxFile) + " bytes");
        return false;
    }
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::vector<LINE> lines = DataLines(text);
    m_used = Detect(lines, csvName);
    // ReadCsv gets the whole text and collects the instruction line again, because a '#' line
    // inside a quoted field belongs to the record.
    if (m_used == PROMPT_CSV) ReadCsv(text);
    else if (m_used != PROMPT_AUTO) ReadSeparated(lines, m_used == PROMPT_TSV ? '\t' : '|');
    else if (!lines.empty()) Problem(lines.front().number, "neither a tab nor '|' separates the id from the text");
    if (const std::string fault = TextFault(m_strInstructions); !fault.empty())
        Problem(0, "the instruction line: " + fault.substr(4));
    CheckNames();
    // The no-items problem is added only when nothing else was reported.
    if (m_items.empty() && m_problems.empty()) Problem(0, "the script holds no items");
    return m_problems.empty();
}

bool PromptScript::ReadFile(const std::string& path) {
    std::string text, why;
    if (ReadChosenFile(path, kMaxFile, text, &why) != 0) {
        m_items.clear();
        m_problems.clear();
        Problem(0, "the script cannot be read (" + why + ")");
        return false;
    }
    return Parse(text, ExtensionOf(path) == "csv");
}
