#include "audio/Resampler.h"
#include <cmath>
#include <soxr.h>

size_t RESAMPLER::OutputLength(size_t n, double inRate, double outRate) {
    return size_t(std::llround(double(n) * outRate / inRate));
}

int RESAMPLER::Resample(const std::vector<double>& in, double inRate, double outRate,
                        std::vector<double>& out, std::string* why) {
    out.clear();
    if (!(inRate > 0.0) || !(outRate > 0.0)) {
        if (why) *why = "a sample rate is not positive";
        return 0;
    }
    if (inRate == outRate) {
        out = in;
        return 1;
    }
    const size_t want = OutputLength(in.size(), inRate, outRate);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    soxr_error_t err = nullptr;
    soxr_t s = soxr_create(inRate, outRate, 1, &err, &io, &quality, nullptr);
    if (!s) {
        if (why) *why = err ? err : "the resampler cannot start";
        return 0;
    }
    // All the input, then empty calls that flush the filter's tail.
    out.resize(want + 64);
    size_t inDone = 0, have = 0;
    err = soxr_process(s, in.data(), in.size(), &inDone, out.data(), out.size(), &have);
    while (!err && have < out.size()) {
        size_t got = 0;
        err = soxr_process(s, nullptr, 0, nullptr, out.data() + have, out.size() - have, &got);
        if (got == 0) break;
        have += got;
    }
    soxr_delete(s);
    if (err) {
        if (why) *why = err;
        out.clear();
        return 0;
    }
    out.resize(have);
    out.resize(want, 0.0); // the filter's output is cut or completed to the exact span
    return 1;
}
