// Environment variables of the process.
#include <cstdlib>
#include <cstring>
#include <string>

#include "kobjects.h"
#include "win/system.h"

namespace bfwin {

std::mutex& EnvironmentLock() {
  static std::mutex* lock = new std::mutex;  // outlives static destructors
  return *lock;
}

}  // namespace bfwin

using bfwin::EnvironmentLock;

DWORD GetEnvironmentVariable(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize) {
  if (!lpName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string value;
  {
    std::lock_guard<std::mutex> g(EnvironmentLock());
    const char* v = getenv(lpName);
    if (!v) {
      SetLastError(ERROR_ENVVAR_NOT_FOUND);
      return 0;
    }
    value = v;
  }
  const DWORD length = static_cast<DWORD>(value.size());
  if (!lpBuffer || nSize <= length) return length + 1;  // the size needed, with its NUL
  std::memcpy(lpBuffer, value.c_str(), length + 1);
  if (length == 0) SetLastError(ERROR_SUCCESS);  // tells an empty value from a missing one
  return length;
}

BOOL SetEnvironmentVariable(LPCSTR lpName, LPCSTR lpValue) {
  if (!lpName || !*lpName || std::strchr(lpName, '=')) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(EnvironmentLock());
  int rc = lpValue ? setenv(lpName, lpValue, 1) : unsetenv(lpName);
  return rc == 0 ? TRUE : FailFromErrno();
}

// "%NAME%" becomes the variable's value; an unknown name stays as written and
// its closing '%' may open the next reference, as on Windows.
DWORD ExpandEnvironmentStrings(LPCSTR lpSrc, LPSTR lpDst, DWORD nSize) {
  if (!lpSrc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::string src = lpSrc;
  std::string out;
  {
    std::lock_guard<std::mutex> g(EnvironmentLock());
    size_t i = 0;
    while (i < src.size()) {
      if (src[i] != '%') {
        out += src[i++];
        continue;
      }
      size_t close = src.find('%', i + 1);
      if (close == std::string::npos) {
        out.append(src, i, std::string::npos);
        break;
      }
      std::string name = src.substr(i + 1, close - i - 1);
      const char* value = name.empty() ? nullptr : getenv(name.c_str());
      if (value) {
        out += value;
        i = close + 1;
      } else {
        out.append(src, i, close - i);
        i = close;
      }
    }
  }
  const DWORD needed = static_cast<DWORD>(out.size() + 1);
  if (lpDst && nSize >= needed) std::memcpy(lpDst, out.c_str(), needed);
  return needed;
}
