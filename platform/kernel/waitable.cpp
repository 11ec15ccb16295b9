/*
 * Lets threads wait on kernel objects, with every test and change made under one process-wide
 * lock. WaitForWaitables tests the objects under WaitLock and, when none will do yet, adds the
 * caller's thread object to each object's waiter list and sleeps on that thread's own condition
 * variable until a Notify, a resume or the deadline wakes it. Suspended threads park in the same
 * loop, and in SuspendCheckpoint, until their count falls to zero. WaitableFromHandle turns
 * pseudo-handles and named handles into the object to wait on, with a reference of its own.
 */
#include "win/waitable.h"

#include <algorithm>
#include <chrono>

#include "kobjects.h"

namespace bfwin {
namespace {

// This process as seen through GetCurrentProcess(): never signalled while
// anyone is left to wait on it.
class SelfProcess : public Waitable {
public:
  bool IsSignalled() override { return false; }
};

Waitable* TheSelfProcess() {
  static Waitable* self = new SelfProcess;  // outlives static destructors
  return self;
}

const HANDLE kCurrentProcessPseudo = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
const HANDLE kCurrentThreadPseudo = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

void ParkWhileSuspended(ThreadObject* self, std::unique_lock<std::mutex>& lock) {
  while (self->m_suspendCount > 0) self->m_wake.wait(lock);
}

}  // namespace

std::mutex& WaitLock() {
  static std::mutex* lock = new std::mutex;  // outlives static destructors
  return *lock;
}

void Waitable::Notify() {
  std::lock_guard<std::mutex> g(WaitLock());
  WakeWaitersLocked();
}

void Waitable::WakeWaitersLocked() {
  // Called with WaitLock held.
  for (ThreadObject* t : m_waiters) t->m_wake.notify_one();
}

DWORD WaitForWaitables(DWORD count, Waitable* const* objects, bool waitAll, DWORD milliseconds) {
  if (count > MAXIMUM_WAIT_OBJECTS || (count > 0 && !objects)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // Waiting for all of a list that names the same object twice fails.
  if (waitAll) {
    for (DWORD i = 0; i < count; ++i)
      for (DWORD j = i + 1; j < count; ++j)
        if (objects[i] == objects[j]) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return WAIT_FAILED;
        }
  }

  using Clock = std::chrono::steady_clock;
  const bool forever = milliseconds == INFINITE;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : milliseconds);
  ThreadObject* self = CurrentThread();
  bool registered = false;

  std::unique_lock<std::mutex> lock(WaitLock());
  for (;;) {
    // A suspended thread takes nothing: it stops before testing its objects.
    ParkWhileSuspended(self, lock);

    DWORD result = WAIT_TIMEOUT;
    if (waitAll) {
      bool all = count > 0;
      // With no objects a wait for all never succeeds and ends only by timing out.
      for (DWORD i = 0; i < count && all; ++i) all = objects[i]->IsSignalled();
      if (all) {
        result = WAIT_OBJECT_0;
        for (DWORD i = 0; i < count; ++i)
          if (objects[i]->Acquire() && result == WAIT_OBJECT_0) result = WAIT_ABANDONED_0 + i;
      }
    } else {
      for (DWORD i = 0; i < count; ++i) {
        if (objects[i]->IsSignalled()) {
          // The first signalled object in array order is the one taken.
          result = objects[i]->Acquire() ? WAIT_ABANDONED_0 + i : WAIT_OBJECT_0 + i;
          break;
        }
      }
    }
    // A timeout of 0 tests once and returns without sleeping.
    if (result != WAIT_TIMEOUT || milliseconds == 0 || (!forever && Clock::now() >= deadline)) {
      if (registered) {
        for (DWORD i = 0; i < count; ++i) {
          auto& list = objects[i]->m_waiters;
          list.erase(std::find(list.begin(), list.end(), self));
        }
      }
      return result;
    }
    if (!registered) {
      // Registered once, before the first sleep; WaitLock is held from the test to the wait, so no
      // wake in between is lost.
      for (DWORD i = 0; i < count; ++i) objects[i]->m_waiters.push_back(self);
      registered = true;
    }
    if (forever)
      self->m_wake.wait(lock);
    else
      self->m_wake.wait_until(lock, deadline);
  }
}

KRef<Waitable> WaitableFromHandle(HANDLE h) {
  Waitable* w = nullptr;
  if (h == kCurrentThreadPseudo) {
    w = CurrentThread();
  } else if (h == kCurrentProcessPseudo) {
    w = TheSelfProcess();
  } else {
    KRef<KObject> o = LookupHandle(h);
    if (!o) return KRef<Waitable>();
    // A named handle is waited on through the object it refers to.
    if (auto* named = dynamic_cast<NamedHandle*>(o.get()))
      w = named->Target();
    else
      w = dynamic_cast<Waitable*>(o.get());
    if (!w) {
      SetLastError(ERROR_INVALID_HANDLE);
      return KRef<Waitable>();
    }
  }
  // A reference is added for every result, since a pseudo-handle's object comes without one.
  w->AddRef();
  return KRef<Waitable>(w);
}

void SuspendCheckpoint() {
  ThreadObject* self = CurrentThread();
  std::unique_lock<std::mutex> lock(WaitLock());
  ParkWhileSuspended(self, lock);
}

}  // namespace bfwin
