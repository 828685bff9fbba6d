#include "sound/CaptureClock.h"
#include <algorithm>

void CaptureClock::Start(unsigned rate, uint64_t bufferFrames, double t) {
    *this = CaptureClock();
    m_rate = rate < 1 ? 1 : rate;
    m_bufferFrames = double(bufferFrames);
    m_t0 = m_lastReturn = m_resume = t;
}

void CaptureClock::Read(double tBegin, double tEnd, uint64_t n, uint64_t position, bool overflow) {
    const double dur = double(n) / m_rate;
    const double took = tEnd - tBegin;
    // The reader stalled (inside the read or before it): fresh frames start here.
    const bool stalled = took > dur + kSlackSeconds || tBegin - m_lastReturn > dur + kSlackSeconds;
    if (stalled) m_resume = tEnd;
    m_lastReturn = tEnd;
    if (overflow) {
        ++m_nOverflows;
        if (!m_bOverflowPending) m_overflowAt = position - std::min<uint64_t>(n, position);
        m_bOverflowPending = true;
    }
    // Only a read that waited for the device, and not through a stall, sees the lag.
    if (took < 0.5 * dur || stalled || overflow) return;
    const double lag = (tEnd - m_t0) * m_rate - double(position);
    if (!m_bBaseline) {
        m_bBaseline = true;
        m_baseline = lag - m_counted;
    }
    double excess = lag - m_baseline - m_counted;
    if (excess < 0) { // the latency is lower than first seen
        m_baseline += excess;
        excess = 0;
    }
    const double at = std::max(0.0, double(position) - (tEnd - m_resume) * m_rate);
    if (!m_bPending) {
        if (excess <= m_bufferFrames && !m_bOverflowPending) return;
        m_bPending = true;
        m_pendingSince = tEnd;
        m_pendingExcess = excess;
        m_pendingAt = at;
    } else if (excess < m_pendingExcess) {
        m_pendingExcess = excess;
        m_pendingAt = at;
    }
    if (m_pendingExcess <= m_bufferFrames && !m_bOverflowPending) {
        m_bPending = false; // a buffer still being drained, nothing lost
        return;
    }
    if (tEnd - m_pendingSince >= kConfirmSeconds) Commit();
}

void CaptureClock::Commit() {
    const double lost = m_pendingExcess > m_bufferFrames || m_bOverflowPending
                            ? std::max(0.0, m_pendingExcess)
                            : 0.0;
    m_gaps.push_back({uint64_t(m_pendingAt + 0.5), uint64_t(lost + 0.5)});
    m_counted += lost;
    m_bPending = m_bOverflowPending = false;
}

void CaptureClock::Finish() {
    if (m_bPending) {
        Commit();
    } else if (m_bOverflowPending) { // never measured at the live edge
        m_pendingAt = double(m_overflowAt);
        m_pendingExcess = 0;
        Commit();
    }
}
