// What `vokrec record` checks before any window opens: the folder (it exists,
// is a folder and takes a new file) and the item list (not empty, every name
// passes ItemNames::Check with the portability rules and the folder's path
// length, and none would replace something in the folder that is not a WAV
// recording). Each prints its finding and returns the exit code 2, or 0 when
// all is well.
#pragma once
#include "session/ItemNames.h"
#include "locate/RecordOptions.h"
#include "session/PromptScript.h"
#include <string>
#include <vector>

// The command the messages name ("record" unless set: "vokrec record: ...").
void SetCheckCommand(const char* command);
int CheckRecordFolder(const std::string& folder);
// where names a line in the messages ("line", "--items name", "item"); the
// names go to folder.
int CheckItemNames(const std::vector<ITEM_NAME>& names, const std::string& where,
                   const std::string& folder);
// Whether the dialog has a display to open on: the window system's platform
// (QT_QPA_PLATFORM, else X11 or Wayland) needs DISPLAY or WAYLAND_DISPLAY.
// Without one it says so and returns 3 (where the window system would abort).
int CheckDisplay();
// Reads the script at path in the given layout (PROMPT_AUTO detects it).
int ReadScript(const std::string& path, PROMPT_FORMAT format, PromptScript& script);

// Sets the rate or sample size a --rate or --bits value names; the one-line
// reason when it is not one the dialog records in.
std::string SetFormat(const std::string& option, const char* value, RECORD_OPTIONS& o);
// Whether the capture device opens in the options' format: opened and closed
// again at once, so that a format it refuses is named before a window opens.
bool DeviceTakesFormat(const RECORD_OPTIONS& o);
