// What a host chooses for the studio window (StudioWindow.h), and running it
// without any window code of the host's own.
#pragma once
#include "base/Export.h"
#include "session/PromptScript.h"
#include <string>
#include <vector>

struct STUDIO_OPTIONS {
    std::string strFolder, strScript, strSpeaker, strDevice, strInstructions;
    int nRate = 48000, nBits = 16;
    double fStopAfter = 1.0; // seconds of silence after speech that end a take; 0 never
    double fMaxSeconds = 60.0; // the longest take
    double fCountIn = 0.0;     // seconds counted down before a take
    bool bSpeakerView = false; // a second, prompt-only window
};

// Opens the studio on the folder with the prompts, shows it and runs the
// event loop (an application must exist) until it is closed. The exit code:
// 0, or 3 (after a line on standard error) when the folder is in use.
VOK_API int RunStudioWindow(const STUDIO_OPTIONS& options, const std::vector<PROMPT_ITEM>& prompts);
