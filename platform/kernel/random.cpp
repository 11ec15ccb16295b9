// The secure random source: the kernel's generator through getrandom.
#include <sys/random.h>

#include <cerrno>

#include "win/system.h"

BOOLEAN RtlGenRandom(PVOID RandomBuffer, ULONG RandomBufferLength) {
  auto* p = static_cast<unsigned char*>(RandomBuffer);
  size_t left = RandomBufferLength;
  // getrandom may fill less than asked, so the pointer and count move on by what it gave until the
  // buffer is full; a zero length returns TRUE at once.
  while (left) {
    const ssize_t got = getrandom(p, left, 0);
    if (got < 0) {
      // A signal that interrupts the call is retried; any other error fails the whole request.
      if (errno == EINTR) continue;
      return FALSE;
    }
    p += got;
    left -= static_cast<size_t>(got);
  }
  return TRUE;
}
