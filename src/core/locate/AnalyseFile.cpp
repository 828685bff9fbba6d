#include "locate/AnalyseFile.h"

#include "audio/CaptureTypes.h"
#include "audio/WavReader.h"
#include "channels/SoftChanWave16.h"
#include "channels/SoftChanWave8.h"
#include "locate/RecordTimes.h"
#include "channels/SoftChannels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {
// Counts either side of the midpoint at a sample size: 128 for 8 bits, 32768 for 16.
double FullScale(int bytes) {
    return bytes == 2 ? 32768.0 : 128.0;
}

double Dbfs(double counts, int bytes) {
    return counts > 0.0 ? 20.0 * std::log10(counts / FullScale(bytes)) : NAN;
}

// Peak and clipped samples of 8-bit (silence 128) or 16-bit (silence 0)
// samples: plain loops, which the compiler turns into vector code.
template <typename T> void MeasureSamples(const T* s, size_t n, ANALYSE_RESULT& r) {
    constexpr T kLow = std::numeric_limits<T>::min(), kHigh = std::numeric_limits<T>::max();
    constexpr int kSilence = sizeof(T) == 1 ? 128 : 0;
    T lo = T(kSilence), hi = T(kSilence);
    long ends = 0;
    for (size_t i = 0; i < n; ++i) {
        lo = std::min(lo, s[i]);
        hi = std::max(hi, s[i]);
        ends += (s[i] == kLow) + (s[i] == kHigh);
    }
    r.peakDbfs = Dbfs(std::max(kSilence - int(lo), int(hi) - kSilence), int(sizeof(T)));
    r.clipped = ends;
}

// RMS of samples a ... b of w without its DC level, in dB against full scale:
// sums of the samples and their squares in integers, the DC level taken out
// after (sum (x - d)^2 = sum x^2 - 2 d sum x + n d^2).
double RmsDbfs(SOFTCHAN_WAVE& w, long a, long b) {
    int64_t sum = 0, squares = 0;
    auto* w8 = w.BytesPerSample() == 1 ? static_cast<SOFTCHAN_WAVE8*>(&w) : nullptr;
    const int16_t* s16 = w8 ? nullptr : static_cast<SOFTCHAN_WAVE16&>(w).Samples();
    for (long i = a; i <= b; ++i) {
        const int64_t x = (w8 ? w8->RawAt(i) : s16[i]) - w.info.nZero;
        sum += x;
        squares += x * x;
    }
    const double n = double(b - a + 1), d = double(w.info.fOffset / w.info.fResolution);
    const double mean = std::max(0.0, (double(squares) - 2.0 * d * double(sum)) / n + d * d);
    return Dbfs(std::sqrt(mean), w.BytesPerSample());
}

constexpr unsigned kMaxRate = 48000;

// 0.2 s of sound, one capture buffer as the capture engine sizes it.
uint32_t BufferBytes(unsigned rate, int bytes) {
    return uint32_t(bytes) * ((rate * 2u) / 10u);
}

// The bytes a recording of seconds holds, and two buffers more.
size_t MaxDataBytes(long seconds, unsigned rate, size_t bytes) {
    return size_t(seconds) * rate * bytes + 2 * BufferBytes(rate, int(bytes));
}

// The wave channel the dialog builds for a recording of seconds at the file's
// format, added to channels; null when its samples could not be allocated.
SOFTCHAN_WAVE* NewWaveChan(SOFTCHANNELS& channels, const ADCHANINFO& info, long seconds,
                           unsigned rate, int bytes) {
    const int chan = channels.GetFreeChan(-1);
    const long n = seconds * long(rate);
    const float dt = float(1.0L / rate);
    SOFTCHAN_WAVE* w = bytes == 2
                           ? static_cast<SOFTCHAN_WAVE*>(new SOFTCHAN_WAVE16(chan, n, dt, &info))
                           : new SOFTCHAN_WAVE8(chan, n, dt, &info);
    channels.AddChan(w);
    return w->HasSamples() ? w : nullptr;
}

// The analysis of the first n of total samples at rate (n no more than a
// recording of the record time and two buffers hold; total gives the duration).
template <typename T>
ANALYSE_RESULT AnalyseRun(const T* samples, size_t n, size_t total, unsigned rate, long seconds,
                          int locator) {
    ANALYSE_RESULT r;
    const int bytes = int(sizeof(T));
    const uint32_t bufferBytes = BufferBytes(rate, bytes);
    r.rate = long(rate);
    r.bits = 8 * bytes;
    r.duration = double(total) / rate;
    r.seconds = seconds > 0 ? seconds : kRecordTimes[RecordTimeIndexFor(r.duration)];
    MeasureSamples(samples, n, r);

    const ADCHANINFO info = RecordingChannelInfo(r.bits);
    SOFTCHANNELS channels;
    SOFTCHAN_WAVE* wave = NewWaveChan(channels, info, r.seconds, rate, bytes);
    if (!wave) {
        r.error = "no memory for a recording of that length";
        return r;
    }
    const int waveChan = wave->nChan;

    // Buffer by buffer until the channel reports full, as the recorder appends;
    // the last, shorter buffer is what a stop returns of a half-filled one.
    const auto* data = reinterpret_cast<const uint8_t*>(samples);
    const size_t totalBytes = n * sizeof(T);
    for (size_t pos = 0; pos < totalBytes; pos += bufferBytes) {
        const size_t chunk = std::min(totalBytes - pos, size_t(bufferBytes));
        if (wave->InsertValues(int(chunk), data + pos)) break;
    }
    if (!AnalyseRecording(channels, waveChan, r.analysis, locator)) {
        r.error = "analysis failed";
        return r;
    }

    // The samples a save writes for these markers, none after the last one read.
    const long last = LastCapturedSample(*wave);
    if (last < 0) r.analysis.range = CRngFlt(0.0f, 0.0f); // no sample: nothing to mark
    CRngFlt range = r.analysis.range;
    range.Order();
    r.startSample = MarkedSample(*wave, range.Lo, last);
    r.endSample = MarkedSample(*wave, range.Hi, last);
    if (r.analysis.bLocated) r.rmsDbfs = RmsDbfs(*wave, r.startSample, r.endSample);
    return r;
}

// The longest record time an analysis may use.
long MaxSeconds(long seconds) {
    return seconds > 0 ? seconds : kRecordTimes[kRecordTimeCount - 1];
}

template <typename T>
ANALYSE_RESULT AnalyseArray(const T* samples, size_t n, unsigned rate, long seconds, int locator) {
    const std::string problem = AnalyseFormatProblem(true, 1, 1, 8 * sizeof(T), rate);
    if (!problem.empty()) {
        ANALYSE_RESULT r;
        r.error = problem;
        return r;
    }
    const size_t used = std::min(n, MaxDataBytes(MaxSeconds(seconds), rate, sizeof(T)) / sizeof(T));
    return AnalyseRun(samples, used, n, rate, seconds, locator);
}
} // namespace

std::string AnalyseFormatProblem(bool pcm, unsigned formatTag, unsigned channels, unsigned bits,
                                 unsigned rate) {
    tagWAVERATE rateChoice;
    tagSAMPLESIZE size;
    if (!pcm) return "not PCM (format code " + std::to_string(formatTag) + ")";
    if (channels != 1) return "not mono (" + std::to_string(channels) + " channels)";
    if (!SizeChoice(bits, size))
        return "not 8- or 16-bit (" + std::to_string(bits) + " bits per sample)";
    if (!RateChoice(rate, rateChoice))
        return "not 8000, 11025, 22050, 44100 or 48000 Hz (" + std::to_string(rate) + " Hz)";
    return {};
}

ANALYSE_RESULT AnalyseSamples(const uint8_t* samples, size_t n, unsigned rate, long seconds,
                              int locator) {
    return AnalyseArray(samples, n, rate, seconds, locator);
}

ANALYSE_RESULT AnalyseSamples(const int16_t* samples, size_t n, unsigned rate, long seconds,
                              int locator) {
    return AnalyseArray(samples, n, rate, seconds, locator);
}

ANALYSE_RESULT AnalyseFile(const std::string& path, long seconds, int locator) {
    ANALYSE_RESULT r;
    // No more than the longest possible recording plus one buffer is used: read
    // up to that at the largest format, cut to it at the file's own below.
    const long maxSeconds = MaxSeconds(seconds);
    WAVReader wav;
    if (!wav.Load(path, uint32_t(MaxDataBytes(maxSeconds, kMaxRate, 2)))) {
        r.error = wav.Error();
        r.errorNumber = wav.ErrorNumber();
        return r;
    }
    r.error = AnalyseFormatProblem(wav.IsPcm(), wav.wFormatTag, wav.nChannels, wav.wBitsPerSample,
                                   wav.nSamplesPerSec);
    if (!r.error.empty()) return r;
    const unsigned rate = wav.nSamplesPerSec;
    const size_t bytes = wav.wBitsPerSample / 8;
    const size_t used = std::min(wav.data.size(), MaxDataBytes(maxSeconds, rate, bytes)) / bytes;
    const size_t total = wav.nDataBytes / bytes;
    if (bytes == 1) return AnalyseRun(wav.data.data(), used, total, rate, seconds, locator);
    std::vector<int16_t> s(used); // the file's little-endian samples on a little-endian host
    if (used > 0) std::memcpy(s.data(), wav.data.data(), used * 2);
    return AnalyseRun(s.data(), used, total, rate, seconds, locator);
}
