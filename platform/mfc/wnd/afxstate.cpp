#include "afxstate.h"

namespace bfmfc {

namespace {

template <class Map, class Release>
void FreeAll(Map& map, Release release) {
  for (auto& [handle, object] : map) {
    release(object);
    delete object;
  }
  map.clear();
}

void ReleaseGdi(CGdiObject* p) { p->m_hObject = nullptr; }
void ReleaseDc(CDC* p) { p->m_hDC = p->m_hAttribDC = nullptr; }
void ReleaseMenu(CMenu* p) { p->m_hMenu = nullptr; }
void ReleaseWnd(CWnd* p) { p->m_hWnd = nullptr; }

}  // namespace

void FreeRetired(std::vector<CWnd*>& retired) {
  for (CWnd* p : retired) {
    ReleaseWnd(p);
    delete p;
  }
  retired.clear();
}

TempMaps::~TempMaps() {
  FreeAll(wnds, ReleaseWnd);
  FreeRetired(retiredWnds);
  FreeAll(dcs, ReleaseDc);
  FreeAll(gdi, ReleaseGdi);
  FreeAll(menus, ReleaseMenu);
}

void TempMaps::FreeIdle() {
  // A wrapper of a live window stays, so a pointer to it stays good as long
  // as the window does; DC and drawing-object wrappers live until idle time,
  // as in MFC.
  for (auto it = wnds.begin(); it != wnds.end();) {
    if (::IsWindow(it->first)) {
      ++it;
      continue;
    }
    ReleaseWnd(it->second);
    delete it->second;
    it = wnds.erase(it);
  }
  FreeRetired(retiredWnds);
  FreeAll(dcs, ReleaseDc);
  FreeAll(gdi, ReleaseGdi);
  FreeAll(menus, ReleaseMenu);
}

PermanentMap<HWND, CWnd>& PermanentWnds() {
  static auto* map = new PermanentMap<HWND, CWnd>;
  return *map;
}

PermanentMap<HGDIOBJ, CGdiObject>& PermanentGdiObjects() {
  static auto* map = new PermanentMap<HGDIOBJ, CGdiObject>;
  return *map;
}

PermanentMap<HMENU, CMenu>& PermanentMenus() {
  static auto* map = new PermanentMap<HMENU, CMenu>;
  return *map;
}

ThreadState& State() {
  thread_local ThreadState state;
  return state;
}

CWinThread*& CurrentThread() {
  static thread_local CWinThread* thread = nullptr;
  return thread;
}

void IdleCleanup() {
  ThreadState& ts = State();
  if (ts.dispatchDepth == 0) ts.temps.FreeIdle();
}

}  // namespace bfmfc
