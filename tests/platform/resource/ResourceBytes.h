// The bytes of one of the test program's resources; empty when it has none.
#pragma once

#include <vector>

#include "win/resource.h"

inline std::vector<BYTE> ResourceBytes(LPCSTR name, LPCSTR type) {
  HRSRC res = FindResource(nullptr, name, type);
  if (!res) return {};
  const BYTE* p = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, res)));
  return std::vector<BYTE>(p, p + SizeofResource(nullptr, res));
}
