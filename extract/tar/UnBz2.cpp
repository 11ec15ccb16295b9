#include "UnBz2.h"

#include <afxwin.h>

#include <vector>

#include "BrineFarrowApp.h"
#include "Bzip2Stream.h"
#include "ParallelBzip2Stream.h"

namespace {

const CSingleFileReader::Texts kTexts = {
    "[BZIP2形式 解凍] ", "[BZIP2形式 単解凍] ", "[BZIP2形式内オープン] ",
    "現バージョンでは2GB以上のBZIP2形式の解凍には対応していません。"};
const size_t kListPiece = 1 << 20;

ULONGLONG UnixTimeOf(const FILETIME& ft) {
  const ULONGLONG n = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  const ULONGLONG kEpoch = 116444736000000000ull;
  return n > kEpoch ? (n - kEpoch) / 10000000ull : 0;
}

}  // namespace

CUnBz2::CUnBz2() : CSingleFileReader(kTexts), m_nBlockLevel(0) {}

CString CUnBz2::OutputName(const CString& strArchiveName) {
  const CString strFile = theApp.m_fileUtil.GetFileName(strArchiveName);
  const int nDot = strFile.ReverseFind('.');
  const CString strName = nDot < 0 ? CString() : strFile.Left(nDot);
  return strName.IsEmpty() ? strFile + "_extracted" : strName;
}

BOOL CUnBz2::ReadHeader(const CString& strArchiveName) {
  unsigned char head[4];
  m_nBlockLevel = bzip2fmt::BlockLevel(head, m_input.Read(head, sizeof(head)));
  m_strEntryName = OutputName(strArchiveName);
  return TRUE;
}

CDecodeStream* CUnBz2::NewStream() { return new CParallelBzip2Stream(m_input); }

BOOL CUnBz2::ListArchive(LPCTSTR lpszPath, const CString& strShownName, TarListing& listing) {
  CArchiveInput input;
  if (!input.Open(lpszPath)) return FALSE;
  unsigned char head[4];
  const int nBlockLevel = bzip2fmt::BlockLevel(head, input.Read(head, sizeof(head)));
  input.Seek(0);
  CParallelBzip2Stream stream(input);
  std::vector<unsigned char> buffer(kListPiece);
  ULONGLONG nSize = 0;
  size_t n;
  while ((n = stream.Read(buffer.data(), buffer.size())) > 0) nSize += n;
  TarListing::Entry entry;
  entry.strName = "f" + OutputName(strShownName);
  entry.nSize = nSize;
  entry.nPackedSize = input.GetLength();
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (::GetFileAttributesEx(lpszPath, GetFileExInfoStandard, &data))
    entry.nTime = static_cast<DWORD>(UnixTimeOf(data.ftLastWriteTime));
  listing.entries.push_back(entry);
  listing.nTotalSize = nSize;
  listing.nTotalPacked = input.GetLength();
  listing.strInfo.Format("%s %d", "Block Level", nBlockLevel);
  listing.bDamaged = stream.GetStatus() == CDecodeStream::kDamaged;
  return TRUE;
}
