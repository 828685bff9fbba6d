// Saving the marked part of a recording, moving to the next item, ending with OK.
#include "audio/WavWriter.h"
#include "channels/SoftChanWave.h"
#include "dialog/DlgRecord.h"
#include "dialog/DlgSaving.h"
#include "session/ItemNames.h"
#include "base/MessageBox.h"
#include "support/FileUtil.h"
#include <cstring>
#include <filesystem>

bool DlgRecord::IsSafeItemName(const std::string& name) {
    return ItemNames::StaysInside(name);
}

void DlgRecord::OnButtonSave() {
    SaveTake();
}

namespace {
// The save failure's second line: the path and why it failed.
std::string SaveFailure(const std::string& path, int err, const char* fallback) {
    return path + ": " + (err ? std::strerror(err) : fallback);
}
} // namespace

bool DlgRecord::SaveTake() {
    if (m_iWaveChan < 0) return true;
    long s = 0, e = 0;
    // The take is in the item's file with these markers already (a repeated
    // key, "Next" after "Save"): nothing new is written.
    if (m_options.bKeepTakes && GetMarkedSamples(s, e) && SameAsLastSave(s, e, false))
        return true;
    if (m_options.bKeepTakes && !MaySaveAsSelected()) return false;
    new DlgSaving(m_strFile); // shows itself and goes away by itself
    // The folder as the host gave it: only the '/' added here is removed.
    const std::string folder = m_strFolder.substr(0, m_strFolder.size() - 1);
    std::string detail; // the reason, given with any session aid on
    try {
        if (!IsDirectory(folder)) {
            std::error_code ec;
            (void)std::filesystem::status(folder, ec); // only why it is not there
            detail = SaveFailure(folder, ec.value(), "not a folder");
            throw 10;
        }
        // Nothing is written outside the folder.
        if (!IsSafeItemName(m_strFile)) {
            detail = SaveFailure(m_strFolder + m_strFile, 0, "the name leads outside the folder");
            throw 20;
        }
        // A folder whose lock was taken away may be another session's now.
        if (m_options.bKeepTakes && !(detail = m_takeLog.LockFault()).empty()) throw 20;
        // Something that is not a recording is replaced only when the user says so.
        if (const std::string what = ItemNames::ExistingFault(folder, m_strFile);
            !what.empty() && AfxMessageBox(m_strFile + " " + what + ".\nReplace it?",
                                           MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return false;
        SOFTCHAN_WAVE* w = GetWaveChan();
        if (!w || !GetMarkedSamples(s, e)) throw 20;
        const auto* data = static_cast<const uint8_t*>(w->mem.GetPtr());
        if (!data) throw 20;
        const WAVEFORMATEX& fmt = m_recorder.GetWaveFormatEx();
        WAVWriter writer;
        const long bytes = w->BytesPerSample();
        if (!writer.SaveIn(m_strFolder, m_strFile, &fmt, data + s * bytes,
                           int((e - s + 1) * bytes))) {
            detail = SaveFailure(m_strFolder + m_strFile, writer.GetErrno(),
                                 "the file could not be written");
            throw 20;
        }
        m_bSaved = 1;
        NoteSaved(s, e);
        OnItemSaved();
        if (m_options.bKeepTakes) KeepTake(s, e);
        return true;
    } catch (int code) {
        ShowCode("Error Saving to Dictionary", code,
                 m_options.AnySessionAid() ? detail : std::string());
    }
    return false;
}

void DlgRecord::OnButtonNext() {
    // The channels are about to go: nothing may still record into or play from them.
    StopPlaybackAndWait();
    // The graph is emptied below: no cursor is to be drawn or removed on it.
    KillTimer(TIMER_CURSOR);
    m_fLastCursor = -1.0f;
    if (m_bRecording) OnButtonStop();
    UpdateData(true);
    // A take whose automatic save failed (or that is not to be saved as it
    // is) stays, with its markers and item, so that it can be saved once the
    // folder is put right (or recorded again).
    if ((m_bAutosave && (!MaySaveCutTake() || !SaveTake())) || EndOfList()) {
        EnableButtons();
        FocusAfterNext();
        return;
    }
    UpdateData(false);
    GraphShowChannel(-1);
    m_recorder.SetSoftChan(nullptr);
    m_channels.DeleteAll();
    m_iVolumeChan = -1;
    m_iWaveChan = -1;
    m_bSaved = 0;
    ClearTake();
    const int sel = m_listFile.GetCurSel();
    if (sel < m_listFile.GetCount() - 1) m_listFile.SetCurSel(sel + 1);
    OnSelchangeListFile();
    EnableButtons();
    FocusAfterNext();
}

void DlgRecord::OnOK() {
    UpdateData(true);
    // With a session aid on (no kept takes) the user was asked instead.
    const bool asked = AnySessionAid() && !m_options.bKeepTakes;
    if (!BeforeClose()) return;
    const int ok = ShutDown();
    if (!m_bSaved && !asked && MaySaveCutTake()) OnButtonSave();
    if (ok) CDialog::OnOK();
}
