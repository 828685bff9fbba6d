// The refined speech locator against the standard one on the recordings where
// the standard one cuts words or strays: each hard case below is a fault of
// the standard locator and must not be one of the refined locator. The
// standard locator's ranges on the same recordings are pinned to the bit.
#include "locate/LocateSpeechRefined.h"
#include "RealTakeLevels.h"
#include "TestRecording.h"
#include "channels/SoftChanXMS.h"
#include "locate/AnalyseFile.h"
#include "locate/LocateSpeech.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

using namespace rectest;

namespace {
enum KIND { VOICE, HISS, CLICK };
struct SOUND {
    KIND kind;
    double t0, t1; // seconds
    double amp;    // peak, in counts
};
struct TAKE {
    long recordSeconds; // the channel
    double seconds;     // recorded of it
    double dc;          // counts above 128
    double noise;       // room noise, +- counts
};
struct CASE {
    const char* name;
    TAKE take;
    std::vector<SOUND> sounds;
    double edge0, edge1;     // where the speech starts and ends
    uint32_t specLo, specHi; // the standard locator's range, as float bits
};

// A number in [-1, 1) from i and a seed, the same for every read.
double Hash(long i, uint32_t seed) {
    uint32_t x = uint32_t(i) * 2654435761u ^ seed;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return double(x % 20000u) / 10000.0 - 1.0;
}

double SoundAt(const SOUND& s, long i) {
    const double t = double(i) / kRate;
    if (t < s.t0 || t >= s.t1) return 0.0;
    if (s.kind == CLICK) return s.amp * std::exp(-(t - s.t0) / 0.002) * ((i % 4) < 2 ? 1 : -1);
    // 10 ms raised-cosine ramps at both ends.
    const double d = std::min(t - s.t0, s.t1 - t),
                 ramp = d >= 0.01 ? 1.0 : 0.5 - 0.5 * std::cos(M_PI * d / 0.01);
    if (s.kind == HISS) return s.amp * ramp * Hash(i, 17);
    return s.amp * ramp * std::sin(2.0 * M_PI * 150.0 * t);
}

uint8_t SampleAt(const CASE& c, long i) {
    double v = 128.0 + c.take.dc + c.take.noise * Hash(i, 99);
    for (const SOUND& s : c.sounds)
        v += SoundAt(s, i);
    return uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
}

constexpr TAKE kQuiet{2, 2.0, 0, 0};
const CASE kHardCases[] = {
    {"weak hiss before the word",
     kQuiet,
     {{HISS, 0.5, 0.7, 8}, {VOICE, 0.7, 1.2, 60}},
     0.5,
     1.2,
     0x3f19c0ec,
     0x3fa64f76},
    {"weak hiss after the word",
     kQuiet,
     {{VOICE, 0.5, 1.0, 60}, {HISS, 1.0, 1.2, 8}},
     0.5,
     1.2,
     0x3ecd288d,
     0x3f8cb923},
    {"quiet second word",
     kQuiet,
     {{VOICE, 0.4, 0.8, 60}, {VOICE, 1.2, 1.5, 7}},
     0.4,
     1.5,
     0x3e99f559,
     0x3f663886},
    {"speech from the start", kQuiet, {{VOICE, 0.02, 0.6, 60}}, 0.02, 0.6, 0x3e800000, 0x3ffeb50b},
    {"key click after the word",
     kQuiet,
     {{VOICE, 0.5, 1.0, 50}, {CLICK, 1.5, 1.52, 100}},
     0.5,
     1.0,
     0x3ecd288d,
     0x3fcdd2f1},
    {"key click before the word",
     kQuiet,
     {{CLICK, 0.3, 0.32, 100}, {VOICE, 0.8, 1.2, 50}},
     0.8,
     1.2,
     0x3e455326,
     0x3fa64f76},
    {"DC level, stopped early",
     {5, 2.0, 8, 0},
     {{VOICE, 0.5, 1.0, 40}},
     0.5,
     1.0,
     0x3ecd288d,
     0x409fff2e},
    {"room noise, hiss near it",
     {2, 2.0, 0, 2},
     {{HISS, 0.3, 0.5, 6}, {VOICE, 0.5, 1.1, 60}, {HISS, 1.1, 1.3, 6}},
     0.3,
     1.3,
     0x3ecd0e56,
     0x3f9985f0},
    {"room noise, weak hiss",
     {2, 2.0, 0, 2},
     {{HISS, 0.5, 0.7, 9}, {VOICE, 0.7, 1.3, 60}},
     0.5,
     1.3,
     0x3f19ba5e,
     0x3fb322d1},
    // The analysis removes the DC level only to a whole count: what is left
    // of it is a floor the weak end barely rises above.
    {"faint end over a DC level left in",
     {2, 2.0, 8.7, 0.6},
     {{VOICE, 0.5, 1.0, 60}, {HISS, 1.0, 1.25, 1}},
     0.5,
     1.25,
     0x3ecd1b71,
     0x3f8cb5dd},
    // Digital silence after the word, in a channel stopped early: the silence
    // and the unrecorded rest both read 0.
    {"word from the start into digital silence, stopped early",
     {5, 1.0, 0, 0},
     {{VOICE, 0.0, 0.4, 60}, {HISS, 0.4, 0.55, 4}},
     0.0,
     0.55,
     0x3e800000,
     0x409fff2e},
    {"faint end, then a key click",
     {2, 2.0, 0, 2},
     {{VOICE, 0.4, 0.9, 60}, {HISS, 0.9, 1.1, 6}, {CLICK, 1.35, 1.37, 100}},
     0.4,
     1.1,
     0x3e99e83e,
     0x3fba95ea},
    {"short quiet syllable after a closure",
     {2, 2.0, 0, 1},
     {{VOICE, 0.4, 0.8, 60}, {VOICE, 1.0, 1.03, 8}, {HISS, 1.03, 1.1, 3}},
     0.4,
     1.1,
     0x3e99f559,
     0x3f663f14},
};

struct OUTCOME {
    CRngFlt range;
    int located;
};

OUTCOME Analyse(const CASE& c, int locator) {
    Recording r(c.take.recordSeconds, c.take.seconds, [&](long i) { return SampleAt(c, i); });
    RECORDING_ANALYSIS a;
    EXPECT_EQ(AnalyseRecording(r.list, 0, a, locator), 1);
    return {a.range, a.bLocated};
}

// Speech cut (positive) at the worse end, and silence kept at the worse end.
double WorstCut(const CASE& c, const CRngFlt& r) {
    return std::max(double(r.Lo) - c.edge0, c.edge1 - double(r.Hi));
}
double WorstKept(const CASE& c, const CRngFlt& r) {
    return std::max(c.edge0 - double(r.Lo), double(r.Hi) - c.edge1);
}

// A located range that cuts at most 10 ms of speech and keeps at most 0.2 s
// of silence at either end.
bool Good(const CASE& c, const OUTCOME& o) {
    return o.located && WorstCut(c, o.range) <= 0.010 && WorstKept(c, o.range) <= 0.2;
}

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
// The "Volume" curve of a recorded take, values[0..n-1] at 0.01 s, with its
// speech edges in c: the refined locator keeps the speech, and the standard
// one, when specCuts, does not.
void CheckRecordedCurve(const float* values, size_t n, const CASE& c, bool specCuts) {
    SOFTCHANNELS list;
    auto* curve = new SOFTCHAN_XMS(0, long(n), 0.01f, "Volume", "", "Sec", "Time");
    list.AddChan(curve);
    for (size_t i = 0; i < n; ++i)
        curve->arr[int32_t(i)] = values[i];
    CRngFlt spec, refined;
    ASSERT_EQ(LocateSpeechRefined(list, 0, refined), 1);
    EXPECT_TRUE(Good(c, {refined, 1})) << c.name << ": " << refined.Lo << " " << refined.Hi;
    if (!specCuts) return;
    ASSERT_EQ(LocateSpeech(list, 0, spec), 1);
    EXPECT_FALSE(Good(c, {spec, 1})) << c.name << ": " << spec.Lo << " " << spec.Hi;
}
} // namespace

TEST(LocateSpeechRefined, HardCasesFailTheStandardLocatorAndPassTheRefined) {
    for (const CASE& c : kHardCases) {
        const OUTCOME spec = Analyse(c, LOCATOR_SPEC), refined = Analyse(c, LOCATOR_REFINED);
        EXPECT_FALSE(Good(c, spec)) << c.name << ": " << spec.range.Lo << " " << spec.range.Hi;
        EXPECT_TRUE(Good(c, refined))
            << c.name << ": " << refined.range.Lo << " " << refined.range.Hi;
    }
}

// The standard locator's ranges on these recordings, pinned to the bit; by
// default and when asked for, the analysis gives them, with an end after the
// last sample captured (a recording stopped early) moved back onto it.
TEST(LocateSpeechRefined, StandardLocatorIsTheDefaultAndUnchanged) {
    for (const CASE& c : kHardCases) {
        Recording r(c.take.recordSeconds, c.take.seconds, [&](long i) { return SampleAt(c, i); });
        RECORDING_ANALYSIS a;
        ASSERT_EQ(AnalyseRecording(r.list, 0, a), 1);
        CRngFlt located;
        LocateSpeech(r.list, a.iVolumeChan, located);
        EXPECT_EQ(Bits(located.Lo), c.specLo) << c.name;
        EXPECT_EQ(Bits(located.Hi), c.specHi) << c.name;
        const float last = r.wave->TimeOfIndex(r.wave->GetLastSavedSample());
        EXPECT_EQ(Bits(a.range.Lo), c.specLo) << c.name;
        EXPECT_EQ(Bits(a.range.Hi), Bits(std::min(located.Hi, last))) << c.name;
        const OUTCOME asked = Analyse(c, LOCATOR_SPEC);
        EXPECT_EQ(Bits(asked.range.Lo), Bits(a.range.Lo)) << c.name;
        EXPECT_EQ(Bits(asked.range.Hi), Bits(a.range.Hi)) << c.name;
    }
}

// A key click (as loud as the word or louder) 0.25 to 0.4 s after the word's
// faint end leaves the refined range as it is without the click, in several
// kinds of take; the standard locator's end follows the click. (A burst less
// than 0.2 s after the speech is kept as part of it, as a short final
// consonant would be.)
TEST(LocateSpeechRefined, KeyClickAfterTheWordMovesNothing) {
    struct WORD {
        TAKE take;
        double voice, hiss; // peaks of the word and its faint end
    };
    const WORD words[] = {{kQuiet, 60, 5},
                          {{2, 2.0, 0, 2}, 60, 5},
                          {{2, 2.0, 8.7, 0.6}, 60, 5},
                          {{5, 2.0, -4, 1}, 60, 5},
                          {kQuiet, 1.0, 0.9}}; // a step over digital silence
    for (const auto& [take, voice, hiss] : words) {
        for (double at : {1.35, 1.5}) {
            for (double amp : {60.0, 100.0}) {
                const CASE plain{"word", take, {{VOICE, 0.4, 0.9, voice}, {HISS, 0.9, 1.1, hiss}},
                                 0.4,    1.1,  0,
                                 0};
                CASE clicked = plain;
                clicked.sounds.push_back({CLICK, at, at + 0.02, amp});
                const OUTCOME a = Analyse(plain, LOCATOR_REFINED),
                              b = Analyse(clicked, LOCATOR_REFINED);
                EXPECT_TRUE(Good(plain, a)) << take.dc << " " << take.noise << " " << voice << ": "
                                            << a.range.Lo << " " << a.range.Hi;
                EXPECT_EQ(Bits(a.range.Lo), Bits(b.range.Lo))
                    << take.dc << " " << take.noise << " " << at << " " << amp;
                EXPECT_EQ(Bits(a.range.Hi), Bits(b.range.Hi))
                    << take.dc << " " << take.noise << " " << at << " " << amp;
                EXPECT_GT(Analyse(clicked, LOCATOR_SPEC).range.Hi, at) << take.dc << " " << amp;
            }
        }
    }
}

// The "Volume" curve of a synthesized "seats" (peak 20 counts, room noise
// 40 dB under it) over a DC level of -4 counts that the analysis removed to
// -3: the floor is what is left of the DC level, and the final "s" first
// lowers the level under it (0.58 to 0.62 s) and then barely lifts it above
// it, up to 0.738 s where the speech ends.
TEST(LocateSpeechRefined, LevelLoweredUnderAFloorLeftByTheDcLevelIsSpeech) {
    const float kCurve[] = {
        7.8f,  7.7f,  7.9f,  7.8f,  7.8f,  7.7f,  7.8f,  8.1f,  7.8f,  7.7f,  8.0f,  7.9f,
        8.0f,  7.8f,  7.9f,  7.9f,  7.9f,  7.9f,  7.8f,  7.8f,  7.8f,  7.7f,  7.9f,  7.9f,
        7.7f,  7.7f,  7.7f,  7.7f,  7.8f,  7.8f,  6.4f,  7.4f,  9.9f,  7.3f,  11.9f, 12.8f,
        11.1f, 11.2f, 9.8f,  17.6f, 20.9f, 26.8f, 29.2f, 38.0f, 41.2f, 47.3f, 41.3f, 44.3f,
        34.3f, 23.7f, 30.2f, 22.1f, 14.9f, 8.1f,  7.8f,  7.9f,  7.7f,  7.0f,  4.5f,  5.5f,
        6.1f,  5.0f,  4.7f,  8.3f,  8.9f,  8.7f,  8.0f,  8.7f,  9.0f,  8.2f,  8.1f,  8.1f,
        8.2f,  8.0f,  8.2f,  7.8f,  7.8f,  7.9f,  7.7f,  7.7f,  7.8f,  7.8f,  7.6f,  7.8f,
        7.8f,  7.8f,  7.8f,  7.8f,  7.7f,  7.8f,  7.8f,  7.7f,  7.9f,  7.7f,  7.8f,  7.6f,
        7.5f,  8.1f,  7.7f,  7.8f,  7.6f,  7.8f,  7.5f,  7.8f,  7.7f,  7.8f,  7.8f,  7.8f,
        7.7f,  8.0f,  7.8f,  7.9f,  7.9f,  7.9f,  7.8f,  7.8f,  7.8f,  7.8f,  7.7f,  7.7f};
    CheckRecordedCurve(kCurve, std::size(kCurve), {"seats", kQuiet, {}, 0.30023, 0.73823, 0, 0},
                       true);
}

// Silence, room noise alone, noise with only a key click, a faint key press
// and release in digital silence, and a recording stopped before its first
// buffer: nothing stands out, no speech is reported
// and the whole recording is marked (the defaults when nothing was recorded).
TEST(LocateSpeechRefined, NothingAboveTheFloorLeavesTheDefaults) {
    const CASE quiet[] = {
        {"silence", kQuiet, {}, 0, 0, 0, 0},
        {"room noise", {2, 2.0, 3, 4}, {}, 0, 0, 0, 0},
        {"noise and a click", {2, 2.0, 0, 2}, {{CLICK, 1.0, 1.02, 100}}, 0, 0, 0, 0},
        {"digital silence and a faint key press",
         kQuiet,
         {{CLICK, 1.0, 1.02, 3}, {CLICK, 1.06, 1.08, 2}},
         0,
         0,
         0,
         0},
        {"nothing recorded", {5, 0.0, 0, 0}, {}, 0, 0, 0, 0},
    };
    for (const CASE& c : quiet) {
        Recording r(c.take.recordSeconds, c.take.seconds, [&](long i) { return SampleAt(c, i); });
        RECORDING_ANALYSIS a;
        ASSERT_EQ(AnalyseRecording(r.list, 0, a, LOCATOR_REFINED), 1);
        EXPECT_EQ(a.bLocated, 0) << c.name << ": " << a.range.Lo << " " << a.range.Hi;
        const long last = r.wave->GetLastSavedSample();
        SOFTCHAN* volume = r.list.GetChan(a.iVolumeChan);
        EXPECT_FLOAT_EQ(a.range.Lo, last < 0 ? 0.25f : 0.0f) << c.name;
        EXPECT_FLOAT_EQ(a.range.Hi, last < 0 ? volume->fDt * float(volume->RtnNel() - 1)
                                             : r.wave->TimeOfIndex(last))
            << c.name;
    }
    SOFTCHANNELS list;
    CRngFlt range;
    EXPECT_EQ(LocateSpeechRefined(list, 3, range), 0);
    EXPECT_FLOAT_EQ(range.Lo, 0.25f);
    EXPECT_FLOAT_EQ(range.Hi, 0.25f);
    auto* one = new SOFTCHAN_XMS(0, 1, 0.01f, "Volume", "", "Sec", "Time");
    list.AddChan(one);
    one->arr[0] = 50.0f;
    EXPECT_EQ(LocateSpeechRefined(list, 0, range), 0);
}

// Room noise of two levels, a word whose faint end fades into it, and a key
// click 0.25 to 0.8 s after the word at many places and strengths: the end
// is where it is without the click, to the bit. The floor is measured from
// the recording itself, so a click that takes the place of a few quiet frames
// must not shift it and, with it, an end decided at the noise limit.
TEST(LocateSpeechRefined, KeyClickInRoomNoiseLeavesTheEndAlone) {
    int compared = 0;
    for (double noise : {2.0, 3.0}) {
        for (double t0 : {0.3, 0.4}) {
            for (double tail : {0.05, 0.1, 0.2}) {
                const double end = t0 + 0.4 + tail;
                const CASE plain{"word",
                                 {2, 2.0, 0, noise},
                                 {{VOICE, t0, t0 + 0.4, 40}, {HISS, t0 + 0.4, end, 1.5 * noise}},
                                 t0,
                                 end,
                                 0,
                                 0};
                const OUTCOME a = Analyse(plain, LOCATOR_REFINED);
                ASSERT_TRUE(Good(plain, a)) << noise << " " << t0 << " " << tail;
                for (int k = 0; k < 12; ++k) {
                    const double at = end + 0.25 + 0.05 * k;
                    for (double amp : {30.0, 60.0}) {
                        CASE clicked = plain;
                        clicked.sounds.push_back({CLICK, at, at + 0.01, amp});
                        const OUTCOME b = Analyse(clicked, LOCATOR_REFINED);
                        EXPECT_EQ(Bits(a.range.Hi), Bits(b.range.Hi))
                            << noise << " " << t0 << " " << tail << " " << at << " " << amp << ": "
                            << a.range.Hi << " " << b.range.Hi;
                        ++compared;
                    }
                }
            }
        }
    }
    EXPECT_EQ(compared, 2 * 2 * 3 * 12 * 2);
}

// The "Volume" curve of a synthesized "peces" (peak 70 counts, room noise
// 50 dB under it, a DC level of -4 counts removed to -3) and a second "peces"
// 14 to 20 dB quieter: the second word's final "s" (1.50 to 1.58 s) comes
// 0.15 s after its vowel and stands above the speech level for only 30 ms.
// It looks like a key click on the level curve, but one so close to the
// speech is part of it and is kept.
TEST(LocateSpeechRefined, ShortFinalConsonantCloseAfterAQuietWordIsKept) {
    const float kCurve[] = {
        7.53f,   7.81f,   7.81f,   7.74f,  7.74f,  7.67f,  7.67f,   7.88f,   7.95f,   7.81f,
        7.67f,   7.88f,   8.23f,   7.88f,  7.67f,  8.02f,  7.95f,   7.88f,   7.88f,   7.74f,
        7.53f,   7.74f,   7.88f,   7.88f,  7.81f,  7.95f,  7.74f,   7.74f,   7.95f,   7.74f,
        12.49f,  9.77f,   8.02f,   7.57f,  55.50f, 68.89f, 104.17f, 117.80f, 137.04f, 120.21f,
        122.18f, 104.94f, 112.37f, 87.12f, 82.70f, 58.35f, 50.89f,  33.01f,  16.47f,  7.44f,
        8.27f,   7.74f,   8.38f,   7.95f,  7.78f,  7.48f,  9.22f,   8.31f,   29.00f,  43.48f,
        37.37f,  40.82f,  72.32f,  61.97f, 38.92f, 14.67f, 21.71f,  10.63f,  12.11f,  11.21f,
        10.31f,  11.44f,  10.49f,  10.42f, 10.56f, 9.24f,  9.92f,   10.47f,  8.94f,   7.67f,
        7.88f,   7.88f,   7.88f,   7.88f,  7.88f,  7.46f,  7.81f,   7.81f,   7.74f,   8.45f,
        7.81f,   7.81f,   7.74f,   7.81f,  7.81f,  7.95f,  7.53f,   7.74f,   7.95f,   7.81f,
        7.81f,   7.81f,   7.74f,   7.74f,  7.67f,  7.95f,  7.81f,   7.95f,   7.74f,   7.74f,
        7.39f,   7.67f,   7.60f,   8.02f,  7.88f,  7.88f,  7.95f,   7.81f,   7.78f,   7.81f,
        7.60f,   7.87f,   7.60f,   6.05f,  7.67f,  7.81f,  10.70f,  11.74f,  16.12f,  17.35f,
        21.36f,  17.74f,  19.78f,  16.73f, 17.60f, 14.85f, 14.15f,  11.23f,  10.80f,  7.90f,
        8.73f,   7.81f,   8.02f,   7.74f,  7.74f,  7.67f,  7.67f,   7.88f,   7.25f,   8.16f,
        8.45f,   9.29f,   8.16f,   10.93f, 13.02f, 11.56f, 8.16f,   9.73f,   7.60f,   7.25f,
        7.60f,   7.60f,   8.23f,   8.09f,  7.39f,  7.58f,  7.46f,   8.73f,   7.74f,   7.95f,
        7.67f,   7.88f,   7.81f,   7.60f,  7.74f,  7.81f,  7.88f,   7.95f,   7.60f,   7.88f,
        8.02f,   7.95f,   7.88f,   7.53f,  7.88f,  7.74f,  7.81f,   7.74f,   7.81f,   7.81f,
        7.71f,   7.74f,   7.67f,   7.48f,  7.95f,  7.81f,  7.67f,   7.88f,   7.95f,   7.74f};
    CheckRecordedCurve(kCurve, std::size(kCurve), {"peces", kQuiet, {}, 0.30023, 1.57859, 0, 0},
                       false);
}

// A synthesized "tax" (peak 20 counts, room noise 30 dB under it, a DC level
// of -4 counts removed to -3; tests/data/tax-in-noise.wav, 8-bit 11025 Hz, in
// a 10-s channel) and its "Volume" curve: after the vowel and the closure of
// the "k" (0.24 to 0.28 s, under the floor), the final "s" lifts the curve
// only about a fifth above the floor, up to 0.366 s where the speech ends.
// The standard locator, on the curve, stops at the vowel; the refined one,
// on the high-passed level of the take (where the DC level and the room's
// rumble are gone and the "s" stands clear), keeps it.
TEST(LocateSpeechRefined, LongFaintFinalConsonantInHeavyNoiseIsKept) {
    const float kCurve[] = {
        5.16f,  8.82f,  8.62f,  7.06f,  8.02f,  9.40f,  15.55f, 21.92f, 29.35f, 41.95f, 48.00f,
        46.00f, 41.53f, 41.56f, 37.23f, 32.85f, 21.89f, 24.97f, 18.97f, 11.26f, 9.85f,  8.36f,
        8.38f,  9.24f,  7.81f,  5.07f,  6.40f,  7.11f,  8.94f,  10.42f, 10.66f, 9.29f,  10.42f,
        9.84f,  11.68f, 9.26f,  8.23f,  8.97f,  7.99f,  8.60f,  8.87f,  6.90f,  9.04f,  8.43f,
        8.02f,  7.95f,  6.69f,  9.91f,  7.11f,  8.43f,  7.43f,  7.18f,  6.83f,  10.43f, 7.11f,
        8.75f,  8.87f,  8.89f,  7.67f,  7.58f,  8.80f,  8.20f,  9.47f,  9.15f,  6.76f,  7.69f,
        8.69f,  7.81f,  7.53f,  8.66f,  7.95f,  8.67f,  8.94f,  7.99f,  8.90f,  7.60f,  6.90f,
        8.04f,  8.45f,  7.25f,  7.18f,  8.39f,  8.38f,  6.92f,  8.31f,  7.60f,  8.87f,  9.36f,
        7.25f,  8.69f,  7.28f,  7.09f,  7.95f,  7.46f,  8.34f,  8.13f,  9.01f,  8.15f,  9.54f,
        7.20f,  7.88f,  8.87f,  8.80f,  9.75f,  7.60f,  6.42f,  9.43f,  7.95f,  7.11f,  9.10f,
        8.13f,  7.87f,  9.50f,  7.78f,  19.64f, 7.74f,  7.46f,  6.77f,  7.21f,  6.14f,  7.60f,
        9.84f,  6.23f,  8.62f,  9.01f,  6.19f,  8.59f,  7.72f,  7.25f,  7.11f,  8.34f,  8.82f,
        7.25f,  5.77f,  7.53f,  8.09f,  6.55f,  9.08f,  8.41f,  8.25f,  7.88f,  8.80f,  8.02f,
        7.81f,  6.48f,  9.45f,  7.43f,  7.14f,  8.16f,  8.01f,  6.79f,  7.83f,  7.95f,  8.52f,
        7.99f,  6.18f,  10.28f, 7.88f,  7.92f,  8.11f,  7.18f,  8.59f,  8.09f,  8.22f,  8.73f,
        5.77f,  6.93f,  7.94f};
    const CASE c{"tax", kQuiet, {}, 0.02023, 0.36626, 0, 0};
    SOFTCHANNELS list;
    auto* curve = new SOFTCHAN_XMS(0, long(std::size(kCurve)), 0.01f, "Volume", "", "Sec", "Time");
    list.AddChan(curve);
    for (size_t i = 0; i < std::size(kCurve); ++i)
        curve->arr[int32_t(i)] = kCurve[i];
    CRngFlt spec;
    ASSERT_EQ(LocateSpeech(list, 0, spec), 1);
    EXPECT_FALSE(Good(c, {spec, 1})) << spec.Lo << " " << spec.Hi;
    const ANALYSE_RESULT take =
        AnalyseFile(std::string(VOK_TEST_DATA_DIR) + "/tax-in-noise.wav", 10, LOCATOR_REFINED);
    ASSERT_EQ(take.error, "");
    EXPECT_TRUE(Good(c, {take.analysis.range, take.analysis.bLocated}))
        << take.analysis.range.Lo << " " << take.analysis.range.Hi;
}

// A quiet word (17 dB under the word, never reaching the speech level) 0.35 s
// before or after the word, farther than the edges are followed: it is kept
// with the word. The standard locator leaves it out. A breath, 35 dB under
// the word and as far before it, is not joined.
TEST(LocateSpeechRefined, QuietWordFarFromTheSpeechIsKept) {
    const TAKE noisy{2, 2.0, 0, 2}, offset{5, 2.0, -4, 2};
    for (const TAKE& take : {noisy, offset}) {
        const CASE cases[] = {
            {"quiet word after",
             take,
             {{VOICE, 0.4, 0.8, 60}, {VOICE, 1.15, 1.27, 8}},
             0.4,
             1.25,
             0,
             0},
            {"quiet word before",
             take,
             {{VOICE, 0.4, 0.52, 8}, {VOICE, 0.85, 1.25, 60}},
             0.4,
             1.25,
             0,
             0},
            {"two quiet words after",
             take,
             {{VOICE, 0.3, 0.7, 60}, {VOICE, 1.0, 1.12, 8}, {VOICE, 1.4, 1.52, 8}},
             0.3,
             1.5,
             0,
             0},
        };
        const CASE breath{"breath before",
                          take,
                          {{HISS, 0.3, 0.6, 1.1}, {VOICE, 0.85, 1.25, 60}},
                          0.85,
                          1.25,
                          0,
                          0};
        const OUTCOME b = Analyse(breath, LOCATOR_REFINED);
        EXPECT_TRUE(Good(breath, b)) << take.dc << ": " << b.range.Lo << " " << b.range.Hi;
        for (const CASE& c : cases) {
            const OUTCOME spec = Analyse(c, LOCATOR_SPEC), refined = Analyse(c, LOCATOR_REFINED);
            EXPECT_FALSE(Good(c, spec)) << c.name << ": " << spec.range.Lo << " " << spec.range.Hi;
            EXPECT_TRUE(Good(c, refined))
                << c.name << " " << take.dc << ": " << refined.range.Lo << " " << refined.range.Hi;
        }
    }
}

// What stands out of the floor near the word but is no quiet word leaves the
// range as it is without it: a key click as loud as the word or louder 0.3 to
// 0.7 s after it (its level window and any averaging spread it over more
// frames than it lasts), room noise itself at many places around the word, and
// a quiet sound as long as the quiet words above 0.85 s after the word (too
// far to be its second word).
TEST(LocateSpeechRefined, ClicksNoiseAndFarSoundsAreNotJoined) {
    const TAKE takes[] = {{2, 2.0, 0, 2}, {5, 2.0, -4, 2}, {2, 2.0, 0, 3}};
    int compared = 0;
    for (const TAKE& take : takes) {
        for (int k = 0; k < 8; ++k) {
            const double t0 = 0.3 + 0.037 * k, t1 = t0 + 0.4;
            const CASE plain{"word", take, {{VOICE, t0, t1, 60}}, t0, t1, 0, 0};
            const OUTCOME a = Analyse(plain, LOCATOR_REFINED);
            EXPECT_TRUE(Good(plain, a)) << take.noise << " " << t0;
            for (double at : {0.3, 0.5, 0.7}) {
                for (double amp : {60.0, 150.0}) {
                    CASE clicked = plain;
                    clicked.sounds.push_back({CLICK, t1 + at, t1 + at + 0.02, amp});
                    const OUTCOME b = Analyse(clicked, LOCATOR_REFINED);
                    EXPECT_EQ(Bits(a.range.Lo), Bits(b.range.Lo)) << take.noise << " " << t0;
                    EXPECT_EQ(Bits(a.range.Hi), Bits(b.range.Hi))
                        << take.noise << " " << t0 << " " << at << " " << amp << ": " << a.range.Hi
                        << " " << b.range.Hi;
                    ++compared;
                }
            }
        }
    }
    const CASE plain{"word", takes[0], {{VOICE, 0.1, 0.3, 60}}, 0.1, 0.3, 0, 0};
    CASE far = plain;
    far.sounds.push_back({VOICE, 1.15, 1.27, 1.5});
    const OUTCOME a = Analyse(plain, LOCATOR_REFINED), b = Analyse(far, LOCATOR_REFINED);
    EXPECT_TRUE(Good(plain, a));
    EXPECT_EQ(Bits(a.range.Hi), Bits(b.range.Hi)) << b.range.Hi;
    ++compared;
    EXPECT_EQ(compared, 3 * 8 * 6 + 1);
}

namespace {
// The refined locator on high-passed levels (the first of `points`, the rest
// read as 0; with the changes of a key press, when given), as the analysis
// calls it for a take of `seconds` recorded.
// With `clean`, the levels are passed as levels without key clicks.
OUTCOME OnLevels(const float* levels, size_t count, long points, float seconds, float step,
                 const std::vector<realtakes::FRAME>& changes = {}, bool clean = false) {
    SOFTCHANNELS list;
    auto* curve = new SOFTCHAN_XMS(0, points, 0.01f, "Volume", "", "Sec", "Time");
    list.AddChan(curve);
    std::vector<float> frames(levels, levels + count);
    frames.resize(size_t(points), 0.0f);
    for (const realtakes::FRAME& c : changes)
        frames[size_t(c.index)] = c.level;
    CRngFlt range;
    const int located = clean ? LocateSpeechRefined(*curve, frames, frames, range, seconds, step)
                              : LocateSpeechRefined(*curve, frames, range, seconds, step);
    return {range, located};
}
} // namespace

// Real takes with a key press and release after the word, in rooms with
// bumps of their own, and their twins without the clicks. At 8 bits (a room
// toggling by a step or two; the press 0.94 s after the word) the end is
// where it is without them. At 16 bits the press lands 0.73 s after the word
// on sounds of the room up to 14 times its floor, which the end, 0.48 s
// after the word, follows a little further with the press there (by 0.11 s;
// before the bursts were judged against the room's own sound, the end ran
// on onto the press, 0.5 s): the end stays short of the press.
TEST(LocateSpeechRefined, KeyClickOnTheRoomsOwnBumpsMovesNothing) {
    using namespace realtakes;
    struct PAIR {
        const float* plain;
        size_t count;
        std::vector<FRAME> clicks;
        long points;
        float seconds, step;
        double moved, press; // the most the end may move; where the press is
    };
    for (const PAIR& p : {PAIR{kPlainWord8,
                               std::size(kPlainWord8),
                               {std::begin(kClicks8), std::end(kClicks8)},
                               kPlainWord8Points,
                               kPlainWord8Seconds,
                               7.8125f,
                               0.0101,
                               2.19 + 0.937},
                          PAIR{kPlainWord16,
                               std::size(kPlainWord16),
                               {std::begin(kClicks16), std::end(kClicks16)},
                               kPlainWord16Points,
                               kPlainWord16Seconds,
                               1000.0f / 32768.0f,
                               0.1101,
                               0.601 + 0.732}}) {
        const OUTCOME plain = OnLevels(p.plain, p.count, p.points, p.seconds, p.step);
        const OUTCOME clicked = OnLevels(p.plain, p.count, p.points, p.seconds, p.step, p.clicks);
        ASSERT_EQ(plain.located, 1);
        ASSERT_EQ(clicked.located, 1);
        EXPECT_NEAR(clicked.range.Hi, plain.range.Hi, p.moved) << p.step;
        EXPECT_LT(clicked.range.Hi, p.press) << p.step;
        EXPECT_EQ(clicked.range.Lo, plain.range.Lo) << p.step;
    }
}

namespace {
// 3 s of frames: a word at 100 from 1.0 to 1.5 s in a room toggling between
// 1.0 and 1.2, with `sound` from frame `at` on.
std::vector<float> WordInRoom(long at, const std::vector<float>& sound) {
    std::vector<float> v(300);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = (i >= 100 && i < 150) ? 100.0f : (i % 2 ? 1.2f : 1.0f);
    std::copy(sound.begin(), sound.end(), v.begin() + at);
    return v;
}
} // namespace

// A stop's burst that opens a word reads as a key click, and is left out of
// the level without clicks: one ending within 0.08 s before the word's start
// is kept with the word; one farther before it is not.
TEST(LocateSpeechRefined, ClickJustBeforeTheStartIsTheWordsBurst) {
    const std::vector<float> clean = WordInRoom(0, {});
    SOFTCHANNELS list;
    auto* curve = new SOFTCHAN_XMS(0, long(clean.size()), 0.01f, "Volume", "", "Sec", "Time");
    list.AddChan(curve);
    CRngFlt alone, near, far;
    ASSERT_EQ(LocateSpeechRefined(*curve, clean, clean, alone, 3.0f, 0.0f), 1);
    std::vector<float> raw = clean;
    raw[95] = raw[96] = 40.0f; // ends 0.04 s before the word
    ASSERT_EQ(LocateSpeechRefined(*curve, raw, clean, near, 3.0f, 0.0f), 1);
    raw = clean;
    raw[88] = raw[89] = 40.0f; // ends 0.11 s before it
    ASSERT_EQ(LocateSpeechRefined(*curve, raw, clean, far, 3.0f, 0.0f), 1);
    EXPECT_NEAR(near.Lo, 0.95 - 0.1, 0.011) << alone.Lo;
    EXPECT_EQ(far.Lo, alone.Lo);
    EXPECT_GT(alone.Lo, 0.95 - 0.1 + 0.02);
    EXPECT_EQ(near.Hi, alone.Hi);
}

// A word (1.0 to 1.5 s) and after it a brief sound of 50 ms reaching a tenth
// of its peak, as a lip or tongue sound that closes a word: on a level
// without key clicks it is kept within 0.3 s after the word, not farther,
// not when shorter, and not before the word (a breath is joined from the
// frames it holds, not from its peak). On a level with the clicks in it, such
// a sound is a burst of its own, as a click is, and bounds the end.
TEST(LocateSpeechRefined, BriefSoundClosingTheWordIsKept) {
    struct ROW {
        const char* name;
        long at; // the sound's first frame
        std::vector<float> sound;
        bool clean;    // clicks left out of the level
        double lo, hi; // the range expected
    };
    const std::vector<float> brief{3.0f, 6.0f, 10.0f, 6.0f, 3.0f}, shorter{3.0f, 8.0f, 8.0f, 3.0f};
    const ROW rows[] = {
        {"0.2 s after", 170, brief, true, 0.89, 1.75 + 0.12},
        {"0.35 s after", 185, brief, true, 0.89, 1.50 + 0.12},
        {"40 ms", 170, shorter, true, 0.89, 1.50 + 0.12},
        {"before", 75, brief, true, 0.89, 1.50 + 0.12},
        {"clicks in the level", 170, brief, false, 0.89, 1.50 + 0.12},
    };
    for (const ROW& r : rows) {
        const std::vector<float> v = WordInRoom(r.at, r.sound);
        const OUTCOME o = OnLevels(v.data(), v.size(), long(v.size()), 3.0f, 0.0f, {}, r.clean);
        ASSERT_EQ(o.located, 1) << r.name;
        EXPECT_NEAR(o.range.Lo, r.lo, 0.011) << r.name;
        EXPECT_NEAR(o.range.Hi, r.hi, 0.011) << r.name;
    }
}

// A word (1.0 to 1.5 s) in a room that toggles by a tenth of its level, and
// after it a bump of the room (3 frames 0.35 above the floor) or a stop's
// release (2 frames 1.9 above it): within 0.1 s of the word the end follows
// either; past a gap of 0.13 s only the release, which stands out twice as
// far as the edges ask, carries the end on.
TEST(LocateSpeechRefined, PastALongGapOnlyAReleaseCarriesTheEndOn) {
    struct ROW {
        const char* name;
        long at;
        std::vector<float> sound;
        double hi;
    };
    const ROW rows[] = {
        {"bump after 0.06 s", 156, {1.45f, 1.45f, 1.45f}, 1.59 + 0.12},
        {"bump after 0.13 s", 163, {1.45f, 1.45f, 1.45f}, 1.50 + 0.12},
        {"release after 0.13 s", 163, {3.0f, 3.0f}, 1.65 + 0.12},
    };
    for (const ROW& r : rows) {
        const std::vector<float> v = WordInRoom(r.at, r.sound);
        const OUTCOME o = OnLevels(v.data(), v.size(), long(v.size()), 3.0f, 0.0f, {}, true);
        ASSERT_EQ(o.located, 1) << r.name;
        EXPECT_NEAR(o.range.Hi, r.hi, 0.011) << r.name;
    }
}

// An 8-bit take in digital silence (one step 7.8125): a word, a stop's
// closure of 0.14 s in silence, and its release, two frames at 0.3 of a
// step. No noise can lift a frame there, so the release is kept though the
// frames around it, averaged, would not pass; at a twentieth of a step, it
// is not.
TEST(LocateSpeechRefined, ReleaseAfterAClosureInDigitalSilenceIsKept) {
    for (float release : {2.4f, 0.4f}) {
        std::vector<float> v(300, 0.0f);
        for (long i = 80; i < 100; ++i)
            v[size_t(i)] = 30.0f;
        v[114] = v[115] = release;
        SOFTCHANNELS list;
        auto* curve = new SOFTCHAN_XMS(0, long(v.size()), 0.01f, "Volume", "", "Sec", "Time");
        list.AddChan(curve);
        CRngFlt range;
        ASSERT_EQ(LocateSpeechRefined(*curve, v, v, range, 3.0f, 7.8125f), 1);
        if (release > 2.0f)
            EXPECT_NEAR(range.Hi, 1.16 + 0.12, 0.011) << release;
        else
            EXPECT_NEAR(range.Hi, 1.00 + 0.12, 0.011) << release;
    }
}

// Speech a step over 8-bit digital silence is speech: a quiet word and a
// hiss that read as steps of +-1 now and then, a syllable of 60 ms, a word
// in bursts of 30 ms, and a sentence of three words 0.3 s apart whose last
// is the quietest, are located whole (a gate or a room far under one step
// leaves no noise for them to stand out of).
TEST(LocateSpeechRefined, QuietSpeechInDigitalSilenceIsSpeech) {
    const CASE quiet[] = {
        {"quiet word", kQuiet, {{VOICE, 0.6, 0.9, 1.0}}, 0.6, 0.9, 0, 0},
        {"very quiet hiss", kQuiet, {{HISS, 0.6, 0.75, 0.9}}, 0.6, 0.75, 0, 0},
        // As short as a click with its fringe might be, but sounding longer.
        {"60-ms syllable", kQuiet, {{VOICE, 0.6, 0.66, 1.2}}, 0.6, 0.66, 0, 0},
        // Never 4 frames in a row at its level.
        {"word in short bursts",
         kQuiet,
         {{HISS, 0.6, 0.63, 1.2}, {HISS, 0.65, 0.68, 1.2}, {HISS, 0.70, 0.73, 1.2}},
         0.6,
         0.73,
         0,
         0},
        {"sentence",
         {3, 3.0, 0, 0},
         {{VOICE, 0.3, 0.7, 1.2}, {VOICE, 1.0, 1.4, 1.0}, {VOICE, 1.7, 2.0, 0.8}},
         0.3,
         2.0,
         0,
         0},
    };
    for (const CASE& c : quiet) {
        const OUTCOME o = Analyse(c, LOCATOR_REFINED);
        EXPECT_TRUE(Good(c, o)) << c.name << ": " << o.located << " " << o.range.Lo << " "
                                << o.range.Hi;
    }
}

// A real 16-bit take without speech, its key clicks left out, whose room
// stands up to 3 times its floor for a frame or two at a time: nothing there
// holds the speech level for 4 frames in a row, and no speech is reported.
TEST(LocateSpeechRefined, RoomsOwnBumpsAreNoSpeech) {
    using namespace realtakes;
    const OUTCOME o = OnLevels(kRoomOnly16, std::size(kRoomOnly16), kRoomOnly16Points,
                               kRoomOnly16Seconds, 1000.0f / 32768.0f, {}, true);
    EXPECT_EQ(o.located, 0) << o.range.Lo << " " << o.range.Hi;
}

// Real 16-bit takes and their twins with a key press and release after the
// word, left out of the level the locator searches; the level estimated
// under them differs from the room's there. The end does not move:
//  - in a room with hum whose own sound rises to 2 or 3 times its floor
//    every 0.1 to 0.2 s, the estimate is a third above the room's; the room's
//    sound that bounds the end is measured up to shortly after the word
//    (measured on the whole take, it moved the end by 0.25 s);
//  - at a faint end in a quiet room, the spread of 9-frame means that finds
//    a long faint end is measured on 10 means up to shortly after the word
//    (asking 20, it fell back to the whole take's, clicks and all, and the
//    end moved by 0.08 s).
TEST(LocateSpeechRefined, LevelEstimatedUnderAKeyClickMovesNothing) {
    using namespace realtakes;
    struct PAIR {
        const char* name;
        std::vector<float> plain;
        long points;
        float seconds;
        std::vector<FRAME> clicks, clean;
        double edge1;
    };
    const PAIR pairs[] = {
        {"hum room",
         {std::begin(kHumRoom16), std::end(kHumRoom16)},
         kHumRoom16Points,
         kHumRoom16Seconds,
         {std::begin(kHumRoomClicks16), std::end(kHumRoomClicks16)},
         {std::begin(kHumRoomClean16), std::end(kHumRoomClean16)},
         1.474},
        {"fading end",
         {std::begin(kFadingJu16), std::end(kFadingJu16)},
         kFadingJu16Points,
         kFadingJu16Seconds,
         {std::begin(kFadingJuClicks16), std::end(kFadingJuClicks16)},
         {std::begin(kFadingJuClean16), std::end(kFadingJuClean16)},
         1.013},
    };
    const float step = 1000.0f / 32768.0f;
    for (const PAIR& p : pairs) {
        const OUTCOME plain =
            OnLevels(p.plain.data(), p.plain.size(), p.points, p.seconds, step, {}, true);
        SOFTCHANNELS list;
        auto* curve = new SOFTCHAN_XMS(0, p.points, 0.01f, "Volume", "", "Sec", "Time");
        list.AddChan(curve);
        std::vector<float> raw = p.plain;
        raw.resize(size_t(p.points), 0.0f);
        std::vector<float> clean = raw;
        for (const FRAME& c : p.clicks)
            raw[size_t(c.index)] = c.level;
        for (const FRAME& c : p.clean)
            clean[size_t(c.index)] = c.level;
        CRngFlt clicked;
        ASSERT_EQ(plain.located, 1) << p.name;
        ASSERT_EQ(LocateSpeechRefined(*curve, raw, clean, clicked, p.seconds, step), 1) << p.name;
        EXPECT_GE(plain.range.Hi, p.edge1) << p.name;
        EXPECT_NEAR(clicked.Hi, plain.range.Hi, 0.0101) << p.name;
        EXPECT_EQ(clicked.Lo, plain.range.Lo) << p.name;
    }
}

// A real 16-bit take ("u", speech 0.121 to 0.526 s) whose room sounds in
// bursts of 2 to 3 times its quietest level for the rest of the take: the
// end stays within 0.4 s of the word instead of running on to the end of the
// take with the bursts.
TEST(LocateSpeechRefined, BurstyRoomDoesNotCarryTheEndAlong) {
    using namespace realtakes;
    const OUTCOME o = OnLevels(kBurstyRoom16, std::size(kBurstyRoom16), kBurstyRoom16Points,
                               kBurstyRoom16Seconds, 1000.0f / 32768.0f);
    ASSERT_EQ(o.located, 1);
    EXPECT_GE(o.range.Hi, 0.526 - 0.010);
    EXPECT_LE(o.range.Hi, 0.526 + 0.4);
    EXPECT_LE(o.range.Lo, 0.121);
}

namespace {
// The 8-bit samples of a WAV file with a plain 44-byte header.
std::vector<uint8_t> Samples8(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<uint8_t> bytes;
    if (!f) return bytes;
    for (int c; (c = std::fgetc(f)) != EOF;)
        bytes.push_back(uint8_t(c));
    std::fclose(f);
    if (bytes.size() < 44 || std::memcmp(bytes.data() + 36, "data", 4) != 0) return {};
    return std::vector<uint8_t>(bytes.begin() + 44, bytes.end());
}

// A key click at sample k0 in counts: noise decaying in 1 ms on a 300 Hz
// thump decaying in 2 ms, 8 ms long.
double KeyClickAt(long i, long k0, double peak) {
    const double d = double(i - k0) / kRate;
    if (d < 0.0 || d >= 0.008) return 0.0;
    return peak * (Hash(i, 5) * std::exp(-d / 0.001) +
                   0.5 * std::sin(2.0 * M_PI * 300.0 * d) * std::exp(-d / 0.002));
}
} // namespace

// A real 8-bit take of "khou" (speech 0.760 to 1.276 s, its end fading into
// the room) and the same take with a key press and its release, at 28 to 80
// counts, 0.26 to 0.6 s after the word: the refined range is the same to the
// bit. The clicks are left out of the level it reads; on the level with them,
// the end follows the room's sound on to the first click.
TEST(LocateSpeechRefined, KeyPressAfterARealTakeMovesNothing) {
    const std::vector<uint8_t> take = Samples8(std::string(VOK_TEST_DATA_DIR) + "/khou-8bit.wav");
    ASSERT_GT(take.size(), size_t(2 * kRate));
    const double seconds = double(take.size()) / kRate;
    auto analyse = [&](const std::function<uint8_t(long)>& sample) {
        Recording r(5, seconds, sample);
        RECORDING_ANALYSIS a;
        EXPECT_EQ(AnalyseRecording(r.list, 0, a, LOCATOR_REFINED), 1);
        return OUTCOME{a.range, a.bLocated};
    };
    const OUTCOME plain = analyse([&](long i) { return take[size_t(i)]; });
    ASSERT_EQ(plain.located, 1);
    EXPECT_LE(plain.range.Lo, 0.760);
    EXPECT_GE(plain.range.Hi, 1.276);
    for (double after : {0.261, 0.4, 0.6}) {
        for (double peak : {40.0, 80.0}) {
            const long press = std::lround((1.276 + after) * kRate),
                       release = press + std::lround(0.04 * kRate);
            const OUTCOME clicked = analyse([&](long i) {
                const double x = double(take[size_t(i)]) + KeyClickAt(i, press, peak) +
                                 KeyClickAt(i, release, 0.7 * peak);
                return uint8_t(std::lround(std::clamp(x, 0.0, 255.0)));
            });
            EXPECT_EQ(Bits(clicked.range.Lo), Bits(plain.range.Lo)) << after << " " << peak;
            EXPECT_EQ(Bits(clicked.range.Hi), Bits(plain.range.Hi))
                << after << " " << peak << ": " << clicked.range.Hi << " " << plain.range.Hi;
        }
    }
}
