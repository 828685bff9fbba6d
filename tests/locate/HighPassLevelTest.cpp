// The level the refined locator reads: DC and mains hum gone, speech-band
// sound kept, and the same figures whichever of its 8 lanes a frame falls in.
#include "locate/HighPassLevel.h"
#include "channels/SoftChanWave16.h"
#include "channels/SoftChanWave8.h"
#include "locate/RecordingAnalysis.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {
constexpr double kPi = 3.14159265358979323846;

// A 16-bit 48000 Hz (or 8-bit 11025 Hz) wave channel of `seconds` of signal
// (in counts around the midpoint), all of it recorded.
std::unique_ptr<SOFTCHAN_WAVE> Wave(int bits, double seconds,
                                    const std::function<double(double)>& counts) {
    const long rate = bits == 16 ? 48000 : 11025;
    const long n = long(seconds * double(rate));
    ADCHANINFO info = RecordingChannelInfo(bits);
    std::unique_ptr<SOFTCHAN_WAVE> w;
    std::vector<uint8_t> bytes;
    for (long i = 0; i < n; ++i) {
        const double x = std::round(counts(double(i) / double(rate)));
        if (bits == 16) {
            const auto s = int16_t(std::lround(std::fmax(-32768.0, std::fmin(32767.0, x))));
            bytes.push_back(uint8_t(uint16_t(s) & 0xff));
            bytes.push_back(uint8_t(uint16_t(s) >> 8));
        } else {
            bytes.push_back(uint8_t(std::lround(std::fmax(0.0, std::fmin(255.0, 128.0 + x)))));
        }
    }
    if (bits == 16)
        w = std::make_unique<SOFTCHAN_WAVE16>(0, n, float(1.0L / rate), &info);
    else
        w = std::make_unique<SOFTCHAN_WAVE8>(0, n, float(1.0L / rate), &info);
    w->InsertValues(int(bytes.size()), bytes.data());
    return w;
}

long Frames(double seconds) {
    return long(std::lround(seconds * 100.0));
}

// Mean of frames a ... b - 1.
double Mean(const std::vector<float>& v, long a, long b) {
    double s = 0.0;
    for (long i = a; i < b; ++i)
        s += v[size_t(i)];
    return s / double(b - a);
}
} // namespace

// A DC level and 50 Hz hum with its third harmonic (a quarter of full scale
// and -20 dBFS) read as almost nothing; a 1 kHz tone reads as its mean
// absolute value, 2/pi of its amplitude, in "Volume" units (full scale 1000).
TEST(HighPassLevel, DcAndHumDropOutAndSpeechBandStays) {
    for (int bits : {16, 8}) {
        const double full = bits == 16 ? 32768.0 : 128.0;
        const double hum = 0.1 * full;
        auto w = Wave(bits, 2.0, [&](double t) {
            return 0.25 * full + hum * std::sin(2 * kPi * 50 * t) +
                   hum / 3 * std::sin(2 * kPi * 150 * t + 1.0) +
                   (t >= 1.0 ? 0.1 * full * std::sin(2 * kPi * 1000 * t) : 0.0);
        });
        const std::vector<float> v = HighPassLevel(*w, Frames(2.0), w->RtnNel());
        ASSERT_EQ(v.size(), size_t(Frames(2.0)));
        // Hum alone (after the first 0.1 s): the plain level would read
        // 0.1 * 1000 * 2 / pi = 64 and more; the third harmonic, at 150 Hz, is
        // where the filter turns, and passes at about half.
        EXPECT_LT(Mean(v, 10, 95), 0.3 * 64.0) << bits;
        const double tone = 0.1 * 1000.0 * 2.0 / kPi;
        EXPECT_NEAR(Mean(v, 110, 195), tone, 0.1 * tone) << bits;
    }
}

// The lanes are stitched without a seam: a level that steps every 0.37 s
// reads the same in every frame of each step, wherever the lanes part.
TEST(HighPassLevel, LanesMeetWithoutASeam) {
    auto w = Wave(16, 6.0, [](double t) {
        const double amplitude = 1000.0 * (1.0 + std::floor(t / 0.37));
        return amplitude * std::sin(2 * kPi * 700 * t);
    });
    const std::vector<float> v = HighPassLevel(*w, Frames(6.0), w->RtnNel());
    for (long f = 1; f + 1 < Frames(6.0); ++f) {
        const double t = double(f) * 0.01;
        // Frames whose window holds a step are left out.
        if (std::floor((t - 0.006) / 0.37) != std::floor((t + 0.006) / 0.37)) continue;
        const double expected = (1.0 + std::floor(t / 0.37)) * 1000.0 / 32768.0 * 1000.0 * 2 / kPi;
        ASSERT_NEAR(v[size_t(f)], expected, 0.02 * expected) << "frame " << f;
    }
}

// Frames after the samples recorded read 0, and the last window is cut off
// where the recording stops rather than read past it.
TEST(HighPassLevel, NothingIsReadAfterWhatWasRecorded) {
    auto w = Wave(8, 1.0, [](double t) { return 40.0 * std::sin(2 * kPi * 1000 * t); });
    const long recorded = 5512; // 0.5 s
    const std::vector<float> v = HighPassLevel(*w, Frames(1.0), recorded);
    const double tone = 40.0 * 7.8125 * 2 / kPi;
    EXPECT_NEAR(Mean(v, 5, 49), tone, 0.05 * tone);
    EXPECT_NEAR(v[50], tone, 0.1 * tone); // its window cut at the last sample
    for (long f = 51; f < Frames(1.0); ++f)
        EXPECT_EQ(v[size_t(f)], 0.0f) << f;
    EXPECT_TRUE(HighPassLevel(*w, 3, 0) == std::vector<float>(3, 0.0f));
}

namespace {
// Room noise of about `level` counts (a fixed pseudo-random sequence).
double Noise(double t, double level) {
    uint32_t x = uint32_t(std::lround(t * 48000.0)) * 2654435761u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return level * (double(x % 20001u) / 10000.0 - 1.0);
}

// A key click at t0: 3 ms of noise decaying in 1 ms on a 300 Hz thump
// decaying in 2 ms, peak about `peak` counts.
double Click(double t, double t0, double peak) {
    const double d = t - t0;
    if (d < 0.0 || d >= 0.008) return 0.0;
    return peak * (Noise(t * 3.1, 1.0) * std::exp(-d / 0.001) +
                   0.5 * std::sin(2 * kPi * 300 * d) * std::exp(-d / 0.002));
}
} // namespace

// A key press and its release 40 ms later in room noise: the level with the
// clicks reads them; the level without them reads the room there as the same
// take without the clicks does (within 35 % at the clicks, where the room's
// samples are taken at its mean level, and to the last bits elsewhere). A
// take without clicks reads the same either way.
TEST(HighPassLevel, KeyClicksAreLeftOutOfTheCleanLevel) {
    for (int bits : {16, 8}) {
        const double room = bits == 16 ? 60.0 : 1.5, peak = bits == 16 ? 12000.0 : 100.0;
        auto plain = Wave(bits, 2.0, [&](double t) { return Noise(t, room); });
        auto clicked = Wave(bits, 2.0, [&](double t) {
            return Noise(t, room) + Click(t, 1.0, peak) + Click(t, 1.04, 0.7 * peak);
        });
        std::vector<float> plainClean, clickedClean;
        const std::vector<float> p =
            HighPassLevel(*plain, Frames(2.0), plain->RtnNel(), &plainClean);
        const std::vector<float> c =
            HighPassLevel(*clicked, Frames(2.0), clicked->RtnNel(), &clickedClean);
        EXPECT_TRUE(plainClean == p) << bits;
        EXPECT_GT(c[100], 5.0f * p[100]) << bits;
        EXPECT_GT(std::max(c[104], c[105]), 5.0f * p[104]) << bits;
        for (long f = 0; f < Frames(2.0); ++f) {
            const bool near = (f >= 99 && f <= 102) || (f >= 103 && f <= 106);
            EXPECT_NEAR(clickedClean[size_t(f)], p[size_t(f)], (near ? 0.35 : 0.001) * p[size_t(f)])
                << bits << " frame " << f;
        }
    }
}
