/*
 * Treats a bzip2 file as an archive holding a single entry. ReadHeader takes the first four bytes
 * for the block level and names the entry after the archive. NewStream hands the run a parallel
 * decoding stream over the same input. ListEntry rewinds the input, decodes all of it to learn the
 * entry's size, and reports the archive file's own write time.
 */
#include "UnBz2.h"

#include <afxwin.h>

#include <vector>

#include "Bzip2Stream.h"
#include "ParallelBzip2Stream.h"
#include "PathNames.h"
#include "resource.h"

namespace {

// The log names the file written; a selected-entry run's caption numbers the archive.
const ReaderFormat kFormat = {IDS_BZIP2_CAPTION_ALL, IDS_BZIP2_CAPTION_SELECTED, IDS_BZIP2_CAPTION_OPEN, "/\\", FALSE, TRUE,
                              FALSE, TRUE};
const UINT kLimitMessage = IDS_BZIP2_SIZE_LIMIT;
const size_t kListPiece = 1 << 20;

ULONGLONG UnixTimeOf(const FILETIME& ft) {
  const ULONGLONG n = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  // FILETIME counts 100-nanosecond ticks from 1601; this is the tick count at 1970, and any
  // earlier time becomes 0.
  const ULONGLONG kEpoch = 116444736000000000ull;
  return n > kEpoch ? (n - kEpoch) / 10000000ull : 0;
}

}  // namespace

CUnBz2::CUnBz2() : COneFileFormat(kFormat, kLimitMessage), m_nBlockLevel(0) {}

CString CUnBz2::OutputName(const CString& strArchiveName) {
  const CString strFile = GetFileName(strArchiveName);
  const int nDot = strFile.ReverseFind('.');
  // "a.tar.bz2" gives "a.tar"; "a" gives "a_extracted"; ".bz2" gives an empty name, so it becomes
  // ".bz2_extracted".
  const CString strName = nDot < 0 ? CString() : strFile.Left(nDot);
  return strName.IsEmpty() ? strFile + "_extracted" : strName;
}

BOOL CUnBz2::ReadHeader(const CString& strShownName) {
  unsigned char head[4];
  // Fewer than four bytes may come back, and BlockLevel is given the count actually read.
  m_nBlockLevel = bzip2fmt::BlockLevel(head, m_input.Read(head, sizeof(head)));
  m_strEntryName = OutputName(strShownName);
  return TRUE;
}

CDecodeStream* CUnBz2::NewStream() { return new CParallelBzip2Stream(m_input); }

void CUnBz2::ListEntry(TarListing& listing) {
  m_input.Seek(0);
  CParallelBzip2Stream stream(m_input);
  std::vector<unsigned char> buffer(kListPiece);
  ULONGLONG nSize = 0;
  size_t n;
  while ((n = stream.Read(buffer.data(), buffer.size())) > 0) nSize += n;
  TarListing::Entry entry;
  entry.strName = "f" + m_strEntryName;
  entry.nSize = nSize;
  entry.nPackedSize = m_input.GetLength();
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (::GetFileAttributesEx(m_strListedPath, GetFileExInfoStandard, &data))
    entry.nTime = static_cast<DWORD>(UnixTimeOf(data.ftLastWriteTime));
  listing.entries.push_back(entry);
  listing.nTotalSize = nSize;
  listing.nTotalPacked = m_input.GetLength();
  listing.strInfo.Format("%s %d", "Block Level", m_nBlockLevel);
  // The decoding above doubles as the integrity check, so damage is reported from the same pass.
  listing.bDamaged = stream.GetStatus() == CDecodeStream::kDamaged;
}
