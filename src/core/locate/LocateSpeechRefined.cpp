#include "locate/LocateSpeechRefined.h"

#include "channels/SoftChan.h"
#include "channels/SoftChannels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr float kDefaultStart = 0.25f;
constexpr float kFrame = 0.01f;     // seconds per frame: one "Volume" point
constexpr long kMinTail = 5;        // identical frames at the end taken as unrecorded
constexpr long kFloorFrames = 10;   // the floor is the quietest mean over this many frames
constexpr int kFloorPasses = 2;     // widenings of the floor towards the room's usual level
constexpr float kFloorMin = 0.001f; // of the peak (-60 dB): the floor of a noiseless recording
// Speech stands 8 spreads of the floor, and at least 40 % (3 dB), above its
// mean; a spread is taken as at least 2 % of the mean (the 8-bit steps).
constexpr float kSpeechSpread = 8.0f;
constexpr float kSpeech = 0.4f;
constexpr float kMinSpread = 0.02f;
// and, for a floor with frames silent to the bit, at least 7 % of one sample
// step (a room under one count at 8 bits reads as steps, not as a noise of
// its own).
constexpr float kStepSpread = 0.07f;
// A recording with 0.3 s silent to the bit (a noise gate, or a room far under
// one step; a room toggling by a step falls silent for less) lies in digital
// silence: no noise can lift a frame there, and speech a step or two over it
// is speech. When its speech is quiet enough for the steps to set the
// threshold (5 % of its peak under 8 times kStepSpread), its floor's spread
// is taken as at least 1.5 % of a step, so that speech stands out at an
// eighth of a step and its edges are followed down to the last steps.
constexpr long kDigitalFrames = 30;
constexpr float kDigitalSpread = 0.015f;
// Edges are followed while a frame and the 5 frames centred on it differ from
// the floor by more than 2 spreads on average.
constexpr float kEdgeSpread = 2.0f;
constexpr long kEdgeHalf = 2;
constexpr float kJoin = 0.15f;      // seconds: edges are followed across shorter gaps
constexpr float kJoinStart = 0.08f; // ... at the start (a breath a little before the word)
// Past a gap of more than 0.1 s, only a frame standing out twice as far as
// the edges ask carries an edge on: a stop's release after its closure stands
// well out of the room, the room's own bumps barely pass.
constexpr float kLongGap = 0.1f;
constexpr float kAfterGap = 2.0f;
constexpr float kRunJoin = 0.2f; // seconds: closer runs are one (a burst so near is speech)
// The floor that decides the edges is measured again on the frames up to
// 0.2 s after the loud part of the speech (frames of at least 20 % of its
// peak), when at least 10 of them are quiet and their floor is within 2
// spreads of the whole recording's.
constexpr float kLoud = 0.2f;
constexpr float kAfter = 0.2f;
constexpr long kMinQuiet = 10;
constexpr float kNearSpread = 2.0f;
constexpr long kMaxBurst = 5;       // frames above the floor: under 0.05 s of sound with the window
constexpr long kMaxClicks = 6;      // frames sounding in a run of clicks (a key press and release)
constexpr float kMargin = 0.1f;     // seconds added before the start
constexpr float kMarginEnd = 0.12f; // ... and after the end (a weak end fades longer)
// A run sounds (stands out of the floor by the geometric mean of the edge and
// the speech level) for at least 6 consecutive frames at a fifth of its peak
// or more: a word holds its sound for longer than a click or a knock.
constexpr long kHeld = 6;
constexpr float kHeldShare = 0.2f;
// The edges are followed while the frames stand out of the floor by more
// than the room itself does: the 95th percentile of the 5-frame means away
// from the speech (0.3 s from its runs, 0.1 s from any frame at the speech
// level), but at most 3 times their median (a faint sound in that stretch
// does not raise it).
constexpr float kAway = 0.3f;
constexpr float kAwayLoud = 0.1f;
constexpr float kRoomShare = 0.95f;
constexpr float kRoomMedian = 3.0f;
constexpr size_t kMinRoom = 20;
// A quieter word up to 0.7 s from the speech is joined to it when it stands
// out of the floor frame by frame for longer than a burst can.
constexpr float kReach = 0.7f;
// Within 0.3 s after the end, on a level without key clicks, 5 such frames
// are enough: a lip or tongue sound closing a word is that short.
constexpr float kBrief = 0.3f;
// Such a word reaches at least 5 % of the speech's peak (-26 dB): a breath
// before the speech stays under it.
constexpr float kQuietWord = 0.05f;
// Runs of speech start at 5 % of the recording's peak or more, held for 4
// frames in a row in levels without clicks.
constexpr float kSeed = 0.05f;
constexpr long kCore = 4;
// Past the followed end, a mean of 9 frames more than 4 spreads of such means
// above the floor is still speech (a long faint final consonant), within
// 0.15 s of that end; the spread is measured on at least 20 such means of
// floor frames, or 10 of those up to shortly after the speech (nearer the
// end it decides, and clear of what comes after).
constexpr long kLongFrames = 9;
constexpr float kLongSpread = 4.0f;
constexpr float kLongReach = 0.15f;
constexpr long kMinLong = 20;
constexpr long kMinLongNear = 10;

struct Run {
    long a, b; // first and last frame
};

struct FLOOR {
    float mean = 0.0f, spread = 0.0f;
    long count = 0;     // frames it was measured on
    bool zero = false;  // one of them silent to the bit
    float limit = 0.0f; // the loudest level taken as floor
};

// The level curve against its floor: how far frame i stands out of it, above
// the floor or below the floor as measured (a DC level left in the recording
// reads as a floor that speech of the opposite sign can lower).
struct LEVELS {
    const std::vector<float>& v;
    float floor, measured;
    bool silent = false;  // the floor has frames silent to the bit
    bool digital = false; // quiet speech over digital silence (kDigitalFrames)
    float Deviation(long i) const {
        const float x = v[size_t(i)];
        return std::max({x - floor, measured - x, 0.0f});
    }
};

// The speech runs and the short bursts dropped next to them (empty when none).
struct RUNS {
    std::vector<Run> speech;
    Run before{-1, -1}, after{-1, -1};
};

// One level per frame (element f * step), as magnitudes; no-values read as 0.
std::vector<float> Frames(SOFTCHAN& ch, long step) {
    const long n = ch.RtnNel();
    std::vector<float> v(n > 0 ? size_t((n - 1) / step + 1) : 0);
    for (size_t f = 0; f < v.size(); ++f) {
        const float x = ch.GetVal(long(f) * step);
        v[f] = std::isfinite(x) && !IsNoValue(x) ? std::fabs(x) : 0.0f;
    }
    return v;
}

// Frames before the unrecorded tail: a recording stopped early leaves the rest
// of its channel at one value, so its level is one number to the last bit.
// The frame whose window reaches into a tail of some level is left out too.
long RecordedFrames(const std::vector<float>& v) {
    const long m = long(v.size());
    if (m == 0) return 0;
    long r = m - 1;
    while (r > 0 && v[size_t(r - 1)] == v[size_t(m - 1)])
        --r;
    if (m - r < kMinTail) return m;
    return v[size_t(m - 1)] > 0.0f ? std::max(0L, r - 1) : r;
}

// Frames whose level window (centred, one frame long) lies within the first
// `seconds` of the recording.
long FramesWithin(const std::vector<float>& v, float seconds) {
    const double f = std::floor((double(seconds) - 0.5 * kFrame) / kFrame + 1e-6) + 1.0;
    return f <= 0.0 ? 0 : long(std::min(f, double(v.size())));
}

// Running mean and spread (standard deviation) of the values added.
struct MOMENTS {
    double sum = 0.0, square = 0.0;
    long count = 0;
    void Add(double x) {
        sum += x;
        square += x * x;
        ++count;
    }
    double Mean() const { return sum / double(count); }
    double Spread() const {
        const double mean = Mean();
        return std::sqrt(std::max(square / double(count) - mean * mean, 0.0));
    }
};

// Mean and spread of the frames among the first m that are at most limit.
FLOOR Spread(const std::vector<float>& v, long m, float limit) {
    MOMENTS s;
    for (long i = 0; i < m; ++i)
        if (v[size_t(i)] <= limit) s.Add(v[size_t(i)]);
    if (s.count == 0) return {};
    return {float(s.Mean()), float(s.Spread()), s.count};
}

// The level of the recording's silence: the frames of the first m no louder
// than its quietest kFloorFrames consecutive frames (up to 3 spreads or 20 %
// above their mean), as mean and spread. Frames silent to the bit count as
// they are: at 8 bits a quiet room toggles by one step, and its frames read 0
// and a count's share by turns.
FLOOR NoiseFloor(const std::vector<float>& v, long m, float quantum) {
    const long w = std::min(m, kFloorFrames);
    double sum = 0.0;
    for (long i = 0; i < w; ++i)
        sum += v[size_t(i)];
    double best = sum;
    long at = 0;
    for (long i = w; i < m; ++i) {
        sum += double(v[size_t(i)]) - double(v[size_t(i - w)]);
        if (sum < best) {
            best = sum;
            at = i - w + 1;
        }
    }
    const std::vector<float> quietest(v.begin() + at, v.begin() + at + w);
    const FLOOR q = Spread(quietest, w, INFINITY);
    float limit = q.mean + std::max(3.0f * q.spread, 0.2f * q.mean);
    FLOOR f = Spread(v, m, limit);
    // A room's noise comes and goes: its quietest 0.1 s is quieter than its
    // usual level. The frames within 3 spreads of the floor so far widen it
    // towards that level, twice; speech, far louder, stays out.
    for (int pass = 0; pass < kFloorPasses && f.count > 0 && f.spread > 0.0f; ++pass) {
        const float wider = f.mean + 3.0f * f.spread;
        if (!(wider > limit)) break;
        limit = wider;
        f = Spread(v, m, limit);
    }
    f.limit = limit;
    const float silent = 0.01f * quantum;
    f.zero = std::any_of(quietest.begin(), quietest.end(), [=](float x) { return x <= silent; });
    return f;
}

// The spread of the means of kLongFrames consecutive floor frames (all at
// most limit, none touched by a key click) among the first m, or -1 when fewer
// than `least` such means are found. The room noise is not white: the spread
// of a mean falls less than with the square root of the frames it is taken
// over, so it is measured. The level under a click is only estimated.
float LongSpread(const std::vector<float>& v, long m, float limit, const std::vector<char>& clicked,
                 long least) {
    MOMENTS means;
    double window = 0.0;
    long run = 0;
    for (long i = 0; i < m; ++i) {
        if (!(v[size_t(i)] <= limit) || (!clicked.empty() && clicked[size_t(i)])) {
            run = 0;
            window = 0.0;
            continue;
        }
        window += v[size_t(i)];
        if (++run > kLongFrames) window -= v[size_t(i - kLongFrames)];
        if (run >= kLongFrames) means.Add(window / double(kLongFrames));
    }
    return means.count < least ? -1.0f : float(means.Spread());
}

// Frames a run spans with its fringe, the frames around it that stand out of
// the floor by more than edge.
long Extent(const LEVELS& lv, long m, Run r, float edge) {
    while (r.a > 0 && lv.Deviation(r.a - 1) > edge)
        --r.a;
    while (r.b < m - 1 && lv.Deviation(r.b + 1) > edge)
        ++r.b;
    return r.b - r.a + 1;
}

// Frames of a run and its fringe that stand out of the floor by more than
// edge: a key press and its release, joined into one run, sound for a few
// frames each with the floor between them.
long Sounding(const LEVELS& lv, long m, Run r, float edge) {
    long n = 0;
    for (long i = std::max(0L, r.a - kEdgeHalf); i <= std::min(m - 1, r.b + kEdgeHalf); ++i)
        n += lv.Deviation(i) > edge;
    return n;
}

// The most consecutive frames of a run and its fringe that stand out of the
// floor by more than level and reach a fifth of the run's peak (a click on
// a bump of the room's own sound holds only the bump).
long Held(const LEVELS& lv, long m, Run r, float level) {
    const float peak = *std::max_element(lv.v.begin() + r.a, lv.v.begin() + r.b + 1);
    level = std::max(level, kHeldShare * peak - lv.floor);
    long held = 0, most = 0;
    for (long i = std::max(0L, r.a - kEdgeHalf); i <= std::min(m - 1, r.b + kEdgeHalf); ++i) {
        held = lv.v[size_t(i)] - lv.floor > level ? held + 1 : 0;
        most = std::max(most, held);
    }
    return most;
}

// Drops the runs at either end of r.speech that are bursts (key clicks,
// pops, knocks: see step 4), keeping the nearest dropped one on either side
// in r.before and r.after. A run sounds where it stands out of the floor by
// more than `sounds`.
void DropBursts(const LEVELS& lv, long m, float edge, float sounds, RUNS& r) {
    std::vector<Run>& runs = r.speech;
    auto burst = [&](const Run& run) {
        if (lv.digital) return Sounding(lv, m, run, edge) <= kMaxBurst;
        return Extent(lv, m, run, edge) <= kMaxBurst ||
               Sounding(lv, m, run, sounds) <= kMaxClicks || Held(lv, m, run, sounds) < kHeld;
    };
    while (!runs.empty() && burst(runs.back())) {
        r.after = runs.back();
        runs.pop_back();
    }
    auto first = std::find_if_not(runs.begin(), runs.end(), burst);
    if (first != runs.begin()) r.before = *(first - 1);
    runs.erase(runs.begin(), first);
}

// Which of the first m frames are at or above `on` for `core` frames in a
// row or more.
std::vector<char> Loud(const std::vector<float>& v, long m, float on, long core) {
    std::vector<char> held(size_t(m), 0);
    for (long i = 0; i < m;) {
        long j = i;
        while (j < m && v[size_t(j)] >= on)
            ++j;
        if (j - i >= core) std::fill(held.begin() + i, held.begin() + j, 1);
        i = j + 1;
    }
    return held;
}

// Runs of speech among the first m frames (those held at `on` for `core`
// frames in a row, Loud), gaps under `join` frames joined, with the bursts at
// either end dropped (DropBursts).
RUNS SpeechRuns(const LEVELS& lv, long m, float on, float edge, long join, long core) {
    RUNS r;
    const std::vector<char> loud = Loud(lv.v, m, on, core);
    std::vector<Run>& runs = r.speech;
    for (long i = 0; i < m; ++i) {
        if (!loud[size_t(i)]) continue;
        if (!runs.empty() && i - runs.back().b - 1 < join)
            runs.back().b = i;
        else
            runs.push_back({i, i});
    }
    DropBursts(lv, m, edge, std::sqrt(edge * (on - lv.floor)), r);
    return r;
}

// Whether frame i, among frames lo ... hi - 1, is still speech: it and the
// frames centred on it stand out of the floor by more than edge on average.
// Over a floor silent to the bit, where no noise can lift a frame, a frame
// standing out by twice edge is speech alone (a stop's release after its
// closure, one or two frames long).
bool Active(const LEVELS& lv, long i, long lo, long hi, float edge) {
    if (!(lv.Deviation(i) > edge)) return false;
    if (lv.silent && lv.Deviation(i) > 2.0f * edge) return true;
    const long a = std::max(lo, i - kEdgeHalf), b = std::min(hi, i + kEdgeHalf + 1);
    float sum = 0.0f;
    for (long j = a; j < b; ++j)
        sum += lv.Deviation(j);
    return sum > edge * float(b - a);
}

// From frame `from` in direction dir (+1 or -1) up to frame `stop` (not
// included): the farthest active frame reached with gaps of at most `join`
// frames (a weak consonant after a stop closure), past kLongGap only at a
// frame standing out by kAfterGap times edge.
long Outward(const LEVELS& lv, long from, long stop, int dir, float edge, long join) {
    const long lo = dir > 0 ? from : stop + 1, hi = dir > 0 ? stop : from + 1;
    const long longGap = std::lround(kLongGap / kFrame);
    long last = from, gap = 0;
    for (long i = from + dir; i != stop && gap <= join; i += dir) {
        if (Active(lv, i, lo, hi, edge) && (gap <= longGap || lv.Deviation(i) > kAfterGap * edge)) {
            last = i;
            gap = 0;
        } else {
            ++gap;
        }
    }
    return last;
}

// How far a sound may be joined to the speech, and from how many frames.
struct REACH {
    long frames;    // the sound starts within this many frames of the speech
    long brief = 0; // ... and within these, kMaxBurst frames are enough
};

// From frame `from` in direction dir up to frame `stop` (not included), within
// r.frames: the far end of the first stretch of more than kMaxBurst
// consecutive frames (kMaxBurst within r.brief) that each stand above the
// floor by more than edge, one of them at least `least` (a quiet word that
// never reaches the speech level, not a breath), or -1 when there is none.
// Each frame is judged alone: averaging would smear a short loud click over
// enough frames to pass.
long Sustained(const LEVELS& lv, long from, long stop, int dir, float edge, REACH r, float least) {
    long count = 0;
    float top = 0.0f;
    auto sound = [&](long after) {
        const long need = std::abs(after - from) <= r.brief ? kMaxBurst - 1 : kMaxBurst;
        return count > need && top >= least;
    };
    for (long i = from + dir; i != stop; i += dir) {
        const float x = lv.v[size_t(i)];
        if (x - lv.floor > edge) {
            ++count;
            top = std::max(top, x);
        } else {
            if (sound(i)) return i - dir;
            if (std::abs(i - from) > r.frames) return -1;
            count = 0;
            top = 0.0f;
        }
    }
    return sound(stop) ? stop - dir : -1;
}

// Outward as above up to `near` (short of a dropped burst, not included),
// then on across quieter words within reach, short of it too: each one found
// is followed outward in turn.
long Reach(const LEVELS& lv, long from, long near, int dir, float edge, long join, REACH reach,
           float least) {
    long end = Outward(lv, from, near, dir, edge, join);
    for (long next; (next = Sustained(lv, end, near, dir, edge, reach, least)) >= 0;)
        end = Outward(lv, next, near, dir, edge, join);
    return end;
}

// From frame `from` (the followed end) up to frame `stop` (not included): the
// centre of the last window of kLongFrames frames, all after `from`, whose
// mean stands above the floor by more than edge, in the first stretch of such
// windows centred within `reach` frames of `from`; `from` when there is none.
// A long final consonant too faint for single frames (a hiss after a stop
// closure in heavy noise) lifts such a mean clear of the noise.
long LongOutward(const LEVELS& lv, long from, long stop, float edge, long reach) {
    const long h = kLongFrames / 2;
    long last = from;
    for (long i = from + h + 1; i + h < stop && i - from <= reach; ++i) {
        double sum = 0.0;
        for (long j = i - h; j <= i + h; ++j)
            sum += double(lv.v[size_t(j)]) - double(lv.floor);
        if (sum > double(edge) * double(kLongFrames))
            last = i;
        else if (last != from)
            break;
    }
    return last;
}

// The last frame of the loud part of the speech in frames a ... b: at least
// `share` of their peak, reached from the peak across gaps under `join` frames.
// It depends on the speech alone, not on the floor or on what follows.
long LoudEnd(const std::vector<float>& v, long m, long a, long b, float share, long join) {
    const long top = long(std::max_element(v.begin() + a, v.begin() + b + 1) - v.begin());
    const float loud = share * v[size_t(top)];
    long last = top;
    for (long i = top + 1; i < m && i - last <= join; ++i)
        if (v[size_t(i)] >= loud) last = i;
    return last;
}

// The floor of the first r frames and the thresholds drawn from it.
struct BOUNDS {
    FLOOR measured, floor;
    float peak = 0.0f, on = 0.0f, edge = 0.0f, longEdge = -1.0f;
    bool digital = false;
    bool Valid() const { return peak > 0.0f && peak >= on; }
};

// Whether the first m frames hold kDigitalFrames in a row silent to the bit.
bool DigitalSilence(const std::vector<float>& v, long m, float quantum) {
    const float silent = 0.01f * quantum;
    long run = 0;
    for (long i = 0; i < m && run < kDigitalFrames; ++i)
        run = v[size_t(i)] <= silent ? run + 1 : 0;
    return quantum > 0.0f && run >= kDigitalFrames;
}

BOUNDS Bounds(const std::vector<float>& v, long r, float quantum, const std::vector<char>& clicked,
              bool digital, long least = kMinLong) {
    BOUNDS b;
    b.peak = *std::max_element(v.begin(), v.begin() + r);
    // Only speech quiet enough for the steps to set the threshold is sought
    // as over digital silence: louder speech rises out of it by far anyway.
    b.digital = digital && kSeed * b.peak < kSpeechSpread * kStepSpread * quantum;
    b.measured = NoiseFloor(v, r, quantum);
    b.floor = b.measured;
    if (b.floor.mean < kFloorMin * b.peak)
        b.floor = {kFloorMin * b.peak, b.floor.spread, b.floor.count};
    b.floor.spread = std::max(b.floor.spread, kMinSpread * b.floor.mean);
    if (b.measured.zero)
        b.floor.spread =
            std::max(b.floor.spread, (b.digital ? kDigitalSpread : kStepSpread) * quantum);
    // A steady floor (a DC level left in the recording) lets quieter speech
    // through than a fluctuating one (room noise).
    b.on = b.floor.mean + std::max(kSpeechSpread * b.floor.spread, kSpeech * b.floor.mean);
    // Speech is sought where the recording is loud: a breath or a far creak,
    // well under its peak, is reached from the speech if at all.
    b.on = std::max(b.on, kSeed * b.peak);
    b.edge = kEdgeSpread * b.floor.spread;
    const float spread = LongSpread(v, r, b.measured.limit, clicked, least);
    if (spread >= 0.0f)
        b.longEdge = kLongSpread * std::max(spread, b.floor.spread / std::sqrt(float(kLongFrames)));
    return b;
}

RUNS SpeechRuns(const BOUNDS& b, const std::vector<float>& v, long m, long join, long core) {
    return SpeechRuns(LEVELS{v, b.floor.mean, b.measured.mean, false, b.digital}, m, b.on, b.edge,
                      join, b.digital ? 1 : core);
}

// The floor measured again up to shortly after the loud part of the speech,
// and the runs found with it, in place of those of the whole recording: a key
// click or a knock after the word then changes neither the floor nor the edges
// drawn from it. Kept as they are when those frames hold too few quiet ones,
// or read louder than the recording's floor (speech from 0 s whose weak end
// fills the time after it). Returns the frames measured: r, or m when kept.
long Remeasure(const std::vector<float>& v, long m, long join, long core, float quantum,
               bool digital, const std::vector<char>& clicked, BOUNDS& b, RUNS& runs) {
    const long loud = LoudEnd(v, m, runs.speech.front().a, runs.speech.back().b, kLoud, join);
    const long r = loud + 1 + std::lround(kAfter / kFrame);
    if (r >= m) return m;
    const BOUNDS near = Bounds(v, r, quantum, clicked, digital, kMinLongNear);
    if (!near.Valid() || near.floor.count < kMinQuiet ||
        near.floor.mean > b.floor.mean + kNearSpread * b.floor.spread)
        return m;
    RUNS again = SpeechRuns(near, v, m, join, core);
    if (again.speech.empty()) return m;
    const float longEdge = b.longEdge;
    b = near;
    // Too few quiet frames there for the spread of their 9-frame means: the
    // whole recording's stands.
    if (b.longEdge < 0.0f) b.longEdge = longEdge;
    runs = std::move(again);
    return r;
}

// How far the room's own sound, averaged as Active averages it, strays from
// the floor (see kRoomShare): frames a ... b are the speech runs, loud the
// speech level; 0 when fewer than kMinRoom means are left.
float RoomLevel(const LEVELS& lv, long m, long a, long b, float loud) {
    const long away = std::lround(kAway / kFrame), near = std::lround(kAwayLoud / kFrame);
    std::vector<char> skip(size_t(m), 0);
    for (long i = 0; i < m; ++i)
        if (lv.v[size_t(i)] >= loud)
            std::fill(skip.begin() + std::max(0L, i - near),
                      skip.begin() + std::min(m, i + near + 1), 1);
    std::vector<float> means;
    for (long i = kEdgeHalf; i + kEdgeHalf < m; ++i) {
        if ((i >= a - away && i <= b + away) || skip[size_t(i)]) continue;
        float sum = 0.0f;
        for (long j = i - kEdgeHalf; j <= i + kEdgeHalf; ++j)
            sum += lv.Deviation(j);
        means.push_back(sum / float(2 * kEdgeHalf + 1));
    }
    if (means.size() < kMinRoom) return 0.0f;
    const auto high =
        means.begin() + long(std::min(means.size() - 1, size_t(kRoomShare * float(means.size()))));
    std::nth_element(means.begin(), high, means.end());
    const float top = *high;
    const auto middle = means.begin() + long(means.size() / 2);
    std::nth_element(means.begin(), middle, means.end());
    return std::min(top, kRoomMedian * *middle);
}

// From frame s, the first frame of a click that ends within `join` frames
// before it and after `stop` (a stop's burst that opens the word, taken for a
// click), or s when there is none: a click stands out of the frames without
// clicks v in the frames with them by more than edge.
long ClickBefore(const std::vector<float>& v, const std::vector<float>& raw, long s, long stop,
                 float edge, long join) {
    auto click = [&](long i) { return raw[size_t(i)] - v[size_t(i)] > edge; };
    for (long i = s - 1; i > stop && s - i <= join; --i) {
        if (!click(i)) continue;
        while (i - 1 > stop && click(i - 1))
            --i;
        return i;
    }
    return s;
}

// The search on frames v (key clicks left out), one per `step` elements of
// the curve ch; raw, when given, is the same with the clicks.
int Locate(SOFTCHAN& ch, long step, const std::vector<float>& v, const std::vector<float>* raw,
           CRngFlt& range, float recordedSeconds, float quantum) {
    const long n = ch.RtnNel();
    const float dt = ch.fDt;
    const long m = recordedSeconds >= 0.0f ? FramesWithin(v, recordedSeconds) : RecordedFrames(v);
    if (m == 0) return 0;
    // Frames a key click touched: the level under a click is only estimated.
    std::vector<char> clicked;
    if (raw)
        for (size_t i = 0; i < v.size(); ++i)
            clicked.push_back((*raw)[i] != v[i]);
    const bool digital = DigitalSilence(v, m, quantum);
    BOUNDS b = Bounds(v, m, quantum, clicked, digital);
    if (!b.Valid()) return 0;
    const long join = std::lround(kJoin / kFrame), runJoin = std::lround(kRunJoin / kFrame);
    // Without the samples, a click is still in the frames: a loud frame then
    // starts a run, so that a click becomes a run of its own, dropped as a
    // burst, that bounds the edges. Without clicks, speech holds its level
    // (the room's own bumps do not).
    const long core = raw ? kCore : 1;
    RUNS runs = SpeechRuns(b, v, m, runJoin, core);
    if (runs.speech.empty()) return 0;

    const long measured = Remeasure(v, m, runJoin, core, quantum, digital, clicked, b, runs);
    const LEVELS lv{v, b.floor.mean, b.measured.mean, b.measured.zero, b.digital};

    // The room's own sound is measured, as the floor, up to shortly after the
    // speech when it can be (a key click after the word leaves it alone).
    const long a0 = runs.speech.front().a, b0 = runs.speech.back().b;
    float room = measured < m ? RoomLevel(lv, measured, a0, b0, b.on) : 0.0f;
    if (room == 0.0f) room = RoomLevel(lv, m, a0, b0, b.on);
    const float follow = std::max(b.edge, room);
    // Outward to the last active frames, short of a dropped burst and its
    // rising fringe (the averages of Active stop short of it by themselves).
    const long guard = kEdgeHalf;
    const Run first = runs.speech.front(), last = runs.speech.back();
    const long s0 = runs.before.a < 0 ? -1 : std::min(first.a - 1, runs.before.b + guard);
    const long e0 = runs.after.a < 0 ? m : std::max(last.b + 1, runs.after.a - guard);
    const REACH reach{std::lround(kReach / kFrame)};
    // After the end on a level without clicks, a brief sound may close the word.
    const REACH reachEnd{reach.frames, raw ? std::lround(kBrief / kFrame) : 0};
    const float top = *std::max_element(v.begin() + first.a, v.begin() + last.b + 1);
    const long joinStart = std::lround(kJoinStart / kFrame);
    long s = Reach(lv, first.a, s0, -1, follow, joinStart, reach, kQuietWord * top);
    if (raw) s = ClickBefore(v, *raw, s, s0, follow, joinStart);
    long e = Reach(lv, last.b, e0, 1, follow, join, reachEnd, kQuietWord * top);
    if (b.longEdge > 0.0f) e = LongOutward(lv, e, e0, b.longEdge, std::lround(kLongReach / kFrame));

    // From the quiet frames on either side, widened by the margin.
    const long a = std::max(0L, (s - 1) * step - std::lround(kMargin / dt));
    const long z = std::min(n - 1, (e + 1) * step + std::lround(kMarginEnd / dt));
    range.Lo = ch.TimeOfIndex(a);
    range.Hi = ch.TimeOfIndex(z);
    return 1;
}

int LocateOn(SOFTCHAN& ch, const std::vector<float>* own, const std::vector<float>* raw,
             CRngFlt& range, float recordedSeconds, float quantum) {
    const long n = ch.RtnNel();
    const float dt = ch.fDt;
    range.Lo = kDefaultStart;
    range.Hi = dt * float(n - 1);
    if (n < 2 || !(dt > 0.0f)) return 0;

    const long step = std::max(1L, std::lround(kFrame / dt));
    const size_t frames = size_t((n - 1) / step + 1);
    if (own && own->size() == frames)
        return Locate(ch, step, *own, raw && raw->size() == frames ? raw : nullptr, range,
                      recordedSeconds, quantum);
    return Locate(ch, step, Frames(ch, step), nullptr, range, recordedSeconds, quantum);
}
} // namespace

int LocateSpeechRefined(SOFTCHAN& curve, CRngFlt& range, float recordedSeconds, float quantum) {
    return LocateOn(curve, nullptr, nullptr, range, recordedSeconds, quantum);
}

int LocateSpeechRefined(SOFTCHAN& curve, const std::vector<float>& frames, CRngFlt& range,
                        float recordedSeconds, float quantum) {
    return LocateOn(curve, &frames, nullptr, range, recordedSeconds, quantum);
}

int LocateSpeechRefined(SOFTCHAN& curve, const std::vector<float>& frames,
                        const std::vector<float>& clean, CRngFlt& range, float recordedSeconds,
                        float quantum) {
    return LocateOn(curve, &clean, &frames, range, recordedSeconds, quantum);
}

int LocateSpeechRefined(const SOFTCHANNELS& channels, int chan, CRngFlt& range) {
    SOFTCHAN* ch = channels.GetChan(chan);
    if (!ch) {
        range = CRngFlt(kDefaultStart, kDefaultStart);
        return 0;
    }
    return LocateSpeechRefined(*ch, range);
}
