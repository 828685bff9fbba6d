// Loudness of mono samples after EBU R128 (libebur128): the integrated
// loudness in LUFS and the true peak in dBTP, and the gain that brings an
// item to a target loudness without letting its true peak pass a ceiling.
#pragma once
#include "base/Export.h"
#include <string>
#include <vector>

struct LOUDNESS {
    double fIntegrated = 0.0; // LUFS; -infinity when too short or too quiet to gate
    double fTruePeak = 0.0;   // dBTP; -infinity for silence
};

struct LOUDNESS_GAIN {
    double fGainDb = 0.0;
    bool bLimited = false; // the gain was lowered to keep the true peak at the ceiling
};

class VOK_API LOUDNESS_METER {
  public:
    static constexpr double kCeilingDbtp = -1.0;

    // Measures samples at rate. 1 on success; 0 with the reason in why.
    static int Measure(const std::vector<double>& samples, unsigned rate, LOUDNESS& result,
                       std::string* why = nullptr);
    // The gain that brings measured to target LUFS, lowered so that the true
    // peak stays at or below ceiling dBTP. Needs a finite integrated loudness.
    static LOUDNESS_GAIN GainFor(const LOUDNESS& measured, double target,
                                 double ceiling = kCeilingDbtp);
};
