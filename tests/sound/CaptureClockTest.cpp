// The capture clock in virtual time: a simulated clocked device (rate frames
// a second, holding at most `buffer` frames while nobody reads, the newest
// lost first) read 512 frames at a time by a reader that stalls; the gaps the
// clock finds are compared with what the device really lost.
#include "sound/CaptureClock.h"
#include <gtest/gtest.h>

namespace {
constexpr double kRate = 8000;
constexpr uint64_t kChunk = 512;

struct STALL {
    double at;      // reader time at which it stalls
    double seconds; // how long
    bool inside;    // inside a read (else between two reads)
};

struct SIM_RESULT {
    CaptureClock clock;
    uint64_t lost = 0, lostAt = 0; // what the device dropped, at which delivered frame
};

// Reads for `seconds` of reader time; the device reports overflows when told.
SIM_RESULT Simulate(double seconds, uint64_t buffer, std::vector<STALL> stalls,
                    bool reportOverflow = false, double latency = 0.01) {
    SIM_RESULT r;
    r.clock.Start(unsigned(kRate), 1600, 0.0);
    double t = 0;
    uint64_t taken = 0, delivered = 0; // device frames consumed (dropped too), read
    while (t < seconds) {
        double begin = t;
        bool overflow = false;
        for (STALL& s : stalls) {
            if (s.seconds > 0 && t >= s.at) {
                if (!s.inside) begin = t + s.seconds;
                t += s.seconds;
                s.seconds = 0;
            }
        }
        const uint64_t produced = uint64_t(t * kRate);
        if (produced > taken + buffer) { // the newest frames beyond the buffer are gone
            r.lost += produced - taken - buffer;
            r.lostAt = delivered + buffer;
            taken = produced - buffer;
            overflow = reportOverflow;
        }
        // Wait until the chunk is there, plus the device's latency.
        const double ready = double(taken + kChunk) / kRate + latency;
        t = std::max(t, ready);
        taken += kChunk;
        delivered += kChunk;
        r.clock.Read(begin, t, kChunk, delivered, overflow && reportOverflow);
    }
    r.clock.Finish();
    return r;
}
} // namespace

// Stalls the device holds, at the start, inside a read and between reads,
// lose nothing and find nothing; one it cannot hold is found with its size
// and place within 10 ms; two are found apart.
TEST(CaptureClock, FindsWhatTheDeviceLostAndNothingElse) {
    const uint64_t buffer = uint64_t(0.3 * kRate);
    struct Case {
        const char* name;
        std::vector<STALL> stalls;
    };
    const std::vector<Case> held = {{"none", {}},
                                    {"inside", {{1.0, 0.29, true}}},
                                    {"between", {{1.0, 0.25, false}}},
                                    {"early", {{0.0, 0.2, true}}}};
    for (const Case& c : held) {
        SCOPED_TRACE(c.name);
        const SIM_RESULT r = Simulate(4.0, buffer, c.stalls);
        EXPECT_EQ(r.lost, 0u);
        EXPECT_TRUE(r.clock.Gaps().empty()) << r.clock.Gaps().front().frames;
    }
    for (bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "inside" : "between");
        const SIM_RESULT r = Simulate(4.0, buffer, {{1.0, 2.0, inside}});
        ASSERT_GT(r.lost, 0u);
        ASSERT_EQ(r.clock.Gaps().size(), 1u);
        EXPECT_NEAR(double(r.clock.Gaps()[0].frames), double(r.lost), 0.01 * kRate);
        EXPECT_NEAR(double(r.clock.Gaps()[0].atFrame), double(r.lostAt), 0.01 * kRate);
        EXPECT_EQ(r.clock.Overflows(), 0u);
    }
    const SIM_RESULT two = Simulate(8.0, buffer, {{1.0, 1.0, true}, {5.0, 1.5, false}});
    ASSERT_EQ(two.clock.Gaps().size(), 2u);
    uint64_t sum = 0;
    for (const WAVEIN_GAP& g : two.clock.Gaps())
        sum += g.frames;
    EXPECT_NEAR(double(sum), double(two.lost), 0.02 * kRate);
}

// Every overflow the device reports counts and is a gap, even one too short
// to measure; a stall that ends just before the recording does is counted at
// the end.
TEST(CaptureClock, OverflowsCountAndALateStallCountsAtTheEnd) {
    const SIM_RESULT r = Simulate(4.0, 800, {{1.0, 0.15, true}}, true);
    ASSERT_GT(r.lost, 0u);
    EXPECT_EQ(r.clock.Overflows(), 1u);
    ASSERT_EQ(r.clock.Gaps().size(), 1u);
    EXPECT_NEAR(double(r.clock.Gaps()[0].frames), double(r.lost), 0.01 * kRate);
    EXPECT_NEAR(double(r.clock.Gaps()[0].atFrame), double(r.lostAt), 0.01 * kRate);
    // The same loss unreported is below one buffer: not a gap.
    EXPECT_TRUE(Simulate(4.0, 800, {{1.0, 0.15, true}}).clock.Gaps().empty());

    const SIM_RESULT late = Simulate(3.3, uint64_t(0.3 * kRate), {{2.0, 1.0, true}});
    ASSERT_GT(late.lost, 0u);
    ASSERT_EQ(late.clock.Gaps().size(), 1u);
    EXPECT_NEAR(double(late.clock.Gaps()[0].frames), double(late.lost), 0.01 * kRate);
}
