#include "locate/RecordingAnalysis.h"

#include "channels/SoftChanLE.h"
#include "channels/SoftChanWave.h"
#include "channels/SoftChanXMS.h"
#include "locate/HighPassLevel.h"
#include "locate/LocateSpeech.h"
#include "locate/LocateSpeechRefined.h"
#include "channels/SoftChannels.h"
#include "support/NumUtil.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kDcSpan = 0.1;      // seconds at the end of the recording
constexpr float kMinDcDt = 0.00001f; // divisor floor for the span
constexpr float kLevelWindow = 0.01f;
constexpr float kPointDt = 0.01f; // seconds per "Volume" point
} // namespace

ADCHANINFO RecordingChannelInfo(int bits) {
    ADCHANINFO info;
    info.fGain = bits == 16 ? 1000.0f / 32768.0f : 7.8125f;
    info.fResolution = 1.0f;
    info.nZero = bits == 16 ? 0 : 128;
    info.strName = "Volume";
    return info;
}

float RemoveDcLevel(SOFTCHAN_WAVE& w) {
    const float d = w.fDt > kMinDcDt ? w.fDt : kMinDcDt;
    const long k = Round(kDcSpan / d);
    long last = w.GetLastSavedSample();
    // Capture stops at the first full report, before any wrap; a channel filled
    // further still has its last saved index past the samples: read up to its end.
    if (last > w.RtnNel() - 1) last = w.RtnNel() - 1;
    long a = last - k;
    if (a < 0) a = 0;
    float sum = 0.0f;
    long count = 1;
    if (a <= last) {
        for (long i = a; i <= last; ++i)
            sum += w.GetVal(i);
        count = last - a + 1;
    }
    const float mean = sum / float(count);
    w.info.fOffset = w.info.RawToVolts(w.info.ValueToRaw(mean));
    return w.info.fOffset;
}

long LastCapturedSample(SOFTCHAN_WAVE& w) {
    return std::max(-1L, std::min(long(w.GetLastSavedSample()), w.RtnNel() - 1));
}

long MarkedSample(const SOFTCHAN& ch, float t, long last) {
    if (last < 0) return 0;
    if (t >= ch.TimeOfIndex(last)) return last;
    return std::clamp(ch.IndexOfTime(t), 0L, last);
}

namespace {
// Samples of w written by the capture (all of them when filled further).
long RecordedSamples(SOFTCHAN_WAVE& w) {
    return LastCapturedSample(w) + 1;
}

// The same in seconds.
float RecordedSeconds(SOFTCHAN_WAVE& w) {
    return float(double(RecordedSamples(w)) * double(w.fDt));
}

// The level of one sample step (a count) in w.
float LevelStep(const SOFTCHAN_WAVE& w) {
    return std::fabs(w.info.fGain * w.info.fResolution);
}

// The range as a save can use it: nothing after the last sample captured (a
// recording stopped early has nothing there to play or save). With the
// refined locator, a recording without speech is marked whole: it holds no
// silence to trim, and the user sees at once that there is nothing in it.
void FitToRecorded(SOFTCHAN_WAVE& w, int locator, RECORDING_ANALYSIS& result) {
    const long last = RecordedSamples(w) - 1;
    if (last < 0) return;
    const float end = w.TimeOfIndex(last);
    if (locator == LOCATOR_REFINED && !result.bLocated)
        result.range = CRngFlt(w.TimeOfIndex(0), end);
    result.range.Lo = std::min(result.range.Lo, end);
    result.range.Hi = std::min(result.range.Hi, end);
}
} // namespace

long VolumePointCount(long nel, float dt) {
    const long double p = static_cast<long double>(nel) * static_cast<long double>(dt) * 100.0L;
    if (!(p > 0.0L)) return 0;
    if (p >= 2147483647.0L) return 2147483647L;
    return long(p);
}

int LocateRefinedInRecording(SOFTCHAN_WAVE& w, SOFTCHAN& curve, long nPoints, CRngFlt& range) {
    std::vector<float> clean;
    const std::vector<float> frames = HighPassLevel(w, nPoints, RecordedSamples(w), &clean);
    return LocateSpeechRefined(curve, frames, clean, range, RecordedSeconds(w), LevelStep(w));
}

int AnalyseRecording(SOFTCHANNELS& channels, int iWaveChan, RECORDING_ANALYSIS& result,
                     int locator) {
    result = RECORDING_ANALYSIS();
    SOFTCHAN* ch = channels.GetChan(iWaveChan);
    if (!ch || !ch->IsKindOf(RUNTIME_CLASS(SOFTCHAN_WAVE))) return 0;
    auto& w = static_cast<SOFTCHAN_WAVE&>(*ch);

    result.fOffset = RemoveDcLevel(w);

    const int levelChan = channels.GetFreeChan(-1);
    if (levelChan < 0) return 0;
    auto* level = new SOFTCHAN_LE(levelChan, iWaveChan, kLevelWindow, 1.0f, 1.0f);
    channels.AddChan(level);
    result.iLevelChan = levelChan;

    const int volumeChan = channels.GetFreeChan(-1);
    if (volumeChan < 0) return 0;
    result.nPoints = VolumePointCount(w.RtnNel(), w.fDt);
    auto* volume =
        new SOFTCHAN_XMS(volumeChan, result.nPoints, kPointDt, "Volume", "", "Sec", "Time");
    channels.AddChan(volume);
    result.iVolumeChan = volumeChan;

    // A curve whose points could not be allocated stays empty rather than written past.
    const long stored = volume->arr.GetSize();
    for (long i = 0; i < result.nPoints && i < stored; ++i)
        volume->arr[int32_t(i)] = level->GetValAtTime(float(i) * kPointDt);

    result.range = CRngFlt(0.0f, 0.0f);
    result.bLocated = locator == LOCATOR_REFINED
                          ? LocateRefinedInRecording(w, *volume, result.nPoints, result.range)
                          : LocateSpeech(*volume, result.range);
    FitToRecorded(w, locator, result);
    return 1;
}
