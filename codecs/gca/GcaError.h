// The GCA library's one exception: a read, seek or decode that could not go on (code 5)
// or a write that stored fewer bytes than given (code 6). Thrown by value, caught by
// reference, and only by the operations that turn it into a notification.
#pragma once

#include <cstdint>

struct TevException {
  enum : uint32_t { kReadFailed = 5, kWriteFailed = 6 };
  explicit TevException(uint32_t nCode) : m_nCode(nCode) {}
  uint32_t m_nReserved = 0;
  uint32_t m_nCode;
};

// Damaged or short input: every bound the archive breaks ends here.
[[noreturn]] inline void GcaThrowDamaged() { throw TevException(TevException::kReadFailed); }
