/*
 * Treats a gzip file as an archive holding a single entry. ReadHeader reads a lookahead buffer,
 * parses it, and keeps the method, the time and an output name taken from the stored name or the
 * archive's name. NewStream gives the run a gzip decoding stream. ListEntry reads the size from
 * the file's last four bytes instead of decoding anything.
 */
#include "UnGzip.h"

#include <afxwin.h>

#include <algorithm>
#include <vector>

#include "PathNames.h"
#include "win/text.h"
#include "UiText.h"
#include "resource.h"

namespace {

// The log names the file written; a selected-entry run's caption numbers the archive.
const ReaderFormat kFormat = {IDS_GZIP_CAPTION_ALL, IDS_GZIP_CAPTION_SELECTED, IDS_GZIP_CAPTION_OPEN, "/\\", FALSE, TRUE,
                              FALSE, TRUE};
const UINT kLimitMessage = IDS_GZIP_SIZE_LIMIT;
const UINT kHeaderFailed = IDS_GZIP_HEADER_FAILED;

// A stored name is only ever a file name in the destination: folders it names,
// drives and the names "." and ".." are not taken.
CString PlainFileName(const std::string& strStored) {
  CString strName = bfwin::NameFromArchive(strStored, false).c_str();
  // Cuts after whichever of '/' or '\' comes last: "a/b\c.txt" gives "c.txt".
  const int nCut = strName.FindOneOf("/\\") >= 0 ? std::max(strName.ReverseFind('/'), strName.ReverseFind('\\')) : -1;
  strName = strName.Mid(nCut + 1);
  // A ':' would let the name reach a drive or stream, so a name such as "C:x" is refused and the
  // archive's name is used.
  if (strName.IsEmpty() || strName == "." || strName == ".." || strName.Find(':') >= 0) return "";
  return strName;
}

}  // namespace

CUnGzip::CUnGzip() : COneFileFormat(kFormat, kLimitMessage), m_nMethod(0) {}

CString CUnGzip::OutputName(const GzipHeader& header, const CString& strArchiveName) {
  if (header.bHasName) {
    const CString strStored = PlainFileName(header.strName);
    if (!strStored.IsEmpty()) return strStored;
  }
  const CString strFile = GetFileName(strArchiveName);
  const int nDot = strFile.ReverseFind('.');
  // nDot > 0 keeps a bare ".gz" whole, giving ".gz_extracted". Only "gz" and "GZ" are cut; "x.Gz"
  // gives "x.Gz_extracted".
  if (nDot > 0 && (strFile.Mid(nDot + 1) == "gz" || strFile.Mid(nDot + 1) == "GZ")) return strFile.Left(nDot);
  return strFile + "_extracted";
}

BOOL CUnGzip::ReadHeader(const CString& strShownName) {
  std::vector<unsigned char> head(gzipfmt::kHeaderLookahead);
  const size_t nRead = m_input.Read(head.data(), head.size());
  GzipHeader header;
  // The parse is checked before the magic, so input too short or unparsable gets the header
  // message even when it is not gzip at all.
  if (nRead < gzipfmt::kFixedHeaderSize || !gzipfmt::ParseHeader(head.data(), nRead, &header)) {
    AfxMessageBox(UiText(kHeaderFailed), MB_OK);
    return FALSE;
  }
  if (!gzipfmt::HasMagic(head.data(), nRead)) {
    AfxMessageBox(UiText(kReaderOpenFailed), MB_OK);
    return FALSE;
  }
  m_nMethod = header.nMethod;
  m_nTime = header.nTime;
  m_strEntryName = OutputName(header, strShownName);
  return TRUE;
}

CDecodeStream* CUnGzip::NewStream() { return new CGzipStream(m_input); }

CString CUnGzip::LevelText() { return gzipfmt::MethodName(m_nMethod); }

void CUnGzip::ListEntry(TarListing& listing) {
  const ULONGLONG nLength = m_input.GetLength();
  // The last member's length modulo 4 GiB, as the trailer keeps it.
  unsigned char trailer[4] = {0, 0, 0, 0};
  if (nLength >= 4 && m_input.Seek(nLength - 4)) m_input.Read(trailer, 4);
  // Little-endian: the bytes 00 00 01 00 give 65536. If the file is under four bytes or the seek
  // fails, the zeros stay and the size is 0.
  const ULONGLONG nSize = trailer[0] | (trailer[1] << 8) | (trailer[2] << 16) | (static_cast<ULONGLONG>(trailer[3]) << 24);
  TarListing::Entry entry;
  entry.strName = "f" + m_strEntryName;
  entry.nSize = nSize;
  entry.nPackedSize = nLength;
  entry.nTime = m_nTime;
  listing.entries.push_back(entry);
  listing.nTotalSize = nSize;
  listing.nTotalPacked = nLength;
  listing.strInfo = gzipfmt::MethodName(m_nMethod);
}
