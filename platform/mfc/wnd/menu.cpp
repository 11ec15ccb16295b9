#include <mutex>

#include "afxstate.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)

using namespace bfmfc;

namespace {

std::mutex& MenuLock() {
  static std::mutex m;
  return m;
}

std::unordered_map<HMENU, CMenu*>& MenuMap() {
  static auto* map = new std::unordered_map<HMENU, CMenu*>;
  return *map;
}

}  // namespace

CMenu::~CMenu() { DestroyMenu(); }

CMenu* CMenu::FromHandlePermanent(HMENU hMenu) {
  if (!hMenu) return nullptr;
  std::lock_guard<std::mutex> lock(MenuLock());
  auto it = MenuMap().find(hMenu);
  return it == MenuMap().end() ? nullptr : it->second;
}

CMenu* CMenu::FromHandle(HMENU hMenu) {
  if (!hMenu) return nullptr;
  if (CMenu* p = FromHandlePermanent(hMenu)) return p;
  auto& temps = State().temps.menus;
  auto it = temps.find(hMenu);
  if (it != temps.end()) return it->second;
  CMenu* p = new CMenu;
  p->m_hMenu = hMenu;
  temps.emplace(hMenu, p);
  return p;
}

BOOL CMenu::Attach(HMENU hNewMenu) {
  if (!hNewMenu || m_hMenu) return FALSE;
  m_hMenu = hNewMenu;
  std::lock_guard<std::mutex> lock(MenuLock());
  MenuMap()[hNewMenu] = this;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  if (h) {
    std::lock_guard<std::mutex> lock(MenuLock());
    auto it = MenuMap().find(h);
    if (it != MenuMap().end() && it->second == this) MenuMap().erase(it);
  }
  m_hMenu = nullptr;
  return h;
}

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  return ::DestroyMenu(Detach());
}

BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName) { return Attach(::LoadMenu(AfxGetResourceHandle(), lpszResourceName)); }

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  int n = ::GetMenuString(m_hMenu, nIDItem, nullptr, 0, nFlags);
  if (n <= 0) {
    rString.Empty();
    return 0;
  }
  n = ::GetMenuString(m_hMenu, nIDItem, rString.GetBuffer(n), n + 1, nFlags);
  rString.ReleaseBuffer();
  return n;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
  return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, CWnd::SafeHwndOf(pWnd), lpRect);
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}

void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}
