/*
 * Implements the single process-wide user lock, with a per-thread flag so that taking it again on
 * the same thread trips the assertion. It also holds helpers for comparing names without case and
 * for reading or replacing values in extra-byte arrays. Lock and Unlock keep the mutex, the thread
 * flag and m_held in step, which lets UserUnlock release the lock and take it back within a scope.
 */
#include <strings.h>

#include <cassert>
#include <thread>

#include "user_private.h"

namespace bfwin::user {
namespace {

thread_local bool t_holdsLock = false;

}  // namespace

std::mutex& UserMutex() {
  static std::mutex* m = new std::mutex;  // outlives static destructors
  return *m;
}

bool HoldsUserLock() { return t_holdsLock; }

bool SameNoCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

bool ExtraValue(std::vector<BYTE>& extra, int index, size_t size, const LONG_PTR* replace, LONG_PTR* value) {
  if (index < 0 || static_cast<size_t>(index) + size > extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return false;
  }
  BYTE* at = extra.data() + index;
  if (size == sizeof(LONG)) {
    LONG v;
    memcpy(&v, at, sizeof(v));
    *value = v;
    if (replace) {
      // A LONG-sized store keeps only the low 32 bits of the replacement value.
      LONG n = static_cast<LONG>(*replace);
      memcpy(at, &n, sizeof(n));
    }
  } else {
    memcpy(value, at, sizeof(LONG_PTR));
    if (replace) memcpy(at, replace, sizeof(LONG_PTR));
  }
  return true;
}

void UserLock::Lock() {
  assert(!t_holdsLock && "the user lock is not recursive");
  UserMutex().lock();
  t_holdsLock = true;
  m_held = true;
}

void UserLock::Unlock() {
  t_holdsLock = false;
  m_held = false;
  UserMutex().unlock();
}

}  // namespace bfwin::user
