/*
 * Turns a static control of a dialog into a vertical bar that the user drags sideways, stretching
 * the controls registered on each side to meet it. Attach subclasses the static and stores the
 * parent, which Relayout and the drag both use, so it must come first; the left and right lists
 * hold the parent's control IDs. A left-button press runs its own message loop under mouse
 * capture, drawing an inverted outline kept within GetDragLimits. On release the bar moves,
 * Relayout resizes its neighbours, and the parent gets WM_SPLITTER_MOVED with the offset and the
 * bar's control ID.
 */
#include "window/SplitterBar.h"

#include <algorithm>

#include "window/MainMessages.h"

BEGIN_MESSAGE_MAP(CSplitterBar, CWnd)
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CSplitterBar::~CSplitterBar() {
  // An attached bar is cleared and unsubclassed before the object goes.
  if (m_hWnd != NULL) Detach();
}

BOOL CSplitterBar::Attach(CWnd* pParent, UINT nStaticId) {
  m_nLeftMargin = 10;
  m_nRightMargin = 10;
  m_pParent = pParent;
  // The parent is stored even when subclassing fails; the bar then has no window, and Relayout
  // returns at once.
  if (!SubclassDlgItem(nStaticId, pParent)) return FALSE;
  // A static hears the mouse only with SS_NOTIFY.
  ModifyStyle(0, SS_NOTIFY);
  return TRUE;
}

void CSplitterBar::Detach() {
  ClearControls();
  if (m_hWnd != NULL) UnsubclassWindow();
}

BOOL CSplitterBar::AddLeftControl(UINT nId) {
  m_left.push_back(nId);
  return TRUE;
}

BOOL CSplitterBar::AddRightControl(UINT nId) {
  m_right.push_back(nId);
  return TRUE;
}

BOOL CSplitterBar::ClearControls() {
  m_left.clear();
  m_right.clear();
  return TRUE;
}

void CSplitterBar::Relayout() {
  if (m_pParent == NULL || m_hWnd == NULL) return;
  CRect bar;
  GetWindowRect(&bar);
  m_pParent->ScreenToClient(&bar);
  for (int side = 0; side < 2; side++) {
    for (UINT id : side == 0 ? m_left : m_right) {
      CWnd* pWnd = m_pParent->GetDlgItem(id);
      if (pWnd == NULL) continue;
      CRect rc;
      pWnd->GetWindowRect(&rc);
      m_pParent->ScreenToClient(&rc);
      // With a bar from 200 to 204 in client coordinates, left controls end at 199 and right
      // controls start at 205.
      if (side == 0)
        rc.right = bar.left - 1;
      else
        rc.left = bar.right + 1;
      // Each move skips repainting; a single Invalidate of the parent follows.
      pWnd->MoveWindow(&rc, FALSE);
    }
  }
  m_pParent->Invalidate();
}

BOOL CSplitterBar::GetDragLimits(RECT* pLimits, int x) {
  CRect client;
  m_pParent->GetClientRect(&client);
  m_pParent->ClientToScreen(&client);
  // The bar may not come nearer than the margin to the client edges or to the far edge of any
  // control it sizes.
  int lo = client.left + m_nLeftMargin;
  for (UINT id : m_left) {
    CWnd* pWnd = m_pParent->GetDlgItem(id);
    if (pWnd == NULL) continue;
    CRect rc;
    pWnd->GetWindowRect(&rc);
    lo = std::max(lo, static_cast<int>(rc.left) + m_nLeftMargin);
  }
  int hi = client.right - m_nRightMargin;
  for (UINT id : m_right) {
    CWnd* pWnd = m_pParent->GetDlgItem(id);
    if (pWnd == NULL) continue;
    CRect rc;
    pWnd->GetWindowRect(&rc);
    hi = std::min(hi, static_cast<int>(rc.right) - m_nRightMargin);
  }
  if (lo >= hi) return FALSE;
  CRect bar;
  GetWindowRect(&bar);
  // The limits are shifted by x, the press point inside the bar: lo 110, hi 500, a 4-pixel bar and
  // x of 2 give 112 to 499. Equal or crossed bounds give FALSE and no drag.
  pLimits->left = lo + x;
  pLimits->right = hi - bar.Width() + x + 1;
  pLimits->top = bar.top;
  pLimits->bottom = bar.bottom;
  return TRUE;
}

BOOL CSplitterBar::OnSetCursor(CWnd*, UINT, UINT) {
  ::SetCursor(::LoadCursor(NULL, IDC_SIZEWE));
  return TRUE;
}

void CSplitterBar::OnLButtonDown(UINT, CPoint point) {
  // A press while any window holds the capture is ignored.
  if (::GetCapture() != NULL) return;
  CRect limits;
  if (!GetDragLimits(&limits, point.x)) return;

  // The cursor may roam; the bar's offset is held so its left edge stays
  // between the limits, which is what clipping the cursor gives.
  CRect bar;
  GetWindowRect(&bar);
  // With the limits above and a bar at 300, minDx is -190 and maxDx 196, so the bar's left edge
  // ranges from 110 to 496 and its right edge from 114 to 500.
  const int minDx = limits.left - (bar.left + point.x);
  const int maxDx = limits.right - 1 - (bar.left + point.x);
  m_pParent->ScreenToClient(&bar);

  SetCapture();
  CDC* pDC = m_pParent->GetDC();
  CRect shown = bar;
  pDC->InvertRect(&shown);
  int dx = 0;
  MSG msg;
  while (::GetCapture() == m_hWnd) {
    // A quit message taken here is posted again so the outer loop also ends.
    if (!::GetMessage(&msg, NULL, 0, 0)) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == WM_MOUSEMOVE && msg.hwnd == m_hWnd) {
      // The x is relative to the bar, which holds the capture; the short cast keeps positions left
      // of it negative.
      dx = static_cast<short>(LOWORD(msg.lParam)) - point.x;
      dx = std::max(minDx, std::min(maxDx, dx));
      CRect next = bar;
      next.OffsetRect(dx, 0);
      // Inverting twice restores the pixels, so the old outline is erased before the new one is
      // drawn.
      if (next != shown) {
        pDC->InvertRect(&shown);
        pDC->InvertRect(&next);
        shown = next;
      }
    } else if (msg.message == WM_KEYDOWN) {
      if (msg.wParam == VK_ESCAPE) break;
    } else if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONDOWN) {
      break;
    } else {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
  // Inverting the last outline erases it before the DC is released.
  pDC->InvertRect(&shown);
  m_pParent->ReleaseDC(pDC);
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();

  // An unchanged position sends no notice.
  if (dx == 0) return;
  bar.OffsetRect(dx, 0);
  MoveWindow(&bar, FALSE);
  Relayout();
  m_pParent->SendMessage(WM_SPLITTER_MOVED, static_cast<WPARAM>(dx), static_cast<LPARAM>(GetDlgCtrlID()));
}
