/*
 * Turns an entry name from the file system layer into the bytes an archive stores. RealName
 * converts the name piece by piece with WinNameToPosix. UnicodeName also brings every '/' level to
 * UTF-8. Cp932Name builds on UnicodeName and falls back to RealName.
 */
#include "StoredName.h"

#include "win/paths.h"
#include "win/text.h"

namespace writer {

namespace {

const char kBackslashStandIn[] = "\xEF\x81\x9C";  // U+F05C

}  // namespace

std::string RealName(const CString& strEntryName, BackslashRule rule) {
  const std::string strName(static_cast<LPCTSTR>(strEntryName), strEntryName.GetLength());
  if (rule == kBackslashIsCharacter) return bfwin::WinNameToPosix(strName);
  const std::string strStandIn = kBackslashStandIn;
  std::string strReal;
  size_t nFrom = 0;
  for (size_t nAt; (nAt = strName.find(strStandIn, nFrom)) != std::string::npos; nFrom = nAt + strStandIn.size())
    strReal += bfwin::WinNameToPosix(strName.substr(nFrom, nAt - nFrom)) + strStandIn;
  return strReal + bfwin::WinNameToPosix(strName.substr(nFrom));
}

BOOL UnicodeName(const CString& strEntryName, BackslashRule rule, std::string* pName) {
  const std::string strName(static_cast<LPCTSTR>(strEntryName), strEntryName.GetLength());
  // Level by level: a folder in UTF-8 may hold a file named in code page 932,
  // whose trail bytes the file system layer took for '\' and stood in for.
  std::string strUnicode;
  size_t nFrom = 0;
  for (;;) {
    const size_t nSlash = strName.find('/', nFrom);
    const std::string strLevel =
        bfwin::WinNameToPosix(strName.substr(nFrom, nSlash == std::string::npos ? std::string::npos : nSlash - nFrom));
    std::string strText;
    if (bfwin::IsValidUtf8(strLevel))
      strText = strLevel;
    else if (!bfwin::Cp932ToUtf8(strLevel, &strText))
      return FALSE;
    for (char c : strText) {
      if (c == '\\' && rule == kBackslashSeparates)
        strUnicode += kBackslashStandIn;
      else
        strUnicode += c;
    }
    if (nSlash == std::string::npos) break;
    strUnicode += '/';
    nFrom = nSlash + 1;
  }
  *pName = strUnicode;
  return TRUE;
}

std::string Cp932Name(const CString& strEntryName, BackslashRule rule, NameBytes* pBytes) {
  NameBytes nBytes = kNameDiskBytes;
  std::string strName;
  if (!UnicodeName(strEntryName, rule, &strName)) {
    strName = RealName(strEntryName, rule);
  } else {
    std::string strCp932;
    nBytes = bfwin::Utf8ToCp932(strName, &strCp932) ? kNameCp932 : kNameUtf8;
    // The name is in code page 932 when the whole name fits it, else it is the UTF-8 already
    // built.
    if (nBytes == kNameCp932) strName.swap(strCp932);
  }
  if (pBytes) *pBytes = nBytes;
  return strName;
}

}  // namespace writer
