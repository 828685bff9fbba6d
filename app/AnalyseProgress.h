// The progress line of `vokrec analyse` and `vokrec export` on standard
// error: files (or items) done of the total, the rate and the time left,
// redrawn in place. Only on a terminal, and, with a delay, only once the run
// has lasted that long.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdio>

class ANALYSE_PROGRESS {
  public:
    // Draws only when enabled (standard error is a terminal).
    ANALYSE_PROGRESS(size_t total, bool enabled, std::FILE* out = stderr,
                     const char* unit = "files",
                     std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    bool Enabled() const { return m_bEnabled; }
    void SetDone(size_t done) { m_nDone = done; }
    void SetTotal(size_t total) { m_nTotal = total; }
    // Redraws the line; at most ten times a second unless force is set.
    void Draw(bool force = false);
    // Removes the line (before other output, and at the end).
    void Clear();

  private:
    using Clock = std::chrono::steady_clock;
    size_t m_nTotal, m_nDone = 0;
    bool m_bEnabled, m_bShown = false;
    std::FILE* m_pOut;
    const char* m_unit;
    std::chrono::milliseconds m_delay;
    Clock::time_point m_start, m_lastDraw;
};
