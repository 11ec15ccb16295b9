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
