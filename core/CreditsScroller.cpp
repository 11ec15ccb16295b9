/*
 * Runs the credits animation with three memory DCs. The text is rendered once into a white bitmap,
 * and the background picture is loaded once. Each timer tick puts together the background and the
 * text in a frame bitmap and copies it to the window. Start runs when the control is subclassed,
 * so both bitmaps are ready before the first tick, and paints only validate. The text moves up one
 * pixel per tick and goes back to the bottom once it has left the top.
 */
#include "CreditsScroller.h"

#include <algorithm>

#include "resource.h"

namespace {

// Where the text runs over the background picture.
const int kTextLeft = 140;
// Only the text rows above this client y are copied, so the text is cut off there.
const int kTextBottom = 200;
const COLORREF kTextColor = RGB(0x10, 0x8C, 0xE7);

struct LineStyle {
  int height;
  int weight;
};

}  // namespace

BEGIN_MESSAGE_MAP(CCreditsScrollStatic, CStatic)
  ON_WM_PAINT()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CCreditsScrollStatic::~CCreditsScrollStatic() {
  // The old bitmaps are put back first, so that no bitmap is still selected into a DC when the
  // members are destroyed.
  if (m_dcBack.GetSafeHdc()) m_dcBack.SelectObject(m_pOldBack);
  if (m_dcText.GetSafeHdc()) m_dcText.SelectObject(m_pOldText);
  if (m_dcFrame.GetSafeHdc()) m_dcFrame.SelectObject(m_pOldFrame);
}

void CCreditsScrollStatic::PreSubclassWindow() {
  CStatic::PreSubclassWindow();
  Start();
}

void CCreditsScrollStatic::RenderText(CDC* pDC) {
  // If either fails, no text is rendered.
  if (!m_dcText.CreateCompatibleDC(pDC) || !m_bmpText.CreateCompatibleBitmap(pDC, kTextWidth, kTextHeight)) return;
  m_pOldText = m_dcText.SelectObject(&m_bmpText);
  // White, so that the SRCAND in Tick leaves the picture unchanged wherever there is no text.
  m_dcText.FillSolidRect(0, 0, kTextWidth, kTextHeight, RGB(255, 255, 255));
  m_dcText.SetTextColor(kTextColor);
  m_dcText.SetBkMode(TRANSPARENT);

  int y = 0;
  int from = 0;
  const CString& text = m_strCredits;
  // Stops once the lines fill the 300-pixel picture; any lines after that are never drawn.
  while (from <= text.GetLength() && y < kTextHeight) {
    int lf = text.Find('\n', from);
    if (lf < 0) lf = text.GetLength();
    CString line = text.Mid(from, lf - from);
    from = lf + 1;

    // Plain lines are 14 high; a tab marker gives 20 bold, a carriage-return marker 14 bold, and
    // the marker itself is dropped.
    LineStyle style{14, FW_NORMAL};
    if (!line.IsEmpty() && line[0] == '\t') {
      style = {20, FW_BOLD};
      line = line.Mid(1);
    } else if (!line.IsEmpty() && line[0] == '\r') {
      style = {14, FW_BOLD};
      line = line.Mid(1);
    }
    CFont font;
    font.CreateFont(style.height, 0, 0, 0, style.weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
    CFont* old = m_dcText.SelectObject(&font);
    TEXTMETRIC tm{};
    m_dcText.GetTextMetrics(&tm);
    CRect rc(0, y, kTextWidth, y + tm.tmHeight);
    m_dcText.DrawText(line, rc, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    m_dcText.SelectObject(old);
    // Falls back to the nominal height if the metrics give none, so y always moves on.
    y += tm.tmHeight > 0 ? tm.tmHeight : style.height;
    // The last line has no line feed after it, and lf equals the length there.
    if (lf >= text.GetLength()) break;
  }
}

void CCreditsScrollStatic::Start() {
  CClientDC dc(this);
  RenderText(&dc);

  CRect rc;
  GetClientRect(rc);
  if (m_bmpBack.LoadBitmap(IDB_ABOUT_PICTURE)) {
    BITMAP bm{};
    m_bmpBack.GetBitmap(&bm);
    m_sizeBack = CSize(bm.bmWidth, bm.bmHeight);
    m_dcBack.CreateCompatibleDC(&dc);
    m_pOldBack = m_dcBack.SelectObject(&m_bmpBack);
    m_dcFrame.CreateCompatibleDC(&dc);
    // The frame is as large as the larger of the picture and the client area, so either copy in
    // Tick fits inside it.
    m_bmpFrame.CreateCompatibleBitmap(&dc, std::max<int>(bm.bmWidth, rc.Width()), std::max<int>(bm.bmHeight, rc.Height()));
    m_pOldFrame = m_dcFrame.SelectObject(&m_bmpFrame);
  }
  // The text starts just below the client area and scrolls into view.
  m_nTextY = rc.Height();
  SetTimer(kTimerId, kTickMs);
}

void CCreditsScrollStatic::Tick() {
  CRect rc;
  GetClientRect(rc);
  if (m_dcFrame.GetSafeHdc()) {
    if (rc.Width() <= m_sizeBack.cx && rc.Height() <= m_sizeBack.cy) {
      m_dcFrame.BitBlt(0, 0, rc.Width(), rc.Height(), &m_dcBack, 0, 0, SRCCOPY);
    } else {
      // The dialog font makes the box larger than the picture here than on
      // Windows: the picture is stretched to fill it.
      m_dcFrame.SetStretchBltMode(HALFTONE);
      m_dcFrame.StretchBlt(0, 0, rc.Width(), rc.Height(), &m_dcBack, 0, 0, m_sizeBack.cx, m_sizeBack.cy, SRCCOPY);
    }
    // White leaves the background; the coloured letters darken it. No more
    // rows than the text picture has.
    const int rows = std::min(kTextBottom - m_nTextY, static_cast<int>(kTextHeight));
    if (m_dcText.GetSafeHdc() && rows > 0)
      m_dcFrame.BitBlt(kTextLeft, m_nTextY, kTextWidth, rows, &m_dcText, 0, 0, SRCAND);
  }
  --m_nTextY;
  // m_nTextY below -300 means the text's last row is above the client top, so it starts again at
  // the bottom edge.
  if (m_nTextY < -kTextHeight) m_nTextY = rc.Height();
  // Without a frame nothing is shown, though the text position still moves.
  if (m_dcFrame.GetSafeHdc()) {
    CClientDC dc(this);
    dc.BitBlt(0, 0, rc.Width(), rc.Height(), &m_dcFrame, 0, 0, SRCCOPY);
  }
}

void CCreditsScrollStatic::OnPaint() {
  // The ticks draw the picture; a paint only validates.
  CPaintDC dc(this);
}

void CCreditsScrollStatic::OnTimer(UINT_PTR nIDEvent) {
  // Other timers go to the base class.
  if (nIDEvent == kTimerId)
    Tick();
  else
    CStatic::OnTimer(nIDEvent);
}
