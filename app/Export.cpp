// `vokrec export`: writes a recording session as a dataset for a training or
// alignment tool (DATASET_EXPORT), with a progress line on a terminal and a
// JSON summary on standard output.
#include "Export.h"

#include "AnalyseProgress.h"
#include "ExportArgs.h"
#include "ExportSummary.h"
#include "session/PromptScript.h"

#include <cstdio>
#include <new>
#include <unistd.h>

namespace {
int Fail(const std::string& what, int status) {
    std::fprintf(stderr, "vokrec export: %s\n", what.c_str());
    return status;
}

// The texts of the script args names, by item file. Empty on success, else
// what is wrong with the script.
std::string ReadScript(EXPORT_ARGS& args) {
    PromptScript script;
    PROMPT_FORMAT format = PROMPT_AUTO;
    if (!args.strScriptFormat.empty() && !PromptScript::FormatByName(args.strScriptFormat, format))
        return "--script-format needs tsv, pipe or csv, not '" + args.strScriptFormat + "'";
    script.SetFormat(format);
    if (!script.ReadFile(args.strScript)) return args.strScript + ":\n" + script.Report();
    for (const PROMPT_ITEM& item : script.Items())
        args.options.scriptTexts[item.strFile] = item.strText;
    return {};
}

int Export(int argc, char** argv) {
    EXPORT_ARGS args;
    const std::string problem = ParseExportArgs(argc, argv, args);
    if (args.bHelp) {
        std::fputs(kExportHelp, stdout);
        return 0;
    }
    if (!problem.empty()) return Fail(problem, 2);
    if (!args.strScript.empty())
        if (const std::string bad = ReadScript(args); !bad.empty()) return Fail(bad, 2);

    ANALYSE_PROGRESS progress(0, isatty(STDERR_FILENO), stderr, "items", std::chrono::seconds(1));
    DATASET_RESULT result;
    const int status = DATASET_EXPORT::Run(args.options, result, [&](size_t done, size_t total) {
        progress.SetTotal(total);
        progress.SetDone(done);
        progress.Draw(done == total);
    });
    progress.Clear();
    if (status != DATASET_EXPORT::kDone) return Fail(result.strError, status);
    std::fputs(ExportSummary(args.options, result).c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return Fail("cannot write the summary", 1);
    return 0;
}
} // namespace

int RunExport(int argc, char** argv) {
    try {
        return Export(argc, argv);
    } catch (const std::bad_alloc&) { // never an abort: the export is not made
        return Fail("not enough memory", 1);
    }
}
