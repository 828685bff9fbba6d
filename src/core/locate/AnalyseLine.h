// The output line of one file of `vokrec analyse`, its fields, and its error
// message. The fields are what the line holds, so that other front ends (the
// Python module) give the same names, order and values.
#pragma once
#include "base/Export.h"
#include "locate/AnalyseFile.h"

#include <string>
#include <vector>

// One field of the line: a whole number, a number (already rounded as the line
// writes it; NaN is written null), true/false, or a text (for "file" and "error").
struct ANALYSE_FIELD {
    enum KIND { WHOLE, NUMBER, FLAG, TEXT };
    std::string name;
    KIND kind = WHOLE;
    long long whole = 0;
    double number = 0.0;
    bool flag = false;
    std::string text;
};

// The fields of a file's line. Without figures they are those of a single-file
// run; with them also duration, peak_dbfs, rms_dbfs and clipped. rate and bits
// come last: always with the figures, without them only for a file not at
// 11025 Hz 8-bit. A failed file gives file and error. "file_latin1":true
// follows "file" when the path is not valid UTF-8.
VOK_API std::vector<ANALYSE_FIELD> ResultFields(const std::string& path, const ANALYSE_RESULT& r,
                                                bool figures);
// The fields as one JSON object, with '\n'. A TEXT field named "file" next to
// a true "file_latin1" is written byte by byte as Latin-1.
VOK_API std::string FieldsLine(const std::vector<ANALYSE_FIELD>& fields);
// FieldsLine(ResultFields(path, r, figures)).
VOK_API std::string ResultLine(const std::string& path, const ANALYSE_RESULT& r, bool figures);

// The message of a failed file for standard error, with '\n':
// vokrec analyse: "PATH": problem
VOK_API std::string ErrorMessage(const std::string& path, const std::string& problem);
