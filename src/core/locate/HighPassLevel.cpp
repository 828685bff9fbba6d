#include "locate/HighPassLevel.h"

#include "channels/SoftChanWave.h"
#include "locate/KeyClicks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// The filter runs on 8 stretches of the recording at once, each a lane of a
// vector: a recursive filter waits on its previous output at every sample,
// and 8 independent ones keep the processor busy meanwhile. Each stretch is
// started 30 ms early, from rest, so that its start rings out before its
// first window (the slower pole of the filter falls to a ten-thousandth in
// about 25 ms).
namespace {
constexpr double kCutoff = 150.0; // Hz
constexpr double kFrame = 0.01;   // seconds per frame and per window
constexpr double kWarmUp = 0.03;  // seconds each stretch starts early
constexpr double kPi = 3.14159265358979323846;
// The Q of the two second-order sections of a fourth-order Butterworth.
constexpr double kQ1 = 0.54119610, kQ2 = 1.30656296;
constexpr int kWidth = 4;          // lanes of one vector
constexpr int kLanes = 2 * kWidth; // two vectors: two chains to overlap
constexpr long kBlock = 256;       // steps read ahead
constexpr double kCell = 0.001;    // seconds per cell of the level clicks are found in
// A filter state under this many sample steps is set to zero at the end of
// each block: in digital silence the state would otherwise decay into
// subnormal numbers, on which arithmetic is many times slower. Within a block
// it falls by at most 1e-9 (the fastest pole at 11025 Hz over 256 steps), so
// it stays a normal number.
constexpr float kTiny = 1e-20f;
// The least level a click is measured against, in sample steps: a room under
// a step at 8 bits reads as steps now and then, not as a level of its own.
constexpr float kLeast = 0.25f;

typedef float LANES __attribute__((vector_size(kWidth * sizeof(float))));

// One second-order high-pass section (transposed direct form II) on each lane.
struct SECTION {
    float b0 = 1, b1 = 0, a1 = 0, a2 = 0; // b2 = b0
    LANES z1{}, z2{};
    SECTION(double rate, double q) {
        const double w = 2.0 * kPi * kCutoff / rate, c = std::cos(w);
        const double alpha = std::sin(w) / (2.0 * q), a0 = 1.0 + alpha;
        b0 = float((1.0 + c) / 2.0 / a0);
        b1 = float(-(1.0 + c) / a0);
        a1 = float(-2.0 * c / a0);
        a2 = float((1.0 - alpha) / a0);
    }
    // The state set to zero on lanes where it has all but died away.
    void Settle() {
        for (int l = 0; l < kWidth; ++l) {
            if (std::fabs(z1[l]) < kTiny) z1[l] = 0.0f;
            if (std::fabs(z2[l]) < kTiny) z2[l] = 0.0f;
        }
    }
    // x becomes its filtered value (in place: no vector crosses a call).
    void Run(LANES& x) {
        const LANES y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b0 * x - a2 * y;
        x = y;
    }
};

// The windows of the frames up to the last one centred on what was
// recorded: frame f reads samples a[f] ... b[f] (those after it read none).
struct WINDOWS {
    std::vector<long> a, b;
};

WINDOWS Windows(SOFTCHAN_WAVE& w, long frames, long recorded) {
    const double rate = 1.0 / double(w.fDt);
    long win = std::max(1L, std::lround(kFrame * rate));
    if (win % 2 == 0) ++win;
    const long half = win / 2;
    WINDOWS ws;
    for (long f = 0; f < frames; ++f) {
        const long c = w.IndexOfTime(float(double(f) * kFrame));
        const long a = std::max(0L, c - half), b = std::min(c + half, recorded - 1);
        if (a > b) break;
        ws.a.push_back(a);
        ws.b.push_back(b);
    }
    return ws;
}

// The sums of |filtered sample| between consecutive marks (sample indices in
// increasing order), marks[k] over marks[k] ... marks[k + 1] - 1, and over
// cells of `cell` samples from marks[0] on up to the last mark, cells[g]
// over marks[0] + g * cell ... (the last cell may be shorter).
struct SUMS {
    std::vector<float> marks, cells;
};

template <typename S>
SUMS MarkSums(const S* p, int zero, float x0, double rate, const std::vector<long>& marks,
              long cell) {
    const long n = long(marks.size());
    SUMS out;
    std::vector<float>& sums = out.marks;
    sums.assign(size_t(std::max(0L, n - 1)), 0.0f);
    if (n < 2) return out;
    const long origin = marks[0];
    out.cells.assign(size_t((marks[size_t(n - 1)] - origin + cell - 1) / cell), 0.0f);
    // Lane l covers marks first[l] ... first[l + 1].
    long first[kLanes + 1];
    for (int l = 0; l <= kLanes; ++l)
        first[l] = (n - 1) * l / kLanes;
    const long warm = std::lround(kWarmUp * rate);
    long from[kLanes], mark[kLanes], steps = 0;
    // Each lane starts on a cell's boundary, so that all lanes end a cell at
    // the same step; cellAt[l] is the cell lane l is in.
    long cellAt[kLanes];
    for (int l = 0; l < kLanes; ++l) {
        const long start = marks[size_t(first[l])] - warm - origin;
        cellAt[l] = start >= 0 ? start / cell : -((-start + cell - 1) / cell);
        from[l] = origin + cellAt[l] * cell;
        mark[l] = first[l];
        steps = std::max(steps, marks[size_t(first[l + 1])] - from[l] + 1);
    }
    const long last = marks[size_t(n - 1)]; // past the last sample read
    // The next step at which a lane reaches its next mark.
    auto nextMark = [&]() {
        long next = steps;
        for (int l = 0; l < kLanes; ++l)
            if (mark[l] <= first[l + 1]) next = std::min(next, marks[size_t(mark[l])] - from[l]);
        return next;
    };
    long next = nextMark();
    const float offset = float(zero) + x0;
    // A fourth-order Butterworth: two sections, for each half of the lanes.
    SECTION s1(rate, kQ1), s2(rate, kQ2), s3 = s1, s4 = s2;
    LANES sum[2]{}, inCell[2]{};
    long left = cell; // steps to the end of the cell
    const long cells = long(out.cells.size());
    // The samples of a block of steps, lane by lane, so that each step reads
    // its lanes as one vector.
    static_assert(sizeof(LANES) == kWidth * sizeof(float));
    alignas(LANES) float in[kBlock][kLanes];
    for (long j0 = 0; j0 < steps; j0 += kBlock) {
        const long count = std::min(kBlock, steps - j0);
        for (SECTION* s : {&s1, &s2, &s3, &s4})
            s->Settle();
        for (int l = 0; l < kLanes; ++l) {
            const long i0 = from[l] + j0;
            if (i0 >= 0 && i0 + count <= last) {
                for (long t = 0; t < count; ++t)
                    in[t][l] = float(p[i0 + t]) - offset;
            } else {
                for (long t = 0; t < count; ++t)
                    in[t][l] = i0 + t >= 0 && i0 + t < last ? float(p[i0 + t]) - offset : 0.0f;
            }
        }
        for (long t = 0; t < count; ++t) {
            LANES x, y;
            std::memcpy(&x, in[t], sizeof x);
            std::memcpy(&y, in[t] + kWidth, sizeof y);
            s1.Run(x);
            s3.Run(y);
            s2.Run(x);
            s4.Run(y);
            if (j0 + t == next) {
                for (int l = 0; l < kLanes; ++l) {
                    if (mark[l] > first[l + 1] || from[l] + j0 + t != marks[size_t(mark[l])])
                        continue;
                    LANES& group = sum[l / kWidth];
                    if (mark[l] > first[l]) sums[size_t(mark[l] - 1)] = group[l % kWidth];
                    group[l % kWidth] = 0.0f;
                    ++mark[l];
                }
                next = nextMark();
            }
            x = x < 0.0f ? -x : x;
            y = y < 0.0f ? -y : y;
            sum[0] += x;
            sum[1] += y;
            inCell[0] += x;
            inCell[1] += y;
            if (--left == 0) {
                // Two lanes pass the cells where their stretches meet: the
                // later lane first, in its warm-up, then the earlier one,
                // settled, whose value stays.
                for (int l = 0; l < kLanes; ++l) {
                    if (cellAt[l] >= 0 && cellAt[l] < cells)
                        out.cells[size_t(cellAt[l])] = inCell[l / kWidth][l % kWidth];
                    ++cellAt[l];
                }
                inCell[0] = inCell[1] = LANES{};
                left = cell;
            }
        }
    }
    return out;
}

// The mean level of each cell (the last one may be shorter).
std::vector<float> CellLevels(const std::vector<float>& sums, const std::vector<long>& marks,
                              long cell) {
    std::vector<float> L(sums.size());
    const float per = 1.0f / float(cell);
    for (size_t g = 0; g < L.size(); ++g)
        L[g] = sums[g] * per;
    if (!L.empty())
        L.back() = sums.back() / float(marks.back() - marks[0] - long(L.size() - 1) * cell);
    return L;
}

// The level of frame f without the clicks: its samples filtered again (from
// rest kWarmUp earlier, as a lane starts), those in a click counted at the
// click's fill level. Clicks are few, and the frames they touch fewer.
template <typename S>
float WithoutClicks(const S* p, float offset, double rate, long last, long a, long b,
                    const std::vector<KEY_CLICK>& clicks, long origin, long cell) {
    SECTION s1(rate, kQ1), s2(rate, kQ2);
    double sum = 0.0;
    auto c = clicks.begin();
    for (long i = a - std::lround(kWarmUp * rate); i <= b; ++i) {
        LANES x{i >= 0 && i < last ? float(p[i]) - offset : 0.0f};
        s1.Run(x);
        s2.Run(x);
        if (i < a) continue;
        while (c != clicks.end() && origin + c->b * cell <= i)
            ++c;
        const bool in = c != clicks.end() && origin + c->a * cell <= i;
        sum += in ? double(c->fill) : double(std::fabs(x[0]));
    }
    return float(sum / double(b - a + 1));
}

template <typename S>
std::vector<float> Level(SOFTCHAN_WAVE& w, const S* p, long frames, long recorded,
                         std::vector<float>* clean) {
    std::vector<float> out(size_t(std::max(0L, frames)), 0.0f);
    if (clean) clean->assign(out.size(), 0.0f);
    if (recorded <= 0 || !(w.fDt > 0.0f)) return out;
    const WINDOWS ws = Windows(w, frames, recorded);
    const size_t used = ws.a.size();
    if (used == 0) return out;
    // The starts and the ends are each in order: merged, they are all.
    std::vector<long> ends(used), marks(2 * used);
    for (size_t f = 0; f < used; ++f)
        ends[f] = ws.b[f] + 1;
    std::merge(ws.a.begin(), ws.a.end(), ends.begin(), ends.end(), marks.begin());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());

    // Started from the level of the first window, the filter does not ring
    // on the step from 0 to a DC level.
    const int zero = w.info.nZero;
    const long w0 = std::min(ws.b[0] + 1, recorded);
    double start = 0.0;
    for (long i = 0; i < w0; ++i)
        start += float(int(p[i]) - zero);
    const float x0 = float(start / double(w0));
    const double rate = 1.0 / double(w.fDt);
    const long cell = std::max(1L, std::lround(kCell * rate));
    const SUMS sums = MarkSums(p, zero, x0, rate, marks, cell);

    // The level with the clicks and without them: a click's samples count at
    // the level of the sound around it.
    const std::vector<KEY_CLICK> clicks =
        clean ? FindKeyClicks(CellLevels(sums.cells, marks, cell), kLeast)
              : std::vector<KEY_CLICK>{};
    const float scale = std::fabs(w.info.fGain * w.info.fResolution);
    size_t k = 0; // the first mark of the window: the windows start in order
    for (size_t f = 0; f < used; ++f) {
        const long a = ws.a[f], b = ws.b[f];
        while (marks[k] < a)
            ++k;
        double sum = 0.0;
        for (size_t m = k; marks[m] <= b; ++m)
            sum += sums.marks[m];
        out[f] = float(sum / double(b - a + 1)) * scale;
        if (clean) (*clean)[f] = out[f];
    }
    if (clean) {
        const float offset = float(zero) + x0;
        size_t f = 0;
        for (const KEY_CLICK& c : clicks) {
            const long s0 = marks[0] + c.a * cell, s1 = marks[0] + c.b * cell;
            f = std::max(f,
                         size_t(std::upper_bound(ws.b.begin(), ws.b.end(), s0 - 1) - ws.b.begin()));
            for (; f < used && ws.a[f] < s1; ++f)
                (*clean)[f] = WithoutClicks(p, offset, rate, marks.back(), ws.a[f], ws.b[f], clicks,
                                            marks[0], cell) *
                              scale;
            if (f > 0) --f; // the next click may share the last frame
        }
    }
    return out;
}
} // namespace

std::vector<float> HighPassLevel(SOFTCHAN_WAVE& w, long frames, long recorded,
                                 std::vector<float>* clean) {
    recorded = std::min(recorded, w.RtnNel());
    if (!w.HasSamples()) {
        if (clean) clean->assign(size_t(std::max(0L, frames)), 0.0f);
        return std::vector<float>(size_t(std::max(0L, frames)), 0.0f);
    }
    if (w.BytesPerSample() == 2)
        return Level(w, reinterpret_cast<const int16_t*>(w.SampleData()), frames, recorded, clean);
    return Level(w, w.SampleData(), frames, recorded, clean);
}
