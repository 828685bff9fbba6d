/*
 * Writes one dataset item's audio as a mono WAV file. The source is the item file, or the marked
 * range of its take from session.csv when trimming is asked. Produce reads it in blocks,
 * resampling when the rate differs, and passes each block to a sink: first the loudness meter in
 * Measure, then the writer, which applies the gain and encodes to the output PCM format. Outputs
 * of at most kHeld samples are kept from the measuring pass and written from memory; longer ones
 * are produced a second time. Source problems leave the item out, while write errors report
 * failure.
 */
#include "dataset/DatasetAudio.h"
#include "audio/Resampler.h"
#include "audio/WavReader.h"
#include "audio/WavWriter.h"
#include "support/SafeSave.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {
constexpr unsigned kRecordingRates[] = {8000, 11025, 22050, 44100, 48000};
constexpr size_t kBlock = size_t(1) << 16;    // output samples per block
// 2^20 = 1048576 samples.
constexpr uint64_t kHeld = uint64_t(1) << 20; // output samples held between measuring and writing

// The samples an item is made of: first ... first + count of a file.
struct SOURCE {
    // Held by pointer so a whole SOURCE can be moved into place, as CutFromTake does.
    std::unique_ptr<WAV_BLOCKS> wav = std::make_unique<WAV_BLOCKS>();
    uint64_t first = 0, count = 0;
};

std::string OpenSource(const std::string& folder, const std::string& name, SOURCE& s) {
    if (std::string why = s.wav->Open(folder, name); !why.empty()) return why;
    if (std::string why = RecordingRateFault(s.wav->Rate()); !why.empty()) return why;
    // By default the whole file, from sample 0.
    s.count = s.wav->Samples();
    return {};
}

bool Number(const std::string& text, double& v) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must parse, and infinities or NaN are refused.
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(v);
}

// The marked range of the row's take plus padMs each side, within the take.
// Empty on success, else why the item file is used as saved.
std::string CutFromTake(const std::string& folder, const SESSION_MANIFEST::ROW* row, int padMs,
                        SOURCE& out) {
    if (!row) return "no saved row in session.csv";
    const std::string take = SESSION_MANIFEST::Cell(*row, "take");
    double start = 0.0, end = 0.0;
    if (take.empty()) return "no take in session.csv";
    if (!Number(SESSION_MANIFEST::Cell(*row, "start_s"), start) ||
        !Number(SESSION_MANIFEST::Cell(*row, "end_s"), end))
        return "no markers in session.csv";
    SOURCE t;
    if (std::string why = OpenSource(folder, take, t); !why.empty())
        return "the take " + take + ": " + why;
    const double rate = t.wav->Rate(), pad = padMs * rate / 1000.0, n = double(t.count);
    // Example: start 1.0 s at 48000 Hz with 100 ms padding gives 48000 - 4800 = 43200, clamped
    // into the take.
    const double a = std::clamp(std::round(start * rate - pad), 0.0, n);
    const double b = std::clamp(std::round(end * rate + pad), 0.0, n);
    if (b <= a) return "the markers of the take " + take + " hold no sound";
    t.first = uint64_t(a);
    t.count = uint64_t(b - a);
    // out is replaced only on success, so after any failure the caller keeps the item file.
    out = std::move(t);
    return {};
}

PCM_FORMAT OutputFormat(const PCM_FORMAT& asked, const PCM_FORMAT& recorded) {
    // A nonzero nBits means a format was asked. Otherwise float or over-24-bit recordings become
    // 32-bit float, 17 to 24 bits become 24, and anything narrower becomes 16.
    if (asked.nBits) return asked;
    if (recorded.bFloat || recorded.nBits > 24) return PCM_FORMAT{32, true};
    return PCM_FORMAT{recorded.nBits > 16 ? 24 : 16, false};
}

// Calls sink with the source's samples at rate, a block at a time. Empty, or
// why the samples cannot be read or resampled (or what sink failed at).
std::string Produce(SOURCE& s, unsigned rate,
                    const std::function<std::string(const std::vector<double>&)>& sink) {
    const unsigned in = s.wav->Rate();
    const bool resample = rate != in;
    // When raising the rate, fewer input samples are read so each output block stays near kBlock.
    // Example: 22050 to 44100 Hz reads 32768.
    const size_t step = rate > in ? std::max<size_t>(1, kBlock * in / rate) : kBlock;
    RESAMPLER_STREAM resampler;
    std::string why;
    if (resample && !resampler.Start(in, rate, s.count, &why)) return why;
    std::vector<double> block, out;
    uint64_t at = 0;
    // Runs at least once, so an empty source still flushes the resampler and calls sink once.
    do {
        const size_t n = size_t(std::min<uint64_t>(step, s.count - at));
        if (!s.wav->Read(s.first + at, n, block, why)) return why;
        if (block.size() != n) return "the file became shorter while it was read";
        at += n;
        // The last block tells the resampler to flush its tail.
        if (resample && !resampler.Push(block.data(), n, at >= s.count, out, &why)) return why;
        if (why = sink(resample ? out : block); !why.empty()) return why;
    } while (at < s.count);
    return {};
}

std::string Decibels(double db) {
    char text[32];
    // Example: 6 gives "+6.0 dB", -1.5 gives "-1.5 dB".
    std::snprintf(text, sizeof text, "%+.1f dB", db);
    return text;
}

// Measures the source at rate and sets the gain that brings it to the asked
// loudness (held gets the samples when they are few). False with why when
// the meter fails.
bool Measure(SOURCE& s, unsigned rate, uint64_t length, const DATASET_AUDIO_OPTIONS& o,
             std::vector<double>& held, DATASET_AUDIO& out, std::string& why) {
    LOUDNESS_STREAM meter;
    if (!meter.Start(rate, &why)) return false;
    why = Produce(s, rate, [&](const std::vector<double>& b) {
        std::string fault;
        meter.Add(b.data(), b.size(), &fault);
        // Samples are kept only when the whole output fits in kHeld, so a long item is never held
        // in memory.
        if (length <= kHeld) held.insert(held.end(), b.begin(), b.end());
        // A meter fault stops Produce.
        return fault;
    });
    if (!why.empty() || !meter.Finish(out.measured, &why)) return false;
    // A non-finite integrated loudness leaves fGainDb at 0.
    if (!std::isfinite(out.measured.fIntegrated)) {
        out.notes.push_back("loudness cannot be measured (shorter than 0.4 s or silent): "
                            "written at its recorded level");
        return true;
    }
    const LOUDNESS_GAIN g = LOUDNESS_METER::GainFor(out.measured, o.fLoudness);
    out.fGainDb = g.fGainDb;
    out.bLimited = g.bLimited;
    // Only raising is capped; a negative gain passes at any size.
    if (g.fGainDb > o.fMaxGainDb) {
        out.notes.push_back("needs " + Decibels(g.fGainDb) +
                            " to reach the loudness asked: raised by " + Decibels(o.fMaxGainDb) +
                            " only, the most gain allowed");
        out.fGainDb = o.fMaxGainDb;
        out.bLimited = false;
    }
    return true;
}

// A WAV file written into the stage a block at a time, its length known
// from the start; in place only once Finish succeeds.
class WAV_OUT {
  public:
    ~WAV_OUT() {
        if (m_fd >= 0) close(m_fd);
    }
    bool Begin(const std::string& stage, const std::string& path, const WAVEFORMATEX& fmt,
               uint32_t bytes) {
        m_save.SetSync(false);       // the stage is flushed as a whole before it is renamed
        m_save.SetClearStale(false); // and is the export's own: no leftovers to look for
        // Cleared so the caller can tell whether the failure set errno.
        errno = 0;
        m_fd = m_save.Begin(stage, path, true);
        uint8_t head[WAVWriter::kHeaderBytes];
        WAVWriter::Header(head, fmt, bytes);
        // A data chunk of odd length needs one pad byte, which Finish writes. Example: 24-bit
        // audio with an odd sample count.
        m_pad = bytes & 1u;
        return m_fd >= 0 && Put(head, sizeof head);
    }
    bool Put(const void* data, size_t n) {
        // Retries partial writes and EINTR; a write of 0 bytes counts as failure.
        for (const char* p = static_cast<const char*>(data); n > 0;) {
            const ssize_t w = write(m_fd, p, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            p += w;
            n -= size_t(w);
        }
        return true;
    }
    bool Finish() {
        const uint8_t zero = 0;
        // Commit puts the file in place only after the pad byte went out.
        return (!m_pad || Put(&zero, 1)) && m_save.Commit(m_fd);
    }

  private:
    SafeSave m_save;
    int m_fd = -1;
    bool m_pad = false;
};
} // namespace

// Empty when the rate is one of the recording rates.
std::string RecordingRateFault(unsigned rate) {
    if (std::find(std::begin(kRecordingRates), std::end(kRecordingRates), rate) !=
        std::end(kRecordingRates))
        return {};
    return "a sample rate of " + std::to_string(rate) +
           " Hz, not one of the recording rates (8000, 11025, 22050, 44100, 48000 Hz)";
}

int WriteDatasetAudio(const std::string& folder, const std::string& file,
                      const SESSION_MANIFEST::ROW* row, const DATASET_AUDIO_OPTIONS& o,
                      const std::string& stage, const std::string& path, DATASET_AUDIO& out,
                      std::string& why) {
    // Reset so nothing carries over from an earlier item.
    out = DATASET_AUDIO();
    SOURCE s;
    if (why = OpenSource(folder, file, s); !why.empty()) return kAudioLeftOut;
    const PCM_FORMAT format = OutputFormat(o.format, s.wav->Format());
    // A failed trim is only a note; the item file is written instead.
    if (o.bTrimMarkers)
        if (std::string note = CutFromTake(folder, row, o.nPadMs, s); !note.empty())
            out.notes.push_back(note + ": the item file as saved");
    const unsigned rate = o.nRate ? o.nRate : s.wav->Rate();
    // The length is worked out before writing, since the header states the data size.
    const uint64_t length = rate == s.wav->Rate()
                                ? s.count
                                : RESAMPLER::OutputLength(size_t(s.count), s.wav->Rate(), rate);
    const uint64_t width = format.bFloat ? 4 : uint64_t(format.nBits / 8);
    // The data, header and pad byte must fit a 32-bit size. Example: 16-bit output at 48000 Hz
    // allows about 12.4 hours.
    if (length * width + WAVWriter::kHeaderBytes + 1 > UINT32_MAX) {
        why = "too long for a WAV file";
        return kAudioLeftOut;
    }
    std::vector<double> held;
    if (o.bLoudness && !Measure(s, rate, length, o, held, out, why)) return kAudioLeftOut;
    out.fmt = MonoWaveFormat(rate, format);
    out.fSeconds = double(length) / rate;

    WAV_OUT wav;
    const std::string failed = "cannot write " + path + ": ";
    if (!wav.Begin(stage, path, out.fmt, uint32_t(length * width))) {
        why = failed + std::strerror(errno ? errno : EIO);
        return kAudioFailed;
    }
    // Decibels to a linear factor. Example: +6 dB gives about 1.995.
    const double k = std::pow(10.0, out.fGainDb / 20.0);
    std::vector<double> gained;
    std::vector<uint8_t> bytes;
    size_t clamped = 0;
    auto put = [&](const std::vector<double>& b) -> std::string {
        const std::vector<double>* samples = &b;
        // With no gain, the block is encoded without a copy.
        if (out.fGainDb != 0.0) {
            gained.resize(b.size());
            std::transform(b.begin(), b.end(), gained.begin(), [k](double v) { return v * k; });
            samples = &gained;
        }
        size_t h = 0;
        // EncodePcm reports through h how many samples it held at full scale.
        if (!EncodePcm(*samples, format, bytes, &h))
            return "cannot write samples of " + std::to_string(format.nBits) + " bits";
        clamped += h;
        return wav.Put(bytes.data(), bytes.size()) ? ""
                                                   : failed + std::strerror(errno ? errno : EIO);
    };
    // When loudness was measured on an empty output, the source is not read again and only the
    // header and pad go out.
    if (!held.empty() || (o.bLoudness && length == 0)) {
        // Stops at the first failing block.
        for (size_t at = 0; at < held.size() && why.empty(); at += kBlock)
            why = put(std::vector<double>(held.begin() + long(at),
                                          held.begin() + long(std::min(held.size(), at + kBlock))));
    } else {
        // Otherwise the source is read and resampled a second time.
        why = Produce(s, rate, put);
    }
    if (why.empty() && !wav.Finish()) why = failed + std::strerror(errno ? errno : EIO);
    // Only messages built on failed are write failures; read, resample and encode errors leave the
    // item out.
    if (!why.empty()) return why.starts_with(failed) ? kAudioFailed : kAudioLeftOut;
    if (clamped)
        out.notes.push_back(std::to_string(clamped) +
                            " samples beyond full scale held at full scale");
    return kAudioWritten;
}
