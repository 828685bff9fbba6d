/*
 * Converts between raw little-endian integer PCM or 32-bit float bytes and doubles scaled to full
 * scale 1, and builds the matching mono WAVEFORMATEX. DecodePcm and EncodePcm both clear their
 * output first and return false, leaving it empty, for a format they do not take. Decoding accepts
 * integer widths of 1 to 4 bytes; encoding accepts only 16- or 24-bit integers or float.
 */
#include "audio/PcmSamples.h"
#include <cmath>
#include <cstring>

namespace {
// Full scale of an integer sample of bits: 2^(bits - 1).
double Scale(int bits) {
    return std::ldexp(1.0, bits - 1);
}

int32_t SignedLe(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    const int unused = 32 - 8 * bytes; // sign-extend from the top byte
    // Shifting the top byte into bit 31 and back sign-extends. For 24-bit bytes FF FF FF, the left
    // shift gives -256 as int32 and the right shift gives -1.
    return int32_t(v << unused) >> unused;
}
} // namespace

WAVEFORMATEX MonoWaveFormat(uint32_t rate, PCM_FORMAT format) {
    const uint16_t bytes = uint16_t(format.bFloat ? 4 : format.nBits / 8);
    const uint16_t tag = format.bFloat ? uint16_t(WAVE_FORMAT_IEEE_FLOAT) : uint16_t(WAVE_FORMAT_PCM);
    return WAVEFORMATEX{tag,
                        1,
                        rate,
                        rate * bytes,
                        bytes,
                        uint16_t(format.bFloat ? 32 : format.nBits),
                        0};
}

bool DecodePcm(const uint8_t* bytes, size_t size, PCM_FORMAT format, std::vector<double>& out) {
    out.clear();
    const int width = format.bFloat ? 4 : format.nBits / 8;
    if (format.bFloat ? format.nBits != 32
                      : (format.nBits % 8 != 0 || width < 1 || width > 4))
        return false;
    // Trailing bytes short of a whole sample are ignored.
    const size_t n = size / size_t(width);
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = bytes + i * size_t(width);
        if (format.bFloat) {
            float f;
            std::memcpy(&f, p, 4); // little-endian host
            out[i] = std::isfinite(f) ? double(f) : 0.0;
        } else if (width == 1) {
            // 8-bit samples are unsigned, so 128 decodes to 0 and 0 decodes to -1.
            out[i] = (double(p[0]) - 128.0) / 128.0;
        } else {
            out[i] = double(SignedLe(p, width)) / Scale(format.nBits);
        }
    }
    return true;
}

bool EncodePcm(const std::vector<double>& samples, PCM_FORMAT format, std::vector<uint8_t>& out,
               size_t* held) {
    out.clear();
    if (held) *held = 0;
    if (format.bFloat ? format.nBits != 32 : format.nBits != 16 && format.nBits != 24)
        return false;
    const int width = format.bFloat ? 4 : format.nBits / 8;
    out.resize(samples.size() * size_t(width));
    const double scale = Scale(format.nBits), lo = -scale, hi = scale - 1.0;
    size_t clamped = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        uint8_t* p = out.data() + i * size_t(width);
        if (format.bFloat) {
            const float f = float(samples[i]);
            std::memcpy(p, &f, 4);
            continue;
        }
        // Example at 16 bits: 1.0 scales to 32768, above hi 32767, so it is stored as 32767 and
        // counted in held. -1.0 gives -32768, which fits.
        double v = std::nearbyint(samples[i] * scale);
        if (v < lo || v > hi) {
            ++clamped;
            v = v < lo ? lo : hi;
        }
        const uint32_t u = uint32_t(int32_t(v));
        for (int b = 0; b < width; ++b)
            p[b] = uint8_t(u >> (8 * b));
    }
    if (held) *held = clamped;
    return true;
}
