/*
 * Finds where the product's programs are installed by reading a plain-text key/value store, and
 * supplies version texts and a process-error message box. RegistryQuery scans the store's lines
 * for the first match. GetAppPath, GetAppFile, GetSampleDataDir and GetMainAppDir build on that
 * lookup and fall back to the running program's own folder.
 */
#include "support/AppPaths.h"

#include "base/MessageBox.h"
#include "support/FileUtil.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <strings.h>
#include <unistd.h>

const char* const kAppPathsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

std::string RegistryFile() {
    // VOK_REGISTRY wins, then XDG_CONFIG_HOME; an unset HOME leaves a path starting at "/.config".
    if (const char* p = std::getenv("VOK_REGISTRY"); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return std::string(x) + "/vokdll/registry";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config/vokdll/registry";
}

// A store that cannot be opened reads no lines and gives false. The first matching line wins, and
// the value runs to the end of the line, so it may itself hold '='.
bool RegistryQuery(const std::string& key, const std::string& valueName, std::string& out) {
    std::ifstream f(RegistryFile());
    std::string line;
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t bar = line.find('|');
        if (bar == std::string::npos) continue;
        // Searching from the bar keeps an '=' inside the key from splitting the line.
        std::size_t eq = line.find('=', bar);
        if (eq == std::string::npos) continue;
        if (strcasecmp(line.substr(0, bar).c_str(), key.c_str()) != 0) continue;
        if (strcasecmp(line.substr(bar + 1, eq - bar - 1).c_str(), valueName.c_str()) != 0)
            continue;
        out = line.substr(eq + 1);
        return true;
    }
    return false;
}

static std::string ProgramDir() {
    char buf[4096];
    // readlink does not terminate the text, so the length it returns builds the string.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    return DirectoryOf(std::string(buf, std::size_t(n)));
}

std::string GetAppPath(bool trailingSeparator, bool companion) {
    std::string key = std::string(kAppPathsKey) + (companion ? "Mark4.Exe" : "CVokW.exe");
    std::string result;
    // A store value that is present but empty also falls back to the program's folder.
    if (!RegistryQuery(key, "Path", result)) result.clear();
    if (result.empty()) result = ProgramDir();
    if (trailingSeparator && !result.empty() && result.back() != '/') result += '/';
    return result;
}

std::string GetAppFile(const std::string& fileName) {
    return GetAppPath(true, true) + fileName;
}

std::string GetSampleDataDir() {
    return GetAppPath(true, true) + "Sample Data";
}

std::string GetMainAppDir(bool companion) {
    std::string path;
    std::string dir;
    // The empty value name reads the key's default value, a full program path; strcasecmp lets
    // "cvokw.exe" match however the store spells it.
    if (RegistryQuery(std::string(kAppPathsKey) + "cvokw.exe", "", path) && !path.empty())
        dir = DirectoryOf(path);
    else
        dir = GetAppPath(false, companion);
    // "/opt/vok/bin" becomes "/opt/vok", returned as "/opt/vok/".
    if (dir.size() >= 4 && strcasecmp(dir.c_str() + dir.size() - 4, "/bin") == 0)
        dir.erase(dir.size() - 4);
    if (dir.empty() || !IsDirectory(dir)) return "/";
    if (dir.back() != '/') dir += '/';
    return dir;
}

std::string GetVersionString(bool fileVersion) {
#ifdef VOK_VERSION
    const char* version = VOK_VERSION;
#else
    const char* version = "";
#endif
#ifdef VOK_COPYRIGHT
    const char* copyright = VOK_COPYRIGHT;
#else
    const char* copyright = "";
#endif
    return fileVersion ? version : copyright;
}

int ShowProcessError(int code) {
    // The system text is cut to 75 characters before the code is appended.
    if (code < 0) code = errno;
    std::string msg = std::string(std::strerror(code)).substr(0, 75);
    return AfxMessageBox("CreateProcess failed: " + msg + " " + std::to_string(code), MB_OK);
}
