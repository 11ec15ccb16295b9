// Events, mutexes, semaphores and the waits on handles.
#include "win/sync.h"

#include <algorithm>
#include <array>
#include <map>
#include <sched.h>

#include "kobjects.h"

namespace bfwin {
namespace {

// Acquire clears the signal of an auto-reset event, so one successful wait takes it; a
// manual-reset event stays signalled until ResetEvent.
class EventObject : public Waitable {
public:
  EventObject(bool manual, bool signalled) : m_manual(manual), m_signalled(signalled) {}
  bool IsSignalled() override { return m_signalled; }
  // Acquire returns true only when a mutex was abandoned; an event never reports that.
  bool Acquire() override {
    if (!m_manual) m_signalled = false;
    return false;
  }

  const bool m_manual;
  bool m_signalled;  // guarded by the wait lock
};

class MutexObject : public Waitable {
public:
  // Signalled for the owner too, so a thread waiting again on a mutex it holds succeeds and only
  // raises the recursion count.
  bool IsSignalled() override { return !m_owner || m_owner == CurrentThread(); }
  bool Acquire() override {
    ThreadObject* self = CurrentThread();
    if (m_owner == self) {
      ++m_recursion;
      return false;
    }
    // The first acquire records the owner, puts the mutex on that thread's owned list for
    // abandonment, and hands back and clears the abandoned flag.
    m_owner = self;
    m_recursion = 1;
    AddRef();  // the owner's list holds one
    self->m_ownedMutexes.push_back(this);
    bool abandoned = m_abandoned;
    m_abandoned = false;
    return abandoned;
  }

  // Guarded by the wait lock.
  ThreadObject* m_owner = nullptr;
  DWORD m_recursion = 0;
  bool m_abandoned = false;
};

class SemaphoreObject : public Waitable {
public:
  SemaphoreObject(LONG count, LONG maximum) : m_count(count), m_maximum(maximum) {}
  // Signalled while the count is positive; each successful wait takes one unit.
  bool IsSignalled() override { return m_count > 0; }
  bool Acquire() override {
    --m_count;
    return false;
  }

  LONG m_count;  // guarded by the wait lock
  const LONG m_maximum;
};

// Named objects of this process. Each entry counts the named handles opened
// on it; the object itself is kept alive by those handles.
struct NameTable {
  std::mutex lock;
  // Each name maps to the object and the number of named handles open on it; the pointer itself
  // holds no reference.
  std::map<std::string, std::pair<Waitable*, int>> entries;
};

NameTable& Names() {
  static NameTable* names = new NameTable;  // outlives static destructors
  return *names;
}

// Makes an object, or with a name that exists already opens that one (as on
// Windows, the creation arguments are then ignored). The last error is 0 or
// ERROR_ALREADY_EXISTS, which callers test after a successful call.
template <class T, class Make>
HANDLE CreateObject(LPCSTR name, Make make) {
  // Without a name the object goes into no table and can never be opened again by name.
  if (!name || !*name) {
    HANDLE h = InsertHandle(make());
    SetLastError(ERROR_SUCCESS);
    return h;
  }
  NameTable& names = Names();
  std::lock_guard<std::mutex> g(names.lock);
  auto it = names.entries.find(name);
  if (it != names.entries.end()) {
    // A name taken by an object of another kind fails, for example CreateMutex on a name an event
    // already has.
    if (!dynamic_cast<T*>(it->second.first)) {
      SetLastError(ERROR_INVALID_HANDLE);  // the name belongs to another kind of object
      return nullptr;
    }
    ++it->second.second;
    HANDLE h = InsertHandle(new NamedHandle(it->second.first, name));
    SetLastError(ERROR_ALREADY_EXISTS);
    return h;
  }
  KRef<T> obj(make());
  // The first named handle starts the count at 1.
  names.entries[name] = {obj.get(), 1};
  HANDLE h = InsertHandle(new NamedHandle(obj.get(), name));
  SetLastError(ERROR_SUCCESS);
  return h;
}

}  // namespace

NamedHandle::~NamedHandle() {
  NameTable& names = Names();
  std::lock_guard<std::mutex> g(names.lock);
  auto it = names.entries.find(m_name);
  // When the last named handle closes, the name is freed, and a later create with it makes a new
  // object.
  if (it != names.entries.end() && --it->second.second == 0) names.entries.erase(it);
}

std::vector<Waitable*> AbandonMutexesLocked(ThreadObject* t) {
  std::vector<Waitable*> owned;
  // Swapping empties the thread's list, and each mutex is unowned, marked abandoned for its next
  // taker, and its waiters are woken; the list's references go back to the caller.
  owned.swap(t->m_ownedMutexes);
  for (Waitable* w : owned) {
    auto* m = static_cast<MutexObject*>(w);
    m->m_owner = nullptr;
    m->m_recursion = 0;
    m->m_abandoned = true;
    m->WakeWaitersLocked();
  }
  return owned;
}

}  // namespace bfwin

using namespace bfwin;

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
  return CreateObject<EventObject>(lpName, [&] { return new EventObject(bManualReset, bInitialState); });
}

BOOL SetEvent(HANDLE hEvent) {
  KRef<EventObject> e = ObjectFromHandle<EventObject>(hEvent);
  if (!e) return FALSE;
  e->ChangeState([&] { e->m_signalled = true; });
  return TRUE;
}

BOOL ResetEvent(HANDLE hEvent) {
  KRef<EventObject> e = ObjectFromHandle<EventObject>(hEvent);
  if (!e) return FALSE;
  // Clearing the signal wakes no one, so only the lock is taken.
  std::lock_guard<std::mutex> g(WaitLock());
  e->m_signalled = false;
  return TRUE;
}

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName) {
  return CreateObject<MutexObject>(lpName, [&] {
    auto* m = new MutexObject;
    // Only a newly made mutex is owned at creation; opening an existing name skips this.
    if (bInitialOwner) {
      std::lock_guard<std::mutex> g(WaitLock());
      m->Acquire();
    }
    return m;
  });
}

BOOL ReleaseMutex(HANDLE hMutex) {
  KRef<MutexObject> m = ObjectFromHandle<MutexObject>(hMutex);
  if (!m) return FALSE;
  ThreadObject* self = CurrentThread();
  std::lock_guard<std::mutex> g(WaitLock());
  if (m->m_owner != self) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  // A mutex acquired twice needs two releases before it is freed and taken off the owner's list.
  if (--m->m_recursion == 0) {
    m->m_owner = nullptr;
    auto& owned = self->m_ownedMutexes;
    owned.erase(std::find(owned.begin(), owned.end(), m.get()));
    m->Release();  // never the last reference: `m` holds one
    m->WakeWaitersLocked();
  }
  return TRUE;
}

HANDLE CreateSemaphore(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount, LPCSTR lpName) {
  // Counts must satisfy 0 <= initial <= maximum with maximum positive; initial 3 with maximum 2
  // fails.
  if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateObject<SemaphoreObject>(lpName, [&] { return new SemaphoreObject(lInitialCount, lMaximumCount); });
}

BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount) {
  KRef<SemaphoreObject> s = ObjectFromHandle<SemaphoreObject>(hSemaphore);
  if (!s) return FALSE;
  if (lReleaseCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(WaitLock());
  // The sum is widened so a large release cannot overflow before the comparison; count 1, release
  // 2, maximum 2 fails.
  if (static_cast<int64_t>(s->m_count) + lReleaseCount > s->m_maximum) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  // The previous count is reported only when the release succeeds.
  if (lpPreviousCount) *lpPreviousCount = s->m_count;
  s->m_count += lReleaseCount;
  s->WakeWaitersLocked();
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  KRef<Waitable> w = WaitableFromHandle(hHandle);
  if (!w) return WAIT_FAILED;
  Waitable* obj = w.get();
  return WaitForWaitables(1, &obj, false, dwMilliseconds);
}

DWORD WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL) {
  return WaitForSingleObject(hHandle, dwMilliseconds);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
  if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // The references keep each object alive for the whole wait.
  std::array<KRef<Waitable>, MAXIMUM_WAIT_OBJECTS> refs;
  std::array<Waitable*, MAXIMUM_WAIT_OBJECTS> objects;
  for (DWORD i = 0; i < nCount; ++i) {
    refs[i] = WaitableFromHandle(lpHandles[i]);
    // One bad handle fails the whole wait.
    if (!refs[i]) return WAIT_FAILED;
    objects[i] = refs[i].get();
  }
  return WaitForWaitables(nCount, objects.data(), bWaitAll, dwMilliseconds);
}

void Sleep(DWORD dwMilliseconds) {
  // Sleep(0) gives up the processor; longer sleeps wait on no objects until the timeout.
  if (dwMilliseconds == 0) {
    SuspendCheckpoint();
    sched_yield();
    return;
  }
  WaitForWaitables(0, nullptr, false, dwMilliseconds);
}

// The alertable flag is ignored and 0 is always returned.
DWORD SleepEx(DWORD dwMilliseconds, BOOL) {
  Sleep(dwMilliseconds);
  return 0;
}
