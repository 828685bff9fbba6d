// Which impulses in a level of 1-ms cells are taken as key clicks: those that
// jump out of a quiet room, fall back at once and leave the room as it was;
// not a stop's burst that opens a vowel, a sound that holds, a release close
// after a word, or a bump too small.
#include "locate/KeyClicks.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
// A room at level 1 (0.8 to 1.2 by turns), n cells long.
std::vector<float> Room(long n) {
    std::vector<float> v(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
        v[size_t(i)] = 1.0f + 0.2f * float((i * 7) % 5 - 2) / 2.0f;
    return v;
}

// Writes values into v from cell `at` on.
void Put(std::vector<float>& v, long at, const std::vector<float>& values) {
    for (size_t k = 0; k < values.size(); ++k)
        v[size_t(at) + k] = values[k];
}

// A key click: a jump to 300 times the room, under 4 times it after 4 cells
// and its tail under 1.5 times it after 5.
const std::vector<float> kClick = {300.0f, 120.0f, 40.0f, 9.0f, 3.0f, 1.4f};

struct ROW {
    const char* name;
    std::vector<std::pair<long, std::vector<float>>> sounds; // at, cells
    std::vector<KEY_CLICK> clicks;                           // a, b (fill not compared)
};
} // namespace

TEST(KeyClicks, ImpulsesOutOfAQuietRoomAreClicksAndSpeechIsNot) {
    const std::vector<float> vowel(150, 40.0f), word(200, 40.0f);
    const ROW rows[] = {
        {"a key click", {{400, kClick}}, {{400, 405}}},
        {"a press and its release 40 ms later",
         {{400, kClick}, {440, kClick}},
         {{400, 405}, {440, 445}}},
        {"a click whose tail rings 15 ms",
         {{400,
           {300.0f, 100.0f, 30.0f, 3.5f, 3.0f, 2.5f, 2.0f, 2.0f, 1.8f, 1.8f, 1.6f, 1.6f, 1.6f, 1.6f,
            1.6f, 1.4f}}},
         {{400, 415}}},
        {"a stop's burst opening a vowel", {{400, kClick}, {406, vowel}}, {}},
        {"a sound that holds 30 ms", {{400, std::vector<float>(30, 50.0f)}}, {}},
        {"a bump 10 times the room", {{400, {10.0f, 5.0f, 2.0f}}}, {}},
        {"a release 100 ms after a word", {{200, word}, {500, kClick}}, {}},
        {"a key click 200 ms after a word", {{200, word}, {600, kClick}}, {{600, 605}}},
    };
    for (const ROW& row : rows) {
        std::vector<float> v = Room(1000);
        for (const auto& [at, cells] : row.sounds)
            Put(v, at, cells);
        const std::vector<KEY_CLICK> found = FindKeyClicks(v, 0.25f);
        ASSERT_EQ(found.size(), row.clicks.size()) << row.name;
        for (size_t k = 0; k < found.size(); ++k) {
            EXPECT_EQ(found[k].a, row.clicks[k].a) << row.name;
            EXPECT_EQ(found[k].b, row.clicks[k].b) << row.name;
            EXPECT_NEAR(found[k].fill, 1.0f, 0.2f) << row.name;
        }
    }
}

// A room quieter than the least level (an 8-bit room under one step reads 0
// mostly): a click is measured against the least level, and one that jumps
// less than 14 times it is not taken; the one taken counts at the room's own
// level, digital silence, not at the least one.
TEST(KeyClicks, SilentRoomIsMeasuredAgainstTheLeastLevel) {
    std::vector<float> v(1000, 0.0f);
    Put(v, 400, {5.0f, 2.0f, 0.5f});
    Put(v, 700, {3.0f, 1.0f, 0.2f});
    const std::vector<KEY_CLICK> found = FindKeyClicks(v, 0.25f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].a, 400);
    EXPECT_EQ(found[0].fill, 0.0f);
}

// A click needs 30 quiet cells before it and 30 after: fewer hold none, and
// nothing is read outside the cells.
TEST(KeyClicks, ClickNeedsTheQuietCellsAroundIt) {
    for (long n : {0L, 1L, 59L, 60L, 61L}) {
        std::vector<float> v = Room(n);
        if (n > 30) v[30] = 300.0f;
        EXPECT_EQ(FindKeyClicks(v, 0.25f).size(), n == 61 ? 1u : 0u) << n;
    }
}
