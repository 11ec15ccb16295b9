#include "UnLzh.h"

#include <afxwin.h>

#include <climits>
#include <cstring>

#include "../ArchiveLister.h"
#include "FileTimes.h"
#include "PathNames.h"
#include "lha/LhaDecoder.h"
#include "win/text.h"
#include "UiText.h"
#include "resource.h"

namespace {

const ULONGLONG kSizeLimit = 1ull << 31;

const UINT kLimitMessage = IDS_LZH_SIZE_LIMIT;
// The log names the stored entry.
const ReaderFormat kFormat = {IDS_LZH_CAPTION_ALL, IDS_LZH_CAPTION_SELECTED, IDS_LZH_CAPTION_OPEN, "/\\", TRUE, FALSE};

const DWORD kKeptAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// The packed data of one entry, never more, counted off the progress as it is read.
class CEntryInStream : public CByteSource {
public:
  CEntryInStream(CArchiveInput& input, ULONGLONG nLength, std::atomic<ULONGLONG>& remaining)
      : m_input(input), m_nLeft(nLength), m_remaining(remaining) {}
  size_t Read(void* pBuffer, size_t nLength) override {
    if (nLength > m_nLeft) nLength = static_cast<size_t>(m_nLeft);
    const size_t nRead = m_input.Read(pBuffer, nLength);
    m_nLeft -= nRead;
    CountDown(m_remaining, nRead);
    return nRead;
  }

private:
  CArchiveInput& m_input;
  ULONGLONG m_nLeft;
  std::atomic<ULONGLONG>& m_remaining;
};

// The file being written; the stop button ends the decoding at its next write.
class CEntryOutStream : public CByteSink {
public:
  CEntryOutStream(CEntryOutput& output, const CRunContext* pContext) : m_output(output), m_pContext(pContext) {}
  size_t Write(const void* pBuffer, size_t nLength) override {
    if (m_pContext && m_pContext->IsStopRequested()) {
      m_bStopped = TRUE;
      return 0;
    }
    return m_output.Write(pBuffer, nLength) ? nLength : 0;
  }
  BOOL m_bStopped = FALSE;

private:
  CEntryOutput& m_output;
  const CRunContext* m_pContext;
};

// The name in the code page its header names: a name said to be code page 932 is
// read so even where its bytes would pass for UTF-8.
std::string NameOf(const lzhfmt::Header& header) {
  std::string strName;
  if (header.nCodePage == lzhfmt::kCodePage932 && bfwin::Cp932ToUtf8(header.path, &strName)) return strName;
  return bfwin::NameFromArchive(header.path, header.nCodePage == lzhfmt::kCodePageUtf8);
}

// Level 2 keeps Unix seconds, the others the local DOS date and time.
BOOL TimeOf(const lzhfmt::Header& header, FILETIME* pTime) {
  if (header.nLevel >= 2) {
    *pTime = FileTimeOfUnix(header.nTime);
    return TRUE;
  }
  FILETIME ftLocal;
  return ::DosDateTimeToFileTime(HIWORD(header.nTime), LOWORD(header.nTime), &ftLocal) &&
         ::LocalFileTimeToFileTime(&ftLocal, pTime);
}

}  // namespace

CUnLzh::CUnLzh()
    : CExtractRun(kFormat),
      m_nFirstHeader(0),
      m_bStartDamaged(FALSE),
      m_bLink(FALSE),
      m_nWalkEnd(lzhfmt::kEndMark),
      m_bLarcOnly(FALSE) {}

CUnLzh::~CUnLzh() { EndRun(); }

// ---------------------------------------------------------------------------
// The header walk.

BOOL CUnLzh::FindFirstHeader() {
  const LONGLONG nFirst = lzhfmt::FindFirstHeader(m_input);
  if (nFirst < 0) return FALSE;
  m_nFirstHeader = static_cast<ULONGLONG>(nFirst);
  m_bStartDamaged = lzhfmt::StartsWithDamagedHeader(m_input, m_nFirstHeader);
  m_input.Seek(m_nFirstHeader);
  return TRUE;
}

BOOL CUnLzh::NextEntry() {
  const BOOL bFirst = m_input.Tell() == m_nFirstHeader;
  if (!lzhfmt::ReadHeader(m_input, m_header)) {
    m_nWalkEnd = lzhfmt::WalkEndAt(m_input, m_header.nOffset);
    if (bFirst) m_bLarcOnly = FALSE;
    return FALSE;
  }
  m_bLarcOnly = (bFirst || m_bLarcOnly) && lzhfmt::IsLarcMethod(m_header);
  CString& strName = m_entry.strName;
  strName = NameOf(m_header).c_str();
  // Unix writers keep a symbolic link as a folder entry named "link|target"; an
  // entry their mode calls a link is one, with its target or without.
  m_bLink = lzhfmt::IsUnixLink(m_header);
  const int nBar = strName.Find('|');
  if ((m_bLink || lzhfmt::IsFolderMethod(m_header)) && nBar >= 0) {
    m_bLink = TRUE;
    strName = strName.Left(nBar);
  }
  m_entry.nKind = m_bLink                               ? ReaderEntry::kLink
                  : lzhfmt::IsFolderMethod(m_header) ? ReaderEntry::kFolder
                                                     : ReaderEntry::kFile;
  m_entry.nCounted = m_header.nPackedSize;
  m_entry.strLevel = m_header.szMethod;
  // A folder takes its time once the run has written what it holds.
  m_entry.bHasTime = m_entry.nKind == ReaderEntry::kFolder && TimeOf(m_header, &m_entry.ftTime);
  return TRUE;
}

void CUnLzh::SkipData(BOOL bCountDown) {
  m_input.Seek(m_header.nDataStart + m_header.nPackedSize);
  if (bCountDown) CountDown(m_nRemaining, m_header.nPackedSize);
}

PrescanResult CUnLzh::Prescan() {
  // The progress counts the archive behind its stub.
  m_nTotal = m_input.GetLength() - m_nFirstHeader;
  CPrescanWalk walk;
  while (NextEntry()) {
    AddToPrescan(walk);
    SkipData(FALSE);
  }
  const PrescanResult result = walk.Finish(Options());
  m_input.Seek(m_nFirstHeader);
  return result;
}

BOOL CUnLzh::RestartWalk() { return m_input.Seek(m_nFirstHeader); }

void CUnLzh::WalkEnded(BOOL) {
  // A header that fails its checks stops the walk, and what lies beyond it stays
  // unread; an archive without its end mark may have lost entries after the last; the
  // walk of one whose first header is damaged began at the second. LArc ends its
  // archives without the mark: one of its methods alone ends at the file's end.
  const BOOL bEndsWell = m_nWalkEnd == lzhfmt::kEndMark || (m_nWalkEnd == lzhfmt::kEndMissing && m_bLarcOnly);
  if (!bEndsWell || m_bStartDamaged) AppendErrorLog(UiText(kLogDamaged) + m_strArchiveName + "\r\n");
}

CString CUnLzh::TargetOf(const CString& strName, BOOL bFlat) {
  return bFlat ? GetFileName(Backslashed(strName)) : strName;
}

// ---------------------------------------------------------------------------
// The runs.

BOOL CUnLzh::OpenArchive(const CString& strPath) {
  if (!OpenWithLimit(strPath, kSizeLimit, UiText(kLimitMessage))) return FALSE;
  if (!FindFirstHeader()) {
    AfxMessageBox(UiText(kReaderOpenFailed), MB_OK);
    m_input.Close();
    return FALSE;
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// One entry.

CExtractRun::Admission CUnLzh::AdmitEntry(const CString& strTarget) {
  // Written under the part before the NUL it would be another file than the one named.
  if (m_header.bNulInName) {
    AppendErrorLog(UiText(kLogNulName) + m_entry.strName + "\r\n");
    return kPassOver;
  }
  // A folder entry without a name (some writers keep "." so) is the destination itself.
  if (strTarget.IsEmpty()) return kNothingToWrite;
  return m_bLink ? RefuseLink(strTarget) : kAdmit;
}

CExtractRun::DataResult CUnLzh::ReadData(const CString&) {
  // The decoder takes int sizes: an entry beyond them is damage in an archive below 2 GB.
  const ULONGLONG nInFile = m_input.GetLength() > m_header.nDataStart ? m_input.GetLength() - m_header.nDataStart : 0;
  const ULONGLONG nPacked = m_header.nPackedSize < nInFile ? m_header.nPackedSize : nInFile;
  const int nSize = m_header.nSize <= INT_MAX ? static_cast<int>(m_header.nSize) : -1;
  CEntryInStream in(m_input, nPacked, m_nRemaining);
  CEntryOutStream out(m_output, m_pContext);
  CLhaDecoder decoder;
  decoder.Init(0, 0, NULL, static_cast<int>(nPacked));
  const int nResult =
      decoder.Decode(GetLzhMethodIndex(m_header.szMethod), &in, static_cast<int>(nPacked), &out, nSize);
  SkipData(FALSE);
  if (out.m_bStopped) return kDataStopped;
  if (nResult == LHA_DECODE_WRITE_FAILED) return kDataWriteFailed;
  // Damaged data keeps what was decoded, marked by the CRC line.
  const BOOL bDamaged = nResult != LHA_DECODE_OK && nResult != LHA_DECODE_UNKNOWN_METHOD;
  const BOOL bCrcFails = m_header.bHasCrc && decoder.GetCrc() != m_header.nCrc;
  return bDamaged || bCrcFails ? kDataCheckFailed : kDataWritten;
}

void CUnLzh::EntryWritten(const CString& strPath) {
  if (m_header.nLevel >= 2)
    SetFileTimeUnix(strPath, m_header.nTime);
  else
    SetFileTimeDos(strPath, HIWORD(m_header.nTime), LOWORD(m_header.nTime));
  ::SetFileAttributes(strPath, m_header.nAttribute & kKeptAttributes);
}

// ---------------------------------------------------------------------------
// Listing.

BOOL CUnLzh::ListArchive(LPCTSTR lpszPath, LzhListing& listing) {
  if (!m_input.Open(lpszPath)) return FALSE;
  if (!FindFirstHeader()) {
    m_input.Close();
    return FALSE;
  }
  static const char* const methods[] = {"-lh0-", "-lh1-", "-lh2-", "-lh3-", "-lh4-", "-lh5-",
                                        "-lh6-", "-lh7-", "-lzs-", "-lz4-", "-lz5-", "-lhd-"};
  const int nMethods = sizeof(methods) / sizeof(methods[0]);
  WalkListed([&] {
    LzhListing::Entry entry;
    entry.nSize = m_header.nSize;
    entry.nPackedSize = m_header.nPackedSize;
    entry.nTime = m_header.nTime;
    entry.strName = (lzhfmt::IsFolderMethod(m_header) ? "d" : "f") + m_entry.strName;
    listing.entries.push_back(entry);
    for (int k = 0; k < nMethods; ++k)
      if (memcmp(m_header.szMethod, methods[k], 5) == 0) listing.nMethodSet |= 1u << k;
    listing.nLevelSet |= 1u << m_header.nLevel;
    listing.nTotalSize += m_header.nSize;
    listing.nTotalPacked += m_header.nPackedSize;
  });
  for (int k = 0; k < nMethods; ++k) {
    if (!(listing.nMethodSet & (1u << k))) continue;
    if (!listing.strMethods.IsEmpty()) listing.strMethods += "/";
    listing.strMethods += methods[k];
  }
  listing.strLevels = "Header Level ";
  for (int nLevel = 0; nLevel < 4; ++nLevel) {
    if (!(listing.nLevelSet & (1u << nLevel))) continue;
    if (listing.strLevels.Right(1) != " ") listing.strLevels += "/";
    CString strLevel;
    strLevel.Format("%d", nLevel);
    listing.strLevels += strLevel;
  }
  listing.bUnixTime = (listing.nLevelSet & 0xC) != 0;
  return TRUE;
}

void CUnLzh::ListEntries(IArchiveListSink& sink, const ExtractRequest& request, CRunContext& context) {
  UseRequest(request, context);
  CArchiveLister lister(sink);
  LzhListing listing;
  if (!StartListing(lister, [&](LPCTSTR lpszPath) { return ListArchive(lpszPath, listing); }, UiText(kReaderOpenFailed)))
    return;
  for (const LzhListing::Entry& entry : listing.entries)
    lister.Add(entry.strName, entry.nSize, entry.nPackedSize, entry.nTime);
  lister.SetTotals(listing.nTotalSize, listing.nTotalPacked);
  lister.SetTimesAreUnix(listing.bUnixTime);
  lister.SetMethods(listing.strMethods);
  lister.SetVersion(listing.strLevels);
  // The note first; the entries' count and total then follow on the info line.
  if (listing.nLevelSet & 0x8) lister.Unlistable(kUnlistableLzhLevel3);
  lister.Listed();
}
