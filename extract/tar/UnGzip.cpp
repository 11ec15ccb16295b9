#include "UnGzip.h"

#include <afxwin.h>

#include <algorithm>
#include <vector>

#include "BrineFarrowApp.h"
#include "win/text.h"

namespace {

const CSingleFileReader::Texts kTexts = {
    "[GZIP形式 解凍] ", "[GZIP形式 単解凍] ", "[GZIP形式内オープン] ",
    "現バージョンでは2GB以上のGZIP形式の解凍には対応していません。"};
const char kHeaderFailed[] = "ヘッダ読み込みに失敗しました。";

// A stored name is only ever a file name in the destination: folders it names,
// drives and the names "." and ".." are not taken.
CString PlainFileName(const std::string& strStored) {
  CString strName = bfwin::NameFromArchive(strStored, false).c_str();
  const int nCut = strName.FindOneOf("/\\") >= 0 ? std::max(strName.ReverseFind('/'), strName.ReverseFind('\\')) : -1;
  strName = strName.Mid(nCut + 1);
  if (strName.IsEmpty() || strName == "." || strName == ".." || strName.Find(':') >= 0) return "";
  return strName;
}

}  // namespace

CUnGzip::CUnGzip() : CSingleFileReader(kTexts), m_nMethod(0) {}

CString CUnGzip::OutputName(const GzipHeader& header, const CString& strArchiveName) {
  if (header.bHasName) {
    const CString strStored = PlainFileName(header.strName);
    if (!strStored.IsEmpty()) return strStored;
  }
  const CString strFile = theApp.m_fileUtil.GetFileName(strArchiveName);
  const int nDot = strFile.ReverseFind('.');
  if (nDot > 0 && (strFile.Mid(nDot + 1) == "gz" || strFile.Mid(nDot + 1) == "GZ")) return strFile.Left(nDot);
  return strFile + "_extracted";
}

BOOL CUnGzip::ReadHeaderFrom(CArchiveInput& input, GzipHeader* pHeader) {
  std::vector<unsigned char> head(gzipfmt::kHeaderLookahead);
  const size_t nRead = input.Read(head.data(), head.size());
  if (nRead < gzipfmt::kFixedHeaderSize || !gzipfmt::ParseHeader(head.data(), nRead, pHeader)) {
    AfxMessageBox(kHeaderFailed, MB_OK);
    return FALSE;
  }
  if (!gzipfmt::HasMagic(head.data(), nRead)) {
    AfxMessageBox(kReaderOpenFailed, MB_OK);
    return FALSE;
  }
  return TRUE;
}

BOOL CUnGzip::ReadHeader(const CString& strArchiveName) {
  GzipHeader header;
  if (!ReadHeaderFrom(m_input, &header)) return FALSE;
  m_nMethod = header.nMethod;
  m_nTime = header.nTime;
  m_strEntryName = OutputName(header, strArchiveName);
  return TRUE;
}

CDecodeStream* CUnGzip::NewStream() { return new CGzipStream(m_input); }

CString CUnGzip::LevelText() { return gzipfmt::MethodName(m_nMethod); }

BOOL CUnGzip::ListArchive(LPCTSTR lpszPath, const CString& strShownName, TarListing& listing) {
  CArchiveInput input;
  if (!input.Open(lpszPath)) return FALSE;
  const ULONGLONG nLength = input.GetLength();
  // The last member's length modulo 4 GiB, as the trailer keeps it.
  unsigned char trailer[4] = {0, 0, 0, 0};
  if (nLength >= 4 && input.Seek(nLength - 4)) input.Read(trailer, 4);
  const ULONGLONG nSize = trailer[0] | (trailer[1] << 8) | (trailer[2] << 16) | (static_cast<ULONGLONG>(trailer[3]) << 24);
  input.Seek(0);
  GzipHeader header;
  if (!ReadHeaderFrom(input, &header)) return FALSE;
  TarListing::Entry entry;
  entry.strName = "f" + OutputName(header, strShownName);
  entry.nSize = nSize;
  entry.nPackedSize = nLength;
  entry.nTime = header.nTime;
  listing.entries.push_back(entry);
  listing.nTotalSize = nSize;
  listing.nTotalPacked = nLength;
  listing.strInfo = gzipfmt::MethodName(header.nMethod);
  return TRUE;
}
