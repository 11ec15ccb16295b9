/*
 * Draws the strip in two layers. The first erase builds a gradient bitmap, with any back text
 * pressed into it, and every later erase copies that bitmap to the window. The paint then draws
 * the window text over it in the caption font. The bitmap and both fonts are made once and kept,
 * so later changes to the size, face name, height, weight or back text are not seen. Setting the
 * window text invalidates with erase, so both layers are drawn again.
 */
#include "CaptionStatic.h"

namespace {

const int kBands = 128;
const int kBackTextHeight = 18;
const int kTextMargin = 5;

}  // namespace

BEGIN_MESSAGE_MAP(CCaptionStatic, CStatic)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

CCaptionStatic::CCaptionStatic() : m_crText(::GetSysColor(COLOR_BTNFACE)) {}

void CCaptionStatic::BuildPicture(CDC* pDC) {
  CRect rc;
  GetClientRect(rc);
  const int w = rc.Width(), h = rc.Height();
  // Nothing is drawn for an empty client area or a bitmap that fails; the handle stays empty, so
  // the next erase tries again.
  if (w <= 0 || h <= 0 || !m_bmpPicture.CreateCompatibleBitmap(pDC, w, h)) return;
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  CBitmap* old = mem.SelectObject(&m_bmpPicture);

  // Bands from the right edge, darkening quadratically towards the left.
  const int step = w / kBands > 0 ? w / kBands : 1;
  // The square is taken in long long so that 255 * d * d cannot overflow an int on a wide control.
  // Example: w 256 gives step 2; the band at x 128 has d 128, so blue is 255 - 4177920 / 65536 =
  // 255 - 63 = 192.
  const long long ww = static_cast<long long>(w) * w;
  int x = rc.right;
  while (x > step) {
    x -= step;
    const long long d = rc.right - x;
    const int blue = static_cast<int>(255 - 255 * d * d / ww);
    mem.FillSolidRect(x, 0, step, h, RGB(0, 0, blue));
  }
  // The loop stops once x is step or less, so the columns left over from 0 to x are filled black.
  mem.FillSolidRect(0, 0, x, h, RGB(0, 0, 0));

  if (!m_strBackText.IsEmpty()) {
    if (!m_fontBack.GetSafeHandle())
      m_fontBack.CreateFont(kBackTextHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_MODERN, m_strFaceName);
    CFont* oldFont = mem.SelectObject(&m_fontBack);
    mem.SetBkMode(TRANSPARENT);
    CRect text = rc;
    text.right -= kTextMargin;
    const UINT format = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
    // Drawn twice, first the highlight one pixel down and to the right, then the shadow over it,
    // so the text looks pressed into the picture.
    text.OffsetRect(1, 1);
    mem.SetTextColor(::GetSysColor(COLOR_3DHILIGHT));
    mem.DrawText(m_strBackText, text, format);
    text.OffsetRect(-1, -1);
    mem.SetTextColor(::GetSysColor(COLOR_3DSHADOW));
    mem.DrawText(m_strBackText, text, format);
    mem.SelectObject(oldFont);
  }
  mem.SelectObject(old);
}

BOOL CCaptionStatic::OnEraseBkgnd(CDC* pDC) {
  if (!m_bmpPicture.GetSafeHandle()) BuildPicture(pDC);
  BITMAP bm{};
  // Falls back to the default erase when no picture could be made.
  if (!m_bmpPicture.GetSafeHandle() || !m_bmpPicture.GetBitmap(&bm)) return CStatic::OnEraseBkgnd(pDC);
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  CBitmap* old = mem.SelectObject(&m_bmpPicture);
  // The copy uses the size the picture was built at.
  pDC->BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
  return TRUE;
}

void CCaptionStatic::OnPaint() {
  CPaintDC dc(this);
  CFont* pFont = nullptr;
  // With a face name, the caption font is made once from m_nFontHeight and m_nFontWeight; without
  // one, the parent's font is used.
  if (!m_strFaceName.IsEmpty()) {
    if (!m_fontCaption.GetSafeHandle())
      m_fontCaption.CreateFont(m_nFontHeight, 0, 0, 0, m_nFontWeight, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_MODERN, m_strFaceName);
    pFont = &m_fontCaption;
  } else if (CWnd* pParent = GetParent()) {
    pFont = pParent->GetFont();
  }
  // A null or handle-less font leaves the DC's own font in place, and there is nothing to restore.
  CFont* oldFont = pFont && pFont->GetSafeHandle() ? dc.SelectObject(pFont) : nullptr;
  dc.SetTextColor(m_crText);
  dc.SetBkMode(TRANSPARENT);
  CString text;
  GetWindowText(text);
  CRect rc;
  GetClientRect(rc);
  rc.left += kTextMargin;
  dc.DrawText(text, rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (oldFont) dc.SelectObject(oldFont);
}

LRESULT CCaptionStatic::OnSetText(WPARAM, LPARAM) {
  // Default stores the text first; the invalidation with erase then redraws the picture and the
  // new text.
  LRESULT result = Default();
  Invalidate(TRUE);
  return result;
}
