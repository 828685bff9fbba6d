/*
 * Turns the words after "analyse" into ANALYSE_ARGS. Plain words, "-" and empty words become
 * sources in order. Option words are looked up in one table whose rows say whether the option
 * takes a value and whether it switches on corpus output, and each row's setter checks and stores
 * its value or returns a message. Parsing stops at the first problem, and an unknown option gets
 * the nearest known name as a hint.
 */
#include "AnalyseArgs.h"
#include "Suggest.h"

#include <charconv>
#include <cstring>

// Printed by RunAnalyse for -h or --help; the limits and defaults it states must match
// kMaxSeconds, kMaxJobs and the option table below.
const char* const kAnalyseHelp =
    "usage: vokrec analyse [OPTION]... FILE.wav|FOLDER...\n"
    "       vokrec analyse [OPTION]... --from LIST\n"
    "Loads each mono PCM WAV file of 8 or 16 bits at 8000, 11025, 22050, 44100\n"
    "or 48000 Hz into a recording of N seconds at its format (default: the\n"
    "shortest record time of the \"Record Item\" dialog that holds the file; a\n"
    "longer file is cut where that recording would have stopped), removes its\n"
    "DC level, derives the \"Volume\" curve, locates the speech and\n"
    "prints one JSON object per file, one per line, in the order given:\n"
    "  file          the path as given\n"
    "  seconds       the record time used\n"
    "  offset        DC level removed, in counts of the file's sample size\n"
    "  points        points of the \"Volume\" curve (one per 0.01 s)\n"
    "  start, end    marker times in seconds\n"
    "  located       true when speech was found; false: no speech (the markers\n"
    "                cover the whole file, or stand at the standard locator's\n"
    "                defaults)\n"
    "  start_sample, end_sample   first and last sample a save would write\n"
    "  rate, bits    the file's samples per second and bits per sample (only\n"
    "                when not 11025 Hz 8-bit, unless with the figures below)\n"
    "With more than one file, a folder or any option below but --seconds and\n"
    "--locate, each object also holds:\n"
    "  duration      seconds of sound in the file\n"
    "  peak_dbfs     largest sample of the file against full scale, in dB\n"
    "                (null when every sample is at the midpoint)\n"
    "  rms_dbfs      RMS of the samples from start_sample to end_sample, DC level\n"
    "                removed, against full scale, in dB (null when not located)\n"
    "  clipped       samples at either end of the sample range\n"
    "  rate, bits    as above, in every object\n"
    "and a file that fails gives {\"file\":...,\"error\":\"...\"} and the run goes on.\n"
    "A name that is not valid UTF-8 is written with each byte of 0x80 and above\n"
    "as \\u00XX (the name read as Latin-1) and the object gets \"file_latin1\":true.\n"
    "Options:\n"
    "  --seconds N        record time of 1 to 3600 seconds for every file\n"
    "  --locate L         speech locator: refined (the default: measures the\n"
    "                     noise floor, keeps weak word edges, ignores key clicks\n"
    "                     and the unrecorded rest of the channel, marks a file\n"
    "                     without speech whole) or spec (the dialog's standard one)\n"
    "  --from LIST        analyse the paths in LIST, one a line (- reads standard\n"
    "                     input; empty lines are skipped)\n"
    "  -r, --recursive    a FOLDER gives the .wav files of its whole tree (else\n"
    "                     only those directly in it), in name order\n"
    "  -j, --jobs N       files analysed at once (default: one per core)\n"
    "  --summary          a table of counts and located durations on standard\n"
    "                     error at the end (very quiet: peak below -20 dBFS)\n"
    "  --                 what follows are names, even if they begin with -\n"
    "  -h, --help         this text\n"
    "On a terminal, standard error shows a progress line while files are analysed.\n"
    "Errors go to standard error as: vokrec analyse: \"PATH\": problem\n"
    "Exit status: 0 when every file was analysed; 1 when a file failed (its line\n"
    "holds the error); 2 on bad arguments or a list that cannot be read, and,\n"
    "for a single FILE without the options above, on a bad file (no line then).\n";

namespace {
// Upper bounds for --seconds and --jobs, also quoted in their error messages.
constexpr long kMaxSeconds = 3600;
constexpr int kMaxJobs = 256;

// True only when all of text is a decimal number within lo ... hi. from_chars takes no leading '+'
// or spaces, so "+5", " 5" and "5s" fail, and a number too large for long fails instead of
// wrapping. value may already be written when false is returned, as with "5s".
bool ParseWhole(const char* text, long lo, long hi, long& value) {
    const char* end = text + std::strlen(text);
    auto r = std::from_chars(text, end, value);
    return r.ec == std::errc() && r.ptr == end && value >= lo && value <= hi;
}

std::string SetSeconds(ANALYSE_ARGS& a, const char* v) {
    if (ParseWhole(v, 1, kMaxSeconds, a.seconds)) return {};
    return "--seconds needs a whole number of seconds from 1 to " + std::to_string(kMaxSeconds) +
           ", not '" + v + "'";
}

// A name is accepted when LocatorByName maps it to a number of 0 or more; a negative result is
// left in a.locator, but the returned message stops the parse.
std::string SetLocator(ANALYSE_ARGS& a, const char* v) {
    a.locator = LocatorByName(v);
    if (a.locator >= 0) return {};
    return std::string("--locate needs spec or refined, not '") + v + "'";
}

// Parsed into a long first, so a count such as 300 or one too large for int is refused before the
// narrowing to int.
std::string SetJobs(ANALYSE_ARGS& a, const char* v) {
    long n = 0;
    if (!ParseWhole(v, 1, kMaxJobs, n))
        return "--jobs needs a whole number from 1 to " + std::to_string(kMaxJobs) + ", not '" + v +
               "'";
    a.jobs = int(n);
    return {};
}

// One row of the option table. set gets null as its value for rows without bValue, so those
// setters must not read it; it returns an empty string or the message for the user.
struct ANALYSE_OPTION {
    const char* name;
    bool bValue;  // takes a value: "--name VALUE" or "--name=VALUE"
    bool bCorpus; // switches on the corpus output
    std::string (*set)(ANALYSE_ARGS&, const char* value);
};

// FindOption takes the first row that matches, and UnknownOption offers these names as
// suggestions, so a new option needs only a row here. Only a value-taking short option such as
// "-j" accepts an attached value, as in "-j4".
const ANALYSE_OPTION kOptions[] = {
    {"--seconds", true, false, SetSeconds},
    {"--locate", true, false, SetLocator},
    {"--from", true, true,
     [](ANALYSE_ARGS& a, const char* v) {
         a.sources.push_back({v, true});
         return std::string();
     }},
    {"--jobs", true, true, SetJobs},
    {"-j", true, true, SetJobs},
    {"--recursive", false, true,
     [](ANALYSE_ARGS& a, const char*) {
         a.bRecursive = true;
         return std::string();
     }},
    {"-r", false, true,
     [](ANALYSE_ARGS& a, const char*) {
         a.bRecursive = true;
         return std::string();
     }},
    {"--summary", false, true,
     [](ANALYSE_ARGS& a, const char*) {
         a.bSummary = true;
         return std::string();
     }},
};

// The option word a names ("--name", "--name=...", or "-nVALUE" for a short
// option), or null; value gets where an inline value begins in a.
const ANALYSE_OPTION* FindOption(const std::string& a, size_t& value) {
    for (const ANALYSE_OPTION& o : kOptions) {
        const size_t n = std::strlen(o.name);
        const bool lead = o.bValue && a.size() > n && a.compare(0, n, o.name) == 0;
        // value is where an inline value starts, or 0 for none; a value never starts before index
        // 2, so 0 is free. "--jobs=4" gives 7, "-j4" gives 2, and "--jobs4" gives 0 and so matches
        // no row.
        value = !lead ? 0 : a[n] == '=' ? n + 1 : n == 2 ? n : 0;
        if (a == o.name || value) return &o;
    }
    return nullptr;
}
// "unknown option 'A'", with the nearest option when one is close.
std::string UnknownOption(const std::string& a) {
    // --help is handled in ParseAnalyseArgs rather than in the table, so it is added to the
    // suggestions here.
    std::vector<std::string> names = {"--help"};
    for (const ANALYSE_OPTION& o : kOptions)
        names.push_back(o.name);
    // Only the part before any '=' is compared, so "--secnds=5" is judged as "--secnds".
    const std::string nearest = NearestWord(a.substr(0, a.find('=')), names);
    return "unknown option '" + a + "'" +
           (nearest.empty() ? "" : "; did you mean " + nearest + "?");
}
} // namespace

std::string ParseAnalyseArgs(int argc, char** argv, ANALYSE_ARGS& args) {
    // Reset first so that no field from an earlier call survives.
    args = ANALYSE_ARGS();
    bool names = false; // after "--"
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        // A lone "-" and an empty word count as names, not options, and after "--" every word
        // does.
        if (names || a == "-" || a.empty() || a[0] != '-') {
            args.sources.push_back({a, false});
            continue;
        }
        if (a == "--") {
            names = true;
        } else if (a == "--help" || a == "-h") {
            // Help wins over all the words after it, but an error in an earlier word is returned
            // first, as in "--bogus -h".
            args.bHelp = true;
            return {};
        } else {
            size_t inlineValue = 0;
            const ANALYSE_OPTION* o = FindOption(a, inlineValue);
            if (!o) return UnknownOption(a);
            const char* v = nullptr;
            if (inlineValue) {
                v = argv[i] + inlineValue;
            } else if (o->bValue) {
                // The next word is taken as the value even when it begins with '-', so "--seconds
                // -5" reports a bad number rather than a missing value.
                if (i + 1 >= argc) return std::string(o->name) + " needs a value";
                v = argv[++i];
            }
            const std::string problem = o->set(args, v);
            if (!problem.empty()) return problem;
            // Corpus mode only ever turns on: once any row with bCorpus is seen, it stays on.
            args.bCorpus = args.bCorpus || o->bCorpus;
        }
    }
    // Options alone, such as "--summary", are not enough; at least one source is needed.
    if (args.sources.empty()) return "no FILE.wav given (see --help)";
    // Two or more sources, or a single list, also select corpus output; a single plain source that
    // is a folder is caught later by RunAnalyse.
    args.bCorpus = args.bCorpus || args.sources.size() > 1 || args.sources[0].bList;
    return {};
}
