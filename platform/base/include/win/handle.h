// The layer's kernel objects and the process-wide handle table. Internal to
// platform/: program code only ever sees HANDLE values.
#pragma once

#include <atomic>
#include <utility>

#include "win/base.h"

namespace bfwin {

// Everything a HANDLE can name. Objects are reference counted so that a
// handle closed on one thread while another still waits on it stays valid
// for the waiter.
class KObject {
public:
  virtual ~KObject() = default;
  void AddRef() { m_refs.fetch_add(1, std::memory_order_relaxed); }
  void Release() {
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

private:
  std::atomic<int> m_refs{1};
};

// A counted reference to a kernel object, released when it goes.
template <class T>
class KRef {
public:
  KRef() = default;
  explicit KRef(T* p) : m_p(p) {}  // adopts one reference
  KRef(const KRef& o) : m_p(o.m_p) { if (m_p) m_p->AddRef(); }
  KRef(KRef&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
  KRef& operator=(KRef o) noexcept { std::swap(m_p, o.m_p); return *this; }
  ~KRef() { if (m_p) m_p->Release(); }
  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }

private:
  T* m_p = nullptr;
};

// Puts an object in the table, taking over the caller's reference.
HANDLE InsertHandle(KObject* obj);

// Another handle to the same object (DuplicateHandle).
HANDLE DuplicateKHandle(HANDLE h);

// The object behind a handle, with a reference of its own; empty (and
// ERROR_INVALID_HANDLE set) for a closed or foreign handle. Pseudo handles
// are resolved by the modules that own them before they get here.
KRef<KObject> LookupHandle(HANDLE h);

// The object if it is of type T, else empty with ERROR_INVALID_HANDLE.
template <class T>
KRef<T> LookupHandleAs(HANDLE h) {
  KRef<KObject> o = LookupHandle(h);
  T* t = dynamic_cast<T*>(o.get());
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return KRef<T>();
  }
  t->AddRef();
  return KRef<T>(t);
}

// Removes the handle from the table and drops its reference.
BOOL CloseKHandle(HANDLE h);

}  // namespace bfwin

