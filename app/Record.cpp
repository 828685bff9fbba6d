/*
 * Runs `vokrec record`. The command line is parsed into a folder, an item list and RECORD_OPTIONS,
 * then each check that can fail runs before the dialog opens, and the record dialog runs modally
 * last. Items come from --items, --item-file, a --script or, with --choose, from dialogs. Each
 * name is kept with its line number or position so CheckItemNames can point at it. The checks run
 * in order: list, folder, names, display, take lock, device, format. A nonzero code from a helper
 * is returned unchanged.
 */
#include "Record.h"
#include "locate/AnalyseJson.h"
#include "Choose.h"
#include "Devices.h"
#include "RecordChecks.h"
#include "NoDevice.h"
#include "Suggest.h"
#include "audio/CaptureTypes.h"
#include "platform/Application.h"
#include "platform/QtNotices.h"
#include "sound/WaveIn.h"
#include "dialog/DlgRecord.h"
#include "session/ItemList.h"
#include "support/FolderLock.h"
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
const char* kUsage = "usage: vokrec record --folder DIR (--items NAME... | --item-file FILE |\n"
                     "                     --script FILE [--script-format tsv|pipe|csv]\n"
                     "                     [--instructions TEXT])\n"
                     "                     [--device NAME] [--rate HZ] [--bits 8|16]\n"
                     "                     [--locate spec|refined] [--progress] [--resume]\n"
                     "                     [--meter] [--keys] [--help-button] [--session]\n"
                     "                     [--keep-takes] [--speaker ID] [--choose] [-h|--help]\n"
                     "  Records each item through the \"Record Item\" dialog into DIR/NAME.\n"
                     "  --item-file holds one name per line (UTF-8 text, names of at most 1024\n"
                     "  bytes; blank lines and surrounding spaces are ignored; a file with\n"
                     "  control characters, invalid UTF-8 or invisible formatting characters is\n"
                     "  refused, as are such --items names). Names must stay in DIR, be new to\n"
                     "  the list (also without case and Unicode normalisation: a01.wav and\n"
                     "  A01.wav are one file on many systems), be none of the program's own\n"
                     "  files (takes, takes/..., session.csv, .vok-*) and be valid on Windows\n"
                     "  too (no CON, AUX.wav, <>:\"\\|?*, trailing dot or space).\n"
                     "  --script FILE  items with the text to read, shown large above the graph:\n"
                     "                 id<TAB>text, id|text[|normalized text], or csv with a\n"
                     "                 header (id/file_name/file/path, text/transcription/\n"
                     "                 sentence/prompt); the file of an item is ID.wav. Lines\n"
                     "                 starting with # are skipped; \"# instructions: TEXT\" and\n"
                     "                 --instructions TEXT show a line of instruction.\n"
                     "  Every problem of the list is shown (with its line) before any window\n"
                     "  opens, as is a folder that is missing or cannot be written to.\n"
                     "  Exits 0 when the dialog ends with OK, 1 on Cancel, 2 on bad arguments\n"
                     "  and 3 when there is no sound capture device or it cannot record in\n"
                     "  the format asked for, when --keep-takes finds DIR in use by another\n"
                     "  recording session, or when there is no display to open the dialog on.\n"
                     "  --locate chooses how the markers are placed after a recording: refined\n"
                     "  (the default: measures the noise floor, keeps weak word edges, ignores\n"
                     "  key clicks, marks a take without speech whole) or spec (the standard\n"
                     "  locator).\n"
                     "  The capture device is the default input, or the one named by\n"
                     "  VOK_AUDIO_DEVICE.\n"
                     "  --device NAME  records from and plays to the device NAME (its exact name\n"
                     "                 or a part found in no other name; `vokrec devices` lists\n"
                     "                 them); an unknown or ambiguous NAME exits 3.\n"
                     "  --rate HZ      samples per second: 8000, 11025 (default), 22050, 44100\n"
                     "                 or 48000\n"
                     "  --bits 8|16    bits per sample (default 8); recordings are mono\n"
                     "  --progress     ticks the items whose file is in DIR; \"n of m recorded\"\n"
                     "  --resume       starts at the first item without a file in DIR\n"
                     "  --meter        level meter while recording, the whole take's level after\n"
                     "                 it; \"Clipped\" / \"Very quiet\" (peak below -20 dBFS) /\n"
                     "                 \"No speech found\"\n"
                     "  --keys         Ctrl+R Record, Ctrl+T Stop, Ctrl+P Play, Ctrl+S Save,\n"
                     "                 Ctrl+N Next; Enter on a focused button presses it;\n"
                     "                 graph focused: Left/Right start marker,\n"
                     "                 Shift+Left/Right end marker, 10 ms (with Ctrl 100 ms)\n"
                     "  --help-button  the \"Help\" button shows a short help text\n"
                     "  --session      all of --progress --resume --meter --keys --help-button\n"
                     "  --keep-takes   keeps every take, written whole when the recording ends,\n"
                     "                 as DIR/takes/STEM/STEM.NNN.wav (STEM: NAME without .wav),\n"
                     "                 with a row per take in DIR/session.csv; \"take k of n\"\n"
                     "                 and the < > buttons (PageUp/PageDown with --keys) choose\n"
                     "                 the take that Save saves. DIR is locked (DIR/.vok-lock)\n"
                     "                 while the dialog runs.\n"
                     "  --speaker ID   the speaker column of DIR/session.csv\n"
                     "  --choose       asks for the folder (unless --folder is given) and for an\n"
                     "                 item file (unless items are given) in dialogs; cancelling\n"
                     "                 either exits 1.\n";

// Every option the command line below takes.
const std::vector<std::string> kOptions = {
    "--folder",  "--items",      "--item-file", "--device", "--rate", "--bits",
    "--locate",  "--progress",   "--resume",    "--meter",  "--keys", "--help-button",
    "--session", "--keep-takes", "--choose",    "--help", "--script", "--script-format",
    "--instructions", "--speaker"};

// Sets the option a session flag names; false for any other argument.
bool SessionFlag(const std::string& a, RECORD_OPTIONS& o) {
    // field is a pointer to an int member, so one table can set any of the flags.
    struct Flag {
        const char* name;
        int RECORD_OPTIONS::*field;
    };
    static const Flag kFlags[] = {{"--progress", &RECORD_OPTIONS::bProgress},
                                  {"--resume", &RECORD_OPTIONS::bResume},
                                  {"--meter", &RECORD_OPTIONS::bLevelMeter},
                                  {"--keys", &RECORD_OPTIONS::bKeyboard},
                                  {"--help-button", &RECORD_OPTIONS::bHelp}};
    // "--session" matches every row, so the loop sets all five flags and returns only after it. A
    // single flag returns true on its own row.
    for (const Flag& f : kFlags)
        if (a == f.name || a == "--session") {
            o.*f.field = 1;
            if (a != "--session") return true;
        }
    // Only "--session" gets here having set anything; every other word yields false and goes on to
    // the later branches.
    return a == "--session";
}

} // namespace

int RunRecord(int argc, char** argv) {
    std::string folder;
    std::vector<std::string> items;
    bool haveList = false;
    RECORD_OPTIONS options;
    // refined is the default the usage text names; --locate can replace it.
    options.iLocator = LOCATOR_REFINED;
    bool choose = false;
    // The names with their lines for the checks; where tells what a line is.
    std::vector<ITEM_NAME> names;
    std::string where;
    std::string scriptPath, instructions;
    PROMPT_FORMAT scriptFormat = PROMPT_AUTO;
    bool haveInstructions = false;
    auto addNames = [&](const std::vector<std::string>& list, const std::vector<int>& lines,
                        const char* label) {
        where = names.empty() && where.empty() ? label : "item";
        for (size_t k = 0; k < list.size(); ++k) {
            items.push_back(list[k]);
            names.push_back({list[k], where == label ? lines[k] : int(items.size())});
        }
        if (where == "item")
            for (size_t k = 0; k < names.size(); ++k) names[k].nLine = int(k) + 1;
    };
    // An option that needs a value matches its branch only when a word follows it. Otherwise it
    // falls through to the kOptions branch and is reported as needing a value.
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--folder" && i + 1 < argc) {
            folder = argv[++i];
        } else if (a == "--keep-takes") {
            options.bKeepTakes = 1;
        } else if (a == "--speaker" && i + 1 < argc) {
            // The speaker is trimmed first, so "  " counts as empty. It must also pass the same
            // name checks as an item.
            options.strSpeaker = ItemList::Trim(argv[++i]);
            const std::string fault =
                options.strSpeaker.empty() ? "is empty" : ItemList::NameFault(options.strSpeaker);
            if (!fault.empty()) {
                std::fprintf(stderr, "vokrec record: --speaker ID %s\n", fault.c_str());
                return 2;
            }
        } else if (a == "--choose") {
            choose = true;
        } else if (a == "--device" && i + 1 < argc) {
            options.strDevice = argv[++i];
        } else if ((a == "--rate" || a == "--bits") && i + 1 < argc) {
            // SetFormat reads the value and stores it into options; a fault is printed with the
            // usage and exits 2.
            const std::string fault = SetFormat(a, argv[++i], options);
            if (!fault.empty()) {
                std::fprintf(stderr, "vokrec record: %s\n%s", fault.c_str(), kUsage);
                return 2;
            }
        } else if (SessionFlag(a, options)) {
        } else if (a == "--items") {
            haveList = true;
            std::vector<std::string> list;
            std::vector<int> lines;
            // --items takes the following words up to one that starts with "--" or the end. A word
            // with a single leading '-' is taken as a name. n counts the names from 1 for the
            // messages.
            for (size_t n = 1; i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0; ++n) {
                // The checks of item-file lines; the name itself is not echoed.
                const std::string_view name = ItemList::Trim(argv[++i]);
                std::string fault = name.empty() ? "is empty" : ItemList::NameFault(name);
                // Sub-folders are for item files and scripts; here a name is a file in DIR.
                if (fault.empty() && name.find('/') != std::string_view::npos)
                    fault = "contains '/' (names given here are files in DIR itself)";
                if (!fault.empty()) {
                    std::fprintf(stderr, "vokrec record: --items name %zu %s\n", n, fault.c_str());
                    return 2;
                }
                list.emplace_back(name);
                lines.push_back(int(n));
            }
            // Names from --items get their position as the number, since they have no file line.
            addNames(list, lines, "--items name");
        } else if (a == "--item-file" && i + 1 < argc) {
            haveList = true;
            ItemList list;
            const char* path = argv[++i];
            if (!list.ReadFile(path)) {
                std::fprintf(stderr, "vokrec record: cannot read item file %s: %s\n",
                             MessageText(path).c_str(),
                             list.Error().c_str());
                return 2;
            }
            // Lines gives each name's line in the file, so a fault can be shown at the line the
            // user edits.
            addNames(list.Items(), list.Lines(), "line");
        } else if (a == "--script" && i + 1 < argc) {
            scriptPath = argv[++i];
        } else if (a == "--script-format" && i + 1 < argc) {
            if (!PromptScript::FormatByName(argv[++i], scriptFormat)) {
                std::fprintf(stderr, "vokrec record: --script-format needs tsv, pipe or csv, not '%s'\n",
                             argv[i]);
                return 2;
            }
        } else if (a == "--instructions" && i + 1 < argc) {
            instructions = argv[++i];
            haveInstructions = true;
        } else if (a == "--locate" && i + 1 < argc) {
            options.iLocator = LocatorByName(argv[++i]);
            if (options.iLocator < 0) {
                std::fprintf(stderr, "vokrec record: --locate needs spec or refined, not '%s'\n",
                             MessageText(argv[i]).c_str());
                return 2;
            }
        } else if (std::find(kOptions.begin(), kOptions.end(), a) != kOptions.end()) {
            std::fprintf(stderr, "vokrec record: %s needs a value\n%s", MessageText(a).c_str(),
                         UsageHint("record").c_str());
            return 2;
        } else if (a.starts_with("-")) {
            // UnknownWordLines builds the lines about an unknown option from kOptions.
            std::fputs(UnknownWordLines("record", "option", a, kOptions).c_str(), stderr);
            return 2;
        } else {
            std::fprintf(stderr, "vokrec record: unexpected argument '%s'\n%s",
                         MessageText(a).c_str(), kUsage);
            return 2;
        }
    }
    // The script is read after the loop, so --script-format and --instructions may come before or
    // after --script.
    PromptScript script;
    if (!scriptPath.empty()) {
        // A script is itself the item list, so it cannot be mixed with the other lists.
        if (haveList) {
            std::fputs("vokrec record: --script cannot be combined with --items or --item-file\n",
                       stderr);
            return 2;
        }
        if (int r = ReadScript(scriptPath, scriptFormat, script)) return r;
        for (const PROMPT_ITEM& item : script.Items()) items.push_back(item.strFile);
        // --instructions given on the command line wins over the script's own line.
        if (!haveInstructions) instructions = script.Instructions();
        haveList = true;
    } else if (haveInstructions || scriptFormat != PROMPT_AUTO) {
        std::fputs("vokrec record: --instructions and --script-format need --script\n", stderr);
        return 2;
    }
    std::unique_ptr<CWinApp> app;
    // With --choose, the display is checked and the application made before the dialogs, because
    // the chooser needs them. Without anything to ask, no window is made here.
    if (choose && (folder.empty() || !haveList)) {
        if (int r = CheckDisplay()) return r;
        QuietFrameworkNotices();
        app = std::make_unique<CWinApp>("vokrec");
        if (int r = ChooseFolderAndItems(folder, items, haveList)) return r;
    }
    // After any choosing, both a folder and a list are needed; otherwise the usage goes to stderr
    // and the exit is 2.
    if (folder.empty() || !haveList) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (int r = CheckRecordFolder(folder)) return r;
    if (scriptPath.empty()) {
        // Items chosen in the dialog came without names, so names is empty while items is not.
        // These items are numbered 1, 2, … as "item".
        if (names.size() != items.size()) { // chosen in a dialog: numbered
            names.clear();
            for (size_t k = 0; k < items.size(); ++k) names.push_back({items[k], int(k) + 1});
            where = "item";
        }
    } else {
        // A script's names always take its own line numbers, as "line".
        names.clear();
        for (const PROMPT_ITEM& item : script.Items()) names.push_back({item.strFile, item.nLine});
        where = "line";
    }
    if (int r = CheckItemNames(names, where, folder)) return r;
    // When app already exists, the display was checked for the chooser and is not checked again.
    if (int r = app ? 0 : CheckDisplay()) return r;
    // Refused before any window opens; the dialog takes the lock itself.
    if (std::string why; options.bKeepTakes && !FolderLock::Available(folder, &why)) {
        std::fprintf(stderr, "vokrec record: cannot keep takes in %s: %s\n", MessageText(folder).c_str(),
                     why.c_str());
        return 3;
    }
    // A named device is selected before devices are counted, and an unknown or ambiguous name
    // exits 3.
    if (!options.strDevice.empty() && !SelectNamedDevice("record", options.strDevice)) return 3;
    if (waveInGetNumDevs() == 0) {
        const char* named = std::getenv("VOK_AUDIO_DEVICE");
        // When VOK_AUDIO_DEVICE names a device and --device was not given, the message blames that
        // name; otherwise it says no device exists. Both are followed by the test-device advice
        // and exit 3.
        if (named && *named && options.strDevice.empty())
            std::fprintf(stderr,
                         "vokrec record: the sound capture device '%s' named by VOK_AUDIO_DEVICE "
                         "was not found (`vokrec devices` lists them).\n",
                         MessageText(named).c_str());
        else
            std::fputs("vokrec record: no sound capture device was found, so nothing can be "
                       "recorded.\n",
                       stderr);
        std::fputs(NoDeviceHelp().c_str(), stderr);
        return 3;
    }
    // The device is asked about the rate and bits chosen before any recording starts; a refusal
    // exits 3.
    if (!DeviceTakesFormat(options)) {
        std::fprintf(stderr,
                     "vokrec record: the sound capture device cannot record %d-bit mono at %d Hz\n",
                     options.nBits, options.nRate);
        return 3;
    }
    // The application is made here unless the chooser made it, so that it exists before the
    // dialog.
    if (!app) {
        QuietFrameworkNotices();
        app = std::make_unique<CWinApp>("vokrec");
    }

    // The pointers point into items, which outlives dlg as a local of this function; items must
    // not change while the dialog holds them.
    std::vector<const char*> list;
    for (const std::string& s : items)
        list.push_back(s.c_str());
    DlgRecord dlg(folder.c_str(), list.data(), int(list.size()));
    dlg.SetOptions(options);
    if (!scriptPath.empty()) dlg.SetScript(script.Items(), instructions);
    int r = dlg.DoModal();
    // Any result other than IDOK, such as Cancel, exits 1.
    return r == IDOK ? 0 : 1;
}
