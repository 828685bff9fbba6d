// Changing the sample rate of mono samples with the very-high-quality
// resampler of libsoxr (linear phase, 28-bit precision): the output holds
// exactly OutputLength samples, time-aligned with the input. RESAMPLER_STREAM
// does the same a block at a time, in memory of one block whatever the
// length; its output is the same as that of one call on the whole input.
#pragma once
#include "base/Export.h"
#include <cstddef>
#include <cstdint>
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

class VOK_API RESAMPLER_STREAM {
  public:
    RESAMPLER_STREAM() = default;
    RESAMPLER_STREAM(const RESAMPLER_STREAM&) = delete;
    RESAMPLER_STREAM& operator=(const RESAMPLER_STREAM&) = delete;
    ~RESAMPLER_STREAM();

    // Starts a stream of inLength samples at inRate. 1, or 0 with why.
    int Start(double inRate, double outRate, uint64_t inLength, std::string* why = nullptr);
    // Resamples the next n samples of in into out (replacing its content);
    // with last, also the filter's tail, so that the outputs of all calls
    // hold exactly OutputLength(inLength) samples. 1, or 0 with why.
    int Push(const double* in, size_t n, bool last, std::vector<double>& out,
             std::string* why = nullptr);

  private:
    void Take(const std::vector<double>& got, size_t n, std::vector<double>& out);
    void* m_soxr = nullptr;
    double m_fRatio = 1.0;
    uint64_t m_nWant = 0, m_nGiven = 0;
    std::vector<double> m_block;
};
