// vokdll.read_wav.
#include "PyBindings.h"

#include "audio/WavReader.h"
#include "locate/AnalyseFile.h"

#include <memory>
#include <pybind11/numpy.h>
#include <vector>

namespace {
const char* kReadWavDoc = R"doc(read_wav(path) -> tuple[numpy.ndarray, int, int]

Reads a PCM WAV file of 8 or 16 bits and returns (samples, rate, bits): the
samples as uint8 (8-bit, silence 128) or int16 (16-bit), one dimension for
mono and one column per channel otherwise, in the memory they were read into
(no copy). analyse(samples, rate) gives the same result as analyse(path) for
a mono file.

Raises OSError when the file cannot be opened or read and ValueError, with the
texts of `vokrec analyse`, for a file that is not such a WAV.)doc";

// Loads the file with the GIL released, then hands its sample buffer to NumPy without copying.
// Load failures go through RaiseError with the reader's errno, giving OSError or ValueError.
py::tuple ReadWav(const py::object& pathArg) {
    const std::string path = PathBytes(pathArg);
    auto wav = std::make_unique<WAVReader>();
    int ok = 0;
    {
        py::gil_scoped_release unlocked;
        ok = wav->Load(path);
    }
    if (!ok) RaiseError(wav->ErrorNumber(), wav->Error(), path);
    const unsigned bits = wav->wBitsPerSample;
    // Any channel count and rate; the analysis's texts for the rest.
    const std::string problem = AnalyseFormatProblem(wav->IsPcm(), wav->wFormatTag, 1, bits, 8000);
    if (!problem.empty()) RaiseError(0, problem, path);
    // A zero channel count is treated as one so the frame division below never divides by zero
    // channels.
    const size_t channels = wav->nChannels > 0 ? wav->nChannels : 1;
    const size_t bytes = bits / 8;
    // Frames are whole: 10 bytes of 16-bit stereo give 10 / 4 = 2 frames, and the last 2 bytes
    // fall outside the array's shape.
    const size_t frames = wav->data.size() / (bytes * channels);

    // The array views the reader's buffer and keeps it alive.
    auto* data = new std::vector<uint8_t>(std::move(wav->data));
    // Moving the vector keeps its heap buffer, so data() still points at the bytes read. The
    // capsule deletes the vector when NumPy drops the last view of it.
    py::capsule owner(data, [](void* p) { delete static_cast<std::vector<uint8_t>*>(p); });
    std::vector<py::ssize_t> shape{py::ssize_t(frames)};
    // Channels are interleaved, so in C order each row is one frame.
    if (channels > 1) shape.push_back(py::ssize_t(channels));
    py::array samples = bits == 8 ? py::array(py::dtype::of<uint8_t>(), shape, data->data(), owner)
                                  : py::array(py::dtype::of<int16_t>(), shape, data->data(), owner);
    return py::make_tuple(samples, long(wav->nSamplesPerSec), long(bits));
}
} // namespace

void AddWav(py::module_& m) {
    m.def("read_wav", &ReadWav, py::arg("path"), kReadWavDoc);
}
