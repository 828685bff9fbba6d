/*
 * Stands in for PortAudio's blocking read and write and sends each call on to the next definition
 * found by the dynamic linker unless a fault is armed. Each direction keeps a Fault that counts
 * calls and the frames that went through, and fails once the next call would pass an armed limit.
 * Reads can also hang at a frame count, released only by Clear, or be paced by Clocked as a device
 * running on a clock. The pafault functions set, reset and query this shared state from the test
 * thread, while the device thread runs the read and write overrides.
 */
#include "PaFault.h"

#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <mutex>
#include <portaudio.h>
#include <thread>
#include <vector>

namespace {

// The frame count stops growing once a call fails, so after the first failure every later call
// fails too. With a limit of 5 × 512, five 512-frame writes pass and the sixth fails, because 2560
// + 512 > 2560.
struct Fault {
    std::atomic<bool> armed{false};
    std::atomic<uint64_t> limit{0};
    std::atomic<int> error{paNoError};
    std::atomic<uint64_t> frames{0};
    std::atomic<uint64_t> calls{0};

    // Disarms first, so a call made in the meantime never pairs the new limit with the old frame
    // count.
    void Arm(uint64_t n, int err) {
        armed = false;
        frames = 0;
        limit = n;
        error = err;
        armed = true;
    }
    void Clear() {
        armed = false;
        frames = 0;
        calls = 0;
    }
    // paNoError when the call may go through: n more frames stay within the limit.
    PaError Check(unsigned long n) {
        // Counted before the check, so calls that fail are counted as well.
        ++calls;
        if (armed && frames + n > limit) return PaError(error.load());
        return paNoError;
    }
};

Fault g_read, g_write;
std::atomic<bool> g_hang{false};
std::atomic<uint64_t> g_hangAt{0};

using ReadFn = PaError (*)(PaStream*, void*, unsigned long);

// The clocked device (see ClockReads); only the reading thread reads through
// it, the lock guards the arming.
struct Clocked {
    std::mutex lock;
    bool on = false;
    pafault::CLOCKED_READS p;
    bool started = false;
    std::chrono::steady_clock::time_point t0;
    uint64_t taken = 0;     // frames taken from the device below, skipped ones too
    uint64_t delivered = 0; // frames handed to the reader
    uint64_t skipAt = UINT64_MAX, skipFrames = 0;
    std::atomic<uint64_t> lost{0};
};
Clocked g_clock;

// The device's clock starts at the first paced read. Frames past what the device could hold while
// nobody read are drained and thrown away at the point where it overflowed.
PaError ReadPaced(ReadFn next, PaStream* stream, void* buffer, unsigned long n) {
    using namespace std::chrono;
    std::unique_lock<std::mutex> lk(g_clock.lock);
    Clocked& c = g_clock;
    if (!c.started) {
        c.started = true;
        c.t0 = steady_clock::now();
    }
    // Stalls once, without the lock, so the arming can still take the lock meanwhile.
    if (c.delivered >= c.p.stallAt) {
        const int ms = c.p.stallMs;
        c.p.stallAt = UINT64_MAX;
        lk.unlock();
        std::this_thread::sleep_for(milliseconds(ms));
        lk.lock();
    }
    const auto produced = [&] {
        return uint64_t(duration<double>(steady_clock::now() - c.t0).count() * c.p.rate);
    };
    bool overflow = false;
    // If 7000 frames are produced, with 5000 taken and bufferFrames 1000, then skipAt is 6000 and
    // the last 1000 produced are lost.
    if (c.skipAt == UINT64_MAX && produced() > c.taken + c.p.bufferFrames) {
        c.skipAt = c.taken + c.p.bufferFrames;
        c.skipFrames = produced() - c.skipAt;
        c.lost += c.skipFrames;
        overflow = c.p.reportOverflow;
    }
    // With taken 5800 and n 512, the skip at 6000 falls in this read: 200 frames are read, 1000
    // are dropped, then 312 more are read.
    const bool skipNow = c.skipAt < c.taken + n;
    const uint64_t target = c.taken + n + (skipNow ? c.skipFrames : 0);
    // Waits until the source has produced every frame this read takes, including dropped ones.
    std::this_thread::sleep_until(c.t0 + duration<double>(double(target) / c.p.rate));
    const uint64_t first = skipNow ? c.skipAt - c.taken : n;
    char* out = static_cast<char*>(buffer);
    // first is 0 when the skip begins exactly at this read.
    PaError e = first ? next(stream, out, first) : paNoError;
    c.taken += first;
    if (skipNow && e == paNoError) {
        std::vector<char> scratch(size_t(c.skipFrames) * c.p.frameBytes);
        if (c.skipFrames) e = next(stream, scratch.data(), c.skipFrames);
        c.taken += c.skipFrames;
        c.skipAt = UINT64_MAX;
        if (e == paNoError && n > first)
            e = next(stream, out + first * c.p.frameBytes, n - first);
        c.taken += n - first;
    }
    c.delivered += n;
    return e == paNoError && overflow ? paInputOverflowed : e;
}
using WriteFn = PaError (*)(PaStream*, const void*, unsigned long);

template <typename Fn> Fn Next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

// The definitions the library's calls reach before PortAudio's.
extern "C" PaError Pa_ReadStream(PaStream* stream, void* buffer, unsigned long frames) {
    static const ReadFn next = Next<ReadFn>("Pa_ReadStream");
    if (PaError e = g_read.Check(frames)) return e;
    // Polls until Clear lowers g_hang, since nothing else wakes this loop.
    while (g_hang && g_read.frames + frames > g_hangAt)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    bool clocked;
    {
        std::lock_guard<std::mutex> lk(g_clock.lock);
        clocked = g_clock.on;
    }
    PaError e = !next      ? paInternalError
                : clocked ? ReadPaced(next, stream, buffer, frames)
                          : next(stream, buffer, frames);
    // An overflowed read still delivered its frames, so they count.
    if (e == paNoError || e == paInputOverflowed) g_read.frames += frames;
    return e;
}

extern "C" PaError Pa_WriteStream(PaStream* stream, const void* buffer, unsigned long frames) {
    static const WriteFn next = Next<WriteFn>("Pa_WriteStream");
    if (PaError e = g_write.Check(frames)) return e;
    PaError e = next ? next(stream, buffer, frames) : paInternalError;
    if (e == paNoError || e == paOutputUnderflowed) g_write.frames += frames;
    return e;
}

namespace pafault {

void FailReadsAfter(uint64_t frames, int paError) {
    g_read.Arm(frames, paError);
}
void FailWritesAfter(uint64_t frames, int paError) {
    g_write.Arm(frames, paError);
}
void HangReadsAfter(uint64_t frames) {
    // The hang point is measured from this call, like an armed limit.
    g_read.frames = 0;
    g_hangAt = frames;
    g_hang = true;
}
void ClockReads(const CLOCKED_READS& clock) {
    std::lock_guard<std::mutex> lk(g_clock.lock);
    g_clock.on = true;
    g_clock.p = clock;
    // The clock restarts at the next paced read, not now.
    g_clock.started = false;
    g_clock.taken = g_clock.delivered = 0;
    g_clock.skipAt = UINT64_MAX;
    g_clock.lost = 0;
}
uint64_t FramesLost() {
    return g_clock.lost;
}
void Clear() {
    g_read.Clear();
    g_write.Clear();
    g_hang = false;
    std::lock_guard<std::mutex> lk(g_clock.lock);
    g_clock.on = false;
}
uint64_t ReadCalls() {
    return g_read.calls;
}
uint64_t WriteCalls() {
    return g_write.calls;
}
uint64_t FramesRead() {
    return g_read.frames;
}
uint64_t FramesWritten() {
    return g_write.frames;
}

} // namespace pafault
