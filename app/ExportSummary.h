// The JSON summary `vokrec export` prints on standard output: the output
// folder and format, the items written, those left out and why, those whose
// loudness gain was lowered to keep the true peak, other notes, and the
// total duration written.
#pragma once
#include "dataset/DatasetExport.h"

#include <string>

// The summary as one line of JSON, ending in '\n'.
std::string ExportSummary(const DATASET_OPTIONS& options, const DATASET_RESULT& result);
