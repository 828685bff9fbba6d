// A take written while it is recorded: the WAV file is created (under its
// folder, never through a link, never over an existing file) before the
// first sample arrives, the samples are appended as they come, and the
// header's sizes are brought up to date every half second of sound, so that
// a killed program leaves a file holding all but the last moments. Repair
// makes a file left that way whole again: its sizes from what is on disk.
#pragma once
#include "base/Export.h"
#include "base/MMSystem.h"
#include <cstdint>
#include <string>

class VOK_API TAKE_STREAM {
  public:
    TAKE_STREAM() = default;
    TAKE_STREAM(const TAKE_STREAM&) = delete;
    TAKE_STREAM& operator=(const TAKE_STREAM&) = delete;
    // Finishes a file still open.
    ~TAKE_STREAM();

    // Creates name below folder (making its folders) with an empty data
    // chunk in fmt. 0, or an errno value (EEXIST when the name is taken).
    int Begin(const std::string& folder, const std::string& name, const WAVEFORMATEX& fmt);
    bool IsOpen() const { return m_fd >= 0; }
    // Appends nBytes of samples. 0, or an errno value (the file stays open).
    int Append(const void* data, long nBytes);
    // Pads, writes the final sizes, flushes and closes. 0, or an errno value.
    int Finish();
    // Bytes of samples written so far.
    uint32_t DataBytes() const { return m_nData; }

    // Sets the sizes of the take file name below folder from its length
    // (the data chunk runs to the end, cut to whole samples). The bytes of
    // samples it holds, or -1 (errno set) when it cannot be opened or is not
    // such a file.
    static long Repair(const std::string& folder, const std::string& name);

  private:
    int WriteSizes();
    int m_fd = -1;
    uint32_t m_nData = 0, m_nSynced = 0, m_nPerHalfSecond = 0;
};
