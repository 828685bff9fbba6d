/*
 * Holds a channel's signed 16-bit raw counts in a global-memory block and turns them into values
 * through the channel's ADCHANINFO. Single reads go through GetRawVal and GetVal. The range
 * reductions (largest magnitude, sum, peak) are templates over the sample pointer, so the 8-bit
 * wave channel can run the same loops on its own bytes. GetRapidValRng clamps a range to the
 * channel and chooses among them by pixel mode.
 */
#include "channels/SoftChanAD.h"

#include "base/MessageBox.h"
#include "support/NumUtil.h"

#include <cmath>
#include <cstdint>

IMPLEMENT_DYNCREATE(SOFTCHAN_AD, SOFTCHAN)

SOFTCHAN_AD::SOFTCHAN_AD(int chan, long nel, float dt, const ADCHANINFO* pInfo)
    : SOFTCHAN(chan, -1, nel, dt, 0, 1.0f, 1.0f, 0) {
    if (pInfo) info = *pInfo;
    // A negative count asks for an empty block.
    long n = nel > 0 ? nel : 0;
    // A size the block cannot count fails like any other allocation, before it
    // could wrap to a small block.
    const uint64_t bytes = uint64_t(n) * 4u;
    // Example: nel = 2^30 needs 2^32 bytes, one more than the block can count, so it is refused
    // here and the channel is left without storage.
    if (bytes > UINT32_MAX) {
        mem.Free();
        AfxMessageBox("Memory Allocation Error: GMEM", MB_OK);
        AfxMessageBox("Error Allocating Memory for Channel", MB_OK);
    } else if (!mem.Alloc(unsigned(bytes), 0)) {
        AfxMessageBox("Error Allocating Memory for Channel", MB_OK);
    }
}

float SOFTCHAN_AD::GetVal(long i) {
    // Bounded by the virtual RtnNel(), so a derived channel that counts samples rather than
    // elements is checked against its own length.
    if (i < 0 || i >= RtnNel()) return NO_VAL;
    return info.RawToValue(GetRawVal(i));
}

int SOFTCHAN_AD::GetRawVal(long i) {
    // Out of range or without storage, the raw count is 32767.
    if (i < 0 || i >= nNel || !mem.GetPtr()) return 32767;
    int v = static_cast<const int16_t*>(mem.GetPtr())[i];
    // The count is widened to int first, so folding -32768 gives 32768 without overflow.
    if (bAbs && v < 0) v = -v;
    return v;
}

template <typename S> float SOFTCHAN_AD::MaxAbsOf(const S* p, long a, long b) {
    long n = RtnNel();
    if (n < 1 || !p) return 0.0f;
    // A negative start selects the whole channel and replaces b as well.
    if (a < 0) {
        a = 0;
        b = n - 1;
    }
    if (b > n - 1) b = n - 1;
    int lo = 30000, hi = -30000;
    for (long i = a; i <= b; ++i) {
        int c = p[i];
        if (c < lo) lo = c;
        if (c > hi) hi = c;
    }
    float v1 = std::fabs(info.RawToValue(lo)), v2 = std::fabs(info.RawToValue(hi));
    return v1 > v2 ? v1 : v2;
}

template <typename S>
float SOFTCHAN_AD::SumOf(const S* p, long a, long b, float step, int absolute) {
    long n = RtnNel();
    if (a > b || !p || n < 1) return 0.0f;
    // z is the raw count that lands on zero after offset and zero shift. Example: offset 0.5,
    // resolution 0.1, nZero 2048 gives z = 2053, so a count of 2063 adds 10.
    int z = Round(info.fOffset / info.fResolution) + info.nZero;
    double s = 0.0;
    for (long i = a; i <= b; ++i) {
        int d = int(p[StepIndex(i, step, n)]) - z;
        s += absolute && d < 0 ? -d : d;
    }
    // The summed counts are scaled once here rather than per sample.
    return float(s) * info.fGain * info.fResolution;
}

template <typename S> float SOFTCHAN_AD::PeakOf(const S* p, long a, long b, float step) {
    long n = RtnNel();
    if (!p || n < 1) return 0.0f;
    int lo = 30000, hi = -30000;
    for (long i = a; i <= b; ++i) {
        int c = p[StepIndex(i, step, n)];
        if (c < lo) lo = c;
        if (c > hi) hi = c;
    }
    float vmin = info.RawToValue(lo), vmax = info.RawToValue(hi);
    // Returns the signed extreme with the larger magnitude; on a tie the minimum wins.
    return std::fabs(vmin) >= std::fabs(vmax) ? vmin : vmax;
}

// Instantiated explicitly for byte samples, which are used outside this file; the 16-bit forms
// come from the calls below.
template float SOFTCHAN_AD::MaxAbsOf(const uint8_t*, long, long);
template float SOFTCHAN_AD::SumOf(const uint8_t*, long, long, float, int);
template float SOFTCHAN_AD::PeakOf(const uint8_t*, long, long, float);

float SOFTCHAN_AD::GetMaxAbsVal(long a, long b) {
    return MaxAbsOf(static_cast<const int16_t*>(mem.GetPtr()), a, b);
}

float SOFTCHAN_AD::GetRapidSumRng(long a, long b, float step, int absolute) {
    return SumOf(static_cast<const int16_t*>(mem.GetPtr()), a, b, step, absolute);
}

float SOFTCHAN_AD::GetRapidPeakRng(long a, long b, float step) {
    return PeakOf(static_cast<const int16_t*>(mem.GetPtr()), a, b, step);
}

float SOFTCHAN_AD::GetRapidValRng(long a, long b, float step, PIXMODE mode, int absolute) {
    long last = RtnNel() - 1;
    if (last < 0) return 0.0f;
    // Example: with last = 99, a = -5 and b = 200 become 0 and 99; when b < a, the range shrinks
    // to the single element a.
    if (a < 0) a = 0;
    if (a > last) a = last;
    if (b > last) b = last;
    if (b < a) b = a;
    switch (mode) {
    case PIX_FIRST:
        // GetVal handles an index beyond the channel by returning NO_VAL.
        return GetVal(long(float(a) * step));
    case PIX_PEAK:
        return GetRapidPeakRng(a, b, step);
    case PIX_MEAN:
        // Divides by the number of range positions. Example: a = 10, b = 19 gives a mean over 10.
        return GetRapidSumRng(a, b, step, absolute) / float(b - a + 1);
    default:
        // Any other mode yields 0.
        return 0.0f;
    }
}
