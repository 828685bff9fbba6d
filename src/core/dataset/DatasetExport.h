// Turns a recording session into a dataset in one of the layouts of
// DATASET_FORMAT: the item files of the folder (its *.wav files and those
// its session.csv names), each item's text, speaker and markers from the
// manifest's saved row, text from a script where the manifest has none.
// Items that cannot be written as the layout's readers expect are left out
// with the reason. Everything is written into a stage beside the output
// folder and renamed into place at the end (STAGED_FOLDER), so a failed or
// killed export leaves no output folder. Items are written on several
// threads at once; the output and the result are the same as on one.
#pragma once
#include "base/Export.h"
#include "dataset/DatasetAudio.h"
#include "dataset/DatasetFormat.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

struct DATASET_OPTIONS {
    std::string strFolder, strOut;
    DATASET_FORMAT format;
    DATASET_AUDIO_OPTIONS audio;
    std::string strSpeaker; // for items whose manifest row names none
    std::map<std::string, std::string> scriptTexts; // item file -> text
    int nJobs = 0;                                  // items written at once; 0: one per core
};

struct DATASET_NOTE {
    std::string strItem, strText;
};

struct DATASET_LIMITED {
    std::string strItem;
    double fLoudness = 0.0, fTruePeak = 0.0; // as written: LUFS, dBTP
};

struct DATASET_RESULT {
    long nWritten = 0;
    double fSeconds = 0.0; // of the audio written
    std::vector<DATASET_NOTE> leftOut, notes;
    std::vector<DATASET_LIMITED> limited; // gain lowered to keep the true peak
    std::string strError;                 // why the export failed or was refused
};

class VOK_API DATASET_EXPORT {
  public:
    enum : int { kDone = 0, kFailed = 1, kRefused = 2 };
    static constexpr const char* kDefaultSpeaker = "speaker";

    // Runs the export; progress(done, total) after each item (from the
    // thread that wrote it, one call at a time). kDone when the
    // output folder is in place; kRefused (nothing written) when the folder,
    // the output or the manifest is unusable; kFailed when writing failed or
    // no item could be exported (no output folder then either).
    static int Run(const DATASET_OPTIONS& options, DATASET_RESULT& result,
                   const std::function<void(size_t, size_t)>& progress = {});
};
