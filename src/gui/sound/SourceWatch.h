// SourceWatch: tells when the sound server moves this process's recording to
// another source. A sound server (PulseAudio, or PipeWire's PulseAudio layer)
// moves a recording stream whose source goes away to another source, perhaps
// the monitor of some output, and the stream goes on delivering as if nothing
// had happened; only the server can tell. So while a capture device records
// through the server (the ALSA pulse plugin has brought the server's client
// library into the process), a connection of its own asks the server which
// source each of this process's recording streams is on, follows the
// server's change events, and reports a move.
//
// Without the client library in the process, or without a server, Begin
// returns false and nothing is watched. Built without the library's headers
// (libpulse-dev), it never watches.
#pragma once
#include <atomic>
#include <memory>

class SourceWatch {
  public:
    SourceWatch();
    ~SourceWatch();
    SourceWatch(const SourceWatch&) = delete;
    SourceWatch& operator=(const SourceWatch&) = delete;

    // Starts watching the recording streams this process has now (and those
    // it opens later). Waits at most about a second for the server. true when
    // the server answered and at least one stream of this process is on a
    // source.
    bool Begin();
    // Stops watching; Moved stays as it was until the next Begin.
    void End();
    // A watched stream is now on another source than when watched first.
    // Safe from any thread.
    bool Moved() const { return m_bMoved; }

    struct STATE; // the connection, in SourceWatch.cpp

  private:
    std::unique_ptr<STATE> m_state;
    std::atomic<bool> m_bMoved{false};
};
