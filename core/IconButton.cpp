/*
 * Draws a flat owner-drawn button with an optional icon or bitmap, a caption and an optional
 * check-box state, and gives it its own tooltip. PreSubclassWindow records the resource style's
 * check-box and default bits and then switches the control to owner-draw, so OnGetDlgCode,
 * OnSetStyle and the check handlers keep the behaviour the style no longer carries. DrawItem takes
 * the pressed, focus and disabled state from each paint request. It then calls the background,
 * border, image and caption steps in that order, and the image step narrows the caption rectangle.
 * The mouse handlers and the focus and activation handlers share m_bMouseOnButton, which drives
 * both the highlight and the choice of icon.
 */
#include "IconButton.h"

#include "commctrl.h"

namespace {

const UINT_PTR kToolId = 1;
const int kMaxTipWidth = 400;

// GetIconInfo hands back copies of the icon's mask and colour bitmaps, which the caller must
// delete; only the hot spot is kept.
CSize IconSize(HICON hIcon, BOOL* ok) {
  ICONINFO ii{};
  *ok = ::GetIconInfo(hIcon, &ii);
  if (!*ok) return CSize(0, 0);
  if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
  if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
  // An icon's hot spot is its centre.
  return CSize(static_cast<int>(ii.xHotspot) * 2, static_cast<int>(ii.yHotspot) * 2);
}

}  // namespace

BEGIN_MESSAGE_MAP(CIconButton, CButton)
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_WM_KILLFOCUS()
  ON_WM_ACTIVATE()
  ON_WM_CANCELMODE()
  ON_WM_ENABLE()
  ON_WM_GETDLGCODE()
  ON_WM_CTLCOLOR_REFLECT()
  ON_WM_SYSCOLORCHANGE()
  ON_WM_DESTROY()
  ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
  ON_MESSAGE(BM_SETSTYLE, OnSetStyle)
  ON_MESSAGE(BM_SETCHECK, OnSetCheck)
  ON_MESSAGE(BM_GETCHECK, OnGetCheck)
END_MESSAGE_MAP()

CIconButton::CIconButton() { ResetColors(); }

CIconButton::~CIconButton() { FreeImages(); }

void CIconButton::ResetColors() {
  // Pairs are stored as background then text, so even indices are backgrounds: i takes 0, 2 and 4
  // for the hover, normal and focus pairs.
  for (int i = 0; i < kColorCount; i += 2) {
    m_crColors[i] = ::GetSysColor(COLOR_BTNFACE);
    m_crColors[i + 1] = ::GetSysColor(COLOR_BTNTEXT);
  }
}

void CIconButton::FreeImages() {
  if (m_hIcon) ::DestroyIcon(m_hIcon);
  // The second icon may be the same handle as the first; destroying it twice is avoided here.
  if (m_hIcon2 && m_hIcon2 != m_hIcon) ::DestroyIcon(m_hIcon2);
  if (m_hBitmap) ::DeleteObject(m_hBitmap);
  if (m_hBitmapMask) ::DeleteObject(m_hBitmapMask);
  m_hIcon = m_hIcon2 = nullptr;
  m_hBitmap = m_hBitmapMask = nullptr;
  m_sizeIcon = m_sizeIcon2 = m_sizeBitmap = CSize(0, 0);
}

DWORD CIconButton::SetIcon(HICON hIcon, HICON hIcon2) {
  // Handing back an icon the button already holds must not destroy it.
  if (hIcon && (hIcon == m_hIcon || hIcon == m_hIcon2)) {
    // Detaching the handle stops FreeImages from destroying it. For example, SetIcon(a, b) while a
    // and b are held clears both members, frees nothing, and takes them back below.
    if (m_hIcon == hIcon) m_hIcon = nullptr;
    if (m_hIcon2 == hIcon) m_hIcon2 = nullptr;
  }
  if (hIcon2 && (hIcon2 == m_hIcon || hIcon2 == m_hIcon2)) {
    if (m_hIcon == hIcon2) m_hIcon = nullptr;
    if (m_hIcon2 == hIcon2) m_hIcon2 = nullptr;
  }
  // Everything held and not handed back is released, so SetIcon(nullptr) leaves the button with no
  // image.
  FreeImages();
  DWORD result = 0;
  if (hIcon) {
    BOOL ok;
    m_hIcon = hIcon;
    m_sizeIcon = IconSize(hIcon, &ok);
    // The second icon is taken only when the first was readable; a null first icon leaves both
    // empty.
    if (ok && hIcon2) {
      m_hIcon2 = hIcon2;
      m_sizeIcon2 = IconSize(hIcon2, &ok);
    }
    // If either icon cannot be read, both just taken are destroyed and the button shows no image.
    if (!ok) {
      FreeImages();
      result = 1;
    }
  }
  if (m_hWnd) Invalidate();
  return result;
}

DWORD CIconButton::SetCheck(int nCheck, BOOL bRepaint) {
  if (!m_bIsCheckBox) return 0;
  // Any non-zero value is stored as 1, so GetCheck only returns 0 or 1.
  m_nCheck = nCheck != 0;
  if (bRepaint && m_hWnd) Invalidate();
  return 0;
}

void CIconButton::CreateTooltip() {
  // The tooltip is made lazily, once, and only after the button has a window, because the tooltip
  // is owned by that window.
  if (m_hTooltip || !m_hWnd) return;
  m_hTooltip = ::CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, m_hWnd, nullptr, AfxGetInstanceHandle(), nullptr);
  // It starts inactive until SetTooltipText gives it text. A maximum width lets long tips wrap
  // onto several lines.
  if (!m_hTooltip) return;
  ::SendMessage(m_hTooltip, TTM_ACTIVATE, FALSE, 0);
  ::SendMessage(m_hTooltip, TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
}

void CIconButton::SetTooltipText(LPCTSTR lpszText, BOOL bActivate) {
  if (!lpszText) return;
  CreateTooltip();
  if (!m_hTooltip) return;
  TOOLINFO ti{};
  ti.cbSize = sizeof(ti);
  ti.hwnd = m_hWnd;
  ti.uId = kToolId;
  ti.lpszText = const_cast<LPSTR>(lpszText);
  // The button has a single tool, kToolId. It is added on the first call only, with the client
  // rectangle at that moment; later calls just replace the text.
  if (::SendMessage(m_hTooltip, TTM_GETTOOLCOUNT, 0, 0) == 0) {
    GetClientRect(&ti.rect);
    ::SendMessage(m_hTooltip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  }
  ::SendMessage(m_hTooltip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
  ::SendMessage(m_hTooltip, TTM_ACTIVATE, bActivate, 0);
}

void CIconButton::PreSubclassWindow() {
  // The type must be read before ModifyStyle below replaces it with BS_OWNERDRAW, after which the
  // check-box and default bits are gone.
  UINT type = GetStyle() & 0x1F;
  // As the button classes number them, every check-box type has this bit.
  if (type & BS_CHECKBOX) m_bIsCheckBox = TRUE;
  if (type == BS_DEFPUSHBUTTON) m_bIsDefault = TRUE;
  ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW, SWP_FRAMECHANGED);
  CButton::PreSubclassWindow();
}

BOOL CIconButton::PreTranslateMessage(MSG* pMsg) {
  // Each message is relayed so the tooltip sees the mouse moving over the button.
  CreateTooltip();
  if (m_hTooltip) ::SendMessage(m_hTooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(pMsg));
  // Quick clicks each count: the second press of a double click is a press.
  if (pMsg->message == WM_LBUTTONDBLCLK) pMsg->message = WM_LBUTTONDOWN;
  return CButton::PreTranslateMessage(pMsg);
}

void CIconButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  CDC* pDC = CDC::FromHandle(lpDIS->hDC);
  const BOOL selected = (lpDIS->itemState & ODS_SELECTED) != 0;
  // A checked check box is drawn pressed even when the mouse is not down.
  m_bIsPressed = m_bIsCheckBox ? (selected || m_nCheck) : selected;
  m_bIsFocused = (lpDIS->itemState & ODS_FOCUS) != 0;
  m_bIsDisabled = (lpDIS->itemState & ODS_DISABLED) != 0;

  CRect rcItem(lpDIS->rcItem);
  pDC->SetBkMode(TRANSPARENT);
  DrawBackground(pDC, rcItem);
  DrawBorder(pDC, rcItem);

  CString caption;
  GetWindowText(caption);
  const BOOL hasCaption = !caption.IsEmpty();
  // The caption starts as the whole item; the image step moves its left edge past the image.
  CRect rcCaption = rcItem;
  // An icon takes precedence; a bitmap is drawn only when no icon is held.
  if (m_hIcon)
    DrawIconImage(pDC, hasCaption, rcItem, rcCaption, m_bIsPressed, m_bIsDisabled);
  else if (m_hBitmap)
    DrawBitmapImage(pDC, hasCaption, rcItem, rcCaption, m_bIsPressed, m_bIsDisabled);
  if (hasCaption) DrawCaption(pDC, rcCaption, caption);
}

void CIconButton::DrawBackground(CDC* pDC, const CRect& rcItem) {
  COLORREF bk;
  // Hover or press outranks focus, which outranks the normal colours.
  if (m_bMouseOnButton || m_bIsPressed)
    bk = m_crColors[kBkHover];
  else if (m_bIsFocused)
    bk = m_crColors[kBkFocus];
  else
    bk = m_crColors[kBkNormal];
  CBrush brush(bk);
  pDC->FillRect(rcItem, &brush);
}

void CIconButton::DrawBorder(CDC* pDC, const CRect& rcItem) {
  // A pressed button looks sunken and a hovered one raised; otherwise no border is drawn, which
  // keeps it flat.
  if (m_bIsPressed)
    pDC->Draw3dRect(rcItem, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHILIGHT));
  else if (m_bMouseOnButton && m_bDrawBorder)
    pDC->Draw3dRect(rcItem, ::GetSysColor(COLOR_BTNHILIGHT), ::GetSysColor(COLOR_BTNSHADOW));
}

CRect CIconButton::ImageRect(BOOL bHasCaption, const CRect& rcItem, CRect& rcCaption, CSize size,
                             BOOL bPressed) const {
  CRect rc = rcItem;
  // Example: a 100x30 item with a 16x16 image and a caption puts the image at left 3 and the
  // caption's left edge at 19. Without a caption the image is centred at left 42. In both cases
  // top is (30-16)/2 = 7.
  if (bHasCaption) {
    rc.left += m_ptImageOrg.x;
    rcCaption.left += size.cx + m_ptImageOrg.x;
  } else {
    rc.left += (rc.Width() - size.cx) / 2;
  }
  rc.top += (rc.Height() - size.cy) / 2;
  rc.right = rc.left + size.cx;
  rc.bottom = rc.top + size.cy;
  // Only push buttons shift when pressed; a check box keeps its image in place whether checked or
  // not.
  if (bPressed && !m_bIsCheckBox) rc.OffsetRect(m_ptPressedOffset);
  return rc;
}

void CIconButton::DrawIconImage(CDC* pDC, BOOL bHasCaption, const CRect& rcItem, CRect& rcCaption, BOOL bPressed,
                                BOOL bDisabled) {
  // A check box rests while unchecked; a push button rests while neither hovered nor pressed. The
  // second icon, if any, is shown only at rest.
  const BOOL resting = m_bIsCheckBox ? !m_nCheck : !(m_bMouseOnButton || bPressed);
  const BOOL second = m_hIcon2 && resting;
  HICON hIcon = second ? m_hIcon2 : m_hIcon;
  CSize size = second ? m_sizeIcon2 : m_sizeIcon;
  CRect rc = ImageRect(bHasCaption, rcItem, rcCaption, size, bPressed);
  pDC->DrawState(rc.TopLeft(), rc.Size(), hIcon, bDisabled ? DSS_DISABLED : DSS_NORMAL, nullptr);
}

void CIconButton::DrawBitmapImage(CDC* pDC, BOOL bHasCaption, const CRect& rcItem, CRect& rcCaption, BOOL bPressed,
                                  BOOL bDisabled) {
  CRect rc = ImageRect(bHasCaption, rcItem, rcCaption, m_sizeBitmap, bPressed);
  // Disabled bitmaps are drawn greyed by DrawState, bypassing the mask.
  if (bDisabled) {
    pDC->DrawState(rc.TopLeft(), rc.Size(), m_hBitmap, DSS_DISABLED);
    return;
  }
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  HGDIOBJ old = mem.SelectObject(m_hBitmapMask ? static_cast<HGDIOBJ>(m_hBitmapMask) : m_hBitmap);
  if (m_hBitmapMask) {
    // Through the mask: the face shows where the mask is black.
    pDC->BitBlt(rc.left, rc.top, rc.Width(), rc.Height(), &mem, 0, 0, SRCAND);
    mem.SelectObject(m_hBitmap);
    pDC->BitBlt(rc.left, rc.top, rc.Width(), rc.Height(), &mem, 0, 0, SRCPAINT);
  } else {
    pDC->BitBlt(rc.left, rc.top, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
  }
  // The original object is selected back so the memory DC releases the button's bitmaps rather
  // than keeping them selected.
  mem.SelectObject(old);
}

void CIconButton::DrawCaption(CDC* pDC, CRect rcCaption, const CString& strCaption) {
  if (m_bIsPressed && !m_bIsCheckBox) rcCaption.OffsetRect(m_ptPressedOffset);
  CRect rcCentre = rcCaption;
  // With DT_CALCRECT nothing is drawn; the rectangle is shrunk to the wrapped text's size with its
  // top-left kept. For example, an 81-wide area with 41-wide text is then offset by 20 to centre
  // it.
  pDC->DrawText(strCaption, rcCaption, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
  rcCaption.OffsetRect((rcCentre.Width() - rcCaption.Width()) / 2, (rcCentre.Height() - rcCaption.Height()) / 2);

  if (m_bIsDisabled) {
    // Embossed, as Windows draws disabled text.
    rcCaption.OffsetRect(1, 1);
    pDC->SetTextColor(::GetSysColor(COLOR_3DHILIGHT));
    pDC->DrawText(strCaption, rcCaption, DT_WORDBREAK | DT_CENTER);
    rcCaption.OffsetRect(-1, -1);
    pDC->SetTextColor(::GetSysColor(COLOR_3DSHADOW));
    pDC->DrawText(strCaption, rcCaption, DT_WORDBREAK | DT_CENTER);
    return;
  }
  // The same priority as DrawBackground picks a pair; the text colour is the entry after its
  // background.
  int pair = kBkNormal;
  if (m_bMouseOnButton || m_bIsPressed)
    pair = kBkHover;
  else if (m_bIsFocused)
    pair = kBkFocus;
  pDC->SetTextColor(m_crColors[pair + 1]);
  pDC->SetBkColor(m_crColors[pair]);
  pDC->DrawText(strCaption, rcCaption, DT_WORDBREAK | DT_CENTER);
}

void CIconButton::LeaveHover() {
  // The repaint happens only when the highlight actually changes.
  if (!m_bMouseOnButton) return;
  m_bMouseOnButton = FALSE;
  Invalidate();
}

void CIconButton::OnMouseMove(UINT nFlags, CPoint point) {
  CButton::OnMouseMove(nFlags, point);
  // Dragging onto a button from elsewhere does not light it.
  if ((nFlags & MK_LBUTTON) && !m_bMouseOnButton) return;
  POINT cursor;
  ::GetCursorPos(&cursor);
  // The hover flag is set only when the window under the cursor is this button, not one covering
  // it.
  if (::WindowFromPoint(cursor) == m_hWnd) {
    if (m_bMouseOnButton) return;
    m_bMouseOnButton = TRUE;
    Invalidate();
    // TME_LEAVE gives one WM_MOUSELEAVE and must be requested again each time the mouse enters,
    // which is why it is set up only on entry.
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    ::TrackMouseEvent(&tme);
  } else {
    LeaveHover();
  }
}

void CIconButton::OnMouseLeave() {
  LeaveHover();
  CButton::OnMouseLeave();
}

void CIconButton::OnKillFocus(CWnd* pNewWnd) {
  CButton::OnKillFocus(pNewWnd);
  // A window being disabled loses the focus to nobody just before it hears
  // that it is disabled.
  if (!pNewWnd && (GetStyle() & WS_DISABLED)) m_bFocusLostToDisable = TRUE;
  LeaveHover();
}

void CIconButton::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CButton::OnActivate(nState, pWndOther, bMinimized);
  // Deactivating the window drops the highlight.
  if (nState == WA_INACTIVE) LeaveHover();
}

void CIconButton::OnCancelMode() {
  CButton::OnCancelMode();
  // A cancelled mode, such as lost capture, also drops the highlight.
  LeaveHover();
}

void CIconButton::OnEnable(BOOL bEnable) {
  CButton::OnEnable(bEnable);
  if (bEnable) return;
  // A disabled window cannot keep the focus; it goes on in tab order. Only
  // a button that had the focus hands it on, so that disabling a bar button
  // never pulls the focus out of the control the user is typing in.
  const BOOL hadFocus = m_bFocusLostToDisable || ::GetFocus() == m_hWnd;
  m_bFocusLostToDisable = FALSE;
  if (hadFocus) {
    CWnd* pParent = GetParent();
    if (pParent) {
      CWnd* pNext = pParent->GetNextDlgTabItem(this);
      // GetNextDlgTabItem can return this button when it is the only tab stop; the parent then
      // takes the focus instead.
      if (pNext && pNext->m_hWnd != m_hWnd)
        pNext->SetFocus();
      else
        pParent->SetFocus();
    }
  }
  LeaveHover();
}

BOOL CIconButton::OnClicked() {
  SetFocus();
  if (m_bIsCheckBox) {
    // Clicks toggle the stored check state, since the owner-draw style no longer tracks it.
    m_nCheck = !m_nCheck;
    Invalidate();
  }
  return FALSE;  // the parent hears of the click too
}

UINT CIconButton::OnGetDlgCode() {
  UINT code = CButton::OnGetDlgCode();
  // The base code cannot know the default state once the style is owner-draw, so the remembered
  // m_bIsDefault decides which bit is reported.
  code &= ~(DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
  return code | (m_bIsDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

LRESULT CIconButton::OnSetStyle(WPARAM wParam, LPARAM lParam) {
  // The dialog manager moves the default between push buttons; the button
  // stays owner-drawn and remembers whether it is the default.
  UINT type = static_cast<UINT>(wParam) & BS_TYPEMASK;
  if (type == BS_DEFPUSHBUTTON)
    m_bIsDefault = TRUE;
  else if (type == BS_PUSHBUTTON)
    m_bIsDefault = FALSE;
  // The type bits are always replaced with BS_OWNERDRAW so the button keeps painting itself;
  // lParam, the repaint flag, is passed through.
  return DefWindowProc(BM_SETSTYLE, (wParam & ~static_cast<WPARAM>(BS_TYPEMASK)) | BS_OWNERDRAW, lParam);
}

LRESULT CIconButton::OnSetCheck(WPARAM wParam, LPARAM) {
  // Indeterminate counts as checked, since only 0 and 1 are stored.
  SetCheck(wParam == BST_CHECKED || wParam == BST_INDETERMINATE);
  return 0;
}

LRESULT CIconButton::OnGetCheck(WPARAM, LPARAM) { return GetCheck(); }

// A null brush stops the default background from being painted; DrawItem fills the background
// itself.
HBRUSH CIconButton::CtlColor(CDC*, UINT) { return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)); }

void CIconButton::OnSysColorChange() {
  CButton::OnSysColorChange();
  // All three colour pairs go back to the new system colours.
  ResetColors();
  Invalidate();
}

void CIconButton::OnDestroy() {
  // The tooltip is destroyed with the button and its handle cleared, so CreateTooltip could make a
  // new one for a later window.
  if (m_hTooltip) {
    ::DestroyWindow(m_hTooltip);
    m_hTooltip = nullptr;
  }
  CButton::OnDestroy();
}
