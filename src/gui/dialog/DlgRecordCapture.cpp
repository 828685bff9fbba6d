// Recording: "Record" fills a fresh wave channel from the capture engine;
// "Stop" or a full channel ends it, and the recording is analysed into the
// "Volume" curve with the located speech marked in the graph. A device that
// ended the recording by itself says why, and sound the device lost is told.
#include "channels/SoftChanWave16.h"
#include "channels/SoftChanWave8.h"
#include "dialog/DlgRecord.h"
#include "locate/RecordingAnalysis.h"
#include <iterator>

namespace {
// The info the current recording's wave channel points at (set anew for each
// recording, since the analysis stores the DC level in it).
ADCHANINFO& WaveChanInfo() {
    static ADCHANINFO info;
    return info;
}

// Why a recording ended before the user or a full channel ended it.
const char* EndText(WaveInAudio::END_REASON reason) {
    switch (reason) {
    case WaveInAudio::END_DEVICE_LOST:
        return "Audio Device Lost - Recording Stopped";
    case WaveInAudio::END_MOVED:
        return "Audio Device Lost - Recording Stopped\n"
               "The sound server moved the recording to another source.";
    case WaveInAudio::END_NO_SOUND:
        return "No Sound From the Audio Device for 3 s - Recording Stopped";
    case WaveInAudio::END_OVERTIME:
        return "Audio Device 2 s Behind the Clock - Recording Stopped";
    default:
        return nullptr;
    }
}
} // namespace

void DlgRecord::OnButtonStart() {
    if (m_bRecording || m_bPlaying) return;
    const int sel = m_listTime.GetCurSel();
    m_iTimeSel = sel >= 0 && sel < int(std::size(iTimes)) ? sel : 0;
    UpdateData(true);

    // The host's format; the recording so far stays when it is not one to offer.
    tagWAVERATE rateChoice;
    tagSAMPLESIZE sizeChoice;
    if (!RateChoice(unsigned(m_options.nRate), rateChoice) ||
        !SizeChoice(unsigned(m_options.nBits), sizeChoice)) {
        AfxMessageBox("Error Opening Audio", MB_OK);
        return;
    }
    m_recorder.SetFormat(rateChoice, sizeChoice);
    const long nSamples =
        long(iTimes[m_iTimeSel]) * long(m_recorder.GetWaveFormatEx().nSamplesPerSec);
    NewWaveChannel(nSamples);
    OnTakeStarting();
    LevelStart();

    CounterShow(true);
    if (!m_recorder.DeviceOpen()) {
        AfxMessageBox("Error Opening Audio", MB_OK);
        return;
    }
    if (!m_recorder.Start(this)) {
        AfxMessageBox("Error Starting Recording", MB_OK);
        return;
    }
    m_bRecording = 1;
    EnableButtons();
    CounterStart(iTimes[m_iTimeSel]);
    GraphShowChannel(-1);
}

SOFTCHAN_WAVE* DlgRecord::NewWaveChannel(long nSamples) {
    const WAVEFORMATEX& fmt = m_recorder.GetWaveFormatEx();
    const unsigned rate = fmt.nSamplesPerSec < 2 ? 1u : fmt.nSamplesPerSec;
    const float dt = float(1.0L / (long double)rate);

    ADCHANINFO& info = WaveChanInfo();
    info = RecordingChannelInfo(fmt.wBitsPerSample);

    m_recorder.SetSoftChan(nullptr);
    m_channels.DeleteAll();
    m_iVolumeChan = -1;
    m_iWaveChan = m_channels.GetFreeChan(-1);
    SOFTCHAN_WAVE* wave = nullptr;
    if (fmt.wBitsPerSample == 16)
        wave = new SOFTCHAN_WAVE16(m_iWaveChan, nSamples, dt, &info);
    else
        wave = new SOFTCHAN_WAVE8(m_iWaveChan, nSamples, dt, &info);
    m_channels.AddChan(wave);
    m_recorder.SetSoftChan(wave);
    return wave;
}

void DlgRecord::AnalyseAndShow() {
    RECORDING_ANALYSIS result;
    AnalyseRecording(m_channels, m_iWaveChan, result, m_options.iLocator);
    m_iVolumeChan = result.iVolumeChan;
    LevelSpeech(result.bLocated);
    NoteCut(result.range, result.bLocated);
    GraphSetMarkers(result.range.Lo, result.range.Hi);
    GraphShowChannel(m_iVolumeChan);
}

void DlgRecord::OnButtonStop() {
    if (m_bPlaying) {
        // The playback ends through the driver callback and the worker.
        if (HWAVEOUT h = m_hWaveOut.load()) waveOutReset(h);
        return;
    }
    // Stop is only offered while something runs; a late full notification or
    // a second stop must not analyse the same recording twice.
    if (!m_bRecording) return;
    m_recorder.Cancel();
    m_recorder.DeviceClose();
    m_bRecording = 0;
    EnableButtons();
    LevelEnd();

    CounterStop();
    AnalyseAndShow();
    CounterShow(false);
    // Sound the device lost is never dropped silently.
    const std::string lost = m_recorder.LossText();
    if (!lost.empty()) AfxMessageBox(lost.c_str(), MB_OK);
    OnTakeEnded();
}

long DlgRecord::OnWaveIn(uintptr_t, intptr_t lParam) {
    if (lParam == 1 && m_bRecording) {
        // A capture device that has gone reports like a full channel: the
        // recording ends with what it captured, and the user learns why it
        // ended early (the stop closes the device, so ask before it).
        const char* why = EndText(m_recorder.EndReason());
        OnButtonStop();
        if (why) AfxMessageBox(why, MB_OK);
    }
    return long(lParam);
}

void DlgRecord::AbortRecording() {
    if (!m_bRecording) return;
    m_recorder.Cancel();
    m_recorder.DeviceClose();
    m_recorder.SetSoftChan(nullptr);
    m_bRecording = 0;
}
