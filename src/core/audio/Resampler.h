// Changing the sample rate of mono samples with the very-high-quality
// resampler of libsoxr (linear phase, 28-bit precision): the output holds
// exactly OutputLength samples, time-aligned with the input.
#pragma once
#include "base/Export.h"
#include <cstddef>
#include <string>
#include <vector>

class VOK_API RESAMPLER {
  public:
    // Samples at outRate that span n samples at inRate: n * outRate / inRate,
    // rounded to the nearest whole sample.
    static size_t OutputLength(size_t n, double inRate, double outRate);
    // Resamples in into out. 1 on success; 0 with the resampler's reason in
    // why (when given).
    static int Resample(const std::vector<double>& in, double inRate, double outRate,
                        std::vector<double>& out, std::string* why = nullptr);
};
