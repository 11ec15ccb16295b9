/*
 * Shows a topmost pop-up splash window with an optional bitmap and text, which a timer hides after
 * the timeout. Create registers the window class once and creates the window without showing it.
 * The setters change the stored bitmap, font, text area, color and format, and Show positions the
 * window, shows it, starts the timer and paints it at once. OnPaint fills the face color, draws
 * the bitmap (with one color keyed out when asked), then draws the text over it.
 */
#include "splashscreenex.h"

#include "win/sysmetrics.h"

namespace {

const char kClassName[] = "BfSplashScreen";
const UINT_PTR kHideTimer = 1;

void RegisterSplashClass() {
  // The static initializer runs once, so only the first Create registers the class and a failed
  // registration is never tried again.
  static const bool registered = [] {
    WNDCLASS wc = {};
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(NULL, IDC_ARROW);
    wc.lpszClassName = kClassName;
    return ::RegisterClass(&wc) != 0;
  }();
  (void)registered;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSplashScreenEx, CWnd)
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

CSplashScreenEx::CSplashScreenEx() : m_size(300, 150) {}

CSplashScreenEx::~CSplashScreenEx() {
  if (m_hWnd != NULL) DestroyWindow();
}

BOOL CSplashScreenEx::Create(CWnd* pWndParent, LPCTSTR lpszText, DWORD dwTimeout, DWORD dwStyle) {
  RegisterSplashClass();
  m_dwTimeout = dwTimeout;
  m_dwStyle = dwStyle;
  // Null text is stored as empty, so OnPaint draws no text.
  m_strText = lpszText != NULL ? lpszText : "";
  // The text area starts as the whole window at its size at this point, and a later SetBitmap
  // changes the size but leaves this rectangle alone.
  m_textRect.SetRect(0, 0, m_size.cx, m_size.cy);
  // A window of its own above the others, not a child: the parent is not
  // on the screen yet while it starts.
  return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, m_strText, WS_POPUP, 0, 0, m_size.cx, m_size.cy,
                  pWndParent != NULL ? pWndParent->GetSafeHwnd() : NULL, NULL);
}

BOOL CSplashScreenEx::SetBitmap(UINT nBitmapID, short red, short green, short blue) {
  m_bitmap.DeleteObject();
  if (!m_bitmap.LoadBitmap(nBitmapID)) return FALSE;
  BITMAP bm = {};
  m_bitmap.GetBitmap(&bm);
  m_size = CSize(bm.bmWidth, bm.bmHeight);
  // Any negative component turns keying off. For example, (255, 0, 255) keys out exactly that
  // color, while (-1, 0, 0) draws the bitmap opaque.
  m_bTransparent = red >= 0 && green >= 0 && blue >= 0;
  if (m_bTransparent) m_transparent = RGB(red, green, blue);
  // A window that already exists is resized to the bitmap and keeps its position.
  if (m_hWnd != NULL) SetWindowPos(NULL, 0, 0, m_size.cx, m_size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

void CSplashScreenEx::SetTextFont(LPCTSTR lpszFont, int nSize, int nStyle) {
  m_font.DeleteObject();
  LOGFONT lf = {};
  lstrcpyn(lf.lfFaceName, lpszFont, LF_FACESIZE);
  // Tenths of a point at the screen's 96 dots per inch.
  lf.lfHeight = -(nSize * 96 + 360) / 720;
  // Bit 1 selects bold and bit 2 italic, and both may be set together.
  lf.lfWeight = (nStyle & 1) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (nStyle & 2) ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  m_font.CreateFontIndirect(&lf);
}

void CSplashScreenEx::SetTextRect(const CRect& rect) { m_textRect = rect; }

void CSplashScreenEx::SetTextColor(COLORREF crTextColor) { m_textColor = crTextColor; }

void CSplashScreenEx::SetTextFormat(UINT uTextFormat) { m_textFormat = uTextFormat; }

void CSplashScreenEx::Show() {
  if (m_hWnd == NULL) return;
  int x = 0, y = 0;
  if (m_dwStyle & CSS_CENTERSCREEN) {
    // Without CSS_CENTERSCREEN, x and y stay 0, so the window goes to the screen's top-left
    // corner.
    x = (::GetSystemMetrics(SM_CXSCREEN) - m_size.cx) / 2;
    y = (::GetSystemMetrics(SM_CYSCREEN) - m_size.cy) / 2;
  }
  // Shown without taking activation, and a timeout of 0 sets no timer, so the window stays up
  // until Hide.
  SetWindowPos(&wndTopMost, x, y, m_size.cx, m_size.cy, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  if (m_dwTimeout != 0) SetTimer(kHideTimer, m_dwTimeout, NULL);
  // Painted right away, so the window appears even while the caller is busy starting up and not
  // yet pumping messages.
  PaintNow();
}

void CSplashScreenEx::Hide() {
  if (m_hWnd == NULL) return;
  // The timer is killed first, so an early Hide leaves no timer behind to fire later.
  KillTimer(kHideTimer);
  ShowWindow(SW_HIDE);
}

void CSplashScreenEx::SetText(LPCTSTR lpszText) {
  m_strText = lpszText != NULL ? lpszText : "";
  if (m_hWnd == NULL) return;
  SetWindowText(m_strText);
  PaintNow();
}

void CSplashScreenEx::PaintNow() {
  // No erase is requested because OnPaint fills the whole client area itself, and UpdateWindow
  // then paints before returning.
  Invalidate(FALSE);
  UpdateWindow();
}

void CSplashScreenEx::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kHideTimer) Hide();
}

void CSplashScreenEx::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_3DFACE));
  if (m_bitmap.GetSafeHandle() != NULL) {
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* pOld = mem.SelectObject(&m_bitmap);
    // Pixels of m_transparent are left unpainted, so the face color filled above shows through.
    if (m_bTransparent)
      ::TransparentBlt(dc.GetSafeHdc(), 0, 0, m_size.cx, m_size.cy, mem.GetSafeHdc(), 0, 0, m_size.cx, m_size.cy,
                       m_transparent);
    else
      dc.BitBlt(0, 0, m_size.cx, m_size.cy, &mem, 0, 0, SRCCOPY);
    // The old bitmap is put back, so m_bitmap is no longer selected into mem when mem goes away.
    mem.SelectObject(pOld);
  }
  if (m_strText.IsEmpty()) return;
  // The font is only selected when one was created, and otherwise the DC's default font draws the
  // text.
  CFont* pOldFont = m_font.GetSafeHandle() != NULL ? dc.SelectObject(&m_font) : NULL;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(m_textColor);
  // A copy is passed because DrawText may change the rectangle with some formats.
  CRect rc = m_textRect;
  dc.DrawText(m_strText, &rc, m_textFormat);
  if (pOldFont != NULL) dc.SelectObject(pOldFont);
}
