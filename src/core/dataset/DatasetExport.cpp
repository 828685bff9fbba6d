/*
 * Carries out DATASET_EXPORT::Run. It reads the manifest, lists the item files, and builds one JOB
 * per file with its entry and any reason the layout rejects it. It then writes the audio of the
 * accepted jobs on a pool of threads into a STAGED_FOLDER, writes the layout's manifests from the
 * written entries, and commits the stage. The manifest must be read before listing, since its
 * saved rows decide between "not recorded" and "missing". All jobs are built before any is
 * written, because clashes between entries are only known once every entry exists.
 */
#include "dataset/DatasetExport.h"
#include "support/StagedFolder.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {
// Case-insensitive, and at least one byte must come before the extension, so ".wav" alone is not
// an item file.
bool EndsWithWav(const std::string& name) {
    if (name.size() <= 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        c = char(std::tolower((unsigned char)c));
    return ext == ".wav";
}

// Only spaces and tabs are stripped; a string of nothing else becomes empty, which Fault reports
// as no text.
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
    // named gathers manifest and script names into one set, so a file both name is checked once.
    std::set<std::string> files, named;
    DIR* dir = opendir(o.strFolder.c_str());
    // Only an unreadable folder sets why, and Export then refuses the export.
    if (!dir) {
        why = std::strerror(errno);
        return files;
    }
    while (const dirent* e = readdir(dir)) {
        const std::string n = e->d_name;
        struct stat st {};
        // Hidden and non-.wav names are skipped silently; fstatat does not follow links, so a
        // symbolic link is reported below instead of being read through.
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
        // A name with '/' or a leading '.' would name a path below the folder or a hidden file, so
        // it is refused before lstat.
        if (f.empty() || f.find('/') != std::string::npos || f[0] == '.') {
            result.leftOut.push_back({f, "is not a file directly in the folder"});
            continue;
        }
        struct stat st {};
        const bool found = lstat((o.strFolder + "/" + f).c_str(), &st) == 0;
        // A named file that exists but is not regular is given no entry here; if it ends in .wav,
        // the listing has already reported it.
        if (found && S_ISREG(st.st_mode))
            files.insert(f);
        else if (!found && !manifest.SavedRow(f))
            result.leftOut.push_back({f, "not recorded"});
        else if (!found)
            result.leftOut.push_back({f, "the item file is missing"});
    }
    return files;
}

DATASET_ENTRY EntryOf(const DATASET_OPTIONS& o, const std::string& file,
                      const SESSION_MANIFEST::ROW* row) {
    DATASET_ENTRY e;
    // Example: "take_01.WAV" gives the id "take_01"; a named file without the extension keeps its
    // whole name.
    e.strId = EndsWithWav(file) ? file.substr(0, file.size() - 4) : file;
    if (row) e.strText = Trimmed(SESSION_MANIFEST::Cell(*row, "text"));
    // The manifest's text wins; the script text is used only when there is no row or the row's
    // text trims to empty.
    if (e.strText.empty() && o.scriptTexts.count(file)) e.strText = Trimmed(o.scriptTexts.at(file));
    if (row) e.strSpeaker = SESSION_MANIFEST::Cell(*row, "speaker");
    // The speaker falls back from the row to the option and then to kDefaultSpeaker, so it is
    // never empty here.
    if (e.strSpeaker.empty()) e.strSpeaker = o.strSpeaker;
    if (e.strSpeaker.empty()) e.strSpeaker = DATASET_EXPORT::kDefaultSpeaker;
    return e;
}

// The absolute path the output folder will have.
std::string AbsoluteOut(const std::string& out) {
    std::string abs = out;
    // A relative path is joined to the current directory; if getcwd fails, it stays relative.
    if (out.empty() || out[0] != '/') {
        char* cwd = getcwd(nullptr, 0);
        abs = cwd ? std::string(cwd) + "/" + out : out;
        std::free(cwd);
    }
    // Trailing slashes are dropped but a lone "/" is kept: "/data/out//" gives "/data/out".
    while (abs.size() > 1 && abs.back() == '/')
        abs.pop_back();
    return abs;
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
    // The loudness and true peak are listed as written: measured plus gain, so -30 LUFS with 5 dB
    // of gain is listed as -25.
    if (audio.bLimited)
        result.limited.push_back({file, audio.measured.fIntegrated + audio.fGainDb,
                                  audio.measured.fTruePeak + audio.fGainDb});
}

int Failed(DATASET_RESULT& r, int code, const std::string& why) {
    r.strError = why;
    return code;
}

// One item of the export: what it is written as, and how that went.
struct JOB {
    std::string file;
    const SESSION_MANIFEST::ROW* row = nullptr;
    DATASET_ENTRY entry;
    std::string fault, note; // fault: why it is left out; note: its text was changed
    DATASET_AUDIO audio;
    int status = kAudioLeftOut;
};

// The items of files with their entries, left out where the layout cannot
// hold them: its rules for one entry, then those between entries (a speaker
// extending another's id, an utterance id taken), in the order of files.
std::vector<JOB> Jobs(const DATASET_OPTIONS& o, const SESSION_MANIFEST& manifest,
                      const std::set<std::string>& files) {
    std::vector<JOB> jobs;
    // speakerSet takes only the speakers of entries without a fault, so a rejected entry causes no
    // clash; taken holds the utterance ids already claimed.
    std::set<std::string> speakerSet, taken;
    for (const std::string& file : files) {
        JOB& j = jobs.emplace_back();
        j.file = file;
        j.row = manifest.SavedRow(file);
        j.entry = EntryOf(o, file, j.row);
        // Normalise runs before Fault so the checks see the text as it will be written.
        if (o.format.Normalise(j.entry))
            j.note = "white space in the text written as single spaces";
        j.fault = o.format.Fault(j.entry);
        if (j.fault.empty()) speakerSet.insert(j.entry.strSpeaker);
    }
    const std::vector<std::string> speakers(speakerSet.begin(), speakerSet.end());
    for (JOB& j : jobs) {
        if (j.fault.empty()) j.fault = o.format.SpeakerClash(j.entry.strSpeaker, speakers);
        // files is a std::set, so the first name in byte order keeps a shared id. "a.WAV" and
        // "a.wav" both give id "a", and "a.WAV" sorts first and keeps it.
        if (j.fault.empty() && !taken.insert(o.format.UtteranceId(j.entry)).second)
            j.fault =
                (o.format.Name() == std::string("kaldi") ? "another item has the utterance id "
                                                         : "another item is written as ") +
                o.format.UtteranceId(j.entry);
        // A left-out item reports only its fault, not the text change.
        if (!j.fault.empty()) j.note.clear();
    }
    return jobs;
}

// Writes the audio of each job without a fault on up to threads threads;
// progress after each. False when a file could not be written (the job's
// status says which).
bool WriteAll(const DATASET_OPTIONS& o, const std::string& stage, std::vector<JOB>& jobs,
              int threads, const std::function<void(size_t, size_t)>& progress) {
    // next hands each job index to exactly one thread; once failed is set, no thread takes another
    // job.
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex lock;
    size_t done = 0;
    auto work = [&] {
        // Jobs with a fault are counted in progress too, so done reaches jobs.size() when nothing
        // fails.
        for (size_t i; !failed && (i = next++) < jobs.size();) {
            JOB& j = jobs[i];
            if (j.fault.empty()) {
                try {
                    j.status = WriteDatasetAudio(o.strFolder, j.file, j.row, o.audio, stage,
                                                 o.format.AudioPath(j.entry), j.audio, j.fault);
                } catch (const std::bad_alloc&) {
                    j.status = kAudioLeftOut;
                    j.fault = "not enough memory to export it";
                }
                // Gives a reason to an item left out without one, so every left-out entry carries
                // a reason.
                if (j.status == kAudioLeftOut && j.fault.empty()) j.fault = "cannot be read";
                if (j.status == kAudioFailed) failed = true;
            }
            std::lock_guard<std::mutex> l(lock);
            if (progress) progress(++done, jobs.size());
        }
    };
    std::vector<std::thread> pool;
    try {
        // The calling thread works too, so at most threads - 1 more are started, and no more than
        // jobs - 1: asking for 8 threads with 3 jobs starts 2.
        for (int t = 1; t < threads && size_t(t) < jobs.size(); ++t)
            pool.emplace_back(work);
    } catch (const std::system_error&) { // no resources for another thread: fewer do the work
    }
    work();
    for (std::thread& t : pool)
        t.join();
    return !failed;
}

// 0 or a negative count means one per core; when hardware_concurrency reports 0, one thread is
// used.
int Threads(int asked) {
    if (asked > 0) return asked;
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? int(n) : 1;
}

int Export(const DATASET_OPTIONS& o, DATASET_RESULT& result,
           const std::function<void(size_t, size_t)>& progress) {
    SESSION_MANIFEST manifest;
    std::string why;
    // Only a missing manifest (ENOENT) is tolerated; any other read error refuses the export.
    if (const int err = manifest.Read(o.strFolder, &why); err && err != ENOENT)
        return Failed(result, DATASET_EXPORT::kRefused, o.strFolder + "/session.csv: " + why);
    why.clear(); // a session without a manifest is read from its files alone
    const std::set<std::string> files = ItemFiles(o, manifest, result, why);
    if (!why.empty()) return Failed(result, DATASET_EXPORT::kRefused, o.strFolder + ": " + why);
    const std::string root = AbsoluteOut(o.strOut);
    // Refused before the stage exists, because wav.scp separates an utterance id from its absolute
    // audio path by white space.
    if (o.format.Name() == std::string("kaldi") && root.find_first_of(" \t\n") != std::string::npos)
        return Failed(result, DATASET_EXPORT::kRefused,
                      o.strOut + ": Kaldi's wav.scp cannot name a path with white space");
    STAGED_FOLDER stage;
    if (stage.Begin(o.strOut, &why))
        return Failed(result, DATASET_EXPORT::kRefused, o.strOut + ": " + why);

    std::vector<JOB> jobs = Jobs(o, manifest, files);
    const bool wrote = WriteAll(o, stage.Path(), jobs, Threads(o.nJobs), progress);
    std::vector<DATASET_ENTRY> written;
    // Results are gathered in job order, which is file-name order, so they do not depend on which
    // thread wrote what.
    for (const JOB& j : jobs) {
        // The first failed job in file order gives the error, and the stage is never committed.
        if (!wrote && j.status == kAudioFailed)
            return Failed(result, DATASET_EXPORT::kFailed, j.fault);
        if (j.status != kAudioWritten) {
            result.leftOut.push_back({j.file, j.fault});
            continue;
        }
        written.push_back(j.entry);
        if (!j.note.empty()) result.notes.push_back({j.file, j.note});
        Count(j.file, j.row, j.audio, result);
    }
    if (!wrote) return Failed(result, DATASET_EXPORT::kFailed, "cannot write the items");
    if (written.empty())
        return Failed(result, DATASET_EXPORT::kFailed, "no item could be exported");
    // Only written entries reach the manifests, with the absolute root that Kaldi's wav.scp
    // embeds.
    for (const auto& [name, text] : o.format.Manifests(written, root))
        if (const int err = stage.WriteFile(name, text))
            return Failed(result, DATASET_EXPORT::kFailed,
                          "cannot write " + name + ": " + std::strerror(err));
    if (stage.Commit(&why)) return Failed(result, DATASET_EXPORT::kFailed, o.strOut + ": " + why);
    return DATASET_EXPORT::kDone;
}
} // namespace

int DATASET_EXPORT::Run(const DATASET_OPTIONS& o, DATASET_RESULT& result,
                        const std::function<void(size_t, size_t)>& progress) {
    // Cleared first, so a reused result holds only this run's counts and notes.
    result = DATASET_RESULT();
    try {
        return Export(o, result, progress);
    } catch (const std::bad_alloc&) {
        return Failed(result, kFailed, "not enough memory");
    }
}
