// Recording a take into its file as it comes, judging it live for its end,
// and showing a take: its "Volume" curve with the located speech marked.
#include "audio/WavReader.h"
#include "channels/SoftChanWave16.h"
#include "channels/SoftChanWave8.h"
#include "graph/GraphWnd.h"
#include "base/MessageBox.h"
#include "locate/RecordingAnalysis.h"
#include "studio/StudioWindow.h"
#include "support/FolderRead.h"
#include <cmath>
#include <cstring>

namespace {
// The info the shown take's wave channel points at (the analysis stores the
// DC level in it).
ADCHANINFO& WaveInfo() {
    // One static shared by every wave NewWave makes. It is overwritten for each new wave, so only
    // the current wave's info survives.
    static ADCHANINFO info;
    return info;
}

// Characters of text a reader speaks (code points but spaces).
long Spoken(const std::string& text) {
    // Counts bytes that are not UTF-8 continuation bytes (10xxxxxx) and are not spaces. "é a" is 4
    // bytes and gives 2.
    long n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80 && c != ' ') ++n;
    return n;
}

// The sample at index i of 8- or 16-bit data as a fraction of full scale.
float Sample(const uint8_t* d, long i, int bits) {
    // 16-bit data is little-endian signed, divided by 32768, giving -1 up to just under 1. 8-bit
    // data is unsigned with 128 as zero: 0 gives -1.0, 128 gives 0.0 and 255 gives 0.9921875.
    return bits == 16 ? float(int16_t(d[2 * i] | d[2 * i + 1] << 8)) / 32768.0f
                      : float(int(d[i]) - 128) / 128.0f;
}
} // namespace

// The graph and the recorder are detached before DeleteAll, so neither keeps a deleted channel.
// m_iVolume is cleared because the analysis channel goes too. Only the new wave channel remains.
SOFTCHAN_WAVE* StudioWindow::NewWave(long samples, int bits, unsigned rate) {
    if (m_pGraph) m_pGraph->SetChannel(-1, 1);
    m_recorder.SetSoftChan(nullptr);
    m_channels.DeleteAll();
    m_iVolume = -1;
    WaveInfo() = RecordingChannelInfo(bits);
    m_iWave = m_channels.GetFreeChan(-1);
    // The sample period, with a rate of 0 taken as 1. At 44100 Hz it is about 22.7 µs.
    const float dt = float(1.0L / (long double)std::max(1u, rate));
    SOFTCHAN_WAVE* w = bits == 16
                           ? static_cast<SOFTCHAN_WAVE*>(new SOFTCHAN_WAVE16(m_iWave, samples, dt, &WaveInfo()))
                           : new SOFTCHAN_WAVE8(m_iWave, samples, dt, &WaveInfo());
    m_channels.AddChan(w);
    return w;
}

// Returns null when m_iWave names no channel (-1 after ShowNoTake or a failed ShowTake) or a
// channel that is not a wave.
SOFTCHAN_WAVE* StudioWindow::Wave() const {
    SOFTCHAN* ch = m_channels.GetChan(m_iWave);
    if (!ch || !ch->IsKindOf(RUNTIME_CLASS(SOFTCHAN_WAVE))) return nullptr;
    return static_cast<SOFTCHAN_WAVE*>(ch);
}

// The steps run in this order: format, a wave sized for the maximum length, the session's take
// file (true means failure), a fresh gate, then the channel and the device. If the device fails,
// the take file is ended empty.
void StudioWindow::StartTake() {
    if (m_bRecording || !m_bOpen) return;
    m_player.Stop();
    tagWAVERATE rate;
    tagSAMPLESIZE size;
    if (!RateChoice(unsigned(m_options.nRate), rate) || !SizeChoice(unsigned(m_options.nBits), size)) {
        AfxMessageBox("Error Opening Audio", MB_OK);
        return;
    }
    m_recorder.SetFormat(rate, size);
    const WAVEFORMATEX fmt = m_recorder.GetWaveFormatEx();
    // The wave is sized for the longest take. 10 s at 16000 Hz gives 160000 samples, and the size
    // is never below 1.
    const long samples = std::max(1L, std::lround(m_options.fMaxSeconds * fmt.nSamplesPerSec));
    SOFTCHAN_WAVE* w = NewWave(samples, fmt.wBitsPerSample, fmt.nSamplesPerSec);
    std::string why;
    if (m_session.BeginTake(m_nPrompt, fmt, why)) {
        AfxMessageBox("The take could not be started.\n" + why, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_nRecPrompt = m_nPrompt;
    m_strShown = m_session.RecordingTake();
    m_nFed = 0;
    // A new gate for each take, so the room level and speech state never carry over from the last
    // one.
    m_gate = std::make_unique<SPEECH_GATE>(fmt.nSamplesPerSec, m_options.fStopAfter);
    m_recorder.SetSoftChan(w);
    if (!m_recorder.DeviceOpen() || !m_recorder.Start(m_notify.get())) {
        m_recorder.DeviceClose();
        m_recorder.SetSoftChan(nullptr);
        m_session.EndTake(false, 0, why); // the empty take stays, as every take does
        AfxMessageBox("Error Opening Audio", MB_OK);
        Refresh();
        return;
    }
    m_bRecording = true;
    const PROMPT_ITEM& item = m_session.Prompts()[size_t(m_nPrompt)];
    SetState("Recording " + item.strId, kRecordingRgb);
    Refresh();
}

// Passes on only the samples that arrived since the last call. m_nFed counts those already written
// and judged. With m_nFed 1600 and last 3199, samples 1600 to 3199 (1600 of them) go from byte
// offset 1600 × bytes.
void StudioWindow::TakeSamples() {
    SOFTCHAN_WAVE* w = Wave();
    if (!w || !m_gate) return;
    const long last = w->GetLastSavedSample();
    if (last + 1 <= m_nFed) return;
    const int bytes = w->BytesPerSample();
    const uint8_t* d = w->SampleData() + m_nFed * bytes;
    const long n = last + 1 - m_nFed;
    std::string why;
    // A write error is shown but recording goes on. m_nFed still advances, so those bytes are not
    // written again.
    if (const int err = m_session.Stream().Append(d, n * bytes))
        SetState(std::string("The take cannot be written: ") + std::strerror(err), kRecordingRgb);
    std::vector<float> f(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i) f[size_t(i)] = Sample(d, i, bytes * 8);
    m_gate->Feed(f.data(), n);
    m_nFed = last + 1;
}

void StudioWindow::OnWaveIn(intptr_t lParam) {
    if (!m_bRecording) return;
    TakeSamples();
    // When lParam is 1 the take stops. It counts as reaching the limit, so Cut may flag it, only
    // if the device was not lost and gave no end reason.
    if (lParam == 1) {
        const bool lost = m_recorder.DeviceLost() || m_recorder.EndReason() != WaveInAudio::END_NONE;
        StopTake(!lost);
    } else if (m_gate->Done()) {
        StopTake(false);
    }
}

// The device is cancelled and closed before the last TakeSamples, so the buffers the stop hands
// back are still written and judged. A take is marked cut only at the limit while the gate heard
// speech within the last 0.3 s.
void StudioWindow::StopTake(bool limit) {
    if (!m_bRecording) return;
    m_recorder.Cancel();
    m_recorder.DeviceClose();
    TakeSamples(); // what the stop delivered
    m_recorder.SetSoftChan(nullptr);
    m_bRecording = false;
    const bool cut = limit && m_gate && m_gate->Cut();
    std::string why;
    const std::string take = m_session.RecordingTake();
    if (m_session.EndTake(cut, m_recorder.LostMs(), why))
        AfxMessageBox("The take " + take + " could not be finished: " + why, MB_OK | MB_ICONEXCLAMATION);
    const std::string lost = m_recorder.LossText();
    if (!lost.empty()) AfxMessageBox(lost, MB_OK);
    SOFTCHAN_WAVE* w = Wave();
    const PROMPT_ITEM& item = m_session.Prompts()[size_t(m_nRecPrompt)];
    // The take is analysed only if the recorded prompt is still the selected one.
    if (w && m_nRecPrompt == m_nPrompt)
        AnalyseShown(w->GetLastSavedSample() + 1, w->BytesPerSample() * 8, item.strText);
    std::string state = "Stopped " + item.strId;
    if (cut) state += ": cut at the limit";
    SetState(state, kIdleRgb);
    // -1 marks that no take is being recorded.
    m_nRecPrompt = -1;
    Refresh();
}

// Called once when the count-in begins and then by the 1 s timer. At zero the timer is killed
// before StartTake, which may still fail and leave no take running.
void StudioWindow::CountInTick() {
    if (m_nCountIn <= 0) return;
    if (--m_nCountIn == 0) {
        m_notify->KillTimer(1); // the count-in's
        StartTake();
        return;
    }
    SetState("Get ready: " + std::to_string(m_nCountIn), kCountInRgb);
}

// Runs the refined locator and shows its Volume channel, marking the located range or a chosen
// take's saved markers. It then stores two figures: the level as the RMS over the located range
// after removing its mean, and characters spoken per second.
void StudioWindow::AnalyseShown(long frames, int bits, const std::string& text) {
    SOFTCHAN_WAVE* w = Wave();
    if (!w || frames <= 0) return;
    RECORDING_ANALYSIS result;
    AnalyseRecording(m_channels, m_iWave, result, LOCATOR_REFINED);
    m_iVolume = result.iVolumeChan;
    CRngFlt range = result.range;
    // A chosen take shows the markers it was saved with.
    const TAKE_ROW* chosen = m_session.ChosenOf(m_nPrompt);
    // The saved end is shown one sample period earlier than fEnd.
    if (chosen && chosen->strTake == m_strShown) range = CRngFlt(float(chosen->fStart), float(chosen->fEnd) - w->fDt);
    if (m_pGraph) {
        m_pGraph->SetTitle(m_strShown);
        m_pGraph->SetStartEndTimes(range.Lo, range.Hi);
        m_pGraph->SetChannel(m_iVolume, 1);
        m_pGraph->UpdateWindow();
    }
    STUDIO_FIGURES f;
    f.bNoSpeech = !result.bLocated;
    // The rate is recovered from fDt by rounding: a period of about 22.68 µs gives 44100.
    const unsigned rate = unsigned(std::lround(1.0 / w->fDt));
    // Both indices are clamped into the data with b ≥ a, so at least one sample is measured. At
    // 16000 Hz, 0.5–1.5 s gives a 8000 and b 24000: 16001 samples, 1.0000625 s.
    const long a = std::clamp(long(std::lround(result.range.Lo * rate)), 0L, frames - 1);
    const long b = std::clamp(long(std::lround(result.range.Hi * rate)), a, frames - 1);
    double sum = 0, mean = 0;
    // The mean is removed first so a DC offset adds no level. A constant 0.1 gives RMS 0 and so
    // -120 dB.
    for (long i = a; i <= b; ++i) mean += Sample(w->SampleData(), i, bits);
    mean /= double(b - a + 1);
    for (long i = a; i <= b; ++i) {
        const double v = Sample(w->SampleData(), i, bits) - mean;
        sum += v * v;
    }
    const double rms = std::sqrt(sum / double(b - a + 1));
    f.fLevelDb = rms > 0 ? 20 * std::log10(rms) : -120.0;
    const double seconds = double(b - a + 1) / rate;
    // 20 spoken characters over 2 s give 10 per second.
    f.fRate = seconds > 0 ? double(Spoken(text)) / seconds : 0;
    m_session.SetFigures(m_strShown, f);
}

// Refused while recording or for a take the session does not list. The file must be mono PCM at a
// rate and size the recorder offers. On failure the name stays shown, the graph is cleared and
// m_iWave is -1, so Wave() returns null.
bool StudioWindow::ShowTake(const std::string& take) {
    const TAKE_ROW* row = m_session.RowOf(take);
    if (!row || m_bRecording) return false;
    std::string bytes, why;
    WAVReader wav;
    tagWAVERATE rate;
    tagSAMPLESIZE size;
    const int err = ReadFolderFile(m_session.Folder(), take, kFolderReadCap * 4, bytes, &why);
    if (err || !wav.LoadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) ||
        !wav.IsPcm() || wav.nChannels != 1 || !RateChoice(wav.nSamplesPerSec, rate) ||
        !SizeChoice(wav.wBitsPerSample, size)) {
        m_strShown = take; // shown in the strip, with nothing to draw
        if (m_pGraph) m_pGraph->SetChannel(-1, 1);
        m_iWave = -1;
        return false;
    }
    // Play uses the recorder's format, so this makes playback match the take shown.
    m_recorder.SetFormat(rate, size);
    // Bytes per frame of mono data: 1 or 2.
    const long align = wav.wBitsPerSample / 8;
    const long frames = long(wav.data.size()) / align;
    // The wave gets at least one sample even for empty data. AnalyseShown returns early when
    // frames is 0.
    SOFTCHAN_WAVE* w = NewWave(std::max(1L, frames), wav.wBitsPerSample, wav.nSamplesPerSec);
    if (frames > 0) w->InsertValues(int(frames * align), wav.data.data());
    m_strShown = take;
    AnalyseShown(frames, wav.wBitsPerSample,
                 m_session.Prompts()[size_t(m_nPrompt)].strText);
    return true;
}

void StudioWindow::ShowNoTake() {
    m_strShown.clear();
    m_recorder.SetSoftChan(nullptr);
    if (m_pGraph) {
        m_pGraph->SetChannel(-1, 1);
        m_pGraph->SetTitle("");
    }
    m_channels.DeleteAll();
    m_iWave = m_iVolume = -1;
}

// Turns the graph's saved times into sample indices, ordered and clamped to the saved samples. n
// is at least 1, so 0 ≤ first ≤ last ≤ n-1. Fails while recording or with nothing shown.
bool StudioWindow::MarkedSamples(long& first, long& last) const {
    SOFTCHAN_WAVE* w = Wave();
    if (!w || !m_pGraph || m_strShown.empty() || m_bRecording) return false;
    CRngFlt r = m_pGraph->GetSaveTimes();
    r.Order();
    const long n = std::max(1L, long(w->GetLastSavedSample()) + 1);
    first = std::clamp(long(w->IndexOfTime(r.Lo)), 0L, n - 1);
    last = std::clamp(long(w->IndexOfTime(r.Hi)), first, n - 1);
    return true;
}

// Toggles: a second press stops playback. It plays the inclusive range first to last, copied as
// bytes first × bytes up to (last + 1) × bytes.
void StudioWindow::Play() {
    if (m_player.Playing()) {
        m_player.Stop();
        return;
    }
    long first = 0, last = 0;
    SOFTCHAN_WAVE* w = Wave();
    if (!MarkedSamples(first, last) || !w) return;
    const int bytes = w->BytesPerSample();
    const uint8_t* d = w->SampleData();
    if (!m_player.Play(m_recorder.GetWaveFormatEx(),
                       std::vector<uint8_t>(d + first * bytes, d + (last + 1) * bytes)))
        AfxMessageBox("Error Playing Sound", MB_OK);
}
