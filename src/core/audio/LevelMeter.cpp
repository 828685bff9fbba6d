/*
 * Measures blocks of 8- or 16-bit samples into peak, RMS and clipping, and LEVEL_METER accumulates
 * these measurements across a take. Start resets every field and fixes rate and bits. Each Feed
 * then measures one buffer, ages the peak hold by the buffer's duration, and adds the block's
 * peak, clip flag, count and weighted mean square to the take totals that Take turns back into a
 * LEVEL.
 */
#include "audio/LevelMeter.h"
#include <algorithm>
#include <cmath>

namespace {
double Db(double ratio) {
    // Ratios map to 20·log10, floored at kSilenceDb: 0.5 gives about -6.02 dB, and zero gives -96.
    return ratio > 0.0 ? std::max(LEVEL_METER::kSilenceDb, 20.0 * std::log10(ratio))
                       : LEVEL_METER::kSilenceDb;
}

// Largest magnitude, sum of squares and full-scale hits of samples already
// centred on zero, over a block read by get(i).
template <typename Get> LEVEL MeasureBy(size_t count, double fullScale, Get get) {
    int peak = 0;
    uint64_t squares = 0;
    bool clipped = false;
    for (size_t i = 0; i < count; ++i) {
        const int v = get(i);
        clipped |= get.IsFullScale(v);
        const int m = v < 0 ? -v : v;
        peak = std::max(peak, m);
        squares += uint64_t(int64_t(v) * v);
    }
    LEVEL l;
    l.fPeakDb = Db(peak / fullScale);
    l.fRmsDb = count ? Db(std::sqrt(double(squares) / double(count)) / fullScale)
                     : LEVEL_METER::kSilenceDb;
    l.bClipped = clipped;
    l.fMeanSquare = count ? double(squares) / double(count) / (fullScale * fullScale) : 0.0;
    return l;
}

struct Get8 {
    const uint8_t* p;
    int operator()(size_t i) const { return int(p[i]) - 128; }
    static bool IsFullScale(int v) { return v == -128 || v == 127; }
};
struct Get16 {
    const uint8_t* p;
    // Bytes are combined little-endian whatever the host, then the 16-bit pattern is reinterpreted
    // as signed.
    int operator()(size_t i) const { return int(int16_t(uint16_t(p[2 * i] | p[2 * i + 1] << 8))); }
    static bool IsFullScale(int v) { return v == -32768 || v == 32767; }
};
} // namespace

LEVEL LEVEL_METER::Measure(const void* data, size_t count, int bits) {
    if (!data) count = 0;
    const auto* p = static_cast<const uint8_t*>(data);
    return bits == 16 ? MeasureBy(count, 32768.0, Get16{p}) : MeasureBy(count, 128.0, Get8{p});
}

void LEVEL_METER::Start(int rate, int bits) {
    *this = LEVEL_METER();
    // A nonpositive rate falls back to 11025 so that Feed's duration division stays finite.
    m_nRate = rate > 0 ? rate : 11025;
    m_nBits = bits;
}

void LEVEL_METER::Feed(const void* data, size_t count) {
    if (!data || count == 0) return;
    m_last = Measure(data, count, m_nBits);
    m_fHoldAge += double(count) / m_nRate;
    // A peak at or above the hold replaces it. Otherwise the hold lasts until more than 1.5 s of
    // samples have been fed, and then the latest peak takes over.
    if (m_last.fPeakDb >= m_fHoldDb || m_fHoldAge > kHoldSeconds) {
        m_fHoldDb = m_last.fPeakDb;
        m_fHoldAge = 0.0;
    }
    m_fTakePeakDb = std::max(m_fTakePeakDb, m_last.fPeakDb);
    m_bTakeClipped |= m_last.bClipped;
    m_nTakeSamples += count;
    // Multiplying the block's mean square by its count restores its normalised sum of squares, so
    // Take averages over samples rather than over blocks.
    m_fTakeSquares += m_last.fMeanSquare * double(count);
}

LEVEL LEVEL_METER::Take() const {
    LEVEL l;
    l.fPeakDb = m_fTakePeakDb;
    l.bClipped = m_bTakeClipped;
    l.fMeanSquare = m_nTakeSamples ? m_fTakeSquares / double(m_nTakeSamples) : 0.0;
    l.fRmsDb = Db(std::sqrt(l.fMeanSquare));
    return l;
}
