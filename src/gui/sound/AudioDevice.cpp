/*
 * Opens a blocking PortAudio stream for one wave direction and keeps the state that callers and
 * the worker share under `lock`: queued headers, flags and the position. The derived worker
 * brackets each blocking stream call with EnterDevice and LeaveDevice, so callers can wait for it
 * with WaitOutside. Close raises the generation and hands back the queued headers marked done. It
 * waits a bounded time for the worker, then either joins it and closes the stream or leaves the
 * stream for the worker to close.
 */
#include "sound/AudioDevice.h"
#include "sound/AudioSystem.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <portaudio.h>

namespace {
constexpr auto kWait = std::chrono::milliseconds(AudioSystem::kDeviceWaitMs);
} // namespace

MMRESULT AudioDevice::OpenStream(unsigned int id, const WAVEFORMATEX* pwfx, DWORD flags,
                                 DWORD callbackKind, double minLatency) {
    // The masked bits are the callback kind. Only none or this direction's own kind is accepted,
    // and any flag outside those bits and WAVE_FORMAT_DIRECT fails.
    DWORD kind = flags & 0x70000;
    if (kind != CALLBACK_NULL && kind != callbackKind) return MMSYSERR_INVALFLAG;
    if (flags & ~DWORD(0x70000 | WAVE_FORMAT_DIRECT)) return MMSYSERR_INVALFLAG;
    if (MMRESULT r = AudioSystem::CheckFormat(pwfx)) return r;
    if (!AudioSystem::Init()) return MMSYSERR_NODRIVER;
    int dev = AudioSystem::DeviceFor(id, m_bInput);
    if (dev < 0)
        return AudioSystem::Devices(m_bInput).empty() ? MMSYSERR_NODRIVER : MMSYSERR_BADDEVICEID;

    PaStreamParameters p{};
    p.device = dev;
    p.channelCount = pwfx->nChannels;
    p.sampleFormat = AudioSystem::SampleFormat(pwfx);
    // The latency is never below the device's default high latency.
    p.suggestedLatency = std::max(minLatency, AudioSystem::HighLatency(dev, m_bInput));
    // With no callback the stream uses PortAudio's blocking read and write. Only this direction's
    // parameters are passed.
    PaError err = Pa_OpenStream(&stream, m_bInput ? &p : nullptr, m_bInput ? nullptr : &p,
                                pwfx->nSamplesPerSec, paFramesPerBufferUnspecified,
                                paClipOff | paDitherOff, nullptr, nullptr);
    if (err != paNoError) return AudioSystem::ResultOf(err);
    AudioSystem::StreamOpened();
    fmt = *pwfx;
    // For example, 16-bit stereo gives 4 bytes per frame.
    frameBytes = pwfx->nBlockAlign;
    return MMSYSERR_NOERROR;
}

void AudioDevice::StartWorker(const std::shared_ptr<AudioDevice>& self) {
    // The thread owns a shared_ptr, so the device outlives its last handle until Run returns.
    m_worker = std::thread([self] { self->Run(); });
}

void AudioDevice::Exit(std::unique_lock<std::mutex>& lk) {
    m_bExited = true;
    cv.notify_all();
    const bool abandoned = m_bAbandoned;
    lk.unlock();
    // Close has already returned without closing the stream, so the worker closes it here, outside
    // the lock.
    if (abandoned) {
        Pa_CloseStream(stream);
        AudioSystem::StreamClosed();
    }
}

void AudioDevice::EnterDevice(std::unique_lock<std::mutex>& lk) {
    m_bInDevice = true;
    lk.unlock();
}

void AudioDevice::LeaveDevice(std::unique_lock<std::mutex>& lk) {
    lk.lock();
    m_bInDevice = false;
    m_bStuck = false;
    cv.notify_all();
}

bool AudioDevice::WaitOutside(std::unique_lock<std::mutex>& lk) {
    if (m_bStuck && m_bInDevice) return false; // waited once already: not again
    // The first wait that times out sets m_bStuck and returns false. Later calls return false at
    // once until LeaveDevice clears it.
    m_bStuck = !cv.wait_for(lk, kWait, [this] { return !m_bInDevice; });
    return !m_bStuck;
}

bool AudioDevice::Queued(const WAVEHDR* h) const {
    return std::find(queue.begin(), queue.end(), h) != queue.end();
}

void AudioDevice::MarkDone(WAVEHDR* h) {
    h->dwFlags = (h->dwFlags & ~DWORD(WHDR_INQUEUE)) | WHDR_DONE;
}

std::vector<WAVEHDR*> AudioDevice::TakeAll() {
    std::vector<WAVEHDR*> out(queue.begin(), queue.end());
    for (WAVEHDR* h : out)
        MarkDone(h);
    queue.clear();
    return out;
}

// A capture header needs its buffer; a playback header may be empty.
bool AudioDevice::HeaderOk(const WAVEHDR* h, unsigned int size) const {
    return h && size >= sizeof(WAVEHDR) && (h->lpData || (!m_bInput && h->dwBufferLength == 0));
}

MMRESULT AudioDevice::Prepare(WAVEHDR* h, unsigned int size) {
    if (!HeaderOk(h, size)) return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> lk(lock);
    h->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT AudioDevice::Unprepare(WAVEHDR* h, unsigned int size) {
    if (!HeaderOk(h, size)) return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> lk(lock);
    if (Queued(h)) return WAVERR_STILLPLAYING;
    h->dwFlags &= ~DWORD(WHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

MMRESULT AudioDevice::Enqueue(WAVEHDR* h, unsigned int size) {
    if (!HeaderOk(h, size)) return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> lk(lock);
    if (closing) return MMSYSERR_INVALHANDLE;
    if (failed) return MMSYSERR_NODRIVER;
    if (!(h->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (Queued(h)) return WAVERR_STILLPLAYING;
    if (m_bInput) h->dwBytesRecorded = 0;
    h->dwFlags = (h->dwFlags & ~DWORD(WHDR_DONE)) | WHDR_INQUEUE;
    queue.push_back(h);
    cv.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT AudioDevice::Position(MMTIME* t, unsigned int size) {
    if (!t || size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> lk(lock);
    if (failed) return MMSYSERR_NODRIVER;
    switch (t->wType) {
    case TIME_BYTES:
        t->u.cb = DWORD(position * fmt.nBlockAlign);
        break;
    case TIME_MS:
        // For 44100 frames at 44100 Hz in 16-bit stereo, bytes give 176400 and milliseconds give
        // 1000. Any other type is answered in samples, and wType is rewritten to say so.
        t->u.ms = DWORD(position * 1000 / fmt.nSamplesPerSec);
        break;
    default:
        t->wType = TIME_SAMPLES;
        t->u.sample = DWORD(position);
        break;
    }
    return MMSYSERR_NOERROR;
}

std::vector<WAVEHDR*> AudioDevice::Close() {
    std::unique_lock<std::mutex> lk(lock);
    // Raising the generation makes the worker drop any work begun before the close.
    ++generation;
    std::vector<WAVEHDR*> done = TakeAll();
    closing = true;
    cv.notify_all();
    // A worker already known to be stuck is not waited for again.
    const bool ended =
        m_bStuck && m_bInDevice ? m_bExited : cv.wait_for(lk, kWait, [this] { return m_bExited; });
    if (!ended) { // stuck inside the device: the worker closes the stream if it ever returns
        m_bAbandoned = true;
        m_worker.detach();
        AudioSystem::NoteAbandonedStream();
        return done;
    }
    lk.unlock();
    m_worker.join();
    Pa_CloseStream(stream);
    AudioSystem::StreamClosed();
    return done;
}

template <typename CAPS>
MMRESULT AudioDeviceCaps(unsigned int id, bool input, CAPS* caps, unsigned int size) {
    if (!caps || size == 0) return MMSYSERR_INVALPARAM;
    int dev = AudioSystem::DeviceFor(id, input);
    if (dev < 0)
        return AudioSystem::Devices(input).empty() ? MMSYSERR_NODRIVER : MMSYSERR_BADDEVICEID;
    CAPS c{};
    // The zero-filled record keeps the last byte of szPname as a terminator when a long name is
    // cut.
    std::strncpy(c.szPname, AudioSystem::DeviceName(dev).c_str(), sizeof(c.szPname) - 1);
    c.wChannels = uint16_t(std::min(2, AudioSystem::MaxChannels(dev, input)));
    // Only size bytes are copied, so a caller with a shorter record gets its leading part.
    std::memcpy(caps, &c, std::min<size_t>(size, sizeof(c)));
    return MMSYSERR_NOERROR;
}

template MMRESULT AudioDeviceCaps(unsigned int, bool, WAVEINCAPS*, unsigned int);
template MMRESULT AudioDeviceCaps(unsigned int, bool, WAVEOUTCAPS*, unsigned int);
