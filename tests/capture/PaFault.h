// Faults injected at the audio back end for the tests of this program: the
// test program defines PortAudio's blocking read and write itself, so the
// library's calls come here first and go on to PortAudio unless a fault is
// armed. Armed, the call that would take the stream past a given number of
// frames fails with the given error and so does every later one, as a device
// that has been unplugged or whose driver failed.
#pragma once
#include <cstdint>

namespace pafault {

// Reads (capture) fail once `frames` frames have been read after this call.
void FailReadsAfter(uint64_t frames, int paError);
// Writes (playback) fail once `frames` frames have been written after this call.
void FailWritesAfter(uint64_t frames, int paError);
// Reads after `frames` frames block until Clear, as a device that stops
// delivering without an error.
void HangReadsAfter(uint64_t frames);

// Reads are paced as a clocked device of `rate` frames a second (frameBytes
// each) that holds at most bufferFrames frames while nobody reads: the reader
// stalls for stallMs once `stallAt` frames have been read, and what the device
// could not hold then is lost, the newest frames first, as in a sound server
// or a sound card whose buffer is full. reportOverflow: the read after the
// loss returns paInputOverflowed, as a sound card does; else nothing tells.
struct CLOCKED_READS {
    double rate = 11025;
    unsigned frameBytes = 1;
    uint64_t bufferFrames = 0;
    uint64_t stallAt = UINT64_MAX;
    int stallMs = 0;
    bool reportOverflow = false;
};
void ClockReads(const CLOCKED_READS& clock);
// Frames the clocked device lost so far.
uint64_t FramesLost();

// No fault: every call goes straight through.
void Clear();

// Calls that came through here since the last Clear, so a test can tell the
// interposition works (a fault that is never reached proves nothing).
uint64_t ReadCalls();
uint64_t WriteCalls();
// Frames that came through successfully since the last arming or Clear.
uint64_t FramesRead();
uint64_t FramesWritten();

// Clears on construction and destruction, so no fault outlives a test.
struct Guard {
    Guard() { Clear(); }
    ~Guard() { Clear(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
};

} // namespace pafault
