/*
 * Maps key presses to studio actions and builds the F1 help, both from the one kKeys table, so a
 * row added there is both handled and listed. StudioActionOf and StudioHelpText walk the table in
 * row order, and StudioKeys hands the table out with its length.
 */
#include "studio/StudioKeys.h"
#include "widgets/StudioFrame.h"
#include <iterator>

namespace {
constexpr unsigned kNone = 0, kCtrl = MK_CONTROL;
// Left/Right and PageUp/PageDown are two keys each for the same prompt moves. StudioActionOf takes
// the first matching row, so if a key and modifier pair were listed twice, only its first row
// would act.
const STUDIO_KEY kKeys[] = {
    {VK_SPACE, kNone, STUDIO_ACTION::Record, "Space", "record / stop"},
    {VK_RETURN, kNone, STUDIO_ACTION::Accept, "Enter",
     "accept the shown take as the prompt's and go to the next prompt to do"},
    {'R', kNone, STUDIO_ACTION::Again, "R", "record another take"},
    {'P', kNone, STUDIO_ACTION::Play, "P", "play the shown take between its markers"},
    {VK_DELETE, kNone, STUDIO_ACTION::Reject, "Delete", "reject the shown take"},
    {VK_UP, kNone, STUDIO_ACTION::TakeUp, "Up", "the prompt's previous take"},
    {VK_DOWN, kNone, STUDIO_ACTION::TakeDown, "Down", "the prompt's next take"},
    {VK_LEFT, kNone, STUDIO_ACTION::PromptBack, "Left", "previous prompt"},
    {VK_RIGHT, kNone, STUDIO_ACTION::PromptOn, "Right", "next prompt"},
    {VK_PRIOR, kNone, STUDIO_ACTION::PromptBack, "PageUp", "previous prompt"},
    {VK_NEXT, kNone, STUDIO_ACTION::PromptOn, "PageDown", "next prompt"},
    {'F', kCtrl, STUDIO_ACTION::Filter, "Ctrl+F",
     "show the prompts to do, flagged, cut, or all"},
    {VK_F2, kNone, STUDIO_ACTION::Note, "F2", "a note on the prompt"},
    {VK_F1, kNone, STUDIO_ACTION::Help, "F1", "this list"},
    {VK_ESCAPE, kNone, STUDIO_ACTION::Close, "Escape", "close (every take stays on disk)"},
};
} // namespace

const STUDIO_KEY* StudioKeys(int& n) {
    n = int(std::size(kKeys));
    return kKeys;
}

bool StudioActionOf(unsigned key, unsigned flags, STUDIO_ACTION& action) {
    // Only Shift and Ctrl count, and they must match exactly. Mouse button bits in flags are
    // dropped, so Ctrl+F with a button held still gives Filter, while Shift+Space matches no row
    // and gives false.
    const unsigned held = flags & (MK_SHIFT | MK_CONTROL);
    for (const STUDIO_KEY& k : kKeys)
        if (k.key == key && k.flags == held) {
            action = k.action;
            return true;
        }
    return false;
}

std::string StudioHelpText() {
    std::string text = "Keys of the studio:\n";
    for (const STUDIO_KEY& k : kKeys)
        text += std::string(k.keys) + "\t" + k.what + "\n";
    text += "With the graph focused (Tab or a click), Left/Right move the start marker by 10 ms,\n"
            "Shift+Left/Right the end marker, with Ctrl by 100 ms; a left click sets the start\n"
            "marker, a right click the end marker.\n"
            "With the prompt list focused, typing an id jumps to it.\n"
            "A take runs until Space, or until speech has been followed by silence;\n"
            "one that reached the longest take while speech went on is \"cut at the limit\".";
    return text;
}
