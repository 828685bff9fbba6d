// Mono PCM samples as numbers of full scale (-1 ... 1) and back: what the
// resampler and the loudness meter work on. Whole 8-bit (unsigned), 16-, 24-
// and 32-bit samples and 32-bit floats are read; 16- and 24-bit integers and
// 32-bit floats are written. A sample read and written back at its own size
// is unchanged, and 8-bit samples written as 16-bit are the same values
// shifted by 8 bits.
#pragma once
#include "base/Export.h"
#include "base/MMSystem.h"
#include <cstddef>
#include <cstdint>
#include <vector>

// One sample format: integer bits, or a 32-bit float.
struct PCM_FORMAT {
    int nBits = 16;
    bool bFloat = false;
};

enum : uint16_t { WAVE_FORMAT_IEEE_FLOAT = 3 };

// The format record of a mono file at rate in format.
VOK_API WAVEFORMATEX MonoWaveFormat(uint32_t rate, PCM_FORMAT format);

// Decodes the whole samples of bytes; false (out empty) for a format it does
// not read.
VOK_API bool DecodePcm(const uint8_t* bytes, size_t size, PCM_FORMAT format,
                       std::vector<double>& out);

// Encodes samples, rounded to the nearest step; an integer sample beyond
// full scale is held at the end of the range. Returns how many were held.
// False (out empty) for a format it does not write.
VOK_API bool EncodePcm(const std::vector<double>& samples, PCM_FORMAT format,
                       std::vector<uint8_t>& out, size_t* held = nullptr);
