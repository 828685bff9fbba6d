/*
 * Plays one buffer through waveOut. Play opens the device with Done as its callback, and a worker
 * thread waits for the done event, then resets, unprepares and closes the device. Stop wakes that
 * worker early and joins it, so each Play starts with no worker running.
 */
#include "studio/StudioPlayer.h"

void STUDIO_PLAYER::Done(HWAVEOUT, unsigned int msg, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
    if (msg == WOM_DONE && instance) reinterpret_cast<STUDIO_PLAYER*>(instance)->m_done.SetEvent();
}

bool STUDIO_PLAYER::Play(const WAVEFORMATEX& fmt, std::vector<uint8_t> data) {
    Stop();
    m_data = std::move(data);
    if (m_data.empty()) return false;
    HWAVEOUT h = nullptr;
    if (waveOutOpen(&h, WAVE_MAPPER, &fmt, &STUDIO_PLAYER::Done, DWORD_PTR(this),
                    CALLBACK_FUNCTION) != MMSYSERR_NOERROR)
        return false;
    m_hdr = WAVEHDR{};
    m_hdr.lpData = reinterpret_cast<char*>(m_data.data());
    m_hdr.dwBufferLength = DWORD(m_data.size());
    if (waveOutPrepareHeader(h, &m_hdr, sizeof m_hdr) != MMSYSERR_NOERROR) {
        waveOutClose(h);
        return false;
    }
    m_done.ResetEvent();
    m_hOut = h;
    m_worker = std::thread([this] {
        m_done.Lock();
        // The exchange lets only one path close the handle, and it makes Playing false from then
        // on.
        if (HWAVEOUT out = m_hOut.exchange(nullptr)) {
            waveOutReset(out);
            waveOutUnprepareHeader(out, &m_hdr, sizeof m_hdr);
            waveOutClose(out);
        }
    });
    if (waveOutWrite(h, &m_hdr, sizeof m_hdr) != MMSYSERR_NOERROR) {
        Stop();
        return false;
    }
    return true;
}

void STUDIO_PLAYER::Stop() {
    if (!m_worker.joinable()) return;
    // The reset comes first so the device lets go of the buffer before the worker unprepares it.
    if (HWAVEOUT h = m_hOut.load()) waveOutReset(h);
    m_done.SetEvent();
    m_worker.join();
}
