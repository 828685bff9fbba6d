// A host of the core library: checks WAV files as `vokrec analyse --locate
// refined` does for a corpus, without any window or sound library.
//
//   vokcheck FILE.wav...   prints one JSON object a line, as
//                          `vokrec analyse --locate refined FILE.wav...`
//
// Exit status 0 when every file was analysed, 1 when one failed.
#include <vokdll/locate/AnalyseFile.h>
#include <vokdll/locate/AnalyseLine.h>
#include <vokdll/locate/RecordOptions.h>

#include <cstdio>

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const ANALYSE_RESULT r = AnalyseFile(argv[i], 0, LOCATOR_REFINED);
        if (!r.error.empty()) status = 1;
        std::fputs(ResultLine(argv[i], r, true).c_str(), stdout);
    }
    return status;
}
