// The level meter while recording (the last buffer's level); after it the
// whole take's peak and RMS, and its "Clipped" (a sample at full scale), "Very
// quiet" (peak below LEVEL_METER::kQuietDb) or "No speech found" (the analysis
// located none) line, shown until the next recording starts. None stops a save.
// With any session aid, a take that filled its record time with speech still
// going at its end is "Cut at the limit": said on that line (when neither of
// the first two is), and asked about before an automatic save.
#include "channels/SoftChanWave.h"
#include "graph/LevelMeterWnd.h"
#include "base/MessageBox.h"
#include "dialog/DlgRecord.h"
#include <algorithm>
#include <iterator>

namespace {
// Between the "Record Time" list and the counter, in dialog units.
constexpr int kMeterX = 243, kMeterY = 10, kMeterW = 53, kMeterH = 44;
const DLGITEMTEMPLATE kTakeLine = {
    DlgRecord::IDC_STATIC_TAKE, DlgItemKind::Static, "", 0, kMeterX, 57, kMeterW, 10};
// Speech located this close to a take's last sample runs to its end: the
// last point of the "Volume" curve (one each 0.01 s) lies up to 0.01 s
// before it, and the marker at that point.
constexpr float kCutMargin = 0.025f;
} // namespace

const char* const DlgRecord::kCutAtLimit = "Cut at the limit";

void DlgRecord::InitLevelMeter() {
    if (!m_options.bLevelMeter) return;
    m_pLevelWnd = new CLevelMeterWnd;
    // A window whose creation fails has destroyed and deleted itself.
    if (!m_pLevelWnd->Create(MapDialogRect(kMeterX, kMeterY, kMeterW, kMeterH), this,
                             IDC_LEVEL_WND))
        m_pLevelWnd = nullptr;
    if (CControl* line = AddControl(kTakeLine)) line->SetTextColor(200, 0, 0);
}

void DlgRecord::LevelStart() {
    if (!m_options.bLevelMeter) return;
    const WAVEFORMATEX& fmt = m_recorder.GetWaveFormatEx();
    m_levelMeter.Start(int(fmt.nSamplesPerSec), fmt.wBitsPerSample);
    m_nLevelPos = 0;
    if (m_pLevelWnd) m_pLevelWnd->Clear();
    if (CControl* line = GetDlgItem(IDC_STATIC_TAKE)) line->SetWindowText("");
}

void DlgRecord::LevelBuffer() {
    if (!m_options.bLevelMeter) return;
    SOFTCHAN_WAVE* w = GetWaveChan();
    const auto* data = w ? static_cast<const uint8_t*>(w->mem.GetPtr()) : nullptr;
    if (!data) return;
    const int bytes = w->BytesPerSample();
    // Samples in the channel so far: up to the last one written, at most its size.
    const long filled = std::min(long(w->GetLastSavedSample()) + 1, long(w->RtnNel()));
    if (filled <= m_nLevelPos) return;
    m_levelMeter.Feed(data + m_nLevelPos * bytes, size_t(filled - m_nLevelPos));
    m_nLevelPos = filled;
    const LEVEL& l = m_levelMeter.Last();
    if (m_pLevelWnd) m_pLevelWnd->SetLevel(l.fPeakDb, l.fRmsDb, m_levelMeter.HoldDb());
}

void DlgRecord::LevelEnd() {
    if (!m_options.bLevelMeter) return;
    LevelBuffer(); // what arrived after the last notification
    if (!m_levelMeter.HasTake()) return;
    const LEVEL take = m_levelMeter.Take();
    if (m_pLevelWnd) m_pLevelWnd->SetLevel(take.fPeakDb, take.fRmsDb, take.fPeakDb);
    CControl* line = GetDlgItem(IDC_STATIC_TAKE);
    if (!line) return;
    if (m_levelMeter.TakeClipped())
        line->SetWindowText("Clipped");
    else if (m_levelMeter.TakePeakDb() < LEVEL_METER::kQuietDb)
        line->SetWindowText("Very quiet");
}

void DlgRecord::LevelSpeech(int located) {
    if (!m_options.bLevelMeter || located || m_options.iLocator != LOCATOR_REFINED) return;
    // A clipped take is worth knowing about first: something loud was recorded.
    CControl* line = GetDlgItem(IDC_STATIC_TAKE);
    if (line && m_levelMeter.HasTake() && !m_levelMeter.TakeClipped())
        line->SetWindowText("No speech found");
}

void DlgRecord::NoteCut(const CRngFlt& speech, int located) {
    m_bCutAtLimit = false;
    SOFTCHAN_WAVE* w = GetWaveChan();
    if (!AnySessionAid() || !located || !w) return;
    const long frames = long(w->GetLastSavedSample()) + 1;
    const long rate = long(m_recorder.GetWaveFormatEx().nSamplesPerSec);
    // A take loaded again filled its record time when it is as long as one.
    const bool full = std::any_of(std::begin(iTimes), std::end(iTimes),
                                  [&](int t) { return long(t) * rate == frames; });
    m_bCutAtLimit = full && frames > 0 && speech.Hi >= w->TimeOfIndex(frames - 1) - kCutMargin;
    // "Clipped" and "Very quiet" come first; the question before a save still
    // comes.
    CControl* line = GetDlgItem(IDC_STATIC_TAKE);
    if (m_bCutAtLimit && line && line->GetWindowText().empty()) line->SetWindowText(kCutAtLimit);
}

bool DlgRecord::MaySaveCutTake() {
    if (!m_bCutAtLimit || !HasUnsavedTake()) return true;
    return AfxMessageBox("The take of " + m_strTakeItem +
                             " ran to the end of the record time with speech still going: its "
                             "end may be cut off.\nSave it as " + m_strFile + " all the same?",
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}
