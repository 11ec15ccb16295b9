// Kernel objects shared by the wait, synchronisation and thread code of this
// module. Private to platform/kernel.
#pragma once

#include <atomic>
#include <condition_variable>
#include <string>
#include <vector>

#include "win/process.h"
#include "win/waitable.h"

namespace bfwin {

// A thread of this process, made by CreateThread or, for threads we did not
// start (the main thread), on their first use of the layer. The handle is
// signalled when the thread ends.
class ThreadObject : public Waitable {
public:
  explicit ThreadObject(DWORD id, bool inChildProcess = false) : m_id(id), m_inChildProcess(inChildProcess) {}
  bool IsSignalled() override { return m_ended; }

  const DWORD m_id;
  // The main thread of a child process: it ends with the process and cannot
  // be suspended from here.
  const bool m_inChildProcess;

  // Guarded by the wait lock.
  bool m_ended = false;
  DWORD m_exitCode = STILL_ACTIVE;
  DWORD m_suspendCount = 0;
  std::condition_variable m_wake;         // only this thread sleeps on it
  std::vector<Waitable*> m_ownedMutexes;  // each holds a reference

  std::atomic<int> m_tid{0};  // the kernel's id once the thread runs
  std::atomic<int> m_priority{THREAD_PRIORITY_NORMAL};

  // Touched by the thread itself only.
  bool m_exitRequested = false;
  DWORD m_requestedExitCode = 0;
};

// The calling thread's object (no reference added).
ThreadObject* CurrentThread();

// A fresh thread id; ids are multiples of four and never 0, as on Windows.
DWORD NewThreadId();

// Marks the thread ended with its exit code, abandons the mutexes it owns and
// wakes its waiters.
void EndThread(ThreadObject* t, DWORD exitCode);

// Gives up the mutexes `t` owns as abandoned; called with the wait lock held.
// Returns them so that the caller drops their references after unlocking.
std::vector<Waitable*> AbandonMutexesLocked(ThreadObject* t);

// Held around every change and whole read of the environment.
std::mutex& EnvironmentLock();

// A handle opened onto a named object: one per create call, so the name goes
// away with the last handle opened by it.
class NamedHandle : public KObject {
public:
  NamedHandle(Waitable* target, std::string name) : m_target(target), m_name(std::move(name)) {
    target->AddRef();
  }
  ~NamedHandle() override;
  Waitable* Target() const { return m_target.get(); }

private:
  KRef<Waitable> m_target;
  std::string m_name;
};

// The object behind a handle if it is of type T (through a named handle too).
template <class T>
KRef<T> ObjectFromHandle(HANDLE h) {
  KRef<Waitable> w = WaitableFromHandle(h);
  T* t = dynamic_cast<T*>(w.get());
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return KRef<T>();
  }
  t->AddRef();
  return KRef<T>(t);
}

}  // namespace bfwin
