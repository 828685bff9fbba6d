// The audio of one exported item: read from the session folder, cut to the
// saved markers of its take when asked, resampled, brought to a loudness,
// encoded in the output's sample format and written into the export's stage.
// The samples pass a block at a time (read, resampled, measured, written),
// so memory stays a small multiple of one block whatever the item's length:
// short items are held whole between measuring and writing, longer ones are
// read and resampled a second time.
#pragma once
#include "audio/Loudness.h"
#include "audio/PcmSamples.h"
#include "session/SessionManifest.h"

#include <string>
#include <vector>

struct DATASET_AUDIO_OPTIONS {
    unsigned nRate = 0;   // 0: the item's own rate
    PCM_FORMAT format{0}; // nBits 0: as recorded (16 bits for 8-bit items)
    bool bLoudness = false;
    double fLoudness = -23.0; // LUFS
    double fMaxGainDb = 20.0; // the most gain the loudness may give an item
    bool bTrimMarkers = false;
    int nPadMs = 0;
};

struct DATASET_AUDIO {
    WAVEFORMATEX fmt{};
    double fSeconds = 0.0;
    std::vector<std::string> notes; // what was done otherwise than asked, and why
    bool bLimited = false;          // the loudness gain was lowered to keep the true peak
    LOUDNESS measured;              // before the gain
    double fGainDb = 0.0;
};

enum : int { kAudioFailed = -1, kAudioLeftOut = 0, kAudioWritten = 1 };

// Writes the item file of folder as path below stage (making its folders);
// row is the item's saved manifest row, or null. kAudioWritten;
// kAudioLeftOut with the reason the item cannot be exported in why; or
// kAudioFailed with what could not be written in why (the export fails).
int WriteDatasetAudio(const std::string& folder, const std::string& file,
                      const SESSION_MANIFEST::ROW* row, const DATASET_AUDIO_OPTIONS& options,
                      const std::string& stage, const std::string& path, DATASET_AUDIO& out,
                      std::string& why);

// Whether rate is one the library records at (8000, 11025, 22050, 44100,
// 48000); the reason when it is not, else empty.
std::string RecordingRateFault(unsigned rate);
