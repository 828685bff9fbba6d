// The audio of one exported item: read safely from the session folder, cut to
// the saved markers of its take when asked, resampled, brought to a loudness
// and encoded in the output's sample format.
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
    bool bTrimMarkers = false;
    int nPadMs = 0;
};

struct DATASET_AUDIO {
    WAVEFORMATEX fmt{};
    std::vector<uint8_t> bytes;
    double fSeconds = 0.0;
    std::vector<std::string> notes; // what was done otherwise than asked, and why
    bool bLimited = false;          // the loudness gain was lowered to keep the true peak
    LOUDNESS measured;              // before the gain
    double fGainDb = 0.0;
};

// Prepares the item file of folder; row is its saved manifest row, or null.
// 1 on success; 0 with the reason the item cannot be exported in why.
int PrepareDatasetAudio(const std::string& folder, const std::string& file,
                        const SESSION_MANIFEST::ROW* row, const DATASET_AUDIO_OPTIONS& options,
                        DATASET_AUDIO& out, std::string& why);
