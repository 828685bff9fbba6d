/*
 * Runs the checks a recording command makes before any window opens. It parses a --rate or --bits
 * value and test-opens the capture device in that format, checks that the target folder exists and
 * takes a new file, and checks the item names against each other and against what the folder
 * already holds. It also checks that a display exists and reads a prompt script. Each check prints
 * its own line, naming the command last given to SetCheckCommand, and returns an exit code, 0 when
 * it passes. Name and script problems are gathered by Refuse into one listing under code 2.
 */
#include "RecordChecks.h"
#include "locate/AnalyseJson.h"
#include "audio/CaptureTypes.h"
#include "sound/WaveIn.h"
#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Only the pointer is stored, not the text, so whatever SetCheckCommand receives must stay alive
// while checks print.
const char* g_command = "record";
// Prints "vokrec COMMAND: head (n problems):" and the listing.
int Refuse(const std::string& head, const std::vector<NAME_PROBLEM>& problems) {
    // The plural "s" is added for any count but one, so zero problems reads "(0 problems)".
    std::fprintf(stderr, "vokrec %s: %s (%zu problem%s):\n%s\n", g_command, head.c_str(),
                 problems.size(), problems.size() == 1 ? "" : "s",
                 ItemNames::Listing(problems).c_str());
    return 2;
}

// Standard error sent to /dev/null for the object's life: the audio back end
// prints its own diagnostics of a refused format there, and the command says
// it in one line of its own.
class QuietStderr {
  public:
    // dup keeps a copy of the real stderr, and descriptor 2 is redirected only when both that copy
    // and /dev/null opened. When dup fails, stderr is left untouched and the destructor has
    // nothing to restore.
    QuietStderr() : m_saved(dup(2)) {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (m_saved >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        if (m_saved < 0) return;
        dup2(m_saved, 2);
        close(m_saved);
    }
    // A copy would restore and close the same saved descriptor twice.
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int m_saved;
};
} // namespace

std::string SetFormat(const std::string& option, const char* value, RECORD_OPTIONS& o) {
    const bool rate = option == "--rate";
    const char* end = value + std::strlen(value);
    unsigned n = 0;
    // from_chars takes no sign or leading space, and it stops at the first non-digit: "44100x"
    // parses 44100 but leaves ptr short of end, so whole is false and the value is refused.
    const auto r = std::from_chars(value, end, n);
    tagWAVERATE rateChoice;
    tagSAMPLESIZE sizeChoice;
    const bool whole = r.ec == std::errc() && r.ptr == end;
    if (whole && (rate ? RateChoice(n, rateChoice) : SizeChoice(n, sizeChoice))) {
        (rate ? o.nRate : o.nBits) = int(n);
        return {};
    }
    // An empty return means success; otherwise, for example, "--bits must be 8 or 16, not '12'".
    return option + " must be " +
           (rate ? "8000, 11025, 22050, 44100 or 48000" : std::string("8 or 16")) + ", not '" +
           value + "'";
}

bool DeviceTakesFormat(const RECORD_OPTIONS& o) {
    tagWAVERATE rate;
    tagSAMPLESIZE size;
    // Values outside the rate and size tables fail here and never reach the device.
    if (!RateChoice(unsigned(o.nRate), rate) || !SizeChoice(unsigned(o.nBits), size)) return false;
    const WAVEFORMATEX fmt = MakeWaveFormat(rate, size);
    HWAVEIN h = nullptr;
    // stderr is silenced only from here to the return, so only the open and close run with it
    // redirected.
    QuietStderr quiet;
    // WAVE_MAPPER lets the mapper choose any capture device; the handle is closed at once, since
    // the open is only a test.
    if (waveInOpen(&h, WAVE_MAPPER, &fmt, nullptr, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
        return false;
    waveInClose(h);
    return true;
}


void SetCheckCommand(const char* command) {
    g_command = command;
}

int CheckRecordFolder(const std::string& folder) {
    struct stat st {};
    if (stat(MessageText(folder).c_str(), &st) != 0) {
        if (errno == ENOENT) std::fprintf(stderr, "vokrec %s: %s does not exist\n", g_command, MessageText(folder).c_str());
        else std::fprintf(stderr, "vokrec %s: %s cannot be reached: %s\n", g_command, MessageText(folder).c_str(), std::strerror(errno));
        return 2;
    }
    // stat succeeded, but a plain file or another non-directory cannot hold recordings.
    if (!S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "vokrec %s: %s is not a directory\n", g_command, MessageText(folder).c_str());
        return 2;
    }
    // A file is created and removed again: the only sure test of writing.
    const std::string probe = folder + "/.vok-write-test-" + std::to_string(getpid());
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "vokrec %s: cannot write in %s: %s\n", g_command, MessageText(folder).c_str(),
                     std::strerror(errno));
        return 2;
    }
    close(fd);
    unlink(probe.c_str());
    return 0;
}

int CheckItemNames(const std::vector<ITEM_NAME>& names, const std::string& where,
                   const std::string& folder) {
    if (names.empty()) {
        std::fprintf(stderr, "vokrec %s: the item list is empty: there is nothing to record\n", g_command);
        return 2;
    }
    // The folder is searched for conflicting files only when the names pass among themselves, so a
    // bad name is not reported twice.
    std::vector<NAME_PROBLEM> problems = ItemNames::Check(names, true, where, folder.size());
    if (problems.empty())
        for (const ITEM_NAME& n : names)
            if (const std::string fault = ItemNames::ExistingFault(folder, n.strName); !fault.empty())
                problems.push_back({n.nLine, 0, where + " " + std::to_string(n.nLine) + ": '" +
                                                    n.strName + "' " + fault});
    return problems.empty() ? 0 : Refuse("the item names cannot be used", problems);
}

int CheckDisplay() {
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    // With the variable unset or empty, both X11 and Wayland count as candidates.
    const std::string p = chosen && *chosen ? chosen : "xcb;wayland";
    const bool x11 = p.find("xcb") != std::string::npos,
               wayland = p.find("wayland") != std::string::npos;
    // Other platforms (offscreen, vnc, ...) need no display.
    if ((!x11 && !wayland) || (x11 && set("DISPLAY")) || (wayland && set("WAYLAND_DISPLAY")))
        return 0;
    std::fputs("vokrec record: there is no display to show the dialog on (DISPLAY is not set); "
               "QT_QPA_PLATFORM=offscreen runs it without one\n",
               stderr);
    return 3;
}

int ReadScript(const std::string& path, PROMPT_FORMAT format, PromptScript& script) {
    // The layout and the portable-name rule are set before ReadFile, since the reading applies
    // them.
    script.SetFormat(format);
    script.SetPortableNames(true);
    if (script.ReadFile(path)) return 0;
    return Refuse("the script " + path + " cannot be used", script.Problems());
}
