#include "dataset/DatasetAudio.h"
#include "audio/Resampler.h"
#include "audio/WavReader.h"
#include "support/FolderRead.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {
// A RIFF file's data fits in 4 GiB; the header and chunks around it are small.
constexpr size_t kWaveCap = size_t(UINT32_MAX) + (size_t(1) << 20);

struct SAMPLES {
    std::vector<double> s;
    unsigned nRate = 0;
    PCM_FORMAT format;
};

// Reads the mono PCM (or float) file folder/name. Empty on success, else why not.
std::string ReadSamples(const std::string& folder, const std::string& name, SAMPLES& out) {
    std::string bytes, why;
    if (ReadFolderFile(folder, name, kWaveCap, bytes, &why)) return why;
    WAVReader r;
    if (!r.LoadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
        return r.Error();
    const bool isFloat = r.wFormatTag == WAVE_FORMAT_IEEE_FLOAT ||
                         (r.wFormatTag == WAVReader::kFormatExtensible &&
                          r.wSubFormat == WAVE_FORMAT_IEEE_FLOAT);
    if (r.nChannels != 1) return "not mono (" + std::to_string(r.nChannels) + " channels)";
    if (!r.IsPcm() && !isFloat)
        return "not PCM (format code " + std::to_string(r.wFormatTag) + ")";
    if (r.nSamplesPerSec == 0) return "a sample rate of 0";
    out.nRate = r.nSamplesPerSec;
    out.format = PCM_FORMAT{r.wBitsPerSample, isFloat};
    if (!DecodePcm(r.data.data(), r.data.size(), out.format, out.s))
        return "samples of " + std::to_string(r.wBitsPerSample) + " bits cannot be read";
    return {};
}

bool Number(const std::string& text, double& v) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(v);
}

// The marked range of the row's take plus padMs each side, within the take.
// Empty on success, else why the item file is used as saved.
std::string CutFromTake(const std::string& folder, const SESSION_MANIFEST::ROW* row, int padMs,
                        SAMPLES& out) {
    if (!row) return "no saved row in session.csv";
    const std::string take = SESSION_MANIFEST::Cell(*row, "take");
    double start = 0.0, end = 0.0;
    if (take.empty()) return "no take in session.csv";
    if (!Number(SESSION_MANIFEST::Cell(*row, "start_s"), start) ||
        !Number(SESSION_MANIFEST::Cell(*row, "end_s"), end))
        return "no markers in session.csv";
    SAMPLES t;
    if (std::string why = ReadSamples(folder, take, t); !why.empty())
        return "the take " + take + ": " + why;
    const double pad = padMs * double(t.nRate) / 1000.0;
    const double n = double(t.s.size());
    const double a = std::clamp(std::round(start * t.nRate - pad), 0.0, n);
    const double b = std::clamp(std::round(end * t.nRate + pad), 0.0, n);
    if (b <= a) return "the markers of the take " + take + " hold no sound";
    t.s = std::vector<double>(t.s.begin() + long(a), t.s.begin() + long(b));
    out = std::move(t);
    return {};
}

PCM_FORMAT OutputFormat(const PCM_FORMAT& asked, const PCM_FORMAT& recorded) {
    if (asked.nBits) return asked;
    if (recorded.bFloat || recorded.nBits > 24) return PCM_FORMAT{32, true};
    return PCM_FORMAT{recorded.nBits > 16 ? 24 : 16, false};
}

// Brings s to the asked loudness; false with why when the meter fails.
bool Normalise(SAMPLES& s, const DATASET_AUDIO_OPTIONS& o, DATASET_AUDIO& out, std::string& why) {
    if (!LOUDNESS_METER::Measure(s.s, s.nRate, out.measured, &why)) return false;
    if (!std::isfinite(out.measured.fIntegrated)) {
        out.notes.push_back("loudness cannot be measured (shorter than 0.4 s or silent): "
                            "written at its recorded level");
        return true;
    }
    const LOUDNESS_GAIN g = LOUDNESS_METER::GainFor(out.measured, o.fLoudness);
    out.fGainDb = g.fGainDb;
    out.bLimited = g.bLimited;
    const double k = std::pow(10.0, g.fGainDb / 20.0);
    for (double& v : s.s)
        v *= k;
    return true;
}
} // namespace

int PrepareDatasetAudio(const std::string& folder, const std::string& file,
                        const SESSION_MANIFEST::ROW* row, const DATASET_AUDIO_OPTIONS& o,
                        DATASET_AUDIO& out, std::string& why) {
    out = DATASET_AUDIO();
    SAMPLES s;
    if (why = ReadSamples(folder, file, s); !why.empty()) return 0;
    const PCM_FORMAT format = OutputFormat(o.format, s.format);
    if (o.bTrimMarkers)
        if (std::string note = CutFromTake(folder, row, o.nPadMs, s); !note.empty())
            out.notes.push_back(note + ": the item file as saved");
    const unsigned rate = o.nRate ? o.nRate : s.nRate;
    if (rate != s.nRate) {
        std::vector<double> r;
        if (!RESAMPLER::Resample(s.s, s.nRate, rate, r, &why)) return 0;
        s.s.swap(r);
        s.nRate = rate;
    }
    if (o.bLoudness && !Normalise(s, o, out, why)) return 0;
    size_t held = 0;
    if (!EncodePcm(s.s, format, out.bytes, &held)) {
        why = "cannot write samples of " + std::to_string(format.nBits) + " bits";
        return 0;
    }
    if (held)
        out.notes.push_back(std::to_string(held) + " samples beyond full scale held at full scale");
    out.fmt = MonoWaveFormat(rate, format);
    out.fSeconds = double(s.s.size()) / rate;
    return 1;
}
