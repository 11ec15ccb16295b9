#include "TextDecoderRun.h"

#include <afxwin.h>

#include <algorithm>

#include "../ArchiveLister.h"
#include "BrineFarrowApp.h"
#include "text/TextFormat.h"
#include "UiText.h"
#include "resource.h"

namespace {

const UINT kOpenFailedSelected = IDS_DECODER_OPEN_FAILED;
const UINT kOpenFailedListing = IDS_READER_CANNOT_OPEN;
const UINT kMappingFailed = IDS_DECODER_MAPPING_FAILED;
const UINT kViewFailed = IDS_DECODER_VIEW_FAILED;
const UINT kUnmapFailed = IDS_DECODER_UNMAP_FAILED;
const char kMappingName[] = "SharedMemory";
const ULONGLONG kSizeLimit = 0x7FFFFFFF;

// Error-log line heads of the decoders alone.
const UINT kCrcLine = IDS_READER_LOG_CRC_FULL_WIDTH;
const UINT kHeaderCrcLine = IDS_DECODER_LOG_HEADER_CRC;
const UINT kTruncatedLine = IDS_DECODER_LOG_TRUNCATED;

const short kOpenIntoFolder = 2;
}  // namespace

CString PlainOutputName(const CString& strName) {
  CString strPlain = strName;
  for (int i = strPlain.GetLength() - 1; i >= 0; --i) {
    const char c = strPlain[i];
    if (c == '/' || c == '\\' || c == ':') {
      strPlain = strPlain.Mid(i + 1);
      break;
    }
  }
  if (strPlain == "." || strPlain == "..") return CString();
  return strPlain;
}

// Writes the decoded bytes of one file, counts the input down and notices the stop.
class CTextDecoderRun::CEntrySink : public CByteSink {
public:
  CEntrySink(CTextDecoderRun& run, CEntryOutput& output) : m_run(run), m_output(output) {}
  size_t Write(const void* pData, size_t nLength) override {
    if (m_run.IsStopped()) return 0;
    m_run.CountProgress();
    if (!m_output.Write(pData, nLength)) {
      m_bWriteFailed = TRUE;
      return 0;
    }
    return nLength;
  }
  BOOL m_bWriteFailed = FALSE;

private:
  CTextDecoderRun& m_run;
  CEntryOutput& m_output;
};

// Lets the view's pages go behind the walk: read once, they would otherwise stay in
// the working set to the end of the run. A walk going back (the second pass) reads
// them from the file again.
class CTextDecoderRun::CViewPages final : public textfmt::CViewWatcher {
public:
  CViewPages(const char* pView, HANDLE hFile) : m_pView(pView), m_pReleased(pView), m_hFile(hFile) {}
  void Passed(const char* p) override {
    if (p < m_pReleased) m_pReleased = m_pView;
    // The last stretch stays, for a walk that looks back over a line or a header.
    p -= kKeptBehind;
    if (p - m_pReleased < kKeptBehind) return;
    ::VirtualUnlock(const_cast<char*>(m_pReleased), static_cast<SIZE_T>(p - m_pReleased));
    m_pReleased = p;
  }
  // The view maps the whole file from its start, so view offsets are file offsets.
  size_t CopyOut(uint64_t nOffset, char* pBuffer, size_t nLength) override {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(nOffset);
    if (!::SetFilePointerEx(m_hFile, at, NULL, FILE_BEGIN)) return 0;
    size_t nDone = 0;
    while (nDone < nLength) {
      DWORD nRead = 0;
      const DWORD nAsk = static_cast<DWORD>(std::min<size_t>(nLength - nDone, 1u << 30));
      if (!::ReadFile(m_hFile, pBuffer + nDone, nAsk, &nRead, NULL) || nRead == 0) break;
      nDone += nRead;
    }
    return nDone;
  }

private:
  static const ptrdiff_t kKeptBehind = 1 << 20;
  const char* m_pView;
  const char* m_pReleased;
  HANDLE m_hFile;
};

CTextDecoderRun::CTextDecoderRun(textfmt::CTextFormat& format, const TextDecoderTexts& texts)
    : CExtractRun(texts.format), m_format(format), m_texts(texts) {}

// ---------------------------------------------------------------------------
// The input.

BOOL CTextDecoderRun::OpenInput(const CString& strPath, const char* pszOpenFailed, BOOL bSizeLimit) {
  m_hFile = ::CreateFile(strPath, GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (m_hFile == INVALID_HANDLE_VALUE) {
    AfxMessageBox(pszOpenFailed, MB_OK);
    return FALSE;
  }
  LARGE_INTEGER size;
  size.QuadPart = 0;
  ::GetFileSizeEx(m_hFile, &size);
  m_nLength = static_cast<ULONGLONG>(size.QuadPart);
  if (bSizeLimit && m_nLength > kSizeLimit) {
    AfxMessageBox(UiText(m_texts.nSizeLimit), MB_OK);
    CloseArchive();
    return FALSE;
  }
  // An empty file cannot be mapped: it fails here, as it always has.
  m_hMapping = ::CreateFileMapping(m_hFile, NULL, PAGE_READONLY, static_cast<DWORD>(m_nLength >> 32),
                                   static_cast<DWORD>(m_nLength), kMappingName);
  if (!m_hMapping) {
    AfxMessageBox(UiText(kMappingFailed), MB_OK);
    CloseArchive();
    return FALSE;
  }
  m_pView = static_cast<const char*>(::MapViewOfFile(m_hMapping, FILE_MAP_READ, 0, 0, 0));
  if (!m_pView) {
    AfxMessageBox(UiText(kViewFailed), MB_OK);
    CloseArchive();
    return FALSE;
  }
  m_format.SetView(m_pView, m_pView + m_nLength);
  m_pPages = new CViewPages(m_pView, m_hFile);
  m_format.SetWatcher(m_pPages);
  m_pCounted = m_pView;
  m_nFinds = m_nAdmitted = 0;
  m_bRestarted = FALSE;
  return TRUE;
}

void CTextDecoderRun::CloseArchive() {
  m_format.SetWatcher(NULL);
  delete m_pPages;
  m_pPages = NULL;
  if (m_pView && !::UnmapViewOfFile(m_pView)) {
    m_strResultFolder = "";
    AfxMessageBox(UiText(kUnmapFailed), MB_OK);
  }
  m_pView = NULL;
  if (m_hMapping) ::CloseHandle(m_hMapping);
  m_hMapping = NULL;
  if (m_hFile != INVALID_HANDLE_VALUE) ::CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
}

BOOL CTextDecoderRun::IsArchiveOpen() { return m_pView != NULL; }

int CTextDecoderRun::CountEntries() {
  int nCount = 0;
  m_format.Rewind();
  m_format.SetSearchByCopy(true);
  for (textfmt::FindResult found; (found = m_format.FindNext()) == textfmt::kFound || found == textfmt::kHeaderDamaged;)
    if (found == textfmt::kFound && !PlainOutputName(m_format.Name().c_str()).IsEmpty()) ++nCount;
  m_format.SetSearchByCopy(false);
  m_format.Rewind();
  return nCount;
}

void CTextDecoderRun::CountProgress() {
  const char* p = m_format.Cursor();
  if (m_pProgress && p > m_pCounted) CountDown(m_nRemaining, static_cast<ULONGLONG>(p - m_pCounted));
  m_pCounted = p;
}

void CTextDecoderRun::Log(const char* pszPrefix, const CString& strName) {
  AppendErrorLog(pszPrefix + strName + "\r\n");
}

void CTextDecoderRun::LogHeaderFailure(int nFind) {
  const CString strName = m_format.Name().empty() ? m_strArchiveName : CString(m_format.Name().c_str());
  if (nFind == textfmt::kHeaderCrcError) Log(UiText(kHeaderCrcLine), strName);
  if (nFind == textfmt::kHeaderTruncated) Log(UiText(kTruncatedLine), strName);
}

// ---------------------------------------------------------------------------
// The run's hooks.

BOOL CTextDecoderRun::OpenArchive(const CString& strPath) {
  return OpenInput(strPath, UiText(m_bSelectedRun ? kOpenFailedSelected : m_texts.nOpenFailed), TRUE);
}

BOOL CTextDecoderRun::RestartWalk() {
  m_format.Rewind();
  m_nFinds = 0;
  m_bRestarted = TRUE;
  return IsArchiveOpen();
}

PrescanResult CTextDecoderRun::CountedPrescan(int nEntries) {
  PrescanResult prescan;
  prescan.nEntries = nEntries;
  prescan.bOneItem = Options().bOneFolderCheck && Options().bOneFile && nEntries <= 1;
  return prescan;
}

PrescanResult CTextDecoderRun::Prescan() {
  m_nTotal = m_nLength;
  return CountedPrescan(CountEntries());
}

BOOL CTextDecoderRun::ChooseSelectedFolders(short nOpenMode, const CString*, int nEntryCount, BOOL,
                                          const CString& strFolderName, const CString& strWorkFolder) {
  if (nOpenMode != kOpenIntoFolder) {
    m_strOutputFolder = m_strBase = m_strResultFolder = strWorkFolder;
    return TRUE;
  }
  m_strOutputFolder = m_pRequest->strOutputFolder;
  return ChooseDestination(m_strOutputFolder, Options().bWholeAutoFolder, CountedPrescan(nEntryCount),
                           strFolderName, m_strBase, m_strResultFolder);
}

BOOL CTextDecoderRun::NextEntry() {
  for (;;) {
    const textfmt::FindResult found = m_format.FindNext();
    ++m_nFinds;
    // A chosen-file run counts only the chosen files' data.
    if (m_bWholeWalk) CountProgress();
    else m_pCounted = m_format.Cursor();
    if (found == textfmt::kHeaderDamaged) {
      // Nothing can be written of a file whose header is gone; the others still are.
      if (m_bWholeWalk) Log(UiText(kLogDamaged), m_strArchiveName);
      continue;
    }
    if (found == textfmt::kFound) break;
    // A text with nothing this decoder reads (bare Base64 lines among them: no name
    // to write them under) is no success.
    if (found == textfmt::kNoMore && m_bWholeWalk && m_nFinds == 1) Log(UiText(kLogDamaged), m_strArchiveName);
    if (m_bWholeWalk || m_bRestarted) LogHeaderFailure(found);
    return FALSE;
  }
  m_entry = ReaderEntry();
  m_entry.strName = m_format.Name().c_str();
  // Only a chosen-file run sums the spans ahead; a whole run counts the cursor, and
  // the span would cost a walk over all the data more.
  if (!m_bWholeWalk) m_entry.nCounted = m_format.DataSpan();
  return TRUE;
}

CString CTextDecoderRun::TargetOf(const CString& strName, BOOL) { return PlainOutputName(strName); }

CExtractRun::Admission CTextDecoderRun::AdmitEntry(const CString& strTarget) {
  ++m_nAdmitted;
  if (m_format.NameHasNul()) {
    Log(UiText(kLogNulName), m_entry.strName);
    return kPassOver;
  }
  if (!strTarget.IsEmpty()) return kAdmit;
  // ".", ".." or a folder's name: nothing to write it as. A file the text gives no
  // name at all is told by its place in the text.
  CString strPlace;
  strPlace.Format("%s(%d)", (LPCTSTR)m_strArchiveName, m_bWholeWalk ? m_nFinds : m_nAdmitted);
  Log(UiText(kLogUnsafePath), m_entry.strName.IsEmpty() ? strPlace : m_entry.strName);
  return kPassOver;
}

CExtractRun::DataResult CTextDecoderRun::ReadData(const CString&) {
  m_bCrcFailed = FALSE;
  CEntrySink sink(*this, m_output);
  const textfmt::DataEnd end = m_format.Decode(sink);
  CountProgress();
  switch (end) {
    case textfmt::kDataComplete:
      break;
    case textfmt::kDataCrcError:
      m_bCrcFailed = TRUE;  // the file stays: its bytes may still serve
      break;
    case textfmt::kDataTruncated:
      Log(UiText(kTruncatedLine), m_entry.strName);
      return kDataDropped;
    case textfmt::kDataStopped:
      return sink.m_bWriteFailed ? kDataWriteFailed : kDataStopped;
  }
  return kDataWritten;
}

void CTextDecoderRun::EntryWritten(const CString&) {
  if (m_bCrcFailed) Log(UiText(kCrcLine), m_entry.strName);
}

// ---------------------------------------------------------------------------
// Listing.

BOOL CTextDecoderRun::ListArchive(LPCTSTR lpszPath, TextListing& listing) {
  if (!OpenInput(lpszPath, UiText(kOpenFailedListing), FALSE)) return FALSE;
  listing.nTotalPacked = m_nLength;
  WalkListed([&] {
    TextListing::Entry entry;
    entry.strName = "f" + m_entry.strName;
    entry.nSize = m_format.DecodedSize();
    listing.nTotalSize += entry.nSize;
    listing.entries.push_back(entry);
  });
  listing.strKinds = m_format.KindsFound().c_str();
  return TRUE;
}

void CTextDecoderRun::ListEntries(IArchiveListSink& sink, const ExtractRequest& request, CRunContext& context) {
  UseRequest(request, context);
  CArchiveLister lister(sink);
  TextListing listing;
  // An open failure was told.
  if (!StartListing(lister, [&](LPCTSTR lpszPath) { return ListArchive(lpszPath, listing); }, NULL)) return;
  // An encoded file's entries have no time of their own and no stored size apart.
  for (const TextListing::Entry& entry : listing.entries) lister.Add(entry.strName, entry.nSize, ~0ull, 0);
  lister.SetTotals(listing.nTotalSize, listing.nTotalPacked);
  lister.SetMethods(listing.strKinds);
  lister.Listed();
}
