/*
 * Reads the version resource of an executable or DLL into labelled rows and extracts its first
 * icon. ReadVersionRows sizes a buffer, fills it from the file and hands it to
 * VersionRowsFromBlock. That function takes the first language and code page pair of the
 * translation table and queries each key of a fixed table in turn, skipping values that are absent
 * or empty.
 */
#include "VersionRows.h"

#include <shellapi.h>

#include "UiText.h"
#include "resource.h"
#include "win/resource.h"

namespace {

struct VersionKey {
  LPCTSTR lpszKey;
  UINT nLabelID;
};

// The table's order is the rows' order; each key names its label's string resource.
const VersionKey kVersionKeys[] = {
    {"CompanyName", IDS_VERSION_COMPANY_NAME}, {"FileDescription", IDS_VERSION_FILE_DESCRIPTION},
    {"FileVersion", IDS_VERSION_FILE_VERSION}, {"InternalName", IDS_VERSION_INTERNAL_NAME},
    {"LegalCopyright", IDS_VERSION_LEGAL_COPYRIGHT}, {"OriginalFilename", IDS_VERSION_ORIGINAL_FILENAME},
    {"ProductName", IDS_VERSION_PRODUCT_NAME}, {"ProductVersion", IDS_VERSION_PRODUCT_VERSION},
    {"Comments", IDS_VERSION_COMMENTS}, {"LegalTrademarks", IDS_VERSION_LEGAL_TRADEMARKS},
    {"PrivateBuild", IDS_VERSION_PRIVATE_BUILD}, {"SpecialBuild", IDS_VERSION_SPECIAL_BUILD},
};

// The list shows at most this many bytes of a value.
constexpr UINT kMaxValueBytes = 1023;

}  // namespace

std::vector<VersionRow> VersionRowsFromBlock(const void* pBlock) {
  std::vector<VersionRow> rows;
  LPVOID pTranslation = nullptr;
  UINT nLength = 0;
  if (!pBlock || !VerQueryValue(pBlock, "\\VarFileInfo\\Translation", &pTranslation, &nLength) || nLength < 4)
    return rows;
  const BYTE* p = static_cast<const BYTE*>(pTranslation);
  // Two little-endian words, language then code page: bytes 09 04 E4 04 give 0x0409 and 0x04E4,
  // queried as "040904e4".
  const unsigned nLanguage = p[0] | (p[1] << 8), nCodePage = p[2] | (p[3] << 8);
  for (const VersionKey& key : kVersionKeys) {
    CString strQuery;
    strQuery.Format("\\StringFileInfo\\%04x%04x\\%s", nLanguage, nCodePage, key.lpszKey);
    LPVOID pValue = nullptr;
    UINT nValue = 0;
    if (!VerQueryValue(pBlock, strQuery, &pValue, &nValue) || nValue == 0) continue;
    const char* psz = static_cast<const char*>(pValue);
    size_t nBytes = 0;
    while (nBytes < nValue && nBytes < kMaxValueBytes && psz[nBytes] != '\0') ++nBytes;
    if (nBytes == 0) continue;
    rows.push_back(VersionRow{UiText(key.nLabelID), CString(psz, static_cast<int>(nBytes))});
  }
  return rows;
}

std::vector<VersionRow> ReadVersionRows(LPCTSTR lpszPath) {
  DWORD dwHandle = 0;
  const DWORD dwSize = GetFileVersionInfoSize(lpszPath, &dwHandle);
  // Zero means no version resource or a failure; either gives no rows.
  if (dwSize == 0) return {};
  std::vector<BYTE> block(dwSize);
  if (!GetFileVersionInfo(lpszPath, dwHandle, dwSize, block.data())) return {};
  return VersionRowsFromBlock(block.data());
}

HICON ExtractVersionIcon(LPCTSTR lpszPath) {
  HICON hIcon = ExtractIcon(nullptr, lpszPath, 0);
  // ExtractIcon's "no icons in the file" is 1 when counting; here a plain NULL.
  return reinterpret_cast<UINT_PTR>(hIcon) <= 1 ? nullptr : hIcon;
}
