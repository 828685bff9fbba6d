/*
 * Wraps libebur128 in a one-channel stream held as an opaque state pointer. Start creates the
 * state, Add feeds frames, Finish reads integrated loudness and true peak, and the destructor
 * frees the state. LOUDNESS_METER::Measure runs that sequence over one vector and stops at the
 * first failing step, leaving its reason in why; GainFor derives the correction gain from the
 * result.
 */
#include "audio/Loudness.h"
#include <cmath>
#include <ebur128.h>

namespace {
int Failed(const std::string& reason, std::string* why) {
    if (why) *why = reason;
    return 0;
}
} // namespace

int LOUDNESS_METER::Measure(const std::vector<double>& samples, unsigned rate, LOUDNESS& result,
                            std::string* why) {
    result = LOUDNESS();
    LOUDNESS_STREAM meter;
    return meter.Start(rate, why) && meter.Add(samples.data(), samples.size(), why) &&
           meter.Finish(result, why);
}

LOUDNESS_STREAM::~LOUDNESS_STREAM() {
    auto* st = static_cast<ebur128_state*>(m_state);
    // ebur128_destroy takes the pointer's address, hence the local copy.
    if (st) ebur128_destroy(&st);
}

int LOUDNESS_STREAM::Start(unsigned rate, std::string* why) {
    m_state = ebur128_init(1, rate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    if (!m_state)
        return Failed("the loudness meter cannot start at " + std::to_string(rate) + " Hz", why);
    return 1;
}

int LOUDNESS_STREAM::Add(const double* samples, size_t n, std::string* why) {
    auto* st = static_cast<ebur128_state*>(m_state);
    if (!st || ebur128_add_frames_double(st, samples, n) != EBUR128_SUCCESS)
        return Failed("the loudness meter failed", why);
    return 1;
}

int LOUDNESS_STREAM::Finish(LOUDNESS& result, std::string* why) {
    auto* st = static_cast<ebur128_state*>(m_state);
    double peak = 0.0;
    if (!st || ebur128_loudness_global(st, &result.fIntegrated) != EBUR128_SUCCESS ||
        ebur128_true_peak(st, 0, &peak) != EBUR128_SUCCESS)
        return Failed("the loudness meter failed", why);
    // The library's true peak is a linear factor. Zero becomes -infinity dBTP, which GainFor
    // treats as nothing to limit.
    result.fTruePeak = peak > 0.0 ? 20.0 * std::log10(peak) : -HUGE_VAL;
    return 1;
}

LOUDNESS_GAIN LOUDNESS_METER::GainFor(const LOUDNESS& measured, double target, double ceiling) {
    LOUDNESS_GAIN g;
    g.fGainDb = target - measured.fIntegrated;
    // Example: at -30 LUFS with target -23, the gain is +7 dB. A true peak of -5 dBTP would then
    // reach +2, above -1, so the gain drops to 4 dB and is marked limited.
    if (std::isfinite(measured.fTruePeak) && measured.fTruePeak + g.fGainDb > ceiling) {
        g.fGainDb = ceiling - measured.fTruePeak;
        g.bLimited = true;
    }
    return g;
}
