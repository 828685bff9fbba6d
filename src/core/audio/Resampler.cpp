/*
 * Changes the sample rate of mono double samples through libsoxr. Resample copies the input when
 * the two rates are equal, and otherwise runs one RESAMPLER_STREAM over the whole input in a
 * single final Push. Start creates the soxr object and fixes the number of output samples wanted
 * from the announced input length; Push relies on that object. Each Push feeds its input through a
 * reusable block buffer, and Take caps what is appended, so the output never exceeds that number;
 * the final Push flushes the filter and pads with zeros up to it.
 */
#include "audio/Resampler.h"
#include <algorithm>
#include <cmath>
#include <soxr.h>

// Example: 1000 samples from 44100 to 48000 Hz give 1088.435..., rounded to 1088.
size_t RESAMPLER::OutputLength(size_t n, double inRate, double outRate) {
    return size_t(std::llround(double(n) * outRate / inRate));
}

int RESAMPLER::Resample(const std::vector<double>& in, double inRate, double outRate,
                        std::vector<double>& out, std::string* why) {
    out.clear();
    // Only equal positive rates skip libsoxr; zero or negative rates fall through so that Start
    // reports them in why.
    if (inRate == outRate && inRate > 0.0) {
        out = in;
        return 1;
    }
    RESAMPLER_STREAM s;
    if (!s.Start(inRate, outRate, in.size(), why)) return 0;
    return s.Push(in.data(), in.size(), true, out, why);
}

RESAMPLER_STREAM::~RESAMPLER_STREAM() {
    if (m_soxr) soxr_delete(soxr_t(m_soxr));
}

int RESAMPLER_STREAM::Start(double inRate, double outRate, uint64_t inLength, std::string* why) {
    if (!(inRate > 0.0) || !(outRate > 0.0)) {
        if (why) *why = "a sample rate is not positive";
        return 0;
    }
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    soxr_error_t err = nullptr;
    m_soxr = soxr_create(inRate, outRate, 1, &err, &io, &quality, nullptr);
    if (!m_soxr) {
        if (why) *why = err ? err : "the resampler cannot start";
        return 0;
    }
    // The ratio only sizes the output block in Push.
    m_fRatio = outRate / inRate;
    m_nWant = RESAMPLER::OutputLength(size_t(inLength), inRate, outRate);
    m_nGiven = 0;
    return 1;
}

// Appends the first n samples of got to out, as far as the span asks.
void RESAMPLER_STREAM::Take(const std::vector<double>& got, size_t n, std::vector<double>& out) {
    // Caps n at what is still owed, so output beyond the span from the input's length is dropped.
    n = size_t(std::min<uint64_t>(n, m_nWant - m_nGiven));
    out.insert(out.end(), got.begin(), got.begin() + long(n));
    m_nGiven += n;
}

int RESAMPLER_STREAM::Push(const double* in, size_t n, bool last, std::vector<double>& out,
                           std::string* why) {
    out.clear();
    soxr_t s = soxr_t(m_soxr);
    // Room for the output of at least 1024 input samples plus 256 spare; e.g. n 4410 from 44100 to
    // 48000 Hz gives 4800 + 256 = 5056 samples.
    m_block.resize(size_t(double(std::max<size_t>(n, 1024)) * m_fRatio) + 256);
    soxr_error_t err = nullptr;
    while (!err && n > 0) { // all the input, in as many calls as the block needs
        size_t used = 0, got = 0;
        err = soxr_process(s, in, n, &used, m_block.data(), m_block.size(), &got);
        Take(m_block, got, out);
        in += used;
        n -= used;
        // Neither input taken nor output given: stop instead of looping forever.
        if (!err && used == 0 && got == 0) break;
    }
    while (!err && last && m_nGiven < m_nWant) { // empty calls flush the filter's tail
        size_t got = 0;
        err = soxr_process(s, nullptr, 0, nullptr, m_block.data(), m_block.size(), &got);
        // The tail is exhausted once soxr yields nothing more.
        if (got == 0) break;
        Take(m_block, got, out);
    }
    if (err) {
        if (why) *why = err;
        // On an error none of this call's output is returned.
        out.clear();
        return 0;
    }
    if (last && m_nGiven < m_nWant) { // completed to the exact span
        out.resize(out.size() + size_t(m_nWant - m_nGiven), 0.0);
        m_nGiven = m_nWant;
    }
    return 1;
}
