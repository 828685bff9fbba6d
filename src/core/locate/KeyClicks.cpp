#include "locate/KeyClicks.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr long kQuiet = 30;       // cells of the level before and after
constexpr long kBefore = 150;     // cells that come before it with no sound of note
constexpr long kClickCells = 25;  // cells to fall under kStart times the level
constexpr long kTail = 20;        // more cells for the tail to fall under kTailFall
constexpr float kStart = 4.0f;    // times the level: where it starts and falls to
constexpr float kJump = 14.0f;    // ... the peak it reaches
constexpr float kTailFall = 1.5f; // ... where its tail ends
constexpr float kAfter = 3.0f;    // ... the median after it
constexpr float kBeforeShare = 0.9f;

float Quantile(std::vector<float>& x, double share) {
    const auto q = x.begin() + long(share * double(x.size() - 1) + 0.5);
    std::nth_element(x.begin(), q, x.end());
    return *q;
}

float Median(const std::vector<float>& L, long a, long b) {
    std::vector<float> x(L.begin() + a, L.begin() + b);
    return Quantile(x, 0.5);
}

// Bounds that rule out most cells at a fraction of the cost of the median:
// a click can start at k only if the greatest cell after it (up to
// kClickCells) is kJump times the median of the kQuiet before it.
// - Below the median: the least of the second smallest cells of the blocks
//   of 4 inside those kQuiet cells. Each block has one cell below its second
//   smallest; 30 cells hold at least 6 whole blocks and 6 cells more, so at
//   most 12 cells lie below the bound and the median (the 16th) is not.
// - Above the greatest: the greatest of the blocks of 16 that hold them.
constexpr long kLow = 4;
constexpr long kHigh = 16;

struct BOUNDS {
    std::vector<float> low, high;
    float Below(long a, long b) const { // at most the median of cells a ... b - 1
        float x = INFINITY;
        for (long j = (std::max(a, 0L) + kLow - 1) / kLow; (j + 1) * kLow <= b; ++j)
            x = std::min(x, low[size_t(j)]);
        return x;
    }
    float Above(long a, long b) const { // at least the greatest of cells a ... b - 1
        float x = high[size_t(a / kHigh)];
        for (long j = a / kHigh + 1; j <= (b - 1) / kHigh; ++j)
            x = std::max(x, high[size_t(j)]);
        return x;
    }
};

BOUNDS Bounds(const std::vector<float>& L) {
    const long n = long(L.size());
    BOUNDS b;
    static_assert(kLow == 4);
    b.low.resize(size_t(n / kLow));
    for (size_t j = 0; j < b.low.size(); ++j) {
        const float* x = L.data() + j * kLow;
        const float a0 = std::min(x[0], x[1]), a1 = std::max(x[0], x[1]);
        const float b0 = std::min(x[2], x[3]), b1 = std::max(x[2], x[3]);
        b.low[j] = std::min(std::max(a0, b0), std::min(a1, b1)); // the second smallest
    }
    for (long a = 0; a < n; a += kHigh)
        b.high.push_back(*std::max_element(L.begin() + a, L.begin() + std::min(n, a + kHigh)));
    return b;
}

// Whether the kBefore cells before k, clicks left out, are quiet.
bool QuietBefore(const std::vector<float>& L, const std::vector<KEY_CLICK>& found, long k,
                 float level) {
    std::vector<float> pre;
    size_t c = found.size();
    for (long j = k - 1; j >= std::max(0L, k - kBefore); --j) {
        while (c > 0 && found[c - 1].a > j)
            --c;
        if (c > 0 && j < found[c - 1].b) continue;
        pre.push_back(L[size_t(j)]);
    }
    return pre.empty() || Quantile(pre, kBeforeShare) <= kStart * level;
}
} // namespace

std::vector<KEY_CLICK> FindKeyClicks(const std::vector<float>& L, float least) {
    const long n = long(L.size());
    std::vector<KEY_CLICK> found;
    if (n < 2 * kQuiet) return found;
    const BOUNDS bounds = Bounds(L);
    for (long k = kQuiet; k + kQuiet < n; ++k) {
        // Whole blocks of kHigh cells at once first: the bounds over the
        // cells any of them can look at hold for each of them.
        if (k % kHigh == 0 || k == kQuiet) {
            const long a = k - k % kHigh, z = std::min(n, a + kHigh + kClickCells);
            if (bounds.Above(a, z) < kJump * std::max(least, bounds.Below(a - kQuiet, a + kHigh))) {
                k = a + kHigh - 1;
                continue;
            }
        }
        if (!(L[size_t(k)] > kStart * least)) continue;
        const float below = std::max(least, bounds.Below(k - kQuiet, k));
        if (!(L[size_t(k)] > kStart * below) ||
            bounds.Above(k, std::min(n, k + kClickCells + 1)) < kJump * below)
            continue;
        const float around = Median(L, k - kQuiet, k);
        const float level = std::max(least, around);
        if (!(L[size_t(k)] > kStart * level)) continue;
        long e = k;
        float top = 0.0f;
        while (e < n && L[size_t(e)] > kStart * level && e - k <= kClickCells)
            top = std::max(top, L[size_t(e++)]);
        if (e - k > kClickCells) {
            k = e; // a sound that holds: nothing in it starts a click
            continue;
        }
        if (top < kJump * level) continue;
        const long stop = std::min(n, e + kTail);
        while (e < stop && L[size_t(e)] > kTailFall * level)
            ++e;
        if (e + kQuiet > n) continue;
        const float after = Median(L, e, e + kQuiet);
        if (after > kAfter * level || !QuietBefore(L, found, k, level)) continue;
        // The level the room really has (digital silence reads 0), not the
        // least one the click was measured against.
        found.push_back({k, e, 0.5f * (around + after)});
        k = e - 1;
    }
    return found;
}
