/*
 * Draws the level meter. SetLevel and Clear store the values, rewrite the accessible description
 * and request a repaint. OnPaint lays out two rows of text over a bar and fills each bar through
 * DrawBar, which turns dB into pixels with BarLength. m_bLevel decides whether numbers are shown
 * and whether the bars use the stored values or the floor.
 */
#include "graph/LevelMeterWnd.h"
#include "platform/DC.h"
#include <algorithm>
#include <cstdio>

bool CLevelMeterWnd::Create(const CRect& rect, CDialog* parent, unsigned id) {
    if (!CWnd::Create(rect, parent, id, true)) return false;
    SetAccessible(WndRole::Meter, "Level meter");
    return true;
}

void CLevelMeterWnd::SetLevel(double peakDb, double rmsDb, double holdDb) {
    m_bLevel = true;
    m_fPeakDb = peakDb;
    m_fRmsDb = rmsDb;
    m_fHoldDb = holdDb;
    SetAccessibleDescription(GetDisplayText());
    Invalidate(true);
}

void CLevelMeterWnd::Clear() {
    m_bLevel = false;
    m_fPeakDb = m_fRmsDb = m_fHoldDb = kFloorDb;
    SetAccessibleDescription("");
    Invalidate(true);
}

std::string CLevelMeterWnd::GetDisplayText() const {
    if (!m_bLevel) return {};
    char text[64];
    // Values below the floor are printed as the floor: -80 dB reads as "Peak -60.0 dB".
    std::snprintf(text, sizeof text, "Peak %.1f dB, RMS %.1f dB", std::max(m_fPeakDb, kFloorDb),
                  std::max(m_fRmsDb, kFloorDb));
    return text;
}

int CLevelMeterWnd::BarLength(double db, int w) {
    // Clamps to -60..0 dB and maps linearly onto the width, rounding to the nearest pixel: -30 dB
    // at w = 200 gives (30 / 60) * 200 = 100.
    const double f = (std::clamp(db, kFloorDb, 0.0) - kFloorDb) / -kFloorDb;
    return int(f * w + 0.5);
}

void CLevelMeterWnd::DrawBar(CDC* pDC, const CRect& r, double db) const {
    pDC->FillSolidRect(r, RGB(230, 230, 230));
    const int w = r.Width(), len = BarLength(db, w);
    // Zone edges at w = 200: yellow from 180, red from 197 (59 / 60 * 200 + 0.5).
    const int yellow = BarLength(-6.0, w), red = BarLength(-1.0, w);
    auto part = [&](int from, int to, COLORREF c) {
        // An empty or reversed span is skipped, so a level of 190 px at w = 200 draws green 0 to
        // 180 and yellow 180 to 190, with no red.
        if (to > from) pDC->FillSolidRect({r.left + from, r.top, r.left + to, r.bottom}, c);
    };
    part(0, std::min(len, yellow), RGB(0, 170, 0));
    part(yellow, std::min(len, red), RGB(230, 200, 0));
    part(red, len, RGB(220, 0, 0));
}

void CLevelMeterWnd::OnPaint(CDC* pDC) {
    const CRect c = GetClientRect();
    pDC->FillSolidRect(c, RGB(255, 255, 255));
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    char peak[32], rms[32];
    // Without a level the format has no conversion and the extra argument is ignored.
    std::snprintf(peak, sizeof peak, m_bLevel ? "Peak %.1f dB" : "Peak",
                  std::max(m_fPeakDb, kFloorDb));
    std::snprintf(rms, sizeof rms, m_bLevel ? "RMS %.1f dB" : "RMS", std::max(m_fRmsDb, kFloorDb));
    // Two rows of a text line over its bar.
    const int row = c.Height() / 2, th = pDC->GetTextExtent("Peak").cy;
    // The bar is kept at least 2 pixels high even when the row is smaller than the text.
    const int bar = std::max(2, row - th - 3);
    const CRect peakBar{c.left + 2, c.top + th + 1, c.right - 2, c.top + th + 1 + bar};
    const CRect rmsBar{c.left + 2, c.top + row + th + 1, c.right - 2, c.top + row + th + 1 + bar};
    pDC->TextOut(c.left + 2, c.top, peak);
    pDC->TextOut(c.left + 2, c.top + row, rms);
    pDC->SetBkMode(oldMode);
    DrawBar(pDC, peakBar, m_bLevel ? m_fPeakDb : kFloorDb);
    DrawBar(pDC, rmsBar, m_bLevel ? m_fRmsDb : kFloorDb);
    if (m_bLevel && m_fHoldDb > kFloorDb) {
        const int w = peakBar.Width();
        // Capped at w - 2 so the 2-pixel tick stays inside the bar: a 0 dB hold at w = 200 sits at
        // left + 198.
        const int x = peakBar.left + std::min(BarLength(m_fHoldDb, w), w - 2);
        pDC->FillSolidRect({x, peakBar.top, x + 2, peakBar.bottom}, RGB(0, 0, 0));
    }
}
