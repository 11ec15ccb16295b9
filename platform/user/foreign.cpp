// Other programs' windows under handles of the layer: each window of the
// desktop's source keeps the handle it was first given, so a program that
// collects handles in one walk and acts on them later reaches the same
// windows, and a handle of a window that went stays invalid.

#include "foreign.h"

#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "win/desktop_windows.h"
#include "win/gdi.h"
#include "win/sysmetrics.h"
#include "win/uidraw.h"

namespace bfwin {
namespace user {
namespace {

std::recursive_mutex g_lock;
DesktopWindows* g_source = nullptr;
std::map<unsigned long, HWND> g_handleOf;
std::unordered_map<ULONG_PTR, unsigned long> g_idOf;
ULONG_PTR g_nextHandle = 0x40002;

HWND HandleOfLocked(unsigned long id) {
  auto it = g_handleOf.find(id);
  if (it != g_handleOf.end()) return it->second;
  const ULONG_PTR h = g_nextHandle;
  g_nextHandle += 4;
  g_handleOf[id] = reinterpret_cast<HWND>(h);
  g_idOf[h] = id;
  return reinterpret_cast<HWND>(h);
}

// The window's description, false with ERROR_INVALID_WINDOW_HANDLE when
// there is no source or the window is gone.
bool DescribeLocked(HWND hwnd, unsigned long* id, DesktopWindow* out) {
  auto it = g_idOf.find(reinterpret_cast<ULONG_PTR>(hwnd));
  if (g_source && it != g_idOf.end() && g_source->Describe(it->second, out)) {
    if (id) *id = it->second;
    return true;
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return false;
}

int CopyText(const std::string& text, LPSTR out, int nMax) {
  if (!out || nMax <= 0) return 0;
  size_t n = std::min(text.size(), static_cast<size_t>(nMax - 1));
  // A title cut short ends on a whole character.
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

enum class Request { Close, Minimize, Restore, None };

Request RequestOfSysCommand(WPARAM command) {
  switch (command & 0xFFF0) {
    case SC_CLOSE: return Request::Close;
    case SC_MINIMIZE: return Request::Minimize;
    case SC_RESTORE: return Request::Restore;
  }
  return Request::None;
}

BOOL Ask(HWND hwnd, Request request) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  unsigned long id = 0;
  DesktopWindow w;
  if (!DescribeLocked(hwnd, &id, &w)) return FALSE;
  switch (request) {
    case Request::Close: return g_source->Close(id);
    case Request::Minimize: return g_source->Minimize(id);
    case Request::Restore: return g_source->Restore(id);
    case Request::None: break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// The window's icon as the desktop shows it, made once per window and size
// and kept while the layer runs, as a window keeps the icon it answers with.
HICON IconLocked(HWND hwnd, int size) {
  static std::map<std::pair<ULONG_PTR, int>, HICON> made;
  const auto key = std::make_pair(reinterpret_cast<ULONG_PTR>(hwnd), size);
  auto it = made.find(key);
  if (it != made.end()) return it->second;
  auto id = g_idOf.find(reinterpret_cast<ULONG_PTR>(hwnd));
  std::vector<unsigned int> argb;
  if (!g_source || id == g_idOf.end() || !g_source->Icon(id->second, size, &argb) ||
      argb.size() != static_cast<size_t>(size) * size)
    return nullptr;
  std::vector<uint32_t> pixels(argb.begin(), argb.end());
  std::vector<BYTE> opaque(static_cast<size_t>((size + 15) / 16 * 2) * size, 0);
  ICONINFO info = {};
  info.fIcon = TRUE;
  info.hbmColor = CreateBitmap(size, size, 1, 32, pixels.data());
  info.hbmMask = CreateBitmap(size, size, 1, 1, opaque.data());
  HICON icon = info.hbmColor && info.hbmMask ? CreateIconIndirect(&info) : nullptr;
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  made[key] = icon;
  return icon;
}

}  // namespace

bool EnumForeignWindows(WNDENUMPROC fn, LPARAM lParam) {
  std::vector<HWND> handles;
  {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    if (!g_source) return true;
    for (unsigned long id : g_source->List()) handles.push_back(HandleOfLocked(id));
  }
  for (HWND h : handles)
    if (!fn(h, lParam)) return false;
  return true;
}

BOOL ForeignIsWindow(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  DesktopWindow w;
  return DescribeLocked(hwnd, nullptr, &w);
}

BOOL ForeignIsVisible(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  DesktopWindow w;
  return DescribeLocked(hwnd, nullptr, &w) && w.visible;
}

BOOL ForeignIsEnabled(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  DesktopWindow w;
  return DescribeLocked(hwnd, nullptr, &w) && w.enabled;
}

BOOL ForeignIsIconic(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  DesktopWindow w;
  return DescribeLocked(hwnd, nullptr, &w) && w.iconic;
}

int ForeignGetText(HWND hwnd, LPSTR text, int nMax) {
  if (text && nMax > 0) text[0] = '\0';
  std::lock_guard<std::recursive_mutex> g(g_lock);
  DesktopWindow w;
  return DescribeLocked(hwnd, nullptr, &w) ? CopyText(w.title, text, nMax) : 0;
}

int ForeignGetClassName(HWND hwnd, LPSTR name, int nMax) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  DesktopWindow w;
  return DescribeLocked(hwnd, nullptr, &w) ? CopyText(w.className, name, nMax) : 0;
}

HWND ForeignGetOwner(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> g(g_lock);
  DesktopWindow w;
  if (!DescribeLocked(hwnd, nullptr, &w) || !w.owner) return nullptr;
  // An owner that went is no owner, as Windows takes owned windows with it.
  DesktopWindow owner;
  if (!g_source->Describe(w.owner, &owner)) return nullptr;
  return HandleOfLocked(w.owner);
}

BOOL ForeignShow(HWND hwnd, int nCmdShow) {
  const BOOL wasVisible = ForeignIsVisible(hwnd);
  switch (nCmdShow) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: Ask(hwnd, Request::Minimize); break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOW:
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
    case SW_SHOWDEFAULT: Ask(hwnd, Request::Restore); break;
    default:
      // Hiding or maximising another program's window has no request here.
      SetLastError(ERROR_INVALID_PARAMETER);
      break;
  }
  return wasVisible;
}

BOOL ForeignPost(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_CLOSE) return Ask(hwnd, Request::Close);
  if (msg == WM_SYSCOMMAND) return Ask(hwnd, RequestOfSysCommand(wParam));
  // The other program has no queue here to take any other message.
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

LRESULT ForeignSend(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_GETTEXT: return ForeignGetText(hwnd, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: {
      std::lock_guard<std::recursive_mutex> g(g_lock);
      DesktopWindow w;
      return DescribeLocked(hwnd, nullptr, &w) ? static_cast<LRESULT>(w.title.size()) : 0;
    }
    case WM_CLOSE:
    case WM_SYSCOMMAND: ForeignPost(hwnd, msg, wParam, lParam); return 0;
    case WM_GETICON: {
      std::lock_guard<std::recursive_mutex> g(g_lock);
      DesktopWindow w;
      if (!DescribeLocked(hwnd, nullptr, &w)) return 0;
      const int size = GetSystemMetrics(wParam == ICON_BIG ? SM_CXICON : SM_CXSMICON);
      return reinterpret_cast<LRESULT>(IconLocked(hwnd, size));
    }
  }
  // Anything else gets no answer, as from a program that does not handle it.
  return 0;
}

}  // namespace user

DesktopWindows* SetDesktopWindows(DesktopWindows* source) {
  std::lock_guard<std::recursive_mutex> g(user::g_lock);
  DesktopWindows* old = user::g_source;
  user::g_source = source;
  return old;
}

}  // namespace bfwin
