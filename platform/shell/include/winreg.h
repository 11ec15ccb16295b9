// The registry, as far as the program reads it: the file types the shell knows are
// the keys of HKEY_CLASSES_ROOT. There is no other key, and nothing is written.
#pragma once

#include <windows.h>

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000)))
#ifndef ERROR_NO_MORE_ITEMS
#define ERROR_NO_MORE_ITEMS 259L
#endif

// The dwIndex-th subkey name of hKey into lpName (*lpcchName characters, set to the
// length copied); ERROR_NO_MORE_ITEMS past the last, ERROR_MORE_DATA when it does not
// fit. Only HKEY_CLASSES_ROOT has subkeys: one per extension the shell names a type for.
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPSTR lpClass,
                  LPDWORD lpcchClass, FILETIME* lpftLastWriteTime);
#define RegEnumKeyExA RegEnumKeyEx
