#include "studio/SpeechGate.h"
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kSpeechDb = 12.0;    // a speech frame stands this far above the room
constexpr double kQuietestDb = -70.0; // the room is never taken as quieter
constexpr long kBeginFrames = 3;      // speech frames in a row that begin speech
constexpr long kCutFrames = 30;       // speech this recent at the limit cuts it
constexpr int kRoomFrames = 10;       // the room is the quietest mean of this many frames
constexpr long kSettle = 5;           // frames the filter settles in
} // namespace

SPEECH_GATE::SPEECH_GATE(unsigned rate, double stopAfter)
    : m_nRate(rate < 1000 ? 1000 : rate), m_nFrame(long(m_nRate / 100)),
      m_nStopFrames(stopAfter > 0 ? std::max(1L, long(std::lround(stopAfter * 100))) : 0),
      m_fRoomDb(kQuietestDb) {
    // Second-order Butterworth high-pass at 150 Hz (bilinear transform).
    const double k = std::tan(std::numbers::pi * 150.0 / m_nRate), q = std::numbers::sqrt2 / 2;
    const double norm = 1 / (1 + k / q + k * k);
    m_b[0] = norm, m_b[1] = -2 * norm, m_b[2] = norm;
    m_a[1] = 2 * (k * k - 1) * norm, m_a[2] = (1 - k / q + k * k) * norm;
}

void SPEECH_GATE::Feed(const float* samples, long n) {
    for (long i = 0; i < n; ++i) {
        const double x = samples[i];
        const double y = m_b[0] * x + m_b[1] * m_x1 + m_b[2] * m_x2 - m_a[1] * m_y1 - m_a[2] * m_y2;
        m_x2 = m_x1, m_x1 = x, m_y2 = m_y1, m_y1 = y;
        m_fSum += std::fabs(y);
        if (++m_nIn == m_nFrame) {
            Frame(m_fSum / double(m_nFrame));
            m_fSum = 0, m_nIn = 0;
        }
    }
}

void SPEECH_GATE::Frame(double meanAbs) {
    m_fLastDb = meanAbs > 0 ? 20 * std::log10(meanAbs) : -120.0;
    m_levels.push_back(m_fLastDb);
    const long n = long(m_levels.size());
    if (n <= kSettle) return;
    // The room: the quietest run of frames so far.
    bool quieter = false;
    if (n >= kSettle + kRoomFrames) {
        double mean = 0;
        for (long i = n - kRoomFrames; i < n; ++i) mean += std::pow(10.0, m_levels[size_t(i)] / 20);
        mean /= kRoomFrames;
        const double db = std::max(mean > 0 ? 20 * std::log10(mean) : -120.0, kQuietestDb);
        if (n == kSettle + kRoomFrames || db < m_fRoomDb - 1.0) {
            quieter = n > kSettle + kRoomFrames;
            m_fRoomDb = db;
        }
    }
    if (n < kSettle + kRoomFrames) return; // nothing is speech before the room is heard
    if (quieter || n == kSettle + kRoomFrames) {
        // Judged again against the quieter room: speech that began before the
        // room was heard (the speaker spoke at once) counts, and its end.
        m_nRun = m_nSilent = 0;
        m_bSpeech = false;
        for (long i = kSettle; i < n; ++i) Judge(m_levels[size_t(i)]);
    } else {
        Judge(m_fLastDb);
    }
    if (m_bSpeech && m_nStopFrames && m_nSilent >= m_nStopFrames) m_bDone = true;
}

void SPEECH_GATE::Judge(double db) {
    const bool speech = db > m_fRoomDb + kSpeechDb;
    m_nRun = speech ? m_nRun + 1 : 0;
    if (m_nRun >= kBeginFrames) m_bSpeech = true;
    m_nSilent = speech ? 0 : m_nSilent + 1;
}

bool SPEECH_GATE::Cut() const {
    return m_bSpeech && m_nSilent < kCutFrames;
}
