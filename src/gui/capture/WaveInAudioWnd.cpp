/*
 * Routes wave-in buffer-done messages and watch-timer ticks to the linked WaveInAudio while that
 * link is set, and on destruction tells it the window is gone before the window frees itself.
 */
#include "capture/WaveInAudioWnd.h"
#include "capture/WaveInAudio.h"
#include "platform/Application.h"

bool CWaveInAudioWnd::CreateWnd() {
    // Windows need the GUI application; without one there is nothing to deliver to.
    if (!CWinApp::HaveGui()) return false;
    if (!CreateHidden()) return false;
    SetWindowText("WaveInAudioWnd");
    return IsWindow();
}

intptr_t CWaveInAudioWnd::WindowProc(unsigned msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == MM_WIM_DATA && m_pAudio)
        m_pAudio->BufferDone(reinterpret_cast<HWAVEIN>(wParam), reinterpret_cast<WAVEHDR*>(lParam));
    return CWnd::WindowProc(msg, wParam, lParam);
}

void CWaveInAudioWnd::OnTimer(unsigned) {
    if (m_pAudio) m_pAudio->Watch();
}

void CWaveInAudioWnd::PostNcDestroy() {
    if (m_pAudio) m_pAudio->WindowGone();
    // The window is freed last, after the engine has dropped its pointer to it.
    delete this;
}
