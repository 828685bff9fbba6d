#include "audio/Loudness.h"
#include <cmath>
#include <ebur128.h>

int LOUDNESS_METER::Measure(const std::vector<double>& samples, unsigned rate, LOUDNESS& result,
                            std::string* why) {
    result = LOUDNESS();
    ebur128_state* st = ebur128_init(1, rate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    if (!st) {
        if (why) *why = "the loudness meter cannot start at " + std::to_string(rate) + " Hz";
        return 0;
    }
    double peak = 0.0;
    const bool ok = ebur128_add_frames_double(st, samples.data(), samples.size()) == EBUR128_SUCCESS &&
                    ebur128_loudness_global(st, &result.fIntegrated) == EBUR128_SUCCESS &&
                    ebur128_true_peak(st, 0, &peak) == EBUR128_SUCCESS;
    ebur128_destroy(&st);
    if (!ok) {
        if (why) *why = "the loudness meter failed";
        return 0;
    }
    result.fTruePeak = peak > 0.0 ? 20.0 * std::log10(peak) : -HUGE_VAL;
    return 1;
}

LOUDNESS_GAIN LOUDNESS_METER::GainFor(const LOUDNESS& measured, double target, double ceiling) {
    LOUDNESS_GAIN g;
    g.fGainDb = target - measured.fIntegrated;
    if (std::isfinite(measured.fTruePeak) && measured.fTruePeak + g.fGainDb > ceiling) {
        g.fGainDb = ceiling - measured.fTruePeak;
        g.bLimited = true;
    }
    return g;
}
