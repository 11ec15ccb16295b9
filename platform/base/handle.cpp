#include "win/handle.h"

#include <mutex>
#include <vector>

namespace bfwin {
namespace {

// Handle values are small multiples of four, as on Windows, so that code which
// stores them in a DWORD or tests them against NULL and INVALID_HANDLE_VALUE
// behaves as it did there.
struct HandleTable {
  std::mutex lock;
  std::vector<KObject*> slots{nullptr};  // slot 0 is never used
  std::vector<size_t> free;
};

HandleTable& Table() {
  static HandleTable* table = new HandleTable;  // outlives static destructors
  return *table;
}

size_t SlotOf(HANDLE h) {
  auto v = reinterpret_cast<uintptr_t>(h);
  if (v == 0 || (v & 3) != 0) return 0;
  return v >> 2;
}

}  // namespace

HANDLE InsertHandle(KObject* obj) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  size_t slot;
  if (!t.free.empty()) {
    slot = t.free.back();
    t.free.pop_back();
    t.slots[slot] = obj;
  } else {
    slot = t.slots.size();
    t.slots.push_back(obj);
  }
  return reinterpret_cast<HANDLE>(slot << 2);
}

KRef<KObject> LookupHandle(HANDLE h) {
  HandleTable& t = Table();
  size_t slot = SlotOf(h);
  std::lock_guard<std::mutex> g(t.lock);
  if (slot == 0 || slot >= t.slots.size() || !t.slots[slot]) {
    SetLastError(ERROR_INVALID_HANDLE);
    return KRef<KObject>();
  }
  t.slots[slot]->AddRef();
  return KRef<KObject>(t.slots[slot]);
}

HANDLE DuplicateKHandle(HANDLE h) {
  KRef<KObject> o = LookupHandle(h);
  if (!o) return nullptr;
  o->AddRef();
  return InsertHandle(o.get());
}

BOOL CloseKHandle(HANDLE h) {
  HandleTable& t = Table();
  size_t slot = SlotOf(h);
  KObject* obj = nullptr;
  {
    std::lock_guard<std::mutex> g(t.lock);
    if (slot == 0 || slot >= t.slots.size() || !t.slots[slot]) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    obj = t.slots[slot];
    t.slots[slot] = nullptr;
    t.free.push_back(slot);
  }
  obj->Release();  // outside the lock: a destructor may close other handles
  return TRUE;
}

}  // namespace bfwin

BOOL CloseHandle(HANDLE hObject) { return bfwin::CloseKHandle(hObject); }

BOOL DuplicateHandle(HANDLE, HANDLE hSource, HANDLE, LPHANDLE lpTarget, DWORD, BOOL, DWORD dwOptions) {
  if (!lpTarget) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  HANDLE h = bfwin::DuplicateKHandle(hSource);
  if (!h) return FALSE;
  *lpTarget = h;
  if (dwOptions & DUPLICATE_CLOSE_SOURCE) bfwin::CloseKHandle(hSource);
  return TRUE;
}
