/*
 * Runs a single compressed file through the extraction run as an archive holding one entry.
 * OpenArchive checks the limit and the header. NextEntry seeks to the start, reads the header and
 * gives the entry once, with m_bGiven marking it given. ReadData decodes the whole input into the
 * run's output. Prescan takes the entry once to count it, then RestartWalk clears m_bGiven so the
 * real walk is given it again; ListArchive opens the input itself and walks it the same way to
 * fill a TarListing.
 */
#include "OneFileFormat.h"

#include <afxwin.h>

#include <memory>

#include "../ArchiveLister.h"
#include "DecodeStream.h"
#include "FileTimes.h"
#include "PathNames.h"
#include "UiText.h"

namespace {

const size_t kBufferSize = 10240 * 16;
// 2^31 = 2,147,483,648 bytes, handed to OpenWithLimit together with the format's message.
const ULONGLONG kSizeLimit = 1ull << 31;

}  // namespace

COneFileFormat::COneFileFormat(const ReaderFormat& format, UINT nLimitMessage)
    : CExtractRun(format), m_nLimitMessage(nLimitMessage), m_pBuffer(new unsigned char[kBufferSize]) {}

COneFileFormat::~COneFileFormat() {
  EndRun();
  delete[] m_pBuffer;
}

// ---------------------------------------------------------------------------
// The run's hooks.

BOOL COneFileFormat::OpenArchive(const CString& strPath) {
  m_strShownName = m_strArchiveName;
  m_bGiven = FALSE;
  // The limit and the header are looked at before anything is created.
  return OpenWithLimit(strPath, kSizeLimit, UiText(m_nLimitMessage));
}

BOOL COneFileFormat::RestartWalk() {
  m_bGiven = FALSE;
  // NextEntry closes the input on a header it cannot read, so after that no walk restarts.
  return m_input.IsOpen();
}

PrescanResult COneFileFormat::Prescan() {
  PrescanResult result;
  m_nTotal = m_input.GetLength();
  if (!NextEntry()) {
    result.bRefused = TRUE;
    return result;
  }
  // The one file inside counts as the archive's single top-level file.
  CPrescanWalk walk;
  AddToPrescan(walk);
  // The counting walk has set m_bGiven; clearing it lets the extraction walk be given the entry
  // again.
  RestartWalk();
  return walk.Finish(Options());
}

BOOL COneFileFormat::NextEntry() {
  if (m_bGiven || !m_input.IsOpen()) return FALSE;
  m_input.Seek(0);
  if (!ReadHeader(m_strShownName)) {
    m_input.Close();
    return FALSE;
  }
  m_bGiven = TRUE;
  m_entry = ReaderEntry();
  m_entry.strName = m_strEntryName;
  // The compressed length, the same bytes ReadData counts the progress in.
  m_entry.nCounted = m_input.GetLength();
  m_entry.strLevel = LevelText();
  m_entry.bHasTime = m_nTime != 0;
  if (m_nTime) m_entry.ftTime = FileTimeOfUnix(m_nTime);
  return TRUE;
}

CExtractRun::DataResult COneFileFormat::ReadData(const CString&) {
  // Cleared first so that EntryWritten does not log an earlier entry's failed check.
  m_bCheckFailed = FALSE;
  m_input.Seek(0);
  m_nLastPos = 0;
  std::unique_ptr<CDecodeStream> pStream(NewStream());
  for (;;) {
    if (IsStopped()) return kDataStopped;
    const size_t nRead = pStream->Read(m_pBuffer, kBufferSize);
    const ULONGLONG nPos = m_input.Tell();
    // Only the input's growth is counted, since the decoder may read ahead or not read at all. If
    // a first read leaves Tell at 163840 from 0, 163840 are counted; a read served from what the
    // decoder already holds leaves the position, and the count, alone.
    if (nPos > m_nLastPos) {
      CountDown(m_nRemaining, nPos - m_nLastPos);
      m_nLastPos = nPos;
    }
    if (nRead == 0) break;
    if (!m_output.Write(m_pBuffer, nRead)) return kDataWriteFailed;
  }
  if (pStream->GetStatus() == CDecodeStream::kDamaged) {
    // Cut or undecodable data leaves no half-written file behind.
    AppendErrorLog(UiText(kLogDamaged) + m_strArchiveName + "\r\n");
    return kDataDropped;
  }
  m_bCheckFailed = pStream->GetStatus() == CDecodeStream::kCheckFailed;
  return kDataWritten;
}

void COneFileFormat::EntryWritten(const CString&) {
  if (m_bCheckFailed) AppendErrorLog(UiText(kLogCrcError) + m_strArchiveName + "\r\n");
}

CString COneFileFormat::FolderNameOf(const CString& strArchiveName) {
  return CExtractRun::FolderNameOf(RemoveExtension(strArchiveName));
}

// ---------------------------------------------------------------------------
// Listing.

BOOL COneFileFormat::ListArchive(LPCTSTR lpszPath, const CString& strShownName, TarListing& listing) {
  if (!m_input.Open(lpszPath)) return FALSE;
  m_strListedPath = lpszPath;
  m_strShownName = strShownName;
  m_bGiven = FALSE;
  BOOL bListed = FALSE;
  WalkListed([&] {
    ListEntry(listing);
    bListed = TRUE;
  });
  return bListed;
}

void COneFileFormat::ListEntries(IArchiveListSink& sink, const ExtractRequest& request, CRunContext& context) {
  UseRequest(request, context);
  CArchiveLister lister(sink);
  TarListing listing;
  if (StartListing(lister,
                   [&](LPCTSTR lpszPath) {
                     const CString strPath = lpszPath;
                     // The name after the last backslash; with none, ReverseFind gives -1 and
                     // Mid(0) gives the whole path.
                     return ListArchive(lpszPath, strPath.Mid(strPath.ReverseFind('\\') + 1), listing);
                   },
                   UiText(kReaderOpenFailed)))
    ListTarListing(lister, listing);
}
