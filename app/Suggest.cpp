/*
 * Suggests the nearest valid word for a mistyped command or option. Distance counts insertions,
 * deletions, replacements and swaps of neighbouring characters in a table filled row by row.
 * NearestWord keeps the closest word within a bound set by the typed length. UnknownWordLines
 * wraps the result in the error line and the --help pointer.
 */
#include "Suggest.h"
#include "locate/AnalyseJson.h"
#include <algorithm>

namespace {
// Edits from a to b, a swap of two neighbouring characters counting as one.
size_t Distance(const std::string& a, const std::string& b) {
    // d[i][j] holds the edits between the first i characters of a and the first j of b; the first
    // row and column count pure insertions and deletions.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // A swap of neighbours costs one edit: "fodler" to "folder" gives 1 rather than 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}
} // namespace

std::string NearestWord(const std::string& typed, const std::vector<std::string>& words) {
    std::string best;
    // The bound is exclusive. For "--fodler" (8 characters), 8/3 = 2, max gives 2 and the bound is
    // 3, so up to 2 edits are accepted. Ties keep the earlier word, since only a strictly smaller
    // distance replaces it.
    size_t bestDistance = std::max<size_t>(2, typed.size() / 3) + 1;
    for (const std::string& w : words) {
        const size_t d = Distance(typed, w);
        if (d < bestDistance) {
            bestDistance = d;
            best = w;
        }
    }
    return best;
}

std::string UsageHint(const std::string& command) {
    // With an empty command this gives "Run 'vokrec --help' for the usage.".
    return "Run 'vokrec" + (command.empty() ? "" : " " + command) + " --help' for the usage.\n";
}

std::string UnknownWordLines(const std::string& command, const std::string& what,
                             const std::string& typed, const std::vector<std::string>& words) {
    const std::string vokrec = command.empty() ? "vokrec" : "vokrec " + command;
    const std::string nearest = NearestWord(typed, words);
    return vokrec + ": unknown " + what + " '" + MessageText(typed) + "'" +
           (nearest.empty() ? "" : "; did you mean " + nearest + "?") + "\n" + UsageHint(command);
}
