// Window classes: registration, lookup by name or atom, class data.

#include <memory>

#include "foreign.h"
#include "user_private.h"

namespace bfwin::user {
namespace {

std::vector<std::unique_ptr<WndClass>>& Classes() {
  static auto* classes = new std::vector<std::unique_ptr<WndClass>>;
  return *classes;
}

ATOM g_nextAtom = 0xC000;

bool IsAtomName(LPCSTR name) { return IS_INTRESOURCE(name); }

bool SameName(const std::string& a, LPCSTR b) { return SameNoCase(a.c_str(), b); }

WndClass* FindNoErrorLocked(LPCSTR name) {
  if (!name) return nullptr;
  for (auto& c : Classes()) {
    if (IsAtomName(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name)) : SameName(c->name, name))
      return c.get();
  }
  return nullptr;
}

WndClass* ClassOfWindowLocked(HWND hwnd) {
  Wnd* w = WndLocked(hwnd);
  return w ? w->cls : nullptr;
}

void SetMenuName(WndClass* c, LPCSTR menuName) {
  if (menuName && !IS_INTRESOURCE(menuName)) {
    c->menuNameText = menuName;
    c->menuName = c->menuNameText.c_str();
  } else {
    c->menuNameText.clear();
    c->menuName = menuName;
  }
}

ATOM Register(const WNDCLASSEX& wc) {
  if (!wc.lpszClassName || !wc.lpfnWndProc || wc.cbClsExtra < 0 || wc.cbWndExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UserLock lock;
  if (FindNoErrorLocked(wc.lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_unique<WndClass>();
  if (IsAtomName(wc.lpszClassName)) {
    c->atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(wc.lpszClassName));
    c->name = "#" + std::to_string(c->atom);
  } else {
    c->atom = g_nextAtom++;
    c->name = wc.lpszClassName;
  }
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  c->wndExtra = wc.cbWndExtra;
  c->instance = wc.hInstance;
  c->icon = wc.hIcon;
  c->iconSmall = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  SetMenuName(c.get(), wc.lpszMenuName);
  c->extra.assign(wc.cbClsExtra, 0);
  ATOM atom = c->atom;
  Classes().push_back(std::move(c));
  return atom;
}

void Describe(const WndClass* c, WNDCLASSEX* wc) {
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->cbClsExtra = static_cast<int>(c->extra.size());
  wc->cbWndExtra = c->wndExtra;
  wc->hInstance = c->instance;
  wc->hIcon = c->icon;
  wc->hIconSm = c->iconSmall;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->background;
  wc->lpszMenuName = c->menuName;
  wc->lpszClassName = c->name.c_str();
}

// Extra bytes of the window's class, as GetClassLong(Ptr)/SetClassLong(Ptr) see them.
LONG_PTR ClassExtra(HWND hwnd, int index, size_t size, const LONG_PTR* replace) {
  UserLock lock;
  WndClass* c = ClassOfWindowLocked(hwnd);
  LONG_PTR v = 0;
  if (!c || !ExtraValue(c->extra, index, size, replace, &v)) return 0;
  return v;
}

}  // namespace

WndClass* FindClassLocked(LPCSTR name) {
  WndClass* c = FindNoErrorLocked(name);
  if (!c) SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
  return c;
}

}  // namespace bfwin::user

using namespace bfwin::user;

ATOM RegisterClass(const WNDCLASS* lpWndClass) {
  if (!lpWndClass) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEX wc{};
  wc.cbSize = sizeof(wc);
  wc.style = lpWndClass->style;
  wc.lpfnWndProc = lpWndClass->lpfnWndProc;
  wc.cbClsExtra = lpWndClass->cbClsExtra;
  wc.cbWndExtra = lpWndClass->cbWndExtra;
  wc.hInstance = lpWndClass->hInstance;
  wc.hIcon = lpWndClass->hIcon;
  wc.hCursor = lpWndClass->hCursor;
  wc.hbrBackground = lpWndClass->hbrBackground;
  wc.lpszMenuName = lpWndClass->lpszMenuName;
  wc.lpszClassName = lpWndClass->lpszClassName;
  return Register(wc);
}

ATOM RegisterClassEx(const WNDCLASSEX* lpwcx) {
  if (!lpwcx || lpwcx->cbSize != sizeof(WNDCLASSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Register(*lpwcx);
}

BOOL UnregisterClass(LPCSTR lpClassName, HINSTANCE) {
  UserLock lock;
  WndClass* c = FindClassLocked(lpClassName);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (c->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  auto& list = Classes();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == c) {
      list.erase(it);
      break;
    }
  }
  return TRUE;
}

BOOL GetClassInfoEx(HINSTANCE, LPCSTR lpszClass, LPWNDCLASSEX lpwcx) {
  if (!lpwcx) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  UserLock lock;
  WndClass* c = FindClassLocked(lpszClass);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  Describe(c, lpwcx);
  return c->atom;
}

BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR lpClassName, LPWNDCLASS lpWndClass) {
  WNDCLASSEX wc{};
  wc.cbSize = sizeof(wc);
  BOOL atom = GetClassInfoEx(hInstance, lpClassName, &wc);
  if (!atom || !lpWndClass) return atom;
  lpWndClass->style = wc.style;
  lpWndClass->lpfnWndProc = wc.lpfnWndProc;
  lpWndClass->cbClsExtra = wc.cbClsExtra;
  lpWndClass->cbWndExtra = wc.cbWndExtra;
  lpWndClass->hInstance = wc.hInstance;
  lpWndClass->hIcon = wc.hIcon;
  lpWndClass->hCursor = wc.hCursor;
  lpWndClass->hbrBackground = wc.hbrBackground;
  lpWndClass->lpszMenuName = wc.lpszMenuName;
  lpWndClass->lpszClassName = wc.lpszClassName;
  return atom;
}

int GetClassName(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
  if (IsForeignWindow(hWnd)) return ForeignGetClassName(hWnd, lpClassName, nMaxCount);
  UserLock lock;
  WndClass* c = ClassOfWindowLocked(hWnd);
  if (!c || !lpClassName || nMaxCount <= 0) {
    if (c) SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  int n = std::min<int>(static_cast<int>(c->name.size()), nMaxCount - 1);
  memcpy(lpClassName, c->name.data(), n);
  lpClassName[n] = '\0';
  return n;
}

ULONG_PTR GetClassLongPtr(HWND hWnd, int nIndex) {
  UserLock lock;
  WndClass* c = ClassOfWindowLocked(hWnd);
  if (!c) return 0;
  switch (nIndex) {
    case GCLP_MENUNAME: return reinterpret_cast<ULONG_PTR>(c->menuName);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c->background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c->cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c->icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c->iconSmall);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c->instance);
    case GCL_CBWNDEXTRA: return c->wndExtra;
    case GCL_CBCLSEXTRA: return c->extra.size();
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c->proc);
    case GCL_STYLE: return c->style;
    case GCW_ATOM: return c->atom;
  }
  lock.Unlock();
  return static_cast<ULONG_PTR>(ClassExtra(hWnd, nIndex, sizeof(LONG_PTR), nullptr));
}

ULONG_PTR SetClassLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  UserLock lock;
  WndClass* c = ClassOfWindowLocked(hWnd);
  if (!c) return 0;
  ULONG_PTR old = 0;
  auto swap = [&](auto& field) {
    old = (ULONG_PTR)(field);
    field = (std::remove_reference_t<decltype(field)>)(dwNewLong);
  };
  switch (nIndex) {
    case GCLP_MENUNAME:
      old = reinterpret_cast<ULONG_PTR>(c->menuName);
      SetMenuName(c, reinterpret_cast<LPCSTR>(dwNewLong));
      return old;
    case GCLP_HBRBACKGROUND: swap(c->background); return old;
    case GCLP_HCURSOR: swap(c->cursor); return old;
    case GCLP_HICON: swap(c->icon); return old;
    case GCLP_HICONSM: swap(c->iconSmall); return old;
    case GCLP_HMODULE: swap(c->instance); return old;
    case GCLP_WNDPROC: swap(c->proc); return old;
    case GCL_STYLE: swap(c->style); return old;
    case GCL_CBWNDEXTRA:
    case GCL_CBCLSEXTRA:
    case GCW_ATOM:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  lock.Unlock();
  return static_cast<ULONG_PTR>(ClassExtra(hWnd, nIndex, sizeof(LONG_PTR), &dwNewLong));
}

DWORD GetClassLong(HWND hWnd, int nIndex) {
  if (nIndex >= 0) return static_cast<DWORD>(ClassExtra(hWnd, nIndex, sizeof(LONG), nullptr));
  return static_cast<DWORD>(GetClassLongPtr(hWnd, nIndex));
}

DWORD SetClassLong(HWND hWnd, int nIndex, LONG dwNewLong) {
  LONG_PTR value = dwNewLong;
  if (nIndex >= 0) return static_cast<DWORD>(ClassExtra(hWnd, nIndex, sizeof(LONG), &value));
  return static_cast<DWORD>(SetClassLongPtr(hWnd, nIndex, dwNewLong));
}
