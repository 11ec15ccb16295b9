/*
 * Wraps a menu handle in the same way as the other handle wrappers. Attach and Detach keep the
 * permanent map in step, FromHandle falls back to a temporary CMenu, and DestroyMenu detaches
 * before destroying. TrackPopupMenu records in the thread state the menu being tracked for as long
 * as the call runs.
 */
#include "afxstate.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)

using namespace bfmfc;

CMenu::~CMenu() { DestroyMenu(); }

CMenu* CMenu::FromHandlePermanent(HMENU hMenu) { return PermanentMenus().Lookup(hMenu); }

CMenu* CMenu::FromHandle(HMENU hMenu) {
  if (!hMenu) return nullptr;
  if (CMenu* p = FromHandlePermanent(hMenu)) return p;
  return TemporaryFor(State().temps.menus, hMenu, [hMenu] {
    auto* p = new CMenu;
    p->m_hMenu = hMenu;
    return p;
  });
}

BOOL CMenu::Attach(HMENU hNewMenu) {
  if (!hNewMenu || m_hMenu) return FALSE;
  m_hMenu = hNewMenu;
  PermanentMenus().Add(hNewMenu, this);
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  if (h) PermanentMenus().Remove(h, this);
  m_hMenu = nullptr;
  return h;
}

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  return ::DestroyMenu(Detach());
}

BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName) { return Attach(::LoadMenu(AfxGetResourceHandle(), lpszResourceName)); }

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  // With no buffer, the call returns the text length in characters, and zero or failure empties
  // the string.
  int n = ::GetMenuString(m_hMenu, nIDItem, nullptr, 0, nFlags);
  if (n <= 0) {
    rString.Empty();
    return 0;
  }
  // The size passed counts the terminator, so GetBuffer(n) leaves room for n characters plus it,
  // and ReleaseBuffer finds the length.
  n = ::GetMenuString(m_hMenu, nIDItem, rString.GetBuffer(n), n + 1, nFlags);
  rString.ReleaseBuffer();
  return n;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
  CMenu*& tracking = State().trackingMenu;
  // The value is saved and restored, so a popup tracked from inside another's handler leaves the
  // outer menu recorded again when it returns.
  CMenu* const outer = tracking;
  tracking = this;
  const BOOL result = ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, CWnd::SafeHwndOf(pWnd), lpRect);
  tracking = outer;
  return result;
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}

void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}
