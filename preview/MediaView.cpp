/*
 * Hosts a media player in a plain window and draws its output. The player is made on the first
 * open and reused for later files, and it posts kPlayerNews when it has something new.
 * OnPlayerNews then pulls the state, moves a playlist on, renders a frame into a top-down 32-bit
 * DIB section sized to PictureRect and invalidates. OnPaint copies that bitmap, or fills black,
 * lays any failure text over it and draws the control bar. Every layout rectangle comes from the
 * client area and kBarHeight.
 */
#include "MediaView.h"

#include <algorithm>

#include "resource.h"
#include "UiText.h"

namespace {

const char kClassName[] = "BfMediaView";
// The player's news: a new picture or a change of state waits to be taken.
const UINT kPlayerNews = WM_APP + 0x240;
const int kButtonSize = 18;
const int kTimeWidth = 84;

void RegisterViewClass() {
  // The static initialiser registers the class on the first call only; later calls reuse the
  // stored result.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;  // the view paints every pixel itself
    wc.lpszClassName = kClassName;
    return ::RegisterClass(&wc) != 0;
  }();
  (void)registered;
}

CString Clock(double seconds) {
  // Zero or negative time shows as 0:00; 125.7 seconds gives "2:05".
  const int s = seconds > 0 ? static_cast<int>(seconds) : 0;
  CString text;
  text.Format("%d:%02d", s / 60, s % 60);
  return text;
}

bool Playing(const bfwin::MediaState& s) { return s.opened && !s.paused && !s.ended && !s.failed; }

// kNone and any other problem fall back to the generic cannot-play text.
UINT FailureText(bfwin::MediaProblem problem) {
  switch (problem) {
    case bfwin::MediaProblem::kMidiDamaged: return IDS_MEDIA_MIDI_DAMAGED;
    case bfwin::MediaProblem::kNeedsSynthesizer: return IDS_MEDIA_NEEDS_FLUIDSYNTH;
    case bfwin::MediaProblem::kNeedsSoundFont: return IDS_MEDIA_NEEDS_SOUNDFONT;
    case bfwin::MediaProblem::kNone: break;
  }
  return IDS_MEDIA_CANNOT_PLAY;
}

// The dialog's face when the view sits in one, else the system's.
HFONT TextFont(const CWnd* pView) {
  HWND parent = ::GetParent(pView->m_hWnd);
  // The parent may answer NULL when it uses the system font; the stock GUI font is used then.
  HFONT font = parent != NULL ? reinterpret_cast<HFONT>(::SendMessage(parent, WM_GETFONT, 0, 0)) : NULL;
  return font != NULL ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace

BEGIN_MESSAGE_MAP(CMediaView, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_DESTROY()
  ON_MESSAGE(kPlayerNews, OnPlayerNews)
END_MESSAGE_MAP()

CMediaView::~CMediaView() {
  Close();
  FreeFrame();
}

BOOL CMediaView::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  RegisterViewClass();
  return CreateEx(WS_EX_CLIENTEDGE, kClassName, "", dwStyle | WS_CLIPSIBLINGS, rect, pParentWnd, nID);
}

BOOL CMediaView::Open(LPCTSTR lpszPath) {
  // With the list cleared, OnPlayerNews never moves on to another file.
  m_list.clear();
  m_nListIndex = 0;
  return OpenFile(lpszPath);
}

BOOL CMediaView::OpenList(const std::vector<CString>& files) {
  m_list = files;
  m_nListIndex = 0;
  // An empty list shows the failure text without touching the player.
  if (m_list.empty()) {
    m_state = bfwin::MediaState();
    m_bOpenFailed = TRUE;
    Invalidate(FALSE);
    return FALSE;
  }
  return OpenFromList(0);
}

BOOL CMediaView::OpenFromList(int nFrom) {
  // The index is set before each try, so after a total failure it names the last entry and
  // m_bOpenFailed is still set from that try.
  for (int i = nFrom; i < static_cast<int>(m_list.size()); i++) {
    m_nListIndex = i;
    if (OpenFile(m_list[i])) return TRUE;
  }
  return FALSE;
}

BOOL CMediaView::OpenFile(LPCTSTR lpszPath) {
  // State is reset first so that nothing from the previous file is drawn.
  m_state = bfwin::MediaState();
  m_bFrameDrawn = FALSE;
  m_bOpenFailed = FALSE;
  // The player is given m_hWnd, which is NULL until Create has run.
  if (m_pPlayer == nullptr) m_pPlayer = bfwin::CreateMediaPlayer(m_hWnd, kPlayerNews);
  if (m_pPlayer == nullptr || !bfwin::MediaPlayerOpen(m_pPlayer, lpszPath)) {
    m_bOpenFailed = TRUE;
    // Why, where the player knows (a MIDI file it has nothing to sound with).
    if (m_pPlayer != nullptr) bfwin::MediaPlayerUpdate(m_pPlayer, &m_state);
  }
  Invalidate(FALSE);
  return !m_bOpenFailed;
}

void CMediaView::Stop() {
  if (m_pPlayer != nullptr) bfwin::MediaPlayerStop(m_pPlayer);
}

void CMediaView::Pause(BOOL bPause) {
  if (m_pPlayer != nullptr) bfwin::MediaPlayerPause(m_pPlayer, bPause);
}

void CMediaView::Close() {
  // Only the player ends; m_state and the frame stay, and the next OpenFile makes a new player.
  if (m_pPlayer == nullptr) return;
  bfwin::DestroyMediaPlayer(m_pPlayer);
  m_pPlayer = nullptr;
}

void CMediaView::FreeFrame() {
  if (m_hFrame != NULL) ::DeleteObject(m_hFrame);
  m_hFrame = NULL;
  // The bits belong to the DIB section, so their pointer goes with it.
  m_pFrameBits = nullptr;
  m_frameSize = CSize(0, 0);
  m_bFrameDrawn = FALSE;
}

CRect CMediaView::PictureRect() const {
  CRect rc;
  GetClientRect(&rc);
  // A client area shorter than the bar gives an empty picture instead of a negative one: with
  // height 20 and a 24-pixel bar, bottom equals top.
  rc.bottom = std::max(rc.top, rc.bottom - kBarHeight);
  return rc;
}

CRect CMediaView::PlayButtonRect() const {
  CRect rc;
  GetClientRect(&rc);
  // The button is centred in the bar: (24 - 18) / 2 puts it 3 pixels below the bar's top.
  const int top = std::max(rc.top, rc.bottom - kBarHeight) + (kBarHeight - kButtonSize) / 2;
  return CRect(rc.left + 4, top, rc.left + 4 + kButtonSize, top + kButtonSize);
}

CRect CMediaView::StopButtonRect() const {
  CRect rc = PlayButtonRect();
  rc.OffsetRect(kButtonSize + 2, 0);
  return rc;
}

CRect CMediaView::TrackRect() const {
  CRect client;
  GetClientRect(&client);
  const CRect stop = StopButtonRect();
  // The track runs from past the stop button to the time column, 5 pixels in from top and bottom,
  // and shrinks to zero width when the view is narrow.
  CRect rc(stop.right + 8, stop.top + 5, client.right - kTimeWidth - 4, stop.bottom - 5);
  if (rc.right < rc.left) rc.right = rc.left;
  return rc;
}

void CMediaView::DrawPicture() {
  const CRect pic = PictureRect();
  // Without video, OnPaint fills the picture black.
  if (m_pPlayer == nullptr || !m_state.video || pic.IsRectEmpty()) {
    m_bFrameDrawn = FALSE;
    return;
  }
  // The bitmap is made again only when the picture's size changes, as after a resize.
  if (m_hFrame == NULL || m_frameSize != pic.Size()) {
    FreeFrame();
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = pic.Width();
    bmi.bmiHeader.biHeight = -pic.Height();  // rows top-down, as the player writes them
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    m_hFrame = ::CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, &m_pFrameBits, NULL, 0);
    // On failure m_hFrame stays NULL after FreeFrame, so nothing is blitted.
    if (m_hFrame == NULL) return;
    m_frameSize = pic.Size();
  }
  // Rows of 32-bit pixels need no padding, so the stride is width times 4.
  m_bFrameDrawn = bfwin::MediaPlayerDraw(m_pPlayer, m_frameSize.cx, m_frameSize.cy, m_frameSize.cx * 4, m_pFrameBits);
}

LRESULT CMediaView::OnPlayerNews(WPARAM, LPARAM) {
  if (m_pPlayer == nullptr) return 0;
  bfwin::MediaState state;
  const BOOL bFrame = bfwin::MediaPlayerUpdate(m_pPlayer, &state);
  // Video appearing or going, or a failure, changes what the picture area shows even without a new
  // frame.
  const bool bShapeChanged = state.video != m_state.video || state.failed != m_state.failed;
  m_state = state;
  // A playlist goes on with its next file when one ends or fails; the last stays.
  if (((state.opened && state.ended) || state.failed) && m_nListIndex + 1 < static_cast<int>(m_list.size())) {
    // OpenFile has already invalidated the whole view.
    OpenFromList(m_nListIndex + 1);
    return 0;
  }
  if (bFrame || bShapeChanged) {
    DrawPicture();
    const CRect pic = PictureRect();
    InvalidateRect(&pic, FALSE);
  }
  // The bar is redrawn on every message so that the position and time follow playback.
  CRect bar;
  GetClientRect(&bar);
  bar.top = PictureRect().bottom;
  InvalidateRect(&bar, FALSE);
  return 0;
}

// Nothing is erased; OnPaint covers the whole client area itself.
BOOL CMediaView::OnEraseBkgnd(CDC*) { return TRUE; }

void CMediaView::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // The frame must match the new PictureRect, so it is rendered again at once.
  DrawPicture();
  Invalidate(FALSE);
}

void CMediaView::OnPaint() {
  CPaintDC dc(this);
  const CRect pic = PictureRect();
  if (m_bFrameDrawn && m_hFrame != NULL) {
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    HGDIOBJ hOld = ::SelectObject(mem.m_hDC, m_hFrame);
    dc.BitBlt(pic.left, pic.top, m_frameSize.cx, m_frameSize.cy, &mem, 0, 0, SRCCOPY);
    ::SelectObject(mem.m_hDC, hOld);
  } else {
    dc.FillSolidRect(&pic, RGB(0, 0, 0));
  }
  // Failure text is laid over the black picture.
  if (m_bOpenFailed || m_state.failed) {
    HGDIOBJ hOld = ::SelectObject(dc.m_hDC, TextFont(this));
    dc.SetTextColor(RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    // Broken into lines where the view is narrow, the lines centred as one.
    const CString text = UiText(FailureText(m_state.problem));
    CRect rc = pic;
    rc.DeflateRect(8, 0);
    CRect need = rc;
    // DT_CALCRECT only measures the wrapped text; with a picture 200 high and text 40 high,
    // drawing starts 80 pixels down.
    dc.DrawText(text, &need, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
    rc.top = pic.top + std::max(0, (pic.Height() - need.Height()) / 2);
    dc.DrawText(text, &rc, DT_CENTER | DT_WORDBREAK);
    ::SelectObject(dc.m_hDC, hOld);
  }
  PaintBar(dc);
}

void CMediaView::PaintBar(CDC& dc) {
  CRect bar;
  GetClientRect(&bar);
  bar.top = PictureRect().bottom;
  if (bar.IsRectEmpty()) return;
  dc.FillSolidRect(&bar, ::GetSysColor(COLOR_BTNFACE));
  // Controls turn grey while nothing is open.
  const COLORREF ink = ::GetSysColor(m_pPlayer != nullptr && m_state.opened ? COLOR_BTNTEXT : COLOR_GRAYTEXT);

  CRect play = PlayButtonRect();
  dc.DrawEdge(&play, EDGE_RAISED, BF_RECT);
  const CPoint c = play.CenterPoint();
  // Pause bars show while playing, a play triangle otherwise.
  if (Playing(m_state)) {
    dc.FillSolidRect(c.x - 4, c.y - 4, 3, 9, ink);
    dc.FillSolidRect(c.x + 1, c.y - 4, 3, 9, ink);
  } else {
    CBrush brush(ink);
    CPen pen(PS_SOLID, 1, ink);
    CBrush* pOldBrush = dc.SelectObject(&brush);
    CPen* pOldPen = dc.SelectObject(&pen);
    const POINT triangle[] = {{c.x - 3, c.y - 5}, {c.x - 3, c.y + 5}, {c.x + 3, c.y}};
    dc.Polygon(triangle, 3);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
  }
  CRect stop = StopButtonRect();
  dc.DrawEdge(&stop, EDGE_RAISED, BF_RECT);
  const CPoint s = stop.CenterPoint();
  dc.FillSolidRect(s.x - 4, s.y - 4, 8, 8, ink);

  CRect track = TrackRect();
  // Below 5 pixels there is no room inside the 2-pixel edges.
  if (track.Width() > 4) {
    dc.DrawEdge(&track, EDGE_SUNKEN, BF_RECT);
    CRect inside = track;
    inside.DeflateRect(2, 2);
    dc.FillSolidRect(&inside, ::GetSysColor(COLOR_WINDOW));
    if (m_state.duration > 0) {
      // An ended file shows a full track; 30 of 120 seconds on a 200-pixel inside fills 50 pixels.
      double part = m_state.ended ? 1.0 : m_state.position / m_state.duration;
      part = std::min(1.0, std::max(0.0, part));
      CRect done = inside;
      done.right = done.left + static_cast<int>(inside.Width() * part + 0.5);
      dc.FillSolidRect(&done, ::GetSysColor(COLOR_HIGHLIGHT));
    }
  }
  CRect time(bar.right - kTimeWidth, bar.top, bar.right - 4, bar.bottom);
  HGDIOBJ hOld = ::SelectObject(dc.m_hDC, TextFont(this));
  dc.SetTextColor(ink);
  dc.SetBkMode(TRANSPARENT);
  // An ended file shows its full length as the time reached.
  const double at = m_state.ended && m_state.duration > 0 ? m_state.duration : m_state.position;
  dc.DrawText(Clock(at) + " / " + Clock(m_state.duration), &time, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  ::SelectObject(dc.m_hDC, hOld);
}

void CMediaView::OnLButtonDown(UINT nFlags, CPoint point) {
  CWnd::OnLButtonDown(nFlags, point);
  // Clicks do nothing until a file is open.
  if (m_pPlayer == nullptr || !m_state.opened) return;
  // A click on the picture plays or pauses, as on the play button.
  if (PlayButtonRect().PtInRect(point) || PictureRect().PtInRect(point))
    Pause(Playing(m_state));
  else if (StopButtonRect().PtInRect(point))
    Stop();
}

void CMediaView::OnDestroy() {
  // The player, which holds this window as its target, ends before the window does.
  Close();
  CWnd::OnDestroy();
}
