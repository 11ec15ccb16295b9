// The keys of HKEY_CLASSES_ROOT: one per extension the shell names a type for, which
// the program enumerates to know which extensions have icons of their own.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <windows.h>
#include <winreg.h>

namespace {

TEST(RegistryClassesTest, TheClassesRootEnumeratesTheShellsExtensionsAndThenEnds) {
  std::set<std::string> keys;
  char szName[261];
  DWORD nIndex = 0;
  for (;; ++nIndex) {
    DWORD nLength = sizeof(szName);
    const LONG nResult = ::RegEnumKeyEx(HKEY_CLASSES_ROOT, nIndex, szName, &nLength, NULL, NULL, NULL, NULL);
    if (nResult == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(nResult, ERROR_SUCCESS);
    EXPECT_EQ(nLength, strlen(szName));
    keys.insert(szName);
  }
  EXPECT_EQ(keys.size(), nIndex) << "every key once";
  for (const char* ext : {".txt", ".html", ".jpg", ".zip", ".exe"}) EXPECT_EQ(keys.count(ext), 1u) << ext;

  // A name that does not fit is not cut.
  DWORD nSmall = 2;
  EXPECT_EQ(::RegEnumKeyEx(HKEY_CLASSES_ROOT, 0, szName, &nSmall, NULL, NULL, NULL, NULL), ERROR_MORE_DATA);
  // No other key has subkeys here.
  DWORD nLength = sizeof(szName);
  EXPECT_EQ(::RegEnumKeyEx(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001)), 0, szName, &nLength, NULL, NULL,
                           NULL, NULL),
            ERROR_NO_MORE_ITEMS);
}

}  // namespace
