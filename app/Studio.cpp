/*
 * Turns the studio command's arguments into STUDIO_OPTIONS and a RECORD_OPTIONS format, then runs
 * the environment checks in a fixed order: read the script, check the folder, check the folder
 * lock, select a named device, look for any capture device, and test the format. Only when all
 * pass are the application object created and the studio window run over the script's items.
 * Argument faults exit 2, either through Usage or the full usage text. Faults of the environment
 * exit 3, except script and folder problems, which keep the 2 their checks return.
 */
#include "Studio.h"
#include "Devices.h"
#include "NoDevice.h"
#include "RecordChecks.h"
#include "Suggest.h"
#include "platform/Application.h"
#include "platform/QtNotices.h"
#include "sound/WaveIn.h"
#include "locate/AnalyseJson.h"
#include "session/ItemList.h"
#include "studio/StudioOptions.h"
#include "support/FolderLock.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
const char* kUsage =
    "usage: vokrec studio --folder DIR --script FILE [--script-format tsv|pipe|csv]\n"
    "                     [--speaker ID] [--rate HZ] [--bits 8|16] [--device NAME]\n"
    "                     [--stop-after-silence S|off] [--max-seconds N] [--count-in S]\n"
    "                     [--speaker-view] [-h|--help]\n"
    "  Records a prompt script in the studio window, take after take, by keys\n"
    "  (F1 lists them): Space records and stops, Enter accepts the shown take as\n"
    "  the prompt's DIR/ID.wav (cut at its markers) and goes to the next prompt\n"
    "  to do. Every take is kept as DIR/takes/ID/ID.NNN.wav, written while it is\n"
    "  recorded, with a row in DIR/session.csv; DIR is locked while the window is\n"
    "  open. Scripts, names, devices and formats as `vokrec record`.\n"
    "  --rate HZ, --bits 8|16     the format (default 48000 Hz 16-bit)\n"
    "  --stop-after-silence S|off a take ends after speech and S seconds of silence\n"
    "                             (default 1.0); off: only Space ends it\n"
    "  --max-seconds N            the longest take (default 60); a take reaching it\n"
    "                             while speech goes on is \"cut at the limit\"\n"
    "  --count-in S               counts S seconds down before each take\n"
    "  --speaker-view             a second window showing only the prompt\n"
    "  Exits 0 when the window is closed, 2 on bad arguments, 3 when there is no\n"
    "  capture device for the format or DIR is in use by another session.\n";

// Every option that takes a value must be listed here for the "needs a value" test; the list is
// also the vocabulary for suggestions on an unknown option.
const std::vector<std::string> kOptions = {
    "--folder", "--script", "--script-format", "--speaker", "--rate", "--bits", "--device",
    "--stop-after-silence", "--max-seconds", "--count-in", "--speaker-view", "--help"};

// value as a number from lo to hi; false when it is not one.
bool Number(const char* value, double lo, double hi, double& out) {
    // An empty value is refused, because strtod then leaves end at value and *value is 0. Trailing
    // text like "1.5x" stops end at 'x'. NaN fails the range test, since both comparisons are
    // false.
    char* end = nullptr;
    const double v = std::strtod(value, &end);
    if (!*value || *end || !(v >= lo && v <= hi)) return false;
    out = v;
    return true;
}

int Usage(const std::string& why) {
    // Only a pointer to --help follows the reason, not the whole usage text.
    std::fprintf(stderr, "vokrec studio: %s\n%s", why.c_str(), UsageHint("studio").c_str());
    return 2;
}
} // namespace

int RunStudio(int argc, char** argv) {
    // Set before any check, so their messages read "vokrec studio: ...".
    SetCheckCommand("studio");
    STUDIO_OPTIONS o;
    RECORD_OPTIONS format;
    // The defaults stand unless --rate or --bits replaces them.
    format.nRate = 48000, format.nBits = 16;
    PROMPT_FORMAT scriptFormat = PROMPT_AUTO;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        // Whether a word follows, tested before any option consumes argv[++i]. Any following word,
        // even another option, is taken as the value.
        const bool value = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--speaker-view") {
            o.bSpeakerView = true;
        } else if (!value && std::find(kOptions.begin(), kOptions.end(), a) != kOptions.end()) {
            return Usage(MessageText(a) + " needs a value");
        } else if (a == "--folder") {
            o.strFolder = argv[++i];
        } else if (a == "--script") {
            o.strScript = argv[++i];
        } else if (a == "--script-format") {
            if (!PromptScript::FormatByName(argv[++i], scriptFormat))
                return Usage("--script-format needs tsv, pipe or csv, not '" + MessageText(argv[i]) + "'");
        } else if (a == "--speaker") {
            // The ID is trimmed first, so an ID of only spaces is reported as empty rather than
            // passed to NameFault.
            o.strSpeaker = ItemList::Trim(argv[++i]);
            const std::string fault = o.strSpeaker.empty() ? "is empty" : ItemList::NameFault(o.strSpeaker);
            if (!fault.empty()) return Usage("--speaker ID " + fault);
        } else if (a == "--device") {
            o.strDevice = argv[++i];
        } else if (a == "--rate" || a == "--bits") {
            const std::string fault = SetFormat(a, argv[++i], format);
            if (!fault.empty()) return Usage(fault);
        } else if (a == "--stop-after-silence") {
            const char* v = argv[++i];
            // "off" is the only way to store 0, because the numeric range starts at 0.1.
            if (std::strcmp(v, "off") == 0) o.fStopAfter = 0;
            else if (!Number(v, 0.1, 30, o.fStopAfter))
                return Usage("--stop-after-silence needs seconds from 0.1 to 30 or off, not '" + MessageText(v) + "'");
        } else if (a == "--max-seconds") {
            if (!Number(argv[++i], 1, 3600, o.fMaxSeconds))
                return Usage("--max-seconds needs seconds from 1 to 3600, not '" + MessageText(argv[i]) + "'");
        } else if (a == "--count-in") {
            if (!Number(argv[++i], 0, 10, o.fCountIn))
                return Usage("--count-in needs seconds from 0 to 10, not '" + MessageText(argv[i]) + "'");
        } else if (a.starts_with("-")) {
            std::fputs(UnknownWordLines("studio", "option", a, kOptions).c_str(), stderr);
            return 2;
        } else {
            return Usage("unexpected argument '" + MessageText(a) + "'");
        }
    }
    // Both --folder and --script are required; when either is missing, the full usage goes to
    // stderr.
    if (o.strFolder.empty() || o.strScript.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The format is copied only after parsing, so the last --rate or --bits given wins.
    o.nRate = format.nRate, o.nBits = format.nBits;
    PromptScript script;
    if (int r = ReadScript(o.strScript, scriptFormat, script)) return r;
    if (int r = CheckRecordFolder(o.strFolder)) return r;
    // The lock is tested before the window opens, so a folder held by another session ends the
    // command with 3.
    if (std::string why; !FolderLock::Available(o.strFolder, &why)) {
        std::fprintf(stderr, "vokrec studio: cannot keep takes in %s: %s\n",
                     MessageText(o.strFolder).c_str(), why.c_str());
        return 3;
    }
    if (!o.strDevice.empty() && !SelectNamedDevice("studio", o.strDevice)) return 3;
    // Counted after any named selection, so that a selection which succeeded still meets the
    // device check.
    if (waveInGetNumDevs() == 0) {
        std::fputs("vokrec studio: no sound capture device was found, so nothing can be recorded.\n",
                   stderr);
        std::fputs(NoDeviceHelp().c_str(), stderr);
        return 3;
    }
    // The device is opened in the chosen format with back-end chatter silenced, so a refused
    // format gets this one line.
    if (!DeviceTakesFormat(format)) {
        std::fprintf(stderr, "vokrec studio: the sound capture device cannot record %d-bit mono at %d Hz\n",
                     format.nBits, format.nRate);
        return 3;
    }
    QuietFrameworkNotices();
    CWinApp app("vokrec");
    // The script's instructions travel to the window with the options; its items go as the second
    // argument.
    o.strInstructions = script.Instructions();
    return RunStudioWindow(o, script.Items());
}
