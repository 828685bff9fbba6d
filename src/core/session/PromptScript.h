// A prompt script: the items of a session with the text the speaker reads
// for each. Three layouts:
//   tsv   id<TAB>text per line (a later tab belongs to the text);
//   pipe  id|text or id|text|normalized text (the second field is shown);
//   csv   RFC 4180 with a header row; the id column is the first of id,
//         file_name, file, path, the text column the first of text,
//         transcription, sentence, prompt (names compared without case).
// Chosen by the caller or by the file: a file named *.csv whose first line is
// such a header, or a record of several cells without a tab or pipe, is csv
// (a header without an id or text column is then told so); otherwise the first data line decides, a tab before a
// pipe. UTF-8 with or without a byte order mark, LF, CR LF or CR line ends;
// blank lines and lines starting with '#' are skipped, and the first line
// "# instructions: TEXT" gives the instruction shown to the speaker. csv cells
// lose the spreadsheet guard the program's own CSV writer adds. An item's file
// is its id with ".wav" added unless it already ends in ".wav" (any case).
//
// Every problem is collected with its line: a line without the separator, an
// empty id or text, a text that is not plain UTF-8 text, a malformed csv
// record or one with more cells than the header, and whatever ItemNames::Check finds in the files (an unsafe or
// reserved name, a duplicate, two names that are one file on a
// case-insensitive or normalising file system).
#pragma once
#include "base/Export.h"
#include "session/ItemNames.h"
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct PROMPT_ITEM {
    std::string strId;   // as the script gives it
    std::string strFile; // the item's file name in the folder
    std::string strText; // what the speaker reads
    int nLine = 0;       // 1-based line of the script where the item starts
};

enum PROMPT_FORMAT : int { PROMPT_AUTO = 0, PROMPT_TSV, PROMPT_PIPE, PROMPT_CSV };

class VOK_API PromptScript {
  public:
    // Largest script read, and largest text of one item, in bytes.
    static constexpr size_t kMaxFile = size_t(64) << 20;
    static constexpr size_t kMaxText = 8192;

    // The format "tsv", "pipe" or "csv" names; false for any other name.
    static bool FormatByName(std::string_view name, PROMPT_FORMAT& format);
    // The item file of an id: id + ".wav" unless it ends in ".wav".
    static std::string FileOf(std::string_view id);

    // The layout to read; PROMPT_AUTO (the default) detects it.
    void SetFormat(PROMPT_FORMAT format) { m_format = format; }
    // Also refuses file names other systems cannot hold (ItemNames::PortableFault).
    void SetPortableNames(bool portable) { m_bPortable = portable; }

    // Reads the script text; csvName tells that its file is named *.csv.
    // True when it holds items and no problem; else false, with Problems().
    bool Parse(std::string_view text, bool csvName = false);
    // Reads and parses the regular file at path (a link the user named is
    // followed; at most kMaxFile bytes).
    bool ReadFile(const std::string& path);

    const std::vector<PROMPT_ITEM>& Items() const { return m_items; }
    // The script's instruction line; "" when it has none.
    const std::string& Instructions() const { return m_strInstructions; }
    // The layout read (after detection); PROMPT_AUTO when none could be told.
    PROMPT_FORMAT Format() const { return m_used; }
    // Every problem, in line order; line 0 for the script as a whole.
    const std::vector<NAME_PROBLEM>& Problems() const { return m_problems; }
    // The problems as one message: the first 20 lines, then "and N more".
    std::string Report() const { return ItemNames::Listing(m_problems); }

  private:
    struct LINE {
        std::string_view text;
        int number;
    };
    void Problem(int line, const std::string& why);
    // Lines without blank and comment lines; takes the instruction line.
    std::vector<LINE> DataLines(std::string_view text);
    PROMPT_FORMAT Detect(const std::vector<LINE>& lines, bool csvName) const;
    void ReadSeparated(const std::vector<LINE>& lines, char separator);
    void ReadCsv(std::string_view text);
    // Checks an item's id and text and adds it.
    void AddItem(std::string_view id, std::string_view text, int line);
    void CheckNames();

    PROMPT_FORMAT m_format = PROMPT_AUTO;
    PROMPT_FORMAT m_used = PROMPT_AUTO;
    bool m_bPortable = false;
    std::vector<PROMPT_ITEM> m_items;
    std::string m_strInstructions;
    std::vector<NAME_PROBLEM> m_problems;
};
