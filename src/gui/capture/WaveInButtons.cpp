/*
 * Drives the WaveInAudio device for a button set: Create opens it with the stored format, Start
 * and Cancel run and stop recordings, and the time conversions use the current format's rate.
 */
#include "capture/WaveInButtons.h"
#include "base/MessageBox.h"
#include "support/NumUtil.h"

int WaveInButtons::Create(unsigned msg, unsigned reserved) {
    CButtons::Create(msg, reserved);
    if (!device.Create(this, nRate, nSampleSize)) {
        AfxMessageBox("Error: Unable to Access waveInAudio", MB_OK);
        return 0;
    }
    return 1;
}

void WaveInButtons::SetFormat(tagWAVERATE rate, tagSAMPLESIZE size) {
    nRate = device.nRate = rate;
    nSampleSize = device.nSampleSize = size;
    // An open device keeps its current format until it is reopened; only a closed one reports the
    // new format at once.
    if (device.waveState == WAVE_CLOSED) device.wfx = MakeWaveFormat(rate, size);
}

int WaveInButtons::Start(CNotifyWnd owner) {
    bActive = 1;
    pOwnerWnd = owner;
    if (device.waveState != WAVE_OPEN) return 0;
    return device.Start();
}

int WaveInButtons::Cancel() {
    bActive = 0;
    int result = 1;
    if (device.waveState == WAVE_RECORDING) result = device.Stop();
    // Reset runs even when nothing was recording, and its result does not change the return value.
    device.Reset();
    return result;
}

int WaveInButtons::ProcessData(WAVEHDR*) {
    return 1;
}

int WaveInButtons::Time2Sample(float seconds) const {
    // At 11025 Hz, 0.5 s gives 5512.5, which rounds to 5513.
    return Round(double(device.wfx.nSamplesPerSec) * double(seconds));
}

float WaveInButtons::Sample2Time(int sample) const {
    unsigned int rate = device.wfx.nSamplesPerSec;
    if (rate <= 1) rate = 1;
    return float(sample) / float(rate);
}
