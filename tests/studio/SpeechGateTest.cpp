// When a take ends by itself: speech, then the silence asked for; never in
// the silence before speech; speech from the first sample on; a take without
// speech runs on; speech at the limit is a cut.
#include "studio/SpeechGate.h"
#include <cmath>
#include <gtest/gtest.h>
#include <random>

TEST(SpeechGate, EndsOnTheSilenceAfterSpeechOnly) {
    constexpr unsigned kRate = 16000;
    const struct {
        double from, to; // the voice, seconds (to past the end: it goes on)
        double stopAfter;
        double doneAt; // when the gate says done (-1: never within the 6 s)
        bool cut;      // at the end of the 6 s
    } rows[] = {
        {0.5, 1.0, 1.0, 2.0, false},  // speech, then a second of silence
        {2.5, 3.0, 1.0, 4.0, false},  // more silence before speech than ends a take
        {0.0, 0.8, 1.0, 1.8, false},  // speaking from the first sample on
        {0.0, 0.0, 1.0, -1, false},   // the room alone
        {0.5, 1.0, 0.0, -1, false},   // off: only Stop or the limit end it
        {0.5, 9.0, 1.0, -1, true},    // speech goes on past the limit
    };
    for (const auto& r : rows) {
        SPEECH_GATE gate(kRate, r.stopAfter);
        std::mt19937 noise(7);
        std::normal_distribution<float> room(0.0f, 0.001f); // about -60 dBFS of room
        double doneAt = -1;
        std::vector<float> block(160);
        for (long n = 0; n < 6 * long(kRate); n += long(block.size())) {
            for (size_t i = 0; i < block.size(); ++i) {
                const double t = double(n + long(i)) / kRate;
                const bool voiced = t >= r.from && t < r.to;
                block[i] = room(noise) + (voiced ? 0.3f * float(std::sin(2 * M_PI * 220 * t)) : 0.0f);
            }
            gate.Feed(block.data(), long(block.size()));
            if (gate.Done() && doneAt < 0) doneAt = double(n + long(block.size())) / kRate;
        }
        if (r.doneAt < 0) EXPECT_LT(doneAt, 0) << r.from << ".." << r.to;
        else EXPECT_NEAR(doneAt, r.doneAt, 0.05) << r.from << ".." << r.to;
        EXPECT_EQ(gate.Cut(), r.cut) << r.from << ".." << r.to;
    }
}
