#include "BitmapProgress.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "win/screen.h"

namespace {

const char kClassName[] = "BfBitmapProgress";
const UINT kRefreshMs = 500;
const UINT kRefreshMessage = WM_APP + 0x110;

// The built-in skin: nine frames of 10 x 16 side by side.
const int kSkinFrameWidth = 10;
const int kSkinHeight = 16;

DWORD Rgb(int r, int g, int b) { return static_cast<DWORD>((r << 16) | (g << 8) | b); }

int Mix(int from, int to, int step, int steps) { return from + (to - from) * step / steps; }

// One row of the empty track: light grey, a little darker at the top, as a
// groove is.
DWORD TrackRow(int y) {
  int v = Mix(0xD8, 0xF6, y, kSkinHeight - 1);
  return Rgb(v, v, v);
}

// One row of the bar: a grey edge above light to middle blue.
DWORD BarRow(int y) {
  if (y == 0) return Rgb(0xA8, 0xA8, 0xA8);
  int s = y - 1, n = kSkinHeight - 2;
  return Rgb(Mix(0xC8, 0x28, s, n), Mix(0xE2, 0x68, s, n), Mix(0xFF, 0xD8, s, n));
}

// A cap column of the bar: the blue darkened towards the bar's outer edge.
DWORD CapColumn(int y, int depth) {
  DWORD c = BarRow(y);
  int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  int keep = depth == 0 ? 60 : 82;
  return Rgb(r * keep / 100, g * keep / 100, b * keep / 100);
}

BOOL CreateBuiltInSkin(CBitmap& bmp) {
  const int width = kSkinFrameWidth * CBitmapProgressCtrl::kFrameCount;
  std::vector<DWORD> px(static_cast<size_t>(width * kSkinHeight));
  for (int y = 0; y < kSkinHeight; ++y)
    for (int x = 0; x < width; ++x) {
      int frame = x / kSkinFrameWidth, col = x % kSkinFrameWidth;
      DWORD c;
      switch (frame) {
        case CBitmapProgressCtrl::kBarStart:
          c = col < 2 ? CapColumn(y, col) : BarRow(y);
          break;
        case CBitmapProgressCtrl::kBarEnd:
          c = col >= kSkinFrameWidth - 2 ? CapColumn(y, kSkinFrameWidth - 1 - col) : BarRow(y);
          break;
        case CBitmapProgressCtrl::kBarMiddle:
        case CBitmapProgressCtrl::kBarBody:
          c = BarRow(y);
          break;
        default:
          c = TrackRow(y);
          break;
      }
      px[static_cast<size_t>(y * width + x)] = c;
    }
  return bmp.CreateBitmap(width, kSkinHeight, 1, 32, px.data());
}

void RegisterBarClass() {
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_WAIT);
    wc.hbrBackground = nullptr;  // the bar paints every pixel itself
    wc.lpszClassName = kClassName;
    return ::RegisterClass(&wc) != 0;
  }();
  (void)registered;
}

int64_t Scale(int64_t value, int64_t from, int64_t to) { return from == 0 ? 0 : value * to / from; }

}  // namespace

BEGIN_MESSAGE_MAP(CBitmapProgressCtrl, CStatic)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_MESSAGE(kRefreshMessage, OnRefresh)
END_MESSAGE_MAP()

CBitmapProgressCtrl::CBitmapProgressCtrl(CWnd* pTarget, int nUpper, CBitmap* pSkin) : m_pTarget(pTarget) {
  if (!CreateOver()) return;
  // A skin of the caller's is copied while it exists; the built-in one is made
  // when the bar is first seen, which a run without a screen never needs.
  if (pSkin && pSkin->GetSafeHandle())
    BuildSkin(pSkin);
  else
    m_bBuiltInSkinDue = TRUE;
  SetRange(0, nUpper, 1, FALSE, FALSE);
  SetPos(m_nLower, FALSE);
  SetTimer(reinterpret_cast<UINT_PTR>(this), kRefreshMs);
  Refresh();
}

CBitmapProgressCtrl::~CBitmapProgressCtrl() {
  if (m_hWnd) {
    KillTimer(reinterpret_cast<UINT_PTR>(this));
    ShowWindow(SW_HIDE);
    DestroyWindow();
  }
  // The control under the bar shows again.
  if (m_pTarget && ::IsWindow(m_pTarget->GetSafeHwnd())) {
    if (m_bTargetClipped) m_pTarget->ModifyStyle(WS_CLIPSIBLINGS, 0);
    m_pTarget->Invalidate();
  }
  if (m_hFrames) ImageList_Destroy(m_hFrames);
}

CRect CBitmapProgressCtrl::TargetRect() const {
  CRect rc(0, 0, 0, 0);
  HWND target = m_pTarget ? m_pTarget->GetSafeHwnd() : nullptr;
  if (!target || !::GetWindowRect(target, &rc)) return CRect(0, 0, 0, 0);
  HWND parent = ::GetParent(target);
  if (parent) ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&rc), 2);
  return rc;
}

BOOL CBitmapProgressCtrl::CreateOver() {
  CRect rc = TargetRect();
  if (rc.IsRectEmpty()) return FALSE;
  RegisterBarClass();
  if (!CreateEx(WS_EX_STATICEDGE, kClassName, "", WS_CHILD | WS_VISIBLE, rc, m_pTarget->GetParent(), 0xFFFF))
    return FALSE;
  m_bVertical = rc.Height() > rc.Width();
  // Over the target for good: the target, drawn first in the dialog, would
  // otherwise paint over the bar whenever it is repainted itself.
  SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  m_bTargetClipped = !(m_pTarget->GetStyle() & WS_CLIPSIBLINGS);
  if (m_bTargetClipped) m_pTarget->ModifyStyle(0, WS_CLIPSIBLINGS);
  return TRUE;
}

void CBitmapProgressCtrl::BuildSkin(CBitmap* pSkin) {
  CBitmap builtIn;
  if (!pSkin || !pSkin->GetSafeHandle()) {
    if (!CreateBuiltInSkin(builtIn)) return;
    pSkin = &builtIn;
  }
  BITMAP bm{};
  if (!pSkin->GetBitmap(&bm) || bm.bmWidth < kFrameCount || bm.bmHeight <= 0) return;

  CClientDC screen(nullptr);
  CDC src, dst;
  src.CreateCompatibleDC(&screen);
  dst.CreateCompatibleDC(&screen);

  // The copy in the screen's colour depth.
  if (!m_bmpSkin.CreateCompatibleBitmap(&screen, bm.bmWidth, bm.bmHeight)) return;
  CBitmap* oldSrc = src.SelectObject(pSkin);
  CBitmap* oldDst = dst.SelectObject(&m_bmpSkin);
  dst.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &src, 0, 0, SRCCOPY);
  src.SelectObject(oldSrc);
  dst.SelectObject(oldDst);
  BuildStrip();
}

void CBitmapProgressCtrl::BuildStrip() {
  if (m_hFrames) ImageList_Destroy(m_hFrames);
  m_hFrames = nullptr;
  m_bmpStrip.DeleteObject();
  BITMAP bm{};
  if (!m_bmpSkin.GetSafeHandle() || !m_bmpSkin.GetBitmap(&bm)) return;

  CClientDC screen(nullptr);
  CDC src, dst;
  src.CreateCompatibleDC(&screen);
  dst.CreateCompatibleDC(&screen);
  CRect client;
  GetClientRect(client);
  const int across = m_bVertical ? client.Width() : client.Height();
  const int frameWidth = bm.bmWidth / kFrameCount;
  if (across <= 0) return;

  // The strip stretched across the bar.
  CBitmap stretched;
  if (!stretched.CreateCompatibleBitmap(&screen, bm.bmWidth, across)) return;
  CBitmap* oldSrc = src.SelectObject(&m_bmpSkin);
  CBitmap* oldDst = dst.SelectObject(&stretched);
  dst.SetStretchBltMode(HALFTONE);
  dst.StretchBlt(0, 0, bm.bmWidth, across, &src, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  src.SelectObject(oldSrc);
  dst.SelectObject(oldDst);

  if (!m_bVertical) {
    m_bmpStrip.Attach(stretched.Detach());
    m_sizeFrame = CSize(frameWidth, across);
    m_nFrameLength = frameWidth;
  } else {
    // Each frame turned a quarter turn clockwise: its left edge on top, so
    // that the bar grows downwards.
    if (!m_bmpStrip.CreateCompatibleBitmap(&screen, kFrameCount * across, frameWidth)) return;
    oldSrc = src.SelectObject(&stretched);
    oldDst = dst.SelectObject(&m_bmpStrip);
    for (int f = 0; f < kFrameCount; ++f)
      for (int x = 0; x < frameWidth; ++x)
        for (int y = 0; y < across; ++y)
          dst.SetPixelV(f * across + (across - 1 - y), x, src.GetPixel(f * frameWidth + x, y));
    src.SelectObject(oldSrc);
    dst.SelectObject(oldDst);
    m_sizeFrame = CSize(across, frameWidth);
    m_nFrameLength = frameWidth;
  }

  m_hFrames = ImageList_Create(m_sizeFrame.cx, m_sizeFrame.cy, ILC_COLOR32, kFrameCount, 0);
  if (m_hFrames && ImageList_Add(m_hFrames, m_bmpStrip, nullptr) < 0) {
    ImageList_Destroy(m_hFrames);
    m_hFrames = nullptr;
  }
}

void CBitmapProgressCtrl::SetRange(int nLower, int nUpper, int nStep, BOOL bRescale, BOOL bRedraw) {
  if (bRescale) {
    const int64_t oldSpan = static_cast<int64_t>(m_nUpper) - m_nLower;
    const int64_t newSpan = static_cast<int64_t>(nUpper) - nLower;
    m_nPos = static_cast<int>(nLower + Scale(static_cast<int64_t>(m_nPos) - m_nLower, oldSpan, newSpan));
    m_nStartPos = static_cast<int>(nLower + Scale(static_cast<int64_t>(m_nStartPos) - m_nLower, oldSpan, newSpan));
  }
  m_nStep = nStep;
  m_nLower = nLower;
  m_nUpper = nUpper;
  if (bRedraw) Refresh();
}

int CBitmapProgressCtrl::SetPos(int nPos, BOOL bRedraw) {
  if (!m_hWnd) return 0;
  nPos = std::max(std::min(nPos, m_nUpper), m_nLower);
  nPos = std::max(nPos, m_nStartPos);
  m_nPrevPos = m_nPos;
  m_nPos = nPos;
  if (bRedraw) Refresh();
  return m_nPrevPos;
}

int CBitmapProgressCtrl::SetStep(int nStep) {
  int prev = m_nStep;
  m_nStep = nStep;
  return prev;
}

CBitmapProgressCtrl::Layout CBitmapProgressCtrl::ComputeLayout() const {
  CRect client;
  GetClientRect(client);
  const int64_t w = Length(client), a = m_nFrameLength;
  const int64_t usable = w - 2 * a;
  const int64_t span = static_cast<int64_t>(m_nUpper) - m_nLower;
  Layout l;
  l.right = static_cast<int>(w - a);
  int64_t end = a + Scale(static_cast<int64_t>(m_nPos) - m_nLower, span, usable);
  int64_t start = Scale(static_cast<int64_t>(m_nStartPos) - m_nLower, span, usable);
  end = std::min<int64_t>(end, l.right);
  start = std::min<int64_t>(start, end - a);
  l.end = static_cast<int>(end);
  l.start = static_cast<int>(start);
  return l;
}

void CBitmapProgressCtrl::Refresh() {
  if (!m_hWnd) return;
  CRect target = TargetRect();
  CRect now;
  GetWindowRect(now);
  ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<LPPOINT>(&now), 2);
  if (IsWindowVisible() && target != now && target.Width() >= 3 && target.Height() >= 3) {
    MoveWindow(target);
    Invalidate(FALSE);
  } else if (!(ComputeLayout() == m_painted)) {
    Invalidate(FALSE);
  }
}

void CBitmapProgressCtrl::DrawFrame(CDC& dc, int frame, int pos) {
  if (m_bVertical)
    ImageList_Draw(m_hFrames, frame, dc, 0, pos, ILD_NORMAL);
  else
    ImageList_Draw(m_hFrames, frame, dc, pos, 0, ILD_NORMAL);
}

void CBitmapProgressCtrl::PaintFull(CDC& dc, const Layout& l) {
  const int a = m_nFrameLength;
  int x = l.right - l.right % a;
  for (; x > l.end; x -= a) DrawFrame(dc, kTrack, x);
  for (; x >= l.start; x -= a) DrawFrame(dc, kBarBody, x);
  for (; x >= a; x -= a) DrawFrame(dc, kTrack, x);
  DrawBarEnds(dc, l);
}

// The frames around the tiles: the middle, the track beside the bar, the
// track's ends (which the tiles may have covered) and the caps.
void CBitmapProgressCtrl::DrawBarEnds(CDC& dc, const Layout& l) {
  const int a = m_nFrameLength;
  DrawFrame(dc, kBarMiddle, (l.end + l.start) / 2);
  if (l.start > a) DrawFrame(dc, kTrackBefore, l.start - a);
  if (l.end < l.right - a) DrawFrame(dc, kTrackAfter, l.end + a);
  DrawFrame(dc, kTrackStart, 0);
  DrawFrame(dc, kTrackEnd, l.right);
  DrawFrame(dc, kBarStart, l.start);
  DrawFrame(dc, kBarEnd, l.end);
}

void CBitmapProgressCtrl::PaintChange(CDC& dc, const Layout& l) {
  const int a = m_nFrameLength;
  const Layout& was = m_painted;
  if (l.end < was.end)
    for (int x = was.end; x > l.end; x -= a) DrawFrame(dc, kTrack, x);
  else
    for (int x = was.end; x < l.end; x += a) DrawFrame(dc, kBarBody, x);
  if (l.start > was.start)
    for (int x = was.start; x < l.start; x += a) DrawFrame(dc, kTrack, x);
  else
    for (int x = was.start; x > l.start; x -= a) DrawFrame(dc, kBarBody, x);
  DrawBarEnds(dc, l);
}

void CBitmapProgressCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(client);
  if (client.IsRectEmpty()) return;
  // Without a screen nobody ever sees the bar: its frames wait, the bitmap
  // keeping what was last shown, for a paint that can be seen (a picture taken
  // brings the screen back and paints every window again).
  if (bfwin::NoScreen()) return;
  if (m_bBuiltInSkinDue) {
    m_bBuiltInSkinDue = FALSE;
    BuildSkin(nullptr);
  }
  if (!m_hFrames || m_nFrameLength <= 0) return;

  CDC mem;
  mem.CreateCompatibleDC(&dc);
  const bool full = !m_bmpOffscreen.GetSafeHandle() || client.Size() != m_sizePainted;
  if (full && (m_bVertical ? m_sizeFrame.cx != client.Width() : m_sizeFrame.cy != client.Height())) {
    // The target changed its size: the frames are stretched to the new one.
    BuildStrip();
    if (!m_hFrames) return;
  }
  if (full) {
    m_bmpOffscreen.DeleteObject();
    if (!m_bmpOffscreen.CreateCompatibleBitmap(&dc, client.Width(), client.Height())) return;
  }
  const Layout layout = ComputeLayout();
  CBitmap* old = mem.SelectObject(&m_bmpOffscreen);
  if (full)
    PaintFull(mem, layout);
  else
    PaintChange(mem, layout);
  dc.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
  m_painted = layout;
  m_sizePainted = client.Size();
}

BOOL CBitmapProgressCtrl::OnEraseBkgnd(CDC* pDC) {
  BOOL erased = CStatic::OnEraseBkgnd(pDC);
  // Not now: moving the window in the middle of its own paint would leave
  // the paint drawing at the old place.
  PostMessage(kRefreshMessage);
  return erased;
}

LRESULT CBitmapProgressCtrl::OnRefresh(WPARAM, LPARAM) {
  Refresh();
  return 0;
}

void CBitmapProgressCtrl::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == reinterpret_cast<UINT_PTR>(this))
    Refresh();
  else
    CStatic::OnTimer(nIDEvent);
}
