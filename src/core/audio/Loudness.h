// Loudness of mono samples after EBU R128 (libebur128): the integrated
// loudness in LUFS and the true peak in dBTP, and the gain that brings an
// item to a target loudness without letting its true peak pass a ceiling.
// LOUDNESS_STREAM measures a block at a time, in memory of one block.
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

class VOK_API LOUDNESS_STREAM {
  public:
    LOUDNESS_STREAM() = default;
    LOUDNESS_STREAM(const LOUDNESS_STREAM&) = delete;
    LOUDNESS_STREAM& operator=(const LOUDNESS_STREAM&) = delete;
    ~LOUDNESS_STREAM();
    // 1, or 0 with why when the meter cannot run at rate.
    int Start(unsigned rate, std::string* why = nullptr);
    // Adds the next n samples. 1, or 0 with why.
    int Add(const double* samples, size_t n, std::string* why = nullptr);
    // The loudness of all samples added. 1, or 0 with why.
    int Finish(LOUDNESS& result, std::string* why = nullptr);

  private:
    void* m_state = nullptr;
};
