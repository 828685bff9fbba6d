/*
 * Shows one channel through a GRAPH and keeps three times in m_fTimes, which m_fStartTime,
 * m_fEndTime and m_fCursorTime alias, so indices 0, 1, 2 and those names share storage. Paint has
 * DrawGraph lay out the axes and then draws the lines, and every later marker drawing converts
 * times with those axes. Clicks turn a pixel into a time. Changing the channel or the start and
 * end markers rewrites the accessible description through Describe.
 */
#include "graph/GraphWnd.h"
#include "channels/SoftChan.h"
#include "platform/DC.h"
#include "channels/SoftChannels.h"
#include <cstdio>

IMPLEMENT_DYNCREATE(CGraphWnd, CObject)

CGraphWnd::CGraphWnd(SOFTCHANNELS* pChannels) : m_pChannels(pChannels), m_pGraph(new GRAPH) {
    m_pGraph->Attach(m_pChannels, GRAPH::colors);
}

CGraphWnd::~CGraphWnd() {
    delete m_pGraph;
    m_pGraph = nullptr;
}

SOFTCHAN* CGraphWnd::ShownChannel() const {
    if (m_nChannel < 0 || !m_pChannels) return nullptr;
    return m_pChannels->GetChan(m_nChannel);
}

void CGraphWnd::SetChannel(int n, int redraw) {
    m_nChannel = n;
    if (n < 0) {
        // The cursor is cleared along with both markers.
        m_fStartTime = m_fEndTime = m_fCursorTime = kNoTime;
    } else if (m_fStartTime < 0.0f && m_fEndTime < 0.0f) {
        if (SOFTCHAN* ch = ShownChannel()) {
            m_fStartTime = 0.0f;
            m_fEndTime = ch->GetDuration();
        }
    }
    Describe();
    if (redraw) Invalidate(true);
}

void CGraphWnd::Describe() {
    SOFTCHAN* ch = ShownChannel();
    if (!ch) {
        SetAccessibleDescription("No recording");
        return;
    }
    char text[160];
    std::snprintf(text, sizeof text,
                  "Recording of %.1f s; start marker at %.2f s, end marker at %.2f s",
                  double(ch->RtnNel()) * ch->fDt, double(m_fStartTime), double(m_fEndTime));
    SetAccessibleDescription(text);
}

int CGraphWnd::SetStartEndTimes(float start, float end) {
    m_fStartTime = start;
    m_fEndTime = end;
    Describe();
    return 1;
}

int CGraphWnd::SetCursorTime(float t) {
    // The line is drawn at the new t before t is stored; without a DC the time is still stored.
    if (auto dc = GetDC()) DrawMarker(dc.get(), t);
    m_fCursorTime = t;
    return 1;
}

void CGraphWnd::DrawMarker(CDC* pDC, int index) {
    if (index < 0 || index > 2) return;
    const float t = m_fTimes[index];
    if (t >= 0.0f) DrawMarker(pDC, t);
}

void CGraphWnd::DrawMarker(CDC* pDC, float t) {
    if (t < 0.0f) return;
    // Uses the axes as laid out by the last DrawGraph, so the line lands where that paint put time
    // t.
    const int x = int(m_pGraph->m_xAxis.User2Screen(t));
    const CRngInt y = m_pGraph->m_yAxis.GetRngScreen();
    const int oldRop = pDC->SetROP2(R2_XORPEN);
    CPen pen(PS_SOLID, 1, kMarkerColor);
    CPen* oldPen = pDC->SelectObject(&pen);
    pDC->MoveTo(x, y.Lo);
    pDC->LineTo(x, y.Hi);
    pDC->SelectObject(oldPen);
    pDC->SetROP2(oldRop);
}

void CGraphWnd::Paint(CDC* pDC) {
    SOFTCHAN* ch = ShownChannel();
    if (!ch) return;
    // Runs up to the last sample's time: 1000 samples with fDt 0.001 give 0 to 0.999 s.
    const CRngFlt times(0.0f, float(ch->RtnNel() - 1) * ch->fDt);
    CRect rect = GetClientRect();
    rect = CRect{rect.left + 20, rect.top + 20, rect.right - 20, rect.bottom - 20};
    INT_ARRAY chans(1);
    chans[0] = m_nChannel;
    const std::vector<std::string> legend;
    // Must come before the markers: DrawGraph lays out the axes that DrawMarker converts with.
    m_pGraph->DrawGraph(pDC, rect, chans, m_strTitle, legend, times, m_rngY, nullptr);
    DrawMarker(pDC, 0);
    DrawMarker(pDC, 1);
    // The cursor is painted only for a time above 0, while the markers are painted from 0 on.
    if (m_fCursorTime > 0.0f) DrawMarker(pDC, 2);
}

bool CGraphWnd::OnEraseBkgnd(CDC* pDC) {
    CGdiObject* oldPen = pDC->SelectStockObject(WHITE_PEN);
    CGdiObject* oldBrush = pDC->SelectStockObject(WHITE_BRUSH);
    pDC->Rectangle(GetClientRect());
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldBrush);
    return true;
}

void CGraphWnd::MoveMarker(int index, CPoint point) {
    SOFTCHAN* ch = ShownChannel();
    if (!ch) return;
    const float t = m_pGraph->m_xAxis.Screen2User(point.x);
    // A click in the margins or past the end maps outside 0 to the duration and changes nothing.
    if (t < 0.0f || t > ch->GetDuration()) return; // outside the channel: ignored
    MoveMarkerTo(index, t);
}

void CGraphWnd::MoveMarkerTo(int index, float t) {
    if (index < 0 || index > 1) return;
    // Nothing shown: there is no line to move, the next paint draws it.
    auto dc = ShownChannel() ? GetDC() : nullptr;
    // The old line is drawn again by exclusive-or to remove it; this must happen before the time
    // is overwritten.
    if (dc && m_fTimes[index] >= 0.0f) DrawMarker(dc.get(), index); // removes the old line
    m_fTimes[index] = t;
    if (dc) DrawMarker(dc.get(), index);
    Describe();
}

void CGraphWnd::OnLButtonDown(unsigned flags, CPoint point) {
    MoveMarker(0, point);
    CWnd::OnLButtonDown(flags, point);
}

void CGraphWnd::OnRButtonDown(unsigned flags, CPoint point) {
    MoveMarker(1, point);
    CWnd::OnRButtonDown(flags, point);
}

void CGraphWnd::OnMouseMove(unsigned flags, CPoint point) {
    SetCursor(m_hCursor);
    CWnd::OnMouseMove(flags, point);
}

int CGraphWnd::OnCreate() {
    if (CWnd::OnCreate() == -1) return -1;
    // Describe runs here so the window reads as "No recording" before any channel is set.
    m_hCursor = LoadCrossCursor();
    Describe();
    return 0;
}
