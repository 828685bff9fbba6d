// The studio's keys: one table that the key handling reads and F1 lists, so
// that the help can never tell another story than the keys do.
#pragma once
#include <string>

enum class STUDIO_ACTION {
    Record,     // record / stop
    Accept,     // the shown take becomes the prompt's, then the next prompt to do
    Again,      // another take
    Play,       // play the shown take between its markers
    Reject,     // reject the shown take
    TakeUp,
    TakeDown,
    PromptBack,
    PromptOn,
    Filter,     // to do, flagged, cut, all
    Note,
    Help,
    Close,
};

struct STUDIO_KEY {
    unsigned key;   // a VK_ value of the window layer, or a capital letter
    unsigned flags; // MK_SHIFT / MK_CONTROL that must be held
    STUDIO_ACTION action;
    const char* keys; // as the help names them
    const char* what;
};

// The table, in the order the help lists it; n receives its length.
const STUDIO_KEY* StudioKeys(int& n);
// The action of a key press; false for a key the table does not hold.
bool StudioActionOf(unsigned key, unsigned flags, STUDIO_ACTION& action);
// The help text listing the table.
std::string StudioHelpText();
