// Plays a block of samples on the playback device: one buffer, a worker that
// waits for its end and closes the device. Stop ends a playback early; the
// object waits for its worker before it goes.
#pragma once
#include "platform/Event.h"
#include "sound/WaveOut.h"
#include <atomic>
#include <thread>
#include <vector>

class STUDIO_PLAYER {
  public:
    STUDIO_PLAYER() = default;
    STUDIO_PLAYER(const STUDIO_PLAYER&) = delete;
    STUDIO_PLAYER& operator=(const STUDIO_PLAYER&) = delete;
    ~STUDIO_PLAYER() { Stop(); }
    // Plays a copy of data; false when the device does not open.
    bool Play(const WAVEFORMATEX& fmt, std::vector<uint8_t> data);
    void Stop();
    bool Playing() const { return m_hOut.load() != nullptr; }

  private:
    static void Done(HWAVEOUT, unsigned int msg, DWORD_PTR instance, DWORD_PTR, DWORD_PTR);
    std::vector<uint8_t> m_data;
    WAVEHDR m_hdr{};
    std::atomic<HWAVEOUT> m_hOut{nullptr};
    CEvent m_done{false, false};
    std::thread m_worker;
};
