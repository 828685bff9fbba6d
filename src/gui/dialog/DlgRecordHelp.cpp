// The "Help" button: a short help text, when the host has switched it on.
#include "dialog/DlgRecord.h"
#include "support/AppPaths.h"
#include <string>

// The part of the help every host gets; OnButtonHelp appends lines for each session aid that is
// switched on.
const char* const DlgRecord::kHelpText =
    "Record Item: records each item of the \"File\" list into the folder.\n"
    "\n"
    "Record Time: the longest a recording runs.\n"
    "Record: records from the capture device; it stops by itself when the time is up.\n"
    "Stop: ends a recording or a playback.\n"
    "Graph: the \"Volume\" curve; a left click sets the start marker, a right click the "
    "end marker.\n"
    "Play: plays the part between the markers.\n"
    "Save: writes the marked part as FOLDER/ITEM (a WAV file named as the item).\n"
    "Next: goes to the next item, saving first when \"Autosave\" is checked.\n"
    "OK: saves an unsaved recording and ends.\n";

// Builds the text in a fixed order: the standard part, option lines, the cut-at-limit note, how
// closing works, the keys and the version lines. It then shows it all in one box.
void DlgRecord::OnButtonHelp() {
    // Without bHelp the button does nothing at all.
    if (!m_options.bHelp) return;
    std::string text = kHelpText;
    if (m_options.bProgress) text += "A tick marks an item whose file is in the folder.\n";
    if (m_options.bLevelMeter)
        text += "The meter shows the level while recording, then the take's; \"Clipped\", "
                "\"Very quiet\", \"No speech found\" or \"Cut at the limit\" warns about "
                "the take.\n";
    // Added whatever the options, since "Next" and "OK" may ask about such a take even with no
    // session aid on.
    text += "A recording that ends at the record time with speech still going may be cut "
            "off; Next and OK ask before saving it.\n";
    // Kept takes change what closing means, so exactly one of the two closing lines is added.
    // PageUp and PageDown are named only when the keyboard shortcuts are on.
    if (m_options.bKeepTakes)
        text += "Every recording is kept whole when it ends, as FOLDER/takes/STEM/STEM.NNN.wav "
                "(STEM being the item's name without .wav), with a row in FOLDER/session.csv.\n"
                "< and >" + std::string(m_options.bKeyboard ? " (PageUp, PageDown)" : "") +
                ": step through the selected item's takes (\"take k of n\"); Save saves "
                "the take shown and marks its row saved. A take recorded for another item is "
                "saved under the selected name only after a question.\n"
                "Escape or the close box: ends; the takes are already kept.\n";
    else
        text += "Escape or the close box: ends, asking first whether to save an unsaved "
                "recording.\n";
    // The same shortcut list the graph shows as its tooltip.
    if (m_options.bKeyboard) text += std::string("\nKeys:\n") + kShortcutText + "\n";
    text += "\nvokdll " + GetVersionString(true) + "\n" + GetVersionString(false) + "\n";
    AfxMessageBox(text, MB_OK);
}
