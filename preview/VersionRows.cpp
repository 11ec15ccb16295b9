#include "VersionRows.h"

#include <vector>

#include "win/resource.h"

std::vector<std::pair<CString, CString>> ReadVersionRows(LPCTSTR lpszPath) {
  static const struct {
    LPCTSTR lpszKey;
    LPCTSTR lpszLabel;
  } kKeys[] = {
      {"CompanyName", "企業名"},      {"FileDescription", "説明"}, {"FileVersion", "FileVer"},
      {"InternalName", "内部名"},     {"LegalCopyright", "著作権"}, {"OriginalFilename", "正式名"},
      {"ProductName", "製品名"},      {"ProductVersion", "製品Ver"}, {"Comments", "ｺﾒﾝﾄ"},
      {"LegalTrademarks", "商標"},    {"PrivateBuild", "PBuild"},  {"SpecialBuild", "SBuild"},
  };
  std::vector<std::pair<CString, CString>> rows;
  DWORD dwHandle = 0;
  const DWORD dwSize = ::GetFileVersionInfoSize(lpszPath, &dwHandle);
  if (dwSize == 0) return rows;
  std::vector<BYTE> block(dwSize);
  if (!::GetFileVersionInfo(lpszPath, dwHandle, dwSize, block.data())) return rows;
  LPVOID pTranslation = NULL;
  UINT nLength = 0;
  if (!::VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &pTranslation, &nLength) || nLength < 4)
    return rows;
  const WORD* pPair = static_cast<const WORD*>(pTranslation);
  for (const auto& k : kKeys) {
    CString strQuery;
    strQuery.Format("\\StringFileInfo\\%04x%04x\\%s", pPair[0], pPair[1], k.lpszKey);
    LPVOID pValue = NULL;
    UINT nValue = 0;
    if (!::VerQueryValue(block.data(), strQuery, &pValue, &nValue) || nValue == 0) continue;
    CString strValue(static_cast<LPCTSTR>(pValue));
    if (strValue.IsEmpty()) continue;
    // At most 1,023 bytes, never cutting a character in two.
    if (strValue.GetLength() > 1023) {
      int n = 1023;
      while (n > 0 && (static_cast<BYTE>(strValue[n]) & 0xC0) == 0x80) n--;
      strValue = strValue.Left(n);
    }
    rows.emplace_back(k.lpszLabel, strValue);
  }
  return rows;
}
