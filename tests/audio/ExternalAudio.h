// Independent references for the resampling and loudness tests: sox's
// very-high-quality rate conversion and ffmpeg's EBU R128 meter (ebur128
// filter), run as programs on WAV files; and test signals.
#pragma once
#include "audio/PcmSamples.h"
#include "audio/WavReader.h"
#include "audio/WavWriter.h"

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace audioref {

inline std::string Shell(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Standard output and error of a command; status in *status.
inline std::string Output(const std::string& cmd, int* status = nullptr) {
    std::string text;
    if (std::FILE* p = popen((cmd + " 2>&1").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            text.append(buf, n);
        const int rc = pclose(p);
        if (status) *status = rc;
    }
    return text;
}

// A sine sweep from f0 to f1 Hz (exponential), amplitude a, with 50 ms
// raised-cosine fades so that neither end is a step.
inline std::vector<double> Sweep(double rate, double seconds, double f0, double f1, double a) {
    const size_t n = size_t(rate * seconds);
    const double k = std::log(f1 / f0) / seconds, fade = 0.05 * rate;
    std::vector<double> s(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        const double phase = 2 * M_PI * f0 * (std::exp(k * t) - 1.0) / k;
        const double edge = std::min(double(i), double(n - 1 - i));
        const double env = edge < fade ? 0.5 - 0.5 * std::cos(M_PI * edge / fade) : 1.0;
        s[i] = a * env * std::sin(phase);
    }
    return s;
}

inline bool WriteWav(const std::string& path, const std::vector<double>& s, unsigned rate,
                     PCM_FORMAT format) {
    std::vector<uint8_t> bytes;
    const WAVEFORMATEX fmt = MonoWaveFormat(rate, format);
    WAVWriter writer;
    writer.SetSync(false); // test input: no need to wait for the disk
    return EncodePcm(s, format, bytes) &&
           writer.Save(path.c_str(), &fmt, bytes.data(), int(bytes.size()));
}

// The samples of a mono file; empty when it cannot be read.
inline std::vector<double> ReadWav(const std::string& path, unsigned* rate = nullptr) {
    WAVReader r;
    std::vector<double> s;
    if (!r.Load(path) || r.nChannels != 1) return s;
    DecodePcm(r.data.data(), r.data.size(), PCM_FORMAT{r.wBitsPerSample, r.wFormatTag == 3}, s);
    if (rate) *rate = r.nSamplesPerSec;
    return s;
}

// sox's very-high-quality resampling of in to rate, as 32-bit float samples.
inline std::vector<double> SoxRate(const std::string& in, unsigned rate, const std::string& out) {
    Output("sox " + Shell(in) + " -e floating-point -b 32 " + Shell(out) + " rate -v " +
           std::to_string(rate));
    return ReadWav(out);
}

struct R128 {
    double integrated = NAN; // LUFS
    double truePeak = NAN;   // dBTP
};

// ffmpeg's EBU R128 meter on a file: integrated loudness and true peak.
inline R128 FfmpegR128(const std::string& path) {
    const std::string text = Output("ffmpeg -nostats -hide_banner -i " + Shell(path) +
                                    " -filter_complex ebur128=peak=true -f null -");
    R128 r;
    std::smatch m;
    const std::string summary = text.substr(std::min(text.size(), text.rfind("Summary:")));
    if (std::regex_search(summary, m, std::regex(R"(I:\s+(-?[0-9.]+|-inf) LUFS)")))
        r.integrated = std::stod(m[1]);
    if (std::regex_search(summary, m, std::regex(R"(Peak:\s+(-?[0-9.]+|-inf) dBFS)")))
        r.truePeak = std::stod(m[1]);
    return r;
}

// Level of a below b, in dB: 20 log10(rms(b) / rms(a - b)).
inline double DbBelow(const std::vector<double>& a, const std::vector<double>& b) {
    double e = 0.0, p = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        e += (a[i] - b[i]) * (a[i] - b[i]);
        p += b[i] * b[i];
    }
    return e > 0.0 ? 10.0 * std::log10(p / e) : INFINITY;
}

} // namespace audioref
