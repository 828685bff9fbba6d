/*
 * Builds the one-line JSON summary of an export by concatenating strings. Strings go through
 * JsonString; loudness and true peak are rounded to 2 decimals and the duration to 3, before
 * JsonNumber.
 */
#include "ExportSummary.h"
#include "locate/AnalyseJson.h"

namespace {
std::string Notes(const std::vector<DATASET_NOTE>& notes, const char* key) {
    std::string s = "[";
    for (const DATASET_NOTE& n : notes)
        s += (s.size() > 1 ? "," : "") + std::string("{\"item\":") + JsonString(n.strItem) +
             ",\"" + key + "\":" + JsonString(n.strText) + "}";
    return s + "]";
}
} // namespace

std::string ExportSummary(const DATASET_OPTIONS& o, const DATASET_RESULT& r) {
    std::string limited = "[";
    for (const DATASET_LIMITED& l : r.limited)
        limited += (limited.size() > 1 ? "," : "") + std::string("{\"item\":") +
                   JsonString(l.strItem) + ",\"loudness_lufs\":" + JsonNumber(RoundedTo(l.fLoudness, 2)) +
                   ",\"true_peak_dbtp\":" + JsonNumber(RoundedTo(l.fTruePeak, 2)) + "}";
    limited += "]";
    return "{\"out\":" + JsonString(o.strOut) + ",\"format\":" + JsonString(o.format.Name()) +
           ",\"written\":" + std::to_string(r.nWritten) +
           ",\"left_out\":" + Notes(r.leftOut, "reason") + ",\"peak_limited\":" + limited +
           ",\"notes\":" + Notes(r.notes, "note") +
           ",\"duration_s\":" + JsonNumber(RoundedTo(r.fSeconds, 3)) + "}\n";
}
