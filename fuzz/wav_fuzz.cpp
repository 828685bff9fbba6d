// Feeds arbitrary bytes to the WAV loader: it must fail cleanly or return a
// consistent result, without crashes, undefined behaviour, leaks or reads
// beyond the image. A file the analysis takes is analysed with both speech
// locators: whatever the samples, the markers stay within them.
#include "audio/WavReader.h"
#include "locate/AnalyseFile.h"
#include "locate/RecordOptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
void Analyse(const WAVReader& r) {
    if (!AnalyseFormatProblem(r.IsPcm(), r.wFormatTag, r.nChannels, r.wBitsPerSample,
                              r.nSamplesPerSec)
             .empty())
        return;
    const size_t n = r.data.size() / (r.wBitsPerSample / 8u);
    std::vector<int16_t> wide(r.wBitsPerSample == 16 ? n : 0);
    if (!wide.empty()) std::memcpy(wide.data(), r.data.data(), n * 2);
    for (int locator : {LOCATOR_SPEC, LOCATOR_REFINED}) {
        const ANALYSE_RESULT a =
            r.wBitsPerSample == 16
                ? AnalyseSamples(wide.data(), n, r.nSamplesPerSec, 0, locator)
                : AnalyseSamples(r.data.data(), n, r.nSamplesPerSec, 0, locator);
        if (!a.error.empty() || n == 0) continue;
        if (a.startSample < 0 || a.startSample > a.endSample || size_t(a.endSample) >= n)
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WAVReader r;
    // A small limit as well as none, so that both the cut and the full read run.
    for (uint32_t limit : {uint32_t(64), UINT32_MAX}) {
        if (!r.LoadBytes(data, size, limit)) {
            if (r.Error().empty()) std::abort(); // every failure names its reason
            continue;
        }
        // What was read lies inside the image and inside what the chunk declares.
        if (r.data.size() > size || r.data.size() > r.nDataBytes || r.data.size() > limit)
            std::abort();
        if (r.nDataBytes > size) std::abort();
        // Touch every byte so that a bad buffer shows up under the sanitizers.
        unsigned sum = r.IsPcm() ? 1u : 0u;
        for (uint8_t b : r.data)
            sum += b;
        volatile unsigned sink = sum;
        (void)sink;
        if (limit == UINT32_MAX) Analyse(r);
    }
    return 0;
}
