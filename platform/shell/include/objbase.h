// The small part of COM the program uses: interface identifiers, IUnknown,
// the task allocator, IPersistFile, and in-process object creation for the
// shell's own objects (the shell link). There is no registry of classes and
// no marshalling: every object lives in this process and on any thread.
#pragma once

#include "win/base.h"

typedef struct _GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
} GUID, IID, CLSID;
typedef GUID* LPGUID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
#define REFGUID const GUID&
#define REFIID const IID&
#define REFCLSID const CLSID&

inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
#define IsEqualGUID(a, b) ((a) == (b))
#define IsEqualIID(a, b) ((a) == (b))
#define IsEqualCLSID(a, b) ((a) == (b))

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;

#define STDMETHODCALLTYPE
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define PURE = 0

#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_POINTER ((HRESULT)0x80004003L)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0L)
#define HRESULT_FROM_WIN32(x) \
  ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x)&0x0000FFFF) | (7 << 16) | 0x80000000)))

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER)

#define STGM_READ 0x00000000L

extern const IID IID_IUnknown;
extern const IID IID_IMalloc;
extern const IID IID_IPersistFile;

struct IUnknown {
  STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) PURE;
  STDMETHOD_(ULONG, AddRef)() PURE;
  STDMETHOD_(ULONG, Release)() PURE;

protected:
  ~IUnknown() = default;  // objects go away through Release
};
typedef IUnknown* LPUNKNOWN;

// The task allocator: blocks that cross between the shell and its callers
// (item ID lists) come from it and go back to it.
struct IMalloc : IUnknown {
  STDMETHOD_(void*, Alloc)(SIZE_T cb) PURE;
  STDMETHOD_(void, Free)(void* pv) PURE;

protected:
  ~IMalloc() = default;
};
typedef IMalloc* LPMALLOC;

struct IPersistFile : IUnknown {
  STDMETHOD(Load)(LPCOLESTR pszFileName, DWORD dwMode) PURE;

protected:
  ~IPersistFile() = default;
};

// S_FALSE when the thread had already initialised COM; each successful call
// needs its CoUninitialize.
HRESULT CoInitialize(LPVOID pvReserved);
void CoUninitialize();
// Makes one of the layer's own classes (CLSID_ShellLink); any other class is
// REGDB_E_CLASSNOTREG. Fails with CO_E_NOTINITIALIZED on a thread that has
// not initialised COM, as on Windows.
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);

LPVOID CoTaskMemAlloc(SIZE_T cb);
void CoTaskMemFree(LPVOID pv);
