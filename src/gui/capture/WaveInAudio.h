// WaveInAudio: the wave-in device object of the capture engine. It opens the
// device, keeps four capture buffers in two pairs, receives the filled buffers
// through its hidden window on the thread that created it, re-queues each one
// and hands its data to the owner's ProcessData.
#pragma once
#include "audio/CaptureTypes.h"
#include "capture/WaveBuffer.h"
#include "base/Export.h"
#include "base/Object.h"
#include "sound/WaveIn.h"
#include <chrono>
#include <memory>
#include <string>
#include <vector>

class WaveInButtons;
class CWaveInAudioWnd;

class VOK_API WaveInAudio : public CObject {
    DECLARE_DYNCREATE(WaveInAudio)
  public:
    WaveInAudio() = default;
    WaveInAudio(const WaveInAudio&) = delete;
    WaveInAudio& operator=(const WaveInAudio&) = delete;
    // Closes the device when it is not closed and destroys the hidden window.
    ~WaveInAudio() override;

    void Serialize(CArchive&) override {}
    void AssertValid() const {}
    void Dump() const {}

    // Stores the owner and the format choices, checks that a capture device is
    // there, creates the hidden window and opens the device. 1 on success.
    int Create(WaveInButtons* owner, tagWAVERATE rate, tagSAMPLESIZE size);
    // Closes first when open, waits 200 ms, then opens in the order: wave
    // mapper, each device, then both again with WAVE_FORMAT_DIRECT; creates the
    // four buffers. 1 on success; 0 (state WAVE_CLOSED) when every attempt fails.
    int Open();
    // Queues the other pair and starts the device; waits up to 2 s for the
    // first samples. 0 when a buffer cannot be queued, the device does not
    // start, fails before its first sample or no sample comes within the
    // bound (the state is then WAVE_OPEN).
    int Start();
    // Stops and returns the queued buffers (state WAVE_OPEN); 1 when not recording.
    int Stop();
    // Returns queued buffers when open and not recording; 1 when nothing to do.
    int Reset();
    // Stops when recording, frees the buffers and closes; 1.
    int Close();

    // Handler of one buffer-done message from the device (see WaveInAudio.cpp).
    void BufferDone(HWAVEIN hwi, WAVEHDR* pHdr);
    // The watch timer's tick while recording: ends a recording that receives
    // nothing for kNoSoundMs, or that runs kOvertimeMs past nLimitFrames by the
    // clock, and tells the owner as for a lost device.
    void Watch();

    // Why the device ended the current recording by itself.
    // END_MOVED: the sound server moved the recording to another source.
    enum END_REASON { END_NONE, END_DEVICE_LOST, END_MOVED, END_NO_SOUND, END_OVERTIME };
    // The sound lost in the last recording, complete once it is stopped:
    // milliseconds in all, and "Sound was lost: 45.0 s at 50.1 s" (every gap,
    // separated by ", "; under 0.05 s with three decimals), empty when
    // nothing was lost (an overflow of no measurable loss included).
    long LostMs() const;
    std::string LossText() const;
    // The hidden window is being destroyed: the device stops posting to it.
    void WindowGone();

    // Bytes per buffer for the current format: 0.2 s of audio.
    unsigned int BufferBytes() const;

    HWAVEIN hWaveIn = nullptr;
    WAVESTATE waveState = WAVE_CLOSED;
    WAVEFORMATEX wfx{};
    int nNextBuf = 0;
    std::vector<std::unique_ptr<WAVEBUFFER>> buffers;
    WaveInButtons* pButtons = nullptr;
    int nPair = 0;
    int nDelivered = 0;
    tagWAVERATE nRate = RATE_8000;
    tagSAMPLESIZE nSampleSize = SAMPLE_8BIT;
    CWaveInAudioWnd* pWnd = nullptr;
    // 1 once a delivered buffer could not be queued again during this
    // recording (the device failed or went away): no further buffer will come.
    int bLost = 0;
    END_REASON nEndReason = END_NONE;
    // The recording's length in frames for the overtime watch (0: no limit).
    long nLimitFrames = 0;
    // What the device reported lost in the last recording.
    WAVEIN_HEALTH health;

    // Upper bound of the wait for the first samples after a start.
    static constexpr int kStartWaitMs = 2000;
    static constexpr int kNoSoundMs = 3000;
    static constexpr int kOvertimeMs = 2000;
    static constexpr unsigned kWatchTimer = 1, kWatchMs = 250;

  private:
    int CreateWnd();
    int CreateBuffers();
    void FreeBuffers();
    // Ends the recording by itself for the reason and tells the owner.
    void EndByItself(END_REASON reason);
    WAVEBUFFER* FindBuffer(const WAVEHDR* pHdr) const;

    // The data of the buffer being handed on, copied before the buffer goes
    // back to the device, so the device never writes what the owner reads.
    WAVEHDR m_copyHdr{};
    std::vector<char> m_copy;
    // The watch: when the recording started, when the device last delivered,
    // the last tick and the position then.
    std::chrono::steady_clock::time_point m_started, m_lastData, m_lastTick;
    DWORD m_lastPosition = 0;
};
