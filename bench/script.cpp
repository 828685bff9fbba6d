// Opening a 10,000-line prompt script: reading it (tsv, and csv with quoted
// cells), and the record dialog from construction to its first paint with
// the script's items in the list and the first prompt in its pane.
#include "BenchSupport.h"
#include "dialog/DlgRecord.h"
#include "session/PromptScript.h"

#include <QDialog>
#include <QImage>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
constexpr int kLines = 10000;

// kLines items, a sentence of about 60 characters each, every tenth Chinese
// and every tenth Arabic.
std::string MakeScript(bool csv) {
    std::string text = csv ? "id,text\r\n" : "# instructions: Read each sentence aloud.\n";
    for (int i = 0; i < kLines; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "utt%05d", i);
        std::string sentence = i % 10 == 3   ? "\xE4\xBB\x8A\xE5\xA4\xA9\xE5\xA4\xA9\xE6\xB0\x94\xE5\xBE\x88\xE5\xA5\xBD"
                               : i % 10 == 7 ? "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD9\x83\xD9\x85"
                                             : "The birch canoe slid on the smooth planks, number " +
                                                   std::to_string(i) + ".";
        text += csv ? std::string(id) + ",\"" + sentence + "\"\r\n" : std::string(id) + "\t" + sentence + "\n";
    }
    return text;
}

void BM_ParseScript(benchmark::State& state) {
    const bool csv = state.range(0) == 1;
    const std::string text = MakeScript(csv);
    for (auto _ : state) {
        PromptScript s;
        if (!s.Parse(text, csv)) state.SkipWithError(s.Report().c_str());
        benchmark::DoNotOptimize(s.Items().data());
    }
    state.SetLabel(csv ? "csv" : "tsv");
}
BENCHMARK(BM_ParseScript)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Read, then the dialog built, filled and painted once at 1280x800.
void BM_OpenScriptFirstPaint(benchmark::State& state) {
    const std::string text = MakeScript(false);
    const std::string folder = "/tmp/vok-bench-script-" + std::to_string(getpid());
    mkdir(folder.c_str(), 0700);
    for (auto _ : state) {
        PromptScript s;
        s.Parse(text);
        DlgRecord d(folder.c_str(), nullptr, 0);
        d.SetScript(s.Items(), s.Instructions());
        QTimer::singleShot(0, [&d] {
            QImage img = d.GetSafeHwnd()->grab().toImage();
            benchmark::DoNotOptimize(img.constBits());
            d.EndDialog(IDCANCEL);
        });
        d.DoModal();
    }
    rmdir(folder.c_str());
}
BENCHMARK(BM_OpenScriptFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

int main(int argc, char** argv) {
    return bench::RunWithWindows(argc, argv);
}
