// vokrec: host program of the recording library.
//   vokrec record  --folder DIR (--items NAME... | --item-file FILE) [OPTION]...
//   vokrec analyse [OPTION]... FILE.wav|FOLDER...
//   vokrec export FOLDER OUT --format F [OPTION]...
//   vokrec studio  --folder DIR --script FILE [OPTION]...
//   vokrec devices
#include "Analyse.h"
#include "Export.h"
#include "GuiCommands.h"
#include "Suggest.h"
#include "support/AppPaths.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Every command with every option it takes; each command's --help explains them.
const char* kUsage =
    "usage: vokrec record --folder DIR (--items NAME... | --item-file FILE) [OPTION]...\n"
    "         options: --device NAME, --rate HZ, --bits 8|16, --locate spec|refined,\n"
    "         --progress, --resume, --meter, --keys, --help-button, --session,\n"
    "         --keep-takes, --speaker ID, --script FILE, --script-format F,\n"
    "         --instructions TEXT, --choose, -h/--help\n"
    "       vokrec studio --folder DIR --script FILE [OPTION]...\n"
    "         options: --script-format F, --speaker ID, --rate HZ, --bits 8|16,\n"
    "         --device NAME, --stop-after-silence S|off, --max-seconds N,\n"
    "         --count-in S, --speaker-view, -h/--help\n"
    "       vokrec analyse [OPTION]... FILE.wav|FOLDER...\n"
    "         options: --seconds N, --locate spec|refined, --from LIST,\n"
    "         -r/--recursive, -j/--jobs N, --summary, --, -h/--help\n"
    "       vokrec export FOLDER OUT --format F [OPTION]...\n"
    "         options: --format ljspeech|piper|coqui|kaldi|audiofolder|mfa, --rate HZ,\n"
    "         --bits 16|24|32f, --loudness LUFS, --max-gain-db DB, --pad-ms N,\n"
    "         --speaker ID, --trim markers|none, --script FILE, --script-format F,\n"
    "         -j/--jobs N, -h/--help\n"
    "       vokrec devices [-h/--help]\n"
    "       vokrec -h/--help | --version\n"
    "Run a command with --help for details.\n";

// These are the suggestion candidates for an unknown first word. --help and --version are included
// so "--versoin" is offered --version; "analyze" and "-h" are accepted below but never suggested.
const std::vector<std::string> kCommands = {"record", "studio", "analyse", "export", "devices", "--help", "--version"};
} // namespace

// Dispatches on the first word and passes argc - 2 and argv + 2, so each command sees only the
// words after its name.
int main(int argc, char** argv) {
    // With no command, the usage goes to stderr and the exit code is 2.
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The window commands share one entry point that receives the command name.
    if (std::strcmp(argv[1], "record") == 0 || std::strcmp(argv[1], "devices") == 0 ||
        std::strcmp(argv[1], "studio") == 0)
        return RunGuiCommand(argv[1], argc - 2, argv + 2);
    // Both spellings reach the same command.
    if (std::strcmp(argv[1], "analyse") == 0 || std::strcmp(argv[1], "analyze") == 0)
        return RunAnalyse(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "export") == 0) return RunExport(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        // Prints the program name with the GetVersionString(true) text, then the
        // GetVersionString(false) text on its own line.
        std::printf("vokrec %s\n%s\n", GetVersionString(true).c_str(),
                    GetVersionString(false).c_str());
        return 0;
    }
    // A first word starting with '-' is reported as an option, any other as a command. For
    // example, "recrod" gives "vokrec: unknown command 'recrod'; did you mean record?": the swap
    // costs 1, within the bound of 3 for six characters.
    std::fputs(
        UnknownWordLines("", argv[1][0] == '-' ? "option" : "command", argv[1], kCommands).c_str(),
        stderr);
    return 2;
}
