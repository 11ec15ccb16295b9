// The COM subset: per-thread initialisation, the task allocator and the
// creation of the layer's own in-process objects.
#include <cstdlib>

#include <objbase.h>
#include <shlobj.h>

#include "shell_private.h"

// The interface and class identifiers that QueryInterface and CoCreateInstance compare requests
// against.
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IShellLinkA = {0x000214EE, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

// Counts this thread's CoInitialize calls not yet matched by CoUninitialize. CoCreateInstance
// refuses while it is zero, and each thread has its own count.
thread_local int t_comInitCount = 0;

// One allocator for the process, as Windows has; its reference count does
// not matter, so it never goes away.
class TaskAllocator final : public IMalloc {
public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IMalloc) {
      *ppv = static_cast<IMalloc*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are fixed and never reach zero, so no caller's Release brings the static object to
  // an end.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  // Alloc and Free pass straight to CoTaskMemAlloc and CoTaskMemFree, so a block from either route
  // can be freed through the other.
  void* Alloc(SIZE_T cb) override { return CoTaskMemAlloc(cb); }
  void Free(void* pv) override { CoTaskMemFree(pv); }
};

TaskAllocator g_taskAllocator;

}  // namespace

// The first call on a thread gives S_OK and later ones give S_FALSE, and each call counts. For
// example, two calls need two CoUninitialize calls before creation fails again.
HRESULT CoInitialize(LPVOID) { return t_comInitCount++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  // An extra CoUninitialize leaves the count at zero rather than taking it below.
  if (t_comInitCount > 0) --t_comInitCount;
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // *ppv is already null here, so every failure below leaves the caller a null pointer. The class
  // context argument is ignored.
  if (t_comInitCount == 0) return CO_E_NOTINITIALIZED;
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  // The shell link is the only class that can be created; any other class identifier gives
  // REGDB_E_CLASSNOTREG.
  if (rclsid == CLSID_ShellLink) return bfwin::CreateShellLink(riid, ppv);
  return REGDB_E_CLASSNOTREG;
}

// A zero-byte request asks malloc for one byte, because malloc(0) may return null and the caller
// would read that as failure.
LPVOID CoTaskMemAlloc(SIZE_T cb) { return malloc(cb ? cb : 1); }

void CoTaskMemFree(LPVOID pv) { free(pv); }

HRESULT SHGetMalloc(LPMALLOC* ppMalloc) {
  if (!ppMalloc) return E_INVALIDARG;
  *ppMalloc = &g_taskAllocator;
  return S_OK;
}
