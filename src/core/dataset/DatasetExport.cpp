#include "dataset/DatasetExport.h"
#include "audio/WavWriter.h"
#include "support/StagedFolder.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool EndsWithWav(const std::string& name) {
    if (name.size() <= 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        c = char(std::tolower((unsigned char)c));
    return ext == ".wav";
}

std::string Trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The item files of the session: *.wav directly in the folder (not hidden),
// the files of the manifest and of the script. Those that cannot be read as
// an item file are left out here with the reason.
std::set<std::string> ItemFiles(const DATASET_OPTIONS& o, const SESSION_MANIFEST& manifest,
                                DATASET_RESULT& result, std::string& why) {
    std::set<std::string> files, named;
    DIR* dir = opendir(o.strFolder.c_str());
    if (!dir) {
        why = std::strerror(errno);
        return files;
    }
    while (const dirent* e = readdir(dir)) {
        const std::string n = e->d_name;
        struct stat st {};
        if (n[0] == '.' || !EndsWithWav(n) || fstatat(dirfd(dir), n.c_str(), &st, AT_SYMLINK_NOFOLLOW))
            continue;
        if (S_ISREG(st.st_mode))
            files.insert(n);
        else
            result.leftOut.push_back({n, S_ISLNK(st.st_mode) ? "is a symbolic link" : "is not a file"});
    }
    closedir(dir);
    for (const std::string& f : manifest.Files())
        named.insert(f);
    for (const auto& [f, text] : o.scriptTexts)
        named.insert(f);
    for (const std::string& f : named) {
        if (files.count(f)) continue;
        struct stat st {};
        const bool found = lstat((o.strFolder + "/" + f).c_str(), &st) == 0;
        if (found && S_ISREG(st.st_mode) && f.find('/') == std::string::npos && f[0] != '.')
            files.insert(f);
        else if (!found && !manifest.SavedRow(f))
            result.leftOut.push_back({f, "not recorded"});
        else if (!found)
            result.leftOut.push_back({f, "the item file is missing"});
        else if (f.find('/') != std::string::npos || f[0] == '.')
            result.leftOut.push_back({f, "is not a file directly in the folder"});
    }
    return files;
}

DATASET_ENTRY EntryOf(const DATASET_OPTIONS& o, const std::string& file,
                      const SESSION_MANIFEST::ROW* row) {
    DATASET_ENTRY e;
    e.strId = EndsWithWav(file) ? file.substr(0, file.size() - 4) : file;
    if (row) e.strText = Trimmed(SESSION_MANIFEST::Cell(*row, "text"));
    if (e.strText.empty() && o.scriptTexts.count(file)) e.strText = Trimmed(o.scriptTexts.at(file));
    if (row) e.strSpeaker = SESSION_MANIFEST::Cell(*row, "speaker");
    if (e.strSpeaker.empty()) e.strSpeaker = o.strSpeaker;
    if (e.strSpeaker.empty()) e.strSpeaker = DATASET_EXPORT::kDefaultSpeaker;
    return e;
}

// The absolute path the output folder will have.
std::string AbsoluteOut(const std::string& out) {
    if (!out.empty() && out[0] == '/') return out;
    char* cwd = getcwd(nullptr, 0);
    std::string abs = cwd ? std::string(cwd) + "/" + out : out;
    std::free(cwd);
    while (abs.size() > 1 && abs.back() == '/')
        abs.pop_back();
    return abs;
}

// Writes the item's audio as path below the stage. 0, or an errno value.
int WriteAudio(const std::string& stage, const std::string& path, const DATASET_AUDIO& audio) {
    WAVWriter writer;
    writer.SetSync(false); // the stage is flushed as a whole before it is renamed
    errno = 0;
    if (writer.SaveIn(stage, path, &audio.fmt, audio.bytes.data(), int(audio.bytes.size()), true))
        return 0;
    return errno ? errno : EIO;
}

// Adds a written item to the result: its duration, notes and a lowered gain.
void Count(const std::string& file, const SESSION_MANIFEST::ROW* row, const DATASET_AUDIO& audio,
           DATASET_RESULT& result) {
    ++result.nWritten;
    result.fSeconds += audio.fSeconds;
    for (const std::string& n : audio.notes)
        result.notes.push_back({file, n});
    if (const std::string lost = row ? SESSION_MANIFEST::Cell(*row, "lost_ms") : "";
        !lost.empty() && lost != "0")
        result.notes.push_back({file, lost + " ms of sound were lost in its take"});
    if (audio.bLimited)
        result.limited.push_back({file, audio.measured.fIntegrated + audio.fGainDb,
                                  audio.measured.fTruePeak + audio.fGainDb});
}

int Failed(DATASET_RESULT& r, int code, const std::string& why) {
    r.strError = why;
    return code;
}
} // namespace

int DATASET_EXPORT::Run(const DATASET_OPTIONS& o, DATASET_RESULT& result,
                        const std::function<void(size_t, size_t)>& progress) {
    result = DATASET_RESULT();
    SESSION_MANIFEST manifest;
    std::string why;
    if (const int err = manifest.Read(o.strFolder, &why); err && err != ENOENT)
        return Failed(result, kRefused, o.strFolder + "/session.csv: " + why);
    const std::set<std::string> files = ItemFiles(o, manifest, result, why);
    if (!why.empty()) return Failed(result, kRefused, o.strFolder + ": " + why);
    const std::string root = AbsoluteOut(o.strOut);
    if (o.format.Name() == std::string("kaldi") && root.find_first_of(" \t\n") != std::string::npos)
        return Failed(result, kRefused, o.strOut + ": Kaldi's wav.scp cannot name a path with white space");
    STAGED_FOLDER stage;
    if (stage.Begin(o.strOut, &why)) return Failed(result, kRefused, o.strOut + ": " + why);

    std::vector<DATASET_ENTRY> written;
    std::set<std::string> ids;
    size_t done = 0;
    for (const std::string& file : files) {
        const SESSION_MANIFEST::ROW* row = manifest.SavedRow(file);
        const DATASET_ENTRY e = EntryOf(o, file, row);
        DATASET_AUDIO audio;
        std::string fault = o.format.Fault(e);
        if (fault.empty() && !ids.insert(e.strId).second) fault = "another item has the id " + e.strId;
        if (fault.empty() && !PrepareDatasetAudio(o.strFolder, file, row, o.audio, audio, fault))
            fault = fault.empty() ? "cannot be read" : fault;
        if (fault.empty() && audio.bytes.size() > size_t(INT32_MAX) - 64)
            fault = "too long for a WAV file";
        if (!fault.empty()) {
            result.leftOut.push_back({file, fault});
        } else if (const std::string path = o.format.AudioPath(e);
                   const int err = WriteAudio(stage.Path(), path, audio)) {
            return Failed(result, kFailed, "cannot write " + path + ": " + std::strerror(err));
        } else {
            written.push_back(e);
            Count(file, row, audio, result);
        }
        if (progress) progress(++done, files.size());
    }
    if (written.empty()) return Failed(result, kFailed, "no item could be exported");
    for (const auto& [name, text] : o.format.Manifests(written, root))
        if (const int err = stage.WriteFile(name, text))
            return Failed(result, kFailed, "cannot write " + name + ": " + std::strerror(err));
    if (stage.Commit(&why)) return Failed(result, kFailed, o.strOut + ": " + why);
    return kDone;
}
