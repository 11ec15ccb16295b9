// The platform's one wait mechanism. Internal to platform/.
//
// Every object a thread can wait on (event, mutex, semaphore, thread, process,
// a window thread's message queue) is a Waitable. One process-wide lock, the
// wait lock, covers testing and taking these objects, so a wait for all of
// several objects tests and takes them in one step, and a change that makes an
// object signalled cannot slip between a waiter's test and its sleep:
//
//   - A subclass answers IsSignalled() for the calling thread and takes what a
//     satisfied wait consumes in Acquire() (an auto-reset event resets, a mutex
//     becomes owned, a semaphore counts down). Both run on the waiting thread
//     with the wait lock held; they must not block or take the wait lock, but
//     may take the object's own lock (lock order: wait lock, then object lock).
//   - Whoever may have made an object signalled calls Notify() afterwards (or
//     WakeWaitersLocked() when already holding the wait lock, e.g. inside
//     ChangeState). Waiters then test their objects again; a waiter tests and
//     registers under the same hold of the wait lock, so no wake-up is lost.
//   - WaitForWaitables() is the wait itself; MsgWaitForMultipleObjects appends
//     its queue object to the caller's objects and calls it.
//   - A thread suspended by SuspendThread stops inside its next wait (before
//     taking anything) or at SuspendCheckpoint(), and goes on from there.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include "win/handle.h"
#include "win/sync.h"

namespace bfwin {

class ThreadObject;

// The lock behind every wait; see above.
std::mutex& WaitLock();

class Waitable : public KObject {
public:
  // Whether a wait by the calling thread would be satisfied now.
  virtual bool IsSignalled() = 0;
  // Takes what a satisfied wait consumes. True when the wait is to report
  // WAIT_ABANDONED_0 (a mutex whose owner ended without releasing it).
  virtual bool Acquire() { return false; }

  // Wakes the threads waiting on this object so they test it again.
  void Notify();
  void WakeWaitersLocked();

  // Runs change() with the wait lock held, then wakes the waiters.
  template <class F>
  void ChangeState(F&& change) {
    std::lock_guard<std::mutex> g(WaitLock());
    std::forward<F>(change)();
    WakeWaitersLocked();
  }

private:
  friend DWORD WaitForWaitables(DWORD, Waitable* const*, bool, DWORD);
  std::vector<ThreadObject*> m_waiters;  // guarded by the wait lock
};

// Waits until one (waitAll false) or all (true) of the objects are signalled,
// or `milliseconds` (INFINITE: never) pass. Returns WAIT_OBJECT_0 + i (the
// lowest signalled index for a wait for any), WAIT_ABANDONED_0 + i, or
// WAIT_TIMEOUT; WAIT_FAILED with ERROR_INVALID_PARAMETER for more than
// MAXIMUM_WAIT_OBJECTS objects or, in a wait for all, one object twice.
// No objects at all make a plain sleep. The caller keeps the objects alive.
DWORD WaitForWaitables(DWORD count, Waitable* const* objects, bool waitAll, DWORD milliseconds);

// The waitable object behind a handle; GetCurrentThread() and
// GetCurrentProcess() resolve to the calling thread and this process. Empty,
// with ERROR_INVALID_HANDLE, for a closed handle or one no wait can take.
KRef<Waitable> WaitableFromHandle(HANDLE h);

// Stops here while the calling thread is suspended; for loops that never wait
// (a message pump's PeekMessage).
void SuspendCheckpoint();

}  // namespace bfwin
