// The level the refined locator searches: the recording high-passed at 150 Hz
// (fourth-order Butterworth), then as the level channel reads it (the mean
// absolute value over a centred window of 0.01 s), once every 0.01 s. A DC
// level left by a whole-count offset, mains hum and rumble under the speech
// drop out; the speech above 150 Hz, which is nearly all of it, stays.
// Key clicks are found on the same filtered samples, in cells of 1 ms.
#pragma once
#include <vector>

class SOFTCHAN_WAVE;

// Frames of 0.01 s, `frames` of them, in the units of w's values; frame i is
// centred on the sample of time i * 0.01 s. Only the first `recorded`
// samples are read: windows are cut off there, and frames beyond it read 0.
// When `clean` is given, it receives the same frames with key clicks left
// out (KeyClicks.h): a click's samples count at the level around it.
std::vector<float> HighPassLevel(SOFTCHAN_WAVE& w, long frames, long recorded,
                                 std::vector<float>* clean = nullptr);
