// CaptureClock: finds the sound a capture stream lost by comparing the frames
// it delivered with the time that passed. A clocked device delivers rate
// frames a second; whatever it could not hold while nobody read (a stalled
// process, an overflowing buffer in the device or the sound server) is gone,
// and the stream then stays behind the clock by that much for good.
//
// The lag is measured only at the live edge, on reads that waited for the
// device (the buffers were empty): the lag there is the device's latency, plus
// everything lost. The smallest such lag early in the recording is the
// baseline. A lag above baseline and what was already counted by more than one
// buffer is a gap once it has held for kConfirmSeconds (a buffer still being
// drained after a stall shows a passing lag only); its place in the recording
// is where the fresh frames after the last stall began. Every overflow the
// device reports is counted, and is a gap of whatever lag it left (perhaps
// less than one buffer). Devices that deliver faster than real time (files)
// never wait, so they never show a lag.
#pragma once
#include "base/Export.h"
#include "sound/WaveIn.h"
#include <cstdint>
#include <vector>

class VOK_API CaptureClock {
  public:
    static constexpr double kConfirmSeconds = 0.5;
    // A read that takes this much longer than its frames last, or a pause
    // between reads this much longer than one read, is a stall of the reader.
    static constexpr double kSlackSeconds = 0.05;

    // A new recording: frames at rate a second, gaps above bufferFrames count;
    // t is the time (seconds, any steady origin) the stream started.
    void Start(unsigned rate, uint64_t bufferFrames, double t);
    // One read of n frames that began at tBegin and returned at tEnd with
    // `position` frames delivered in all; overflow: the device reported one.
    void Read(double tBegin, double tEnd, uint64_t n, uint64_t position, bool overflow);
    // The recording ends: a gap still being confirmed counts.
    void Finish();

    unsigned Overflows() const { return m_nOverflows; }
    const std::vector<WAVEIN_GAP>& Gaps() const { return m_gaps; }

  private:
    void Commit();

    double m_rate = 1;
    double m_t0 = 0;
    double m_bufferFrames = 0;
    double m_lastReturn = 0;   // when the previous read returned
    double m_resume = 0;       // when reading resumed after the last stall
    bool m_bBaseline = false;
    double m_baseline = 0;     // lag at the live edge before any loss
    double m_counted = 0;      // frames already counted as lost
    unsigned m_nOverflows = 0;
    bool m_bOverflowPending = false;
    uint64_t m_overflowAt = 0;
    // A lag above the counted one, not yet confirmed: its smallest excess,
    // where it lies, and since when it holds.
    bool m_bPending = false;
    double m_pendingExcess = 0;
    double m_pendingAt = 0;
    double m_pendingSince = 0;
    std::vector<WAVEIN_GAP> m_gaps;
};
