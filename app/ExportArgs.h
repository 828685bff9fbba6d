// Command line of `vokrec export`.
#pragma once
#include "dataset/DatasetExport.h"

#include <string>

struct EXPORT_ARGS {
    DATASET_OPTIONS options;
    std::string strScript; // --script FILE, empty without
    std::string strScriptFormat;
    bool bFormat = false; // --format was given
    bool bHelp = false;
};

// Fills args from the words after "export". Returns an empty string, or what
// is wrong with the command line.
std::string ParseExportArgs(int argc, char** argv, EXPORT_ARGS& args);

// The text of `vokrec export --help`.
extern const char* const kExportHelp;
