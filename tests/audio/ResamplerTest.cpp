// Sample conversion, resampling against sox's very-high-quality rate
// conversion, and the loudness meter against ffmpeg's EBU R128 meter.
#include "audio/Resampler.h"
#include "capture/AudioTestEnv.h"
#include "ExternalAudio.h"
#include "audio/Loudness.h"
#include "audio/PcmSamples.h"

#include <gtest/gtest.h>

using namespace audioref;

namespace {

// Widening 8-bit to 16-bit is exactly (s-128)*256: 0 gives -32768, 128 gives 0, 255 gives 32512,
// with no rounding.
TEST(PcmSamples, RoundTripsEachSizeAndWidens8BitExactly) {
    const std::vector<uint8_t> s8 = {0, 1, 127, 128, 129, 255};
    std::vector<double> v;
    std::vector<uint8_t> out;
    ASSERT_TRUE(DecodePcm(s8.data(), s8.size(), {8, false}, v));
    ASSERT_TRUE(EncodePcm(v, {16, false}, out));
    for (size_t i = 0; i < s8.size(); ++i)
        EXPECT_EQ(int16_t(out[2 * i] | out[2 * i + 1] << 8), (int(s8[i]) - 128) * 256) << i;
    // The integer formats must reproduce their bytes exactly. The float format is only required to
    // be stable on a second round trip.
    for (PCM_FORMAT f : {PCM_FORMAT{16, false}, PCM_FORMAT{24, false}, PCM_FORMAT{32, true}}) {
        // 300 samples of each width: 600, 900 and 1200 bytes.
        const std::vector<uint8_t> bytes = audiotest::Pattern(size_t(f.nBits / 8) * 300, 7);
        std::vector<uint8_t> back;
        ASSERT_TRUE(DecodePcm(bytes.data(), bytes.size(), f, v));
        if (f.bFloat) { // a pattern's NaNs read as 0; write the values read instead
            ASSERT_TRUE(EncodePcm(v, f, back));
            std::vector<double> again;
            ASSERT_TRUE(DecodePcm(back.data(), back.size(), f, again));
            EXPECT_EQ(again, v);
            continue;
        }
        ASSERT_TRUE(EncodePcm(v, f, back));
        EXPECT_EQ(back, bytes) << f.nBits;
    }
}

// Scaling is by 32768, and held counts samples clamped at a limit. 1.5 and -2.0 are held, -1.0 is
// exactly -32768, and 0.9999 gives 32764.7, rounded to 32765 (0x7FFD). Adding 0.99999 makes a
// count of 3.
TEST(PcmSamples, HoldsSamplesBeyondFullScaleAndCountsThem) {
    std::vector<uint8_t> out;
    size_t held = 0;
    // 0.99999 rounds to 32768, one step past the top.
    ASSERT_TRUE(EncodePcm({1.5, -1.0, 0.99999, 0.9999, -2.0}, {16, false}, out, &held));
    EXPECT_EQ(held, 3u);
    const std::vector<uint8_t> expect = {0xFF, 0x7F, 0x00, 0x80, 0xFF, 0x7F,
                                         0xFD, 0x7F, 0x00, 0x80};
    EXPECT_EQ(out, expect);
}

struct RATE_CASE {
    unsigned in, out;
    double f1; // top of the sweep, inside both resamplers' pass band
};

class ResamplerVsSox : public ::testing::TestWithParam<RATE_CASE> {};

TEST_P(ResamplerVsSox, ExactLengthAndWithin80DbOfSox) {
    const RATE_CASE c = GetParam();
    const std::string dir = audiotest::TempDir();
    const std::string in = dir + "/sweep-" + std::to_string(c.in) + ".wav";
    const std::vector<double> sweep = Sweep(c.in, 2.0, 50.0, c.f1, 0.5);
    ASSERT_TRUE(WriteWav(in, sweep, c.in, {32, true}));

    std::vector<double> ours;
    ASSERT_EQ(RESAMPLER::Resample(sweep, c.in, c.out, ours), 1);
    // The expected length is the input length times out/in, rounded to nearest; both resamplers
    // must hit it exactly.
    const size_t want = size_t(std::llround(sweep.size() * double(c.out) / c.in));
    EXPECT_EQ(ours.size(), want);
    const std::vector<double> sox = SoxRate(in, c.out, in + ".sox.wav");
    ASSERT_FALSE(sox.empty()) << "sox did not run";
    EXPECT_EQ(sox.size(), want);
    const double below = DbBelow(ours, sox);
    EXPECT_GE(below, 80.0) << c.in << " -> " << c.out;
    // Keeps the margin in the test report, so it can be followed across runs.
    RecordProperty("db_below_sox", std::to_string(below));
    // In blocks of uneven sizes: the same samples as in one call.
    RESAMPLER_STREAM stream;
    ASSERT_EQ(stream.Start(c.in, c.out, sweep.size()), 1);
    std::vector<double> blocks, block;
    // Block sizes grow as n*3+7 (1, 10, 37, 118, 361, ...), and the last is cut to what remains.
    // Only that block carries the end flag.
    for (size_t at = 0, n = 1; at < sweep.size(); at += n, n = n * 3 + 7) {
        n = std::min(n, sweep.size() - at);
        ASSERT_EQ(stream.Push(sweep.data() + at, n, at + n == sweep.size(), block), 1);
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    EXPECT_EQ(blocks, ours);
    // Guard the comparison itself: a one-sample shift is far from 80 dB.
    std::vector<double> shifted(ours.begin() + 1, ours.end());
    EXPECT_LT(DbBelow(shifted, sox), 40.0);
}

// One case doubles the rate and one downsamples by a non-integer ratio. Each sweep top stays below
// half the lower rate: 4500 below 5512.5, and 9000 below 11025.
INSTANTIATE_TEST_SUITE_P(Rates, ResamplerVsSox,
                         ::testing::Values(RATE_CASE{11025, 22050, 4500},
                                           RATE_CASE{48000, 22050, 9000}));

TEST(Resampler, LengthOfEveryInputSize) {
    // At 48000 to 22050: 0 and 1 give 0, 2 gives 1 (0.919), 441 gives 203 (202.58), 1000 gives 459
    // and 4801 gives 2205 (2205.46).
    for (size_t n : {0u, 1u, 2u, 441u, 1000u, 4801u}) {
        std::vector<double> in(n, 0.25), out;
        ASSERT_EQ(RESAMPLER::Resample(in, 48000, 22050, out), 1);
        EXPECT_EQ(out.size(), size_t(std::llround(n * 22050.0 / 48000))) << n;
    }
}

TEST(Loudness, MeterAgreesWithFfmpeg) {
    const std::string path = audiotest::TempDir() + "/loud.wav";
    std::vector<double> s = Sweep(22050, 3.0, 200, 6000, 0.2);
    ASSERT_TRUE(WriteWav(path, s, 22050, {32, true}));
    LOUDNESS ours;
    ASSERT_EQ(LOUDNESS_METER::Measure(s, 22050, ours), 1);
    const R128 ref = FfmpegR128(path);
    ASSERT_TRUE(std::isfinite(ref.integrated)) << "ffmpeg did not measure";
    // Integrated loudness must agree within 0.2 and true peak within 0.3.
    EXPECT_NEAR(ours.fIntegrated, ref.integrated, 0.2);
    EXPECT_NEAR(ours.fTruePeak, ref.truePeak, 0.3);
}

TEST(Loudness, GainKeepsTheTruePeakAtTheCeiling) {
    // Taking the first field as integrated loudness and the second as true peak: reaching -23 from
    // -30 needs +7, leaving the quiet peak at -13. The peaky one would reach +4, so its gain is
    // cut to 2, putting its peak at -1.
    const LOUDNESS quiet{-30.0, -20.0}, peaky{-30.0, -3.0};
    LOUDNESS_GAIN g = LOUDNESS_METER::GainFor(quiet, -23.0);
    EXPECT_DOUBLE_EQ(g.fGainDb, 7.0);
    EXPECT_FALSE(g.bLimited);
    g = LOUDNESS_METER::GainFor(peaky, -23.0);
    EXPECT_DOUBLE_EQ(g.fGainDb, 2.0);
    EXPECT_TRUE(g.bLimited);
}

} // namespace
