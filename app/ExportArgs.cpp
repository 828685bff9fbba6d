/*
 * Turns the words after "export" into EXPORT_ARGS and holds the help text. ParseExportArgs sorts
 * each word into a positional name, "--", help or an option. SetValue checks and stores each
 * option's value, and Check then judges the options together, so an option may appear anywhere on
 * the line. Each function returns an empty string or the first fault found, and a repeated option
 * keeps its last value.
 */
#include "ExportArgs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

const char* const kExportHelp =
    "usage: vokrec export FOLDER OUT --format F [--rate HZ] [--bits 16|24|32f]\n"
    "                    [--loudness LUFS] [--trim markers|none] [--pad-ms N]\n"
    "                    [--max-gain-db DB] [--speaker ID] [--script FILE\n"
    "                    [--script-format L]] [-j N] [-h|--help]\n"
    "Writes the recording session in FOLDER as a dataset in the new folder OUT\n"
    "(which must not exist or be empty) in the layout F:\n"
    "  ljspeech     metadata.csv: id|text|normalized text (the text twice), no\n"
    "               header; audio in wavs/ID.wav\n"
    "  piper        metadata.csv: id|text, or id|speaker|text for more than one\n"
    "               speaker; audio in wav/ID.wav\n"
    "  coqui        metadata.csv: header audio_file|text|speaker_name, then\n"
    "               wavs/ID.wav|text|speaker\n"
    "  kaldi        wav.scp (absolute paths), text, utt2spk, spk2utt, sorted in\n"
    "               C locale order, utterance ids SPEAKER-ID; audio in wav/\n"
    "  audiofolder  metadata.csv (RFC 4180): file_name,transcription,speaker_id;\n"
    "               audio ID.wav beside it\n"
    "  mfa          SPEAKER/ID.wav with SPEAKER/ID.lab (the text) beside each\n"
    "The items are the .wav files in FOLDER and those its session.csv names; ID\n"
    "is the file name without .wav. Text, speaker and markers come from the\n"
    "saved row of each item in session.csv (which a session may lack); a script\n"
    "gives the text where the manifest has none. An item without text, or whose\n"
    "text, id or speaker the layout cannot hold (a line break; a '|' or a leading\n"
    "'\"' in a pipe layout; white space in a Kaldi id, Kaldi's reserved <s>, </s>,\n"
    "<eps>, #0 in its text, a speaker extending another's id), or recorded at a\n"
    "rate other than 8000, 11025, 22050, 44100 or 48000 Hz, is left out and\n"
    "listed. Unicode white space in a Kaldi text is written as single spaces.\n"
    "Options:\n"
    "  --format F        the layout (required)\n"
    "  --rate HZ         samples per second of the output, 8000 to 192000\n"
    "                    (default: as recorded); resampled with libsoxr at its\n"
    "                    very high quality\n"
    "  --bits B          16, 24 or 32f (32-bit float); default: as recorded,\n"
    "                    16 for 8-bit recordings\n"
    "  --loudness LUFS   brings each item to this integrated loudness (EBU R128,\n"
    "                    -70 to 0); the gain is lowered where the true peak\n"
    "                    would pass -1 dBTP, and the item is listed\n"
    "  --max-gain-db DB  the most gain --loudness gives an item (0 to 60,\n"
    "                    default 20); an item that needs more is raised by DB\n"
    "                    only, with a note\n"
    "  --trim markers    cuts each item from its whole take at the saved markers\n"
    "                    (needs session.csv with takes); none (the default)\n"
    "                    writes the item file as saved\n"
    "  --pad-ms N        with --trim markers, keeps N ms (0 to 10000) of the take\n"
    "                    before and after the markers, as far as it was captured\n"
    "  --speaker ID      the speaker of items whose session.csv row names none\n"
    "                    (default: speaker)\n"
    "  --script FILE     a prompt script, as for vokrec record --script: gives\n"
    "                    the text of items the manifest has none for\n"
    "  --script-format L its layout: tsv, pipe or csv (default: told by the file)\n"
    "  -j, --jobs N      items written at once (default: one per core); the\n"
    "                    output is the same for any N\n"
    "Standard output gets one JSON object: written, left_out (item and reason),\n"
    "peak_limited, notes and duration_s. On a terminal, standard error shows a\n"
    "progress line once the export has run for a second.\n"
    "Exit status: 0 when OUT was written; 1 when the export failed or no item\n"
    "could be exported (OUT is then not made); 2 on bad arguments, an OUT that\n"
    "is not empty, or a FOLDER or session.csv that cannot be read.\n";

namespace {
// Every option that takes a value, in long and short form. A name not in this list is reported as
// unknown before any value is read.
const char* const kValued[] = {"--format",        "--rate",        "--bits",    "--loudness",
                               "--trim",          "--pad-ms",      "--speaker", "--script",
                               "--script-format", "--max-gain-db", "--jobs",    "-j"};

// from_chars must consume the whole text, so "22050x", a leading space or a '+' fail, and so does
// an overflowing number (result_out_of_range). The range is inclusive: Whole("8000", 8000, 192000,
// n) is true.
bool Whole(const char* text, long lo, long hi, long& value) {
    const char* end = text + std::strlen(text);
    auto r = std::from_chars(text, end, value);
    return r.ec == std::errc() && r.ptr == end && value >= lo && value <= hi;
}

// name is already one of kValued. The value is checked and written into args, and the return is
// empty or a message that quotes the bad value.
std::string SetValue(EXPORT_ARGS& a, const std::string& name, const char* v) {
    DATASET_OPTIONS& o = a.options;
    long n = 0;
    if (name == "--format") {
        // bFormat records that ByName accepted the name; Check reads it to require --format.
        a.bFormat = DATASET_FORMAT::ByName(v, o.format);
        if (!a.bFormat)
            return std::string("--format needs one of ") + DATASET_FORMAT::kNames + ", not '" + v +
                   "'";
    } else if (name == "--rate") {
        if (!Whole(v, 8000, 192000, n))
            return std::string("--rate needs a whole number from 8000 to 192000, not '") + v + "'";
        o.audio.nRate = unsigned(n);
    } else if (name == "--bits") {
        const std::string b = v;
        if (b != "16" && b != "24" && b != "32f")
            return "--bits needs 16, 24 or 32f, not '" + b + "'";
        // Only "16", "24" and "32f" reach here, so stoi never fails. "32f" becomes {32, true}, and
        // 16 and 24 become their number with false.
        o.audio.format = b == "32f" ? PCM_FORMAT{32, true} : PCM_FORMAT{std::stoi(b), false};
    } else if (name == "--loudness") {
        double lufs = 0.0;
        const char* end = v + std::strlen(v);
        auto r = std::from_chars(v, end, lufs);
        // The negated range test also rejects the "nan" that from_chars accepts. A value taken
        // from the next word may start with '-', so "--loudness -23" gives -23.
        if (r.ec != std::errc() || r.ptr != end || !(lufs >= -70.0 && lufs <= 0.0))
            return std::string("--loudness needs LUFS from -70 to 0, not '") + v + "'";
        o.audio.bLoudness = true;
        o.audio.fLoudness = lufs;
    } else if (name == "--trim") {
        if (std::strcmp(v, "markers") != 0 && std::strcmp(v, "none") != 0)
            return std::string("--trim needs markers or none, not '") + v + "'";
        // "none" sets false, so a later --trim none undoes an earlier --trim markers.
        o.audio.bTrimMarkers = std::strcmp(v, "markers") == 0;
    } else if (name == "--pad-ms") {
        if (!Whole(v, 0, 10000, n))
            return std::string("--pad-ms needs a whole number from 0 to 10000, not '") + v + "'";
        o.audio.nPadMs = int(n);
    } else if (name == "--max-gain-db") {
        double db = 0.0;
        const char* end = v + std::strlen(v);
        auto r = std::from_chars(v, end, db);
        if (r.ec != std::errc() || r.ptr != end || !(db >= 0.0 && db <= 60.0))
            return std::string("--max-gain-db needs decibels from 0 to 60, not '") + v + "'";
        o.audio.fMaxGainDb = db;
    } else if (name == "--jobs" || name == "-j") {
        // The bounds are 1 to 256; without the option nJobs keeps the default of DATASET_OPTIONS.
        if (!Whole(v, 1, 256, n))
            return std::string("--jobs needs a whole number from 1 to 256, not '") + v + "'";
        o.nJobs = int(n);
    } else if (name == "--speaker") {
        o.strSpeaker = v;
    } else if (name == "--script") {
        a.strScript = v;
    } else {
        // kValued leaves only --script-format for this branch. Its name is checked later, by
        // ReadScript in Export.cpp.
        a.strScriptFormat = v;
    }
    return {};
}

// What is wrong with the options together.
std::string Check(const EXPORT_ARGS& a, int given) {
    const DATASET_OPTIONS& o = a.options;
    // The faults are checked in a fixed order and only the first is reported: the two positional
    // names, then --format, --pad-ms, --speaker.
    if (given < 2) return "FOLDER and OUT are needed (see --help)";
    if (!a.bFormat) return std::string("--format is needed: one of ") + DATASET_FORMAT::kNames;
    // A nonzero pad needs --trim markers; "--pad-ms 0" passes without it.
    if (o.audio.nPadMs && !o.audio.bTrimMarkers) return "--pad-ms needs --trim markers";
    if (!o.strSpeaker.empty()) {
        // This runs after all words are read, so --speaker may come before --format. The chosen
        // layout judges the speaker on a row whose id and text are the fixed words "id" and
        // "text".
        const std::string f = o.format.Fault({"id", "text", o.strSpeaker});
        if (!f.empty()) return "--speaker: " + f;
    }
    return {};
}
} // namespace

std::string ParseExportArgs(int argc, char** argv, EXPORT_ARGS& args) {
    // Resetting args makes the defaults of EXPORT_ARGS apply and drops anything a caller left in
    // it.
    args = EXPORT_ARGS();
    int given = 0;
    bool names = false;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        // A word is a name after "--", when it is empty, when it does not start with '-', or when
        // it is exactly "-". The first name is FOLDER and the second is OUT.
        if (names || a.empty() || a[0] != '-' || a == "-") {
            // The count is checked before it grows, so a third name fails at once and quotes that
            // name.
            if (given == 2) return "more than FOLDER and OUT given: '" + a + "'";
            (given++ == 0 ? args.options.strFolder : args.options.strOut) = a;
        } else if (a == "--") {
            names = true;
        } else if (a == "--help" || a == "-h") {
            args.bHelp = true;
            return {};
        } else {
            // "-jN": a short option with its value attached
            const size_t eq = a.size() > 2 && a[1] != '-' ? 2 : a.find('=');
            const std::string name = a.substr(0, eq);
            if (std::find(std::begin(kValued), std::end(kValued), name) == std::end(kValued))
                return "unknown option '" + a + "'";
            const char* v = nullptr;
            if (eq != std::string::npos) {
                // v points into argv rather than into the copy a, so it stays valid after a is
                // resized; the '=' after a short name is skipped too.
                v = argv[i] + eq + (a[eq] == '=' ? 1 : 0);
                // a is cut to the option name, which is what SetValue compares.
                a.resize(eq);
            } else if (i + 1 < argc) {
                v = argv[++i];
            } else {
                return a + " needs a value";
            }
            // The first bad value ends parsing, and later words are not read.
            if (std::string problem = SetValue(args, a, v); !problem.empty()) return problem;
        }
    }
    return Check(args, given);
}
