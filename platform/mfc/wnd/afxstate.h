// The framework's per-thread state and the handle maps, shared by the
// window-part sources.
#pragma once

#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "afxwin.h"
#include "mfc/imagelist.h"

namespace bfmfc {

// Handles and the objects that own them, for all threads: windows,
// drawing objects, menus and image lists each keep one.
template <class H, class T>
class PermanentMap {
public:
  T* Lookup(H h) {
    if (!h) return nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_map.find(h);
    return it == m_map.end() ? nullptr : it->second;
  }
  void Add(H h, T* p) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_map[h] = p;
  }
  // Only while p is the one recorded: a later owner of the handle stays.
  void Remove(H h, T* p) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_map.find(h);
    if (it != m_map.end() && it->second == p) m_map.erase(it);
  }

private:
  std::mutex m_lock;
  std::unordered_map<H, T*> m_map;
};

// Never destroyed: objects may detach while the process ends.
PermanentMap<HWND, CWnd>& PermanentWnds();
PermanentMap<HGDIOBJ, CGdiObject>& PermanentGdiObjects();
PermanentMap<HMENU, CMenu>& PermanentMenus();
PermanentMap<HIMAGELIST, CImageList>& PermanentImageLists();

// The thread's temporary wrapper of h in `temps`, made by make() the first time.
template <class H, class T, class Make>
T* TemporaryFor(std::unordered_map<H, T*>& temps, H h, Make make) {
  auto it = temps.find(h);
  if (it != temps.end()) return it->second;
  T* p = make();
  temps.emplace(h, p);
  return p;
}

// Wrappers made by FromHandle for handles without a permanent object. The
// thread frees those whose handle is gone when it is idle with no message
// handler on its stack (DeleteTempMap); the rest go when the thread ends.
struct TempMaps {
  std::unordered_map<HWND, CWnd*> wnds;
  std::unordered_map<HDC, CDC*> dcs;
  std::unordered_map<HGDIOBJ, CGdiObject*> gdi;
  std::unordered_map<HMENU, CMenu*> menus;
  std::unordered_map<HIMAGELIST, CImageList*> imageLists;
  // Window wrappers replaced by one of a more specific class; they stay
  // valid as long as their window, like any other temporary.
  std::vector<CWnd*> retiredWnds;
  ~TempMaps();
  void FreeIdle();
};

struct ThreadState {
  MSG current{};                 // the message being handled (Default, ReflectLastMsg)
  int dispatchDepth = 0;         // window procedures of ours on the stack
  CWnd* wndInit = nullptr;       // the CWnd that the next created window belongs to
  HWND lockoutNotify = nullptr;  // UpdateData runs: its control notifications are ignored
  CMenu* trackingMenu = nullptr; // the menu CMenu::TrackPopupMenu shows: it measures owner-drawn items
  TempMaps temps;
};

ThreadState& State();
// The CWinThread running on this thread. Kept apart from ThreadState so
// that it can be read and cleared at any time, even while the thread's
// other state is being torn down.
CWinThread*& CurrentThread();

// FromHandle giving an object of class T (a CListBox for the list box a
// WM_VKEYTOITEM names), so that the pointer a handler gets really is one.
// A window with a permanent object gets that object.
CWnd* FromHandleOfClass(HWND hWnd, const CRuntimeClass* pClass, CWnd* (*pfnNew)());

template <class T>
T* FromHandleAs(HWND hWnd, const CRuntimeClass* pClassOfT) {
  return static_cast<T*>(FromHandleOfClass(hWnd, pClassOfT, [] { return static_cast<CWnd*>(new T); }));
}

// Frees the temporary wrappers when the thread may: idle, with no message
// handler of ours running.
void IdleCleanup();

// One message through the thread's pre-translation to its window; FALSE
// on WM_QUIT.
BOOL PumpOne(MSG* pMsg);
// Whether a message starts another round of idle work; `last` keeps the
// previous pointer move.
BOOL IsIdleMessageDefault(MSG* pMsg, MSG& last);

// The owner of a modal dialog or message box for the given parent: its
// top-level window; with none, the main window's last active popup.
HWND SafeOwner(CWnd* pParentWnd);

// The window's procedure from before AfxWndProc, kept with the window so
// that it survives the CWnd.
WNDPROC StoredSuperProc(HWND hWnd);

}  // namespace bfmfc

// Private entry points of CWnd for the framework's own sources.
struct BfWndAccess {
  // A wrapper FromHandle hands out: it wraps the window without owning it.
  static void MakeTemporary(CWnd* pWnd, HWND hWnd);
  // Attaches a window being created for pWnd and routes its messages
  // through AfxWndProc (the creation hook).
  static void Hook(CWnd* pWnd, HWND hWnd);
  // Runs create() with pWnd waiting for the first window it makes.
  static HWND CreateHooked(CWnd* pWnd, const std::function<HWND()>& create);
  // Detaches after WM_NCDESTROY and calls PostNcDestroy.
  static void AfterNcDestroy(CWnd* pWnd);
  static LRESULT ReportHandlerException(CException* e, HWND hWnd, UINT message);
};
