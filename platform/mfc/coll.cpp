#include "afxcoll.h"

// FNV-1a over the bytes: quick, and spreads names that differ only at the end.
template <>
UINT HashKey<LPCTSTR>(LPCTSTR key) {
  UINT hash = 2166136261u;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(key ? key : ""); *p; ++p)
    hash = (hash ^ *p) * 16777619u;
  return hash;
}

template <>
UINT HashKey<const CString&>(const CString& key) {
  return HashKey<LPCTSTR>(key);
}
