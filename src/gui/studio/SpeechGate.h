// Decides live when a take is over: the samples are high-passed at 150 Hz
// (as the refined locator reads them) and measured in frames of 0.01 s (mean
// absolute value, in dB of full scale). The room's level is the quietest
// 0.1 s heard so far; a frame 12 dB above it is speech, and speech has begun
// after 0.03 s of it in a row. When the room turns out quieter than heard so
// far (the speaker spoke at once), the take so far is judged again against it.
// Once speech has begun, stopAfter seconds without a speech frame end the
// take. The limit of a take is its caller's (a full channel): Cut tells
// whether speech was still going on when it came.
#pragma once
#include <cstdint>
#include <vector>

class SPEECH_GATE {
  public:
    // stopAfter <= 0: never ends a take by itself (only Stop or the limit).
    SPEECH_GATE(unsigned rate, double stopAfter);
    // Samples as fractions of full scale (-1 ... 1), in the order recorded.
    void Feed(const float* samples, long n);
    // Speech has been followed by stopAfter seconds without it.
    bool Done() const { return m_bDone; }
    bool SpeechBegan() const { return m_bSpeech; }
    // Speech went on less than 0.3 s before the last sample fed.
    bool Cut() const;
    // The level of the last frame and of the room, dB of full scale.
    double LastDb() const { return m_fLastDb; }
    double RoomDb() const { return m_fRoomDb; }

  private:
    void Frame(double meanAbs);
    void Judge(double db); // one frame against the room
    unsigned m_nRate;
    long m_nFrame;                 // samples a frame
    long m_nStopFrames;            // silent frames that end a take; 0 never
    double m_b[3]{}, m_a[3]{};     // the high-pass biquad
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
    double m_fSum = 0;
    long m_nIn = 0;                // samples in the frame being summed
    std::vector<float> m_levels;   // every frame's level, dB
    double m_fRoomDb = 0, m_fLastDb = -120;
    long m_nRun = 0, m_nSilent = 0;
    bool m_bSpeech = false, m_bDone = false;
};
