// What a mistyped command or option gets: one line naming it, with the nearest
// valid word when one is close ("did you mean --folder?"), and where the usage
// is, instead of the whole usage text.
#pragma once
#include <string>
#include <vector>

// The word of words nearest to typed by edits (insert, delete, replace, swap
// of neighbours); empty when none is within a third of typed's length (at
// least 2 edits).
std::string NearestWord(const std::string& typed, const std::vector<std::string>& words);

// "Run 'vokrec COMMAND --help' for the usage." and a line end.
std::string UsageHint(const std::string& command);

// "vokrec COMMAND: unknown WHAT 'typed'; did you mean WORD?" and a line
// pointing at COMMAND --help; command empty for vokrec itself.
std::string UnknownWordLines(const std::string& command, const std::string& what,
                             const std::string& typed, const std::vector<std::string>& words);
