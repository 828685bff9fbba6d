// Key clicks and other short impulses in a recording's level, so that the
// speech locator can leave them out: a key press and its release after the
// word then change neither the level of the room it measures nor the speech
// it finds.
//
// On cells of about 1 ms (the mean absolute value of the high-passed
// samples), a click is a stretch that
//   - starts above 4 times the level before it (the median of the 30 cells
//     before it, at least `least`),
//   - jumps to 14 times that level,
//   - falls back under 4 times it within 25 cells, and its tail under 1.5
//     times it within 20 more (a word's sound holds for longer),
//   - is followed by 30 cells whose median is under 3 times that level (a
//     stop's burst opens a vowel or its breath; a click leaves the room as
//     it was),
//   - and comes after 150 cells whose 90th percentile (clicks left out) is
//     under 4 times that level (a stop released at a word's end follows the
//     word by less).
#pragma once
#include <vector>

struct KEY_CLICK {
    long a = 0, b = 0; // cells a ... b - 1
    float fill = 0.0f; // the level around it: the mean of the medians before and after
};

// The clicks in cells, in order, not overlapping.
std::vector<KEY_CLICK> FindKeyClicks(const std::vector<float>& cells, float least);
