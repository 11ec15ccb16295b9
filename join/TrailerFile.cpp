#include "TrailerFile.h"

#include <vector>

namespace {

// A joining folder's names are Windows names: longer ones, or ones with a
// character Windows refuses, came from no split.
const size_t kMaxNameBytes = 1040;

BOOL IsWindowsFileName(const CString& strName) {
  return strName.FindOneOf("*?\"<>|") < 0 && strName.GetLength() < static_cast<int>(kMaxNameBytes);
}

}  // namespace

BOOL TrailerNameToProgram(const std::string& strName, CString* pstrName) {
  std::string strUtf8;
  if (!divide::TrailerNameToUtf8(strName, &strUtf8) || !divide::IsPlainFileName(strUtf8)) return FALSE;
  const CString strResult(strUtf8.c_str());
  if (!IsWindowsFileName(strResult)) return FALSE;
  *pstrName = strResult;
  return TRUE;
}

TrailerStatus ReadTrailerFile(LPCTSTR lpszPath, ULONGLONG nImageSize, divide::DivideTrailer* pTrailer) {
  CFile file;
  if (!file.Open(lpszPath, CFile::modeRead | CFile::shareDenyNone)) return kTrailerOpenFailed;
  try {
    const ULONGLONG nLength = file.GetLength();
    if (nImageSize == 0 || nLength <= nImageSize) return kTrailerMissing;
    const ULONGLONG nRest = nLength - nImageSize;
    file.Seek(static_cast<LONGLONG>(nImageSize), CFile::begin);
    unsigned char head[divide::kTrailerHeadFixedSize];
    if (nRest < sizeof head || file.Read(head, sizeof head) != sizeof head) return kTrailerDamaged;
    // Never more than the count can need: two names, the CRCs and the times.
    // The count is checked against the bytes really there before any of it
    // is allocated, so a hostile count cannot ask for memory the file lacks.
    const int32_t nCount = static_cast<int32_t>(divide::ReadLittleEndian(head, 4));
    if (nCount < 0) return kTrailerDamaged;
    const ULONGLONG nCrcBytes = 2 * (static_cast<ULONGLONG>(nCount) + 1) + divide::kTrailerTimesSize;
    if (nCrcBytes > nRest) return kTrailerDamaged;
    const ULONGLONG nWanted = sizeof head + 2 * kMaxNameBytes + nCrcBytes;
    const size_t nTake = static_cast<size_t>(nRest < nWanted ? nRest : nWanted);
    std::vector<unsigned char> bytes(nTake);
    memcpy(bytes.data(), head, sizeof head);
    size_t nHave = sizeof head;
    while (nHave < nTake) {
      const UINT nChunk = static_cast<UINT>(nTake - nHave < (1u << 30) ? nTake - nHave : (1u << 30));
      const UINT nRead = file.Read(bytes.data() + nHave, nChunk);
      if (nRead == 0) return kTrailerDamaged;
      nHave += nRead;
    }
    divide::DivideTrailer trailer;
    if (!divide::ReadDivideTrailer(bytes.data(), bytes.size(), &trailer)) return kTrailerDamaged;
    CString strSource, strBase;
    if (!TrailerNameToProgram(trailer.strSourceName, &strSource) ||
        !TrailerNameToProgram(trailer.strPieceBase, &strBase))
      return kTrailerDamaged;
    trailer.strSourceName = static_cast<LPCTSTR>(strSource);
    trailer.strPieceBase = static_cast<LPCTSTR>(strBase);
    *pTrailer = trailer;
    return kTrailerRead;
  } catch (CFileException* e) {
    e->Delete();
    return kTrailerDamaged;
  }
}

CString FormatThousands(ULONGLONG nValue) {
  CString strDigits;
  strDigits.Format("%llu", nValue);
  CString strResult;
  const int nLength = strDigits.GetLength();
  for (int i = 0; i < nLength; ++i) {
    if (i > 0 && (nLength - i) % 3 == 0) strResult += ',';
    strResult += strDigits[i];
  }
  return strResult;
}

CString FolderOf(const CString& strPath) {
  // UTF-8 trail bytes never equal '\\', so the last one is found byte by byte.
  const int nSlash = strPath.ReverseFind('\\');
  return nSlash < 0 ? CString() : strPath.Left(nSlash + 1);
}
