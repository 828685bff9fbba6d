// The analysis of `vokrec analyse` for one WAV file or one run of samples:
// loads the samples into a wave channel as capture would fill it, runs the
// dialog's analysis and measures the levels. Safe to run on several threads
// at once (each call builds its own channels).
#pragma once
#include "base/Export.h"
#include "locate/RecordingAnalysis.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

struct ANALYSE_RESULT {
    std::string error; // empty when the file was analysed
    int errorNumber = 0; // with error: the system error when the file could not be opened or read
    long seconds = 0;  // record time used
    RECORDING_ANALYSIS analysis;
    long startSample = 0, endSample = 0; // the samples a save would write
    double duration = 0.0;               // seconds of sound in the file
    double peakDbfs = NAN; // largest |sample - midpoint| against full scale; NaN for none
    double rmsDbfs = NAN;  // RMS from startSample to endSample without the DC level; NaN
                           // when not located
    long clipped = 0;      // samples at either end of the sample range
    long rate = 0;         // samples per second of the file
    int bits = 0;          // bits per sample of the file
};

// seconds is the record time (0 for the shortest that holds the samples),
// locator a LOCATOR_ value of record/RecordOptions.h.
VOK_API ANALYSE_RESULT AnalyseFile(const std::string& path, long seconds, int locator);
// The same on n samples at rate (8-bit unsigned or 16-bit signed), read in place.
VOK_API ANALYSE_RESULT AnalyseSamples(const uint8_t* samples, size_t n, unsigned rate,
                                      long seconds, int locator);
VOK_API ANALYSE_RESULT AnalyseSamples(const int16_t* samples, size_t n, unsigned rate,
                                      long seconds, int locator);

// The problem of a wave format for the analysis, empty when it is one the
// dialog records in: mono PCM, 8 or 16 bits, at a rate of the capture table.
VOK_API std::string AnalyseFormatProblem(bool pcm, unsigned formatTag, unsigned channels,
                                         unsigned bits, unsigned rate);
