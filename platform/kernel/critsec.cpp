// Critical sections: a futex lock word with the owner's id for re-entry. No
// kernel object and no allocation, so a CRITICAL_SECTION can live anywhere.
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "win/process.h"
#include "win/sync.h"

namespace {

void FutexWait(LONG* word, LONG expected) {
  syscall(SYS_futex, word, FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void FutexWakeOne(LONG* word) { syscall(SYS_futex, word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0); }

}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION cs) { *cs = CRITICAL_SECTION{}; }

void DeleteCriticalSection(LPCRITICAL_SECTION cs) { *cs = CRITICAL_SECTION{}; }

void EnterCriticalSection(LPCRITICAL_SECTION cs) {
  const DWORD self = GetCurrentThreadId();
  // Only this thread ever stores its own id here, so a stale read cannot match.
  if (__atomic_load_n(&cs->owner, __ATOMIC_RELAXED) == self) {
    ++cs->recursion;
    return;
  }
  LONG c = 0;
  if (!__atomic_compare_exchange_n(&cs->lockWord, &c, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED)) {
    if (c != 2) c = __atomic_exchange_n(&cs->lockWord, 2, __ATOMIC_ACQUIRE);
    while (c != 0) {
      FutexWait(&cs->lockWord, 2);
      c = __atomic_exchange_n(&cs->lockWord, 2, __ATOMIC_ACQUIRE);
    }
  }
  __atomic_store_n(&cs->owner, self, __ATOMIC_RELAXED);
  cs->recursion = 1;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  const DWORD self = GetCurrentThreadId();
  if (__atomic_load_n(&cs->owner, __ATOMIC_RELAXED) == self) {
    ++cs->recursion;
    return TRUE;
  }
  LONG c = 0;
  if (!__atomic_compare_exchange_n(&cs->lockWord, &c, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED)) return FALSE;
  __atomic_store_n(&cs->owner, self, __ATOMIC_RELAXED);
  cs->recursion = 1;
  return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  // Leaving a section this thread does not hold would hand another owner's
  // lock away; Windows leaves that undefined, we ignore it.
  if (__atomic_load_n(&cs->owner, __ATOMIC_RELAXED) != GetCurrentThreadId()) return;
  if (--cs->recursion > 0) return;
  __atomic_store_n(&cs->owner, 0u, __ATOMIC_RELAXED);
  if (__atomic_exchange_n(&cs->lockWord, 0, __ATOMIC_RELEASE) == 2) FutexWakeOne(&cs->lockWord);
}
