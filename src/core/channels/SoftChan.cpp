/*
 * Implements the converter between raw counts and values, and the derived channel. A derived
 * channel reads its source at index i·fRatio, then applies fabs when bAbs is set and multiplies by
 * fScale. The range queries are forwarded to the source with the step scaled by fRatio.
 * OnAddToList must run after the list sets pSrc, so that the element count and start time follow
 * the source. Time lookups convert between times and indices through fT0 and fDt.
 */
#include "channels/SoftChan.h"

#include <cmath>

IMPLEMENT_DYNAMIC(SOFTCHAN, CObject)

void ADCHANINFO::SetRange(float lo, float hi, int counts, int zero) {
    // For example, lo -5, hi 5 and 4096 counts give a resolution of 10/4096 ≈ 0.00244 volts per
    // count.
    fResolution = (hi - lo) / float(counts);
    nZero = zero;
}

int ADCHANINFO::VoltsToRaw(float v, int withZero) const {
    // Truncated toward zero; a quotient beyond int (or NaN, from a zero
    // resolution) is held at the nearest representable count instead of being
    // undefined.
    const double q = double(v / fResolution);
    long long r = 0;
    if (q >= 2147483647.0)
        r = 2147483647LL;
    else if (q <= -2147483648.0)
        r = -2147483648LL;
    else if (q == q)
        r = static_cast<long long>(q);
    // The zero offset is added after the clamp, so the sum is clamped again.
    if (withZero) r += nZero;
    if (r > 2147483647LL) r = 2147483647LL;
    if (r < -2147483648LL) r = -2147483648LL;
    return int(r);
}

int ADCHANINFO::ValueToRaw(float value) const {
    // Inverts RawToValue: value / fGain + fOffset gives volts, and VoltsToRaw adds nZero back.
    return VoltsToRaw(value / fGain + fOffset, 1);
}

SOFTCHAN::SOFTCHAN()
    : nChan(255), nSrcChan(255), nNel(0), fDt(1.0f), bAbs(0), fRatio(1.0f), fScale(1.0f),
      nPixMode(0) {}

SOFTCHAN::SOFTCHAN(int chan, int srcChan, long nel, float dt, int abs, float ratio, float scale,
                   int pixMode)
    : nChan(chan), nSrcChan(srcChan), nNel(int(nel)), fDt(dt), bAbs(abs), fRatio(ratio),
      fScale(scale), nPixMode(pixMode) {}

void SOFTCHAN::OnAddToList() {
    if (!pSrc) return;
    fDt = pSrc->fDt;
    // Rounds the element count up: a 1000-element source with ratio 3 gives 1000/3 + 0.999 =
    // 334.3, so 334 elements.
    nNel = int(double(pSrc->RtnNel()) / fRatio + 0.999);
    fT0 = pSrc->fT0 / fRatio;
}

float SOFTCHAN::GetVal(long i) {
    // An index outside the channel returns the NO_VAL marker instead of reading the source.
    if (i < 0 || i >= RtnNel()) return NO_VAL;
    if (!pSrc) return 0.0f;
    // The source index is truncated: i = 5 with ratio 1.5 reads source index 7.
    float v = pSrc->GetVal(long(float(i) * fRatio));
    if (bAbs && v < 0) v = -v;
    return v * fScale;
}

int SOFTCHAN::GetRawVal(long i) {
    if (!pSrc) return 0;
    int r = pSrc->GetRawVal(long(float(i) * fRatio));
    // Here the scale is applied before the absolute value, and the index is not range-checked.
    int v = int(float(r) * fScale);
    if (bAbs && v < 0) v = -v;
    return v;
}

float SOFTCHAN::GetMaxAbsVal(long a, long b) {
    if (!pSrc) return 0.0f;
    // A negative start selects the whole channel, whatever b is.
    if (a < 0) {
        a = 0;
        b = RtnNel() - 1;
    }
    float m = 0.0f;
    for (long i = a; i <= b; ++i) {
        float v = std::fabs(GetVal(i));
        if (v > m) m = v;
    }
    return m;
}

float SOFTCHAN::GetSumVal(long a, long b, int absolute) {
    float s = 0.0f;
    for (long i = a; i <= b; ++i) {
        float v = GetVal(i);
        s += absolute ? std::fabs(v) : v;
    }
    return s;
}

float SOFTCHAN::GetRapidSumRng(long a, long b, float step, int absolute) {
    if (!pSrc) return 0.0f;
    return pSrc->GetRapidSumRng(a, b, step * fRatio, absolute) * fScale;
}

float SOFTCHAN::GetRapidPeakRng(long a, long b, float step) {
    if (!pSrc) return 0.0f;
    return pSrc->GetRapidPeakRng(a, b, step * fRatio) * fScale;
}

float SOFTCHAN::GetRapidValRng(long a, long b, float step, PIXMODE mode, int absolute) {
    if (!pSrc) return 0.0f;
    // The channel's own bAbs is passed down to the source's absolute flag. The result is also made
    // non-negative here.
    float r = pSrc->GetRapidValRng(a, b, step * fRatio, mode, absolute || bAbs) * fScale;
    if (bAbs && r < 0) r = -r;
    return r;
}

int SOFTCHAN::IsNoVal(float v) {
    return IsNoValue(v);
}

std::string SOFTCHAN::GetName() {
    // An explicit name wins; otherwise the source's name is used.
    if (!strName.empty()) return strName;
    return pSrc ? pSrc->GetName() : std::string();
}

std::string SOFTCHAN::GetXUnits() {
    return "Sec";
}

std::string SOFTCHAN::GetUnits() {
    return pSrc ? pSrc->GetUnits() : std::string();
}

std::string SOFTCHAN::GetXLabel() {
    return "Time";
}

long SOFTCHAN::IndexOfTime(float t) const {
    // The index is nudged 0.0001 away from zero before truncation, so a time on a sample is not
    // lost to float error. For example, t = 0.3 with dt = 0.1 gives x = 2.9999998, which becomes
    // 3.0000998 and index 3.
    float x = (t - fT0) / fDt;
    if (x <= 0)
        x -= 0.0001f;
    else
        x += 0.0001f;
    return long(x);
}

float SOFTCHAN::GetValAtTime(float t) {
    long i = IndexOfTime(t);
    if (i < 0 || i >= RtnNel()) return NO_VAL;
    float y0 = GetVal(i);
    float e = t - TimeOfIndex(i);
    // A time within 0.0001·fDt of sample i returns that sample exactly.
    if (std::fabs(e) / fDt < 0.0001f) return y0;
    // The last element has no right neighbour (RtnNel, so two-per-element kinds interpolate
    // to their end).
    if (i + 1 >= RtnNel()) return y0;
    float y1 = GetVal(i + 1);
    if (std::fabs(t - TimeOfIndex(i + 1)) / fDt < 0.0001f) return y1;
    // Linear interpolation: with dt 0.1, y0 = 2, y1 = 4 and e = 0.025, the result is 2 + 2·0.25 =
    // 2.5.
    return y0 + (y1 - y0) * e / fDt;
}
