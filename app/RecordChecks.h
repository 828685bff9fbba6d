// What `vokrec record` checks before any window opens: the folder (it exists,
// is a folder and takes a new file) and the item list (not empty, every name
// passes ItemNames::Check with the portability rules). Each prints its
// finding and returns the exit code 2, or 0 when all is well.
#pragma once
#include "session/ItemNames.h"
#include "session/PromptScript.h"
#include <string>
#include <vector>

int CheckRecordFolder(const std::string& folder);
// where names a line in the messages ("line", "--items name", "item").
int CheckItemNames(const std::vector<ITEM_NAME>& names, const std::string& where);
// Reads the script at path in the given layout (PROMPT_AUTO detects it).
int ReadScript(const std::string& path, PROMPT_FORMAT format, PromptScript& script);
