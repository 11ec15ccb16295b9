#include "ExtensionIcons.h"

#include <shellapi.h>
#include <winreg.h>

#include <algorithm>

namespace {
// An extension as a type is short; a "name" past this is no extension.
const int kExtensionLimit = 260;

int FindExact(const CStringArray& array, const CString& strText) {
  for (INT_PTR i = 0; i < array.GetSize(); ++i)
    if (array[i] == strText) return static_cast<int>(i);
  return -1;
}
}  // namespace

CString IconExtensionOf(LPCTSTR lpszName) {
  const CString strName(lpszName);
  const int nLevel = std::max(strName.ReverseFind('/'), strName.ReverseFind('\\'));
  const int nDot = strName.ReverseFind('.');
  if (nDot < 0 || nDot < nLevel || strName.GetLength() - nDot >= kExtensionLimit) return "";
  CString strExt = strName.Mid(nDot);
  strExt.MakeLower();
  return strExt;
}

int GetExtensionIconIndex(const ExtensionIconCache& cache, LPCTSTR lpszName) {
  if (!cache.pNames) return 0;
  const CString strExt = IconExtensionOf(lpszName);
  if (strExt.IsEmpty()) return 0;
  const int nIndex = FindExact(*cache.pNames, strExt);
  return nIndex < 0 ? 0 : nIndex;
}

void AddExtensionIcon(const ExtensionIconCache& cache, LPCTSTR lpszName) {
  if (!cache.pImages || !cache.pNames || !cache.pRegistered) return;
  const CString strExt = IconExtensionOf(lpszName);
  if (strExt.IsEmpty() || FindExact(*cache.pNames, strExt) >= 0) return;
  if (FindExact(*cache.pRegistered, strExt) < 0) return;
  SHFILEINFO info = {};
  // By the name alone: no file is touched.
  ::SHGetFileInfo(strExt, FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                  SHGFI_USEFILEATTRIBUTES | SHGFI_ICON | SHGFI_SMALLICON);
  if (!info.hIcon) return;
  // The name and the image go in together, so that index and position stay equal.
  if (cache.pImages->Add(info.hIcon) >= 0) cache.pNames->Add(strExt);
  ::DestroyIcon(info.hIcon);
}

void BuildExtensionIconCache(CImageList& images, CStringArray& names, CStringArray& registered) {
  names.RemoveAll();
  registered.RemoveAll();
  names.Add("");
  names.Add("");
  registered.Add("");
  registered.Add("");
  char szName[261];
  for (DWORD nIndex = 0;; ++nIndex) {
    DWORD nLength = sizeof(szName);
    if (::RegEnumKeyEx(HKEY_CLASSES_ROOT, nIndex, szName, &nLength, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
    if (szName[0] != '.') continue;
    CString strExt(szName);
    strExt.MakeLower();
    registered.Add(strExt);
  }
  images.Create(16, 16, ILC_COLOR32 | ILC_MASK, static_cast<int>(registered.GetSize()), 8);
  // The document and the closed folder; where shell32.dll's pictures are not to be
  // had, the shell's own for a file and a folder by attributes.
  const struct {
    int nIcon;
    DWORD dwAttributes;
  } firstImages[] = {{0, FILE_ATTRIBUTE_NORMAL}, {3, FILE_ATTRIBUTE_DIRECTORY}};
  for (const auto& first : firstImages) {
    HICON hSmall = NULL;
    if (::ExtractIconEx("shell32.dll", first.nIcon, NULL, &hSmall, 1) != 1 || !hSmall) {
      SHFILEINFO info = {};
      ::SHGetFileInfo("x", first.dwAttributes, &info, sizeof(info),
                      SHGFI_USEFILEATTRIBUTES | SHGFI_ICON | SHGFI_SMALLICON);
      hSmall = info.hIcon;
    }
    images.Add(hSmall);
    if (hSmall) ::DestroyIcon(hSmall);
  }
}
