/*
 * Turns one file's ANALYSE_RESULT into an ordered list of named, typed fields and writes that list
 * as a one-line JSON object. ResultFields alone chooses which fields appear and rounds their
 * values, and FieldsLine only writes them, so a front end reading the fields gets the same values
 * the line holds. ErrorMessage gives the standard error form.
 */
#include "locate/AnalyseLine.h"

#include "locate/AnalyseJson.h"
#include "session/ItemList.h"

namespace {
// Each helper sets the name, the kind and only the member of that kind; the others keep their
// defaults.
ANALYSE_FIELD Whole(const char* name, long long v) {
    ANALYSE_FIELD f;
    f.name = name;
    f.kind = ANALYSE_FIELD::WHOLE;
    f.whole = v;
    return f;
}
ANALYSE_FIELD Number(const char* name, double v) {
    ANALYSE_FIELD f;
    f.name = name;
    f.kind = ANALYSE_FIELD::NUMBER;
    f.number = v;
    return f;
}
ANALYSE_FIELD Flag(const char* name, bool v) {
    ANALYSE_FIELD f;
    f.name = name;
    f.kind = ANALYSE_FIELD::FLAG;
    f.flag = v;
    return f;
}
ANALYSE_FIELD Text(const char* name, const std::string& v) {
    ANALYSE_FIELD f;
    f.name = name;
    f.kind = ANALYSE_FIELD::TEXT;
    f.text = v;
    return f;
}
} // namespace

std::vector<ANALYSE_FIELD> ResultFields(const std::string& path, const ANALYSE_RESULT& r,
                                        bool figures) {
    std::vector<ANALYSE_FIELD> f{Text("file", path)};
    if (!ItemList::IsUtf8(path)) f.push_back(Flag("file_latin1", true));
    // A failed file stops here, so its line never holds analysis values.
    if (!r.error.empty()) {
        f.push_back(Text("error", r.error));
        return f;
    }
    const RECORDING_ANALYSIS& a = r.analysis;
    // Float values pass through ShortestDecimal so that a field holds the same double a JSON
    // reader parses from the line.
    f.insert(f.end(), {Whole("seconds", r.seconds), Number("offset", ShortestDecimal(a.fOffset)),
                       Whole("points", a.nPoints), Number("start", ShortestDecimal(a.range.Lo)),
                       Number("end", ShortestDecimal(a.range.Hi)), Flag("located", a.bLocated),
                       Whole("start_sample", r.startSample), Whole("end_sample", r.endSample)});
    // NaN levels pass through RoundedTo unchanged, so FieldsLine can still write them as null.
    if (figures)
        f.insert(f.end(), {Number("duration", RoundedTo(r.duration, 6)),
                           Number("peak_dbfs", RoundedTo(r.peakDbfs, 2)),
                           Number("rms_dbfs", RoundedTo(r.rmsDbfs, 2)),
                           Whole("clipped", r.clipped)});
    // The format closes the figures, and a plain object unless it is the
    // dialog's default (so that such output stays as it always was).
    if (figures || r.rate != 11025 || r.bits != 8)
        f.insert(f.end(), {Whole("rate", r.rate), Whole("bits", r.bits)});
    return f;
}

std::string FieldsLine(const std::vector<ANALYSE_FIELD>& fields) {
    std::string line = "{";
    for (const ANALYSE_FIELD& f : fields) {
        // The line is just "{" until the first field, so every field but the first is preceded by
        // a comma.
        if (line.size() > 1) line += ',';
        line += JsonString(f.name) + ':';
        switch (f.kind) {
        // Whole numbers go through std::to_string, so they are written as exact integers with no
        // fraction or exponent.
        case ANALYSE_FIELD::WHOLE: line += std::to_string(f.whole); break;
        case ANALYSE_FIELD::NUMBER: line += JsonNumber(f.number); break;
        case ANALYSE_FIELD::FLAG: line += f.flag ? "true" : "false"; break;
        case ANALYSE_FIELD::TEXT: line += JsonString(f.text); break;
        }
    }
    return line + "}\n";
}

std::string ResultLine(const std::string& path, const ANALYSE_RESULT& r, bool figures) {
    return FieldsLine(ResultFields(path, r, figures));
}

std::string ErrorMessage(const std::string& path, const std::string& problem) {
    // The path is quoted and the problem is not, but both are escaped, so neither sends raw
    // control bytes to the terminal.
    return "vokrec analyse: " + MessageQuoted(path) + ": " + MessageText(problem) + "\n";
}
