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

// Frees the wrappers whose handle no longer names anything.
template <class Map, class Alive, class Release>
void FreeDead(Map& map, Alive alive, Release release) {
  for (auto it = map.begin(); it != map.end();) {
    if (alive(it->first)) {
      ++it;
      continue;
    }
    release(it->second);
    delete it->second;
    it = map.erase(it);
  }
}

void ReleaseGdi(CGdiObject* p) { p->m_hObject = nullptr; }
void ReleaseDc(CDC* p) { p->m_hDC = p->m_hAttribDC = nullptr; }
void ReleaseMenu(CMenu* p) { p->m_hMenu = nullptr; }
void ReleaseWnd(CWnd* p) { p->m_hWnd = nullptr; }
void ReleaseImageList(CImageList* p) { p->m_hImageList = nullptr; }

bool WindowAlive(HWND h) { return ::IsWindow(h) != FALSE; }
bool DcAlive(HDC h) { return ::GetObjectType(h) != 0; }
bool GdiObjectAlive(HGDIOBJ h) { return ::GetObjectType(h) != 0; }
bool MenuAlive(HMENU h) { return ::IsMenu(h) != FALSE; }
bool ImageListAlive(HIMAGELIST h) {
  int cx, cy;
  return ImageList_GetIconSize(h, &cx, &cy) != FALSE;
}

}  // namespace

TempMaps::~TempMaps() {
  FreeAll(wnds, ReleaseWnd);
  for (CWnd* p : retiredWnds) {
    ReleaseWnd(p);
    delete p;
  }
  FreeAll(dcs, ReleaseDc);
  FreeAll(gdi, ReleaseGdi);
  FreeAll(menus, ReleaseMenu);
  FreeAll(imageLists, ReleaseImageList);
}

void TempMaps::FreeIdle() {
  // Only wrappers of handles that are gone: a pointer FromHandle gave stays
  // good as long as its handle lives. (MFC frees them all at idle time, but
  // never inside a modal dialog's loop, where a dialog-based program spends
  // its whole life.)
  FreeDead(wnds, WindowAlive, ReleaseWnd);
  std::erase_if(retiredWnds, [](CWnd* p) {
    if (WindowAlive(p->m_hWnd)) return false;
    ReleaseWnd(p);
    delete p;
    return true;
  });
  FreeDead(dcs, DcAlive, ReleaseDc);
  FreeDead(gdi, GdiObjectAlive, ReleaseGdi);
  FreeDead(menus, MenuAlive, ReleaseMenu);
  FreeDead(imageLists, ImageListAlive, ReleaseImageList);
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

PermanentMap<HIMAGELIST, CImageList>& PermanentImageLists() {
  static auto* map = new PermanentMap<HIMAGELIST, CImageList>;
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
