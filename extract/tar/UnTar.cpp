#include "UnTar.h"

#include <afxwin.h>

#include <algorithm>
#include <cstring>

#include "../ArchiveLister.h"
#include "DecodeStream.h"
#include "FileTimes.h"
#include "PathNames.h"
#include "TarWalk.h"
#include "UiText.h"
#include "resource.h"

namespace {

const size_t kBufferSize = 1 << 20;
// The archive file's limit, the compressed length for the compressed forms.
const ULONGLONG kSizeLimit = 1ull << 30;
// After the last entry a compressed archive is decoded on only this far to reach its
// check value; what lies further is not looked at.
const ULONGLONG kDrainLimit = 16ull << 20;
// The pre-scan keeps this much of a compressed archive's decoded bytes for the run,
// which reads them instead of decoding them again and then goes on with the stream
// where the pre-scan left it.
const size_t kKeepLimit = 16 << 20;
// Data goes to the file in pieces that are still in the processor's cache when they
// are copied into the system's: one large piece is copied from memory again.
const size_t kWritePiece = 128 << 10;
// A walk of a plain archive's headers alone reads a header's block where it seeks
// to one (the input reads more where headers follow one another). The data it seeks
// past is not read, which cost an archive of small files its whole length read once
// more before the run; a page read at each header still cost half of it.
const size_t kHeaderReadAhead = tarfmt::kBlockSize;

const UINT kLimitMessage = IDS_TAR_SIZE_LIMIT;
// The log names the file written; a selected-entry run opens files alone.
const ReaderFormat kFormats[] = {
    {IDS_TAR_CAPTION_ALL, IDS_TAR_CAPTION_SELECTED, IDS_TAR_CAPTION_OPEN, "/", FALSE, TRUE,
     FALSE, FALSE, FALSE, FALSE, FALSE, TRUE},
    {IDS_TBZ_CAPTION_ALL, IDS_TBZ_CAPTION_SELECTED, IDS_TBZ_CAPTION_OPEN, "/", FALSE, TRUE,
     FALSE, FALSE, FALSE, FALSE, FALSE, TRUE},
    {IDS_TGZ_CAPTION_ALL, IDS_TGZ_CAPTION_SELECTED, IDS_TGZ_CAPTION_OPEN, "/", FALSE, TRUE,
     FALSE, FALSE, FALSE, FALSE, FALSE, TRUE},
};

// Only '/' parts the levels of a TAR name, as tar itself reads it here: a '\' is a
// character of the name, which the program holds as the file system layer's stand-in
// for it, so that it stays in the name on the disk and never parts a level. The name
// goes into strName's own buffer: both walks of a run name every header.
void NameOf(const std::string& strStored, CString& strName) {
  if (strStored.find('\\') == std::string::npos) {
    strName = strStored.c_str();
    return;
  }
  std::string strMapped;
  for (char c : strStored) {
    if (c == '\\')
      strMapped += "\xEF\x81\x9C";  // U+F05C
    else
      strMapped += c;
  }
  strName = strMapped.c_str();
}

ReaderEntry::Kind RunKindOf(TarEntry::Kind nKind) {
  switch (nKind) {
    case TarEntry::kFile:
      return ReaderEntry::kFile;
    case TarEntry::kFolder:
      return ReaderEntry::kFolder;
    case TarEntry::kSymbolicLink:
      return ReaderEntry::kLink;
    case TarEntry::kHardLink:
      return ReaderEntry::kHardLink;
    default:
      return ReaderEntry::kOther;
  }
}

}  // namespace

CUnTar::CUnTar() : CUnTar(kKindTar) {}

CUnTar::CUnTar(Kind nKind)
    : CExtractRun(kFormats[nKind - 1]), m_nKind(nKind), m_bForRun(FALSE), m_pEntry(new TarEntry), m_nStep(CTarWalk::kEnd),
      m_nLastPos(0), m_pBuffer(new unsigned char[kBufferSize]), m_bKeeping(FALSE), m_bWindowFull(FALSE),
      m_bFromKept(FALSE), m_bKeptThenStream(FALSE), m_nKeptPos(0), m_nKeptPacked(0),
      m_nStreamEnd(CDecodeStream::kReading) {}

CUnTar::~CUnTar() {
  EndRun();
  delete[] m_pBuffer;
}

// ---------------------------------------------------------------------------
// The input.

BOOL CUnTar::OpenInput(LPCTSTR lpszPath) { return m_input.Open(lpszPath); }

size_t CUnTar::ReadInput(unsigned char* pBuffer, size_t nLength) {
  if (m_bKeeping && m_kept.size() >= kKeepLimit) {
    // The pre-scan's walk stops here, and the pre-scan decides how to go on.
    m_bKeeping = FALSE;
    m_bWindowFull = TRUE;
    return 0;
  }
  if (m_bFromKept && m_bKeptThenStream && m_nKeptPos == m_kept.size()) EndKept();
  size_t nRead;
  if (m_bFromKept) {
    nRead = std::min(nLength, m_kept.size() - m_nKeptPos);
    if (nRead > 0) memcpy(pBuffer, m_kept.data() + m_nKeptPos, nRead);
    m_nKeptPos += nRead;
  } else {
    nRead = m_pStream ? m_pStream->Read(pBuffer, nLength) : m_input.Read(pBuffer, nLength);
  }
  if (m_bKeeping) m_kept.insert(m_kept.end(), pBuffer, pBuffer + nRead);
  CountInput();
  return nRead;
}

BOOL CUnTar::SkipInput(ULONGLONG nBytes) {
  const ULONGLONG nPos = m_input.Tell();
  const ULONGLONG nLeft = m_input.GetLength() > nPos ? m_input.GetLength() - nPos : 0;
  if (!m_input.Seek(nPos + std::min(nBytes, nLeft))) return FALSE;
  CountInput();
  return nBytes <= nLeft;
}

void CUnTar::CountInput() {
  // The kept bytes count as the compressed bytes they were decoded from.
  const ULONGLONG nPos = m_bFromKept ? (m_kept.empty() ? 0 : m_nKeptPacked * m_nKeptPos / m_kept.size()) : PackedPosition();
  if (nPos > m_nLastPos) {
    CountDown(m_nRemaining, nPos - m_nLastPos);
    m_nLastPos = nPos;
  }
}

void CUnTar::CloseInput() {
  m_pWalk.reset();
  m_pStream.reset();
  m_input.Close();
  m_nLastPos = 0;
}

ULONGLONG CUnTar::PackedPosition() { return m_input.Tell(); }

BOOL CUnTar::OpenArchive(const CString& strPath) {
  m_bForRun = TRUE;
  m_nPasses = 1;
  if (!OpenInput(strPath)) {
    CloseInput();
    AfxMessageBox(UiText(kReaderOpenFailed), MB_OK);
    return FALSE;
  }
  m_nTotal = m_input.GetLength();
  if (m_nTotal >= kSizeLimit) {
    CloseInput();
    AfxMessageBox(UiText(kLimitMessage), MB_OK);
    return FALSE;
  }
  return TRUE;
}

BOOL CUnTar::RestartWalk() {
  // The compressed forms cannot seek: the archive is read again from its start.
  CloseInput();
  ++m_nPasses;
  if (OpenInput(ArchivePathOf(*m_pRequest, m_strArchiveName))) return TRUE;
  CloseInput();
  AfxMessageBox(UiText(kReaderOpenFailed), MB_OK);
  return FALSE;
}

BOOL CUnTar::NextEntry() {
  if (!m_pWalk) {
    // A plain archive's data that is not written is passed over by moving the file's
    // position: the pre-scan of an archive of large files reads their headers alone.
    CTarWalk::SkipFunction skip;
    if (!m_pStream && !m_bFromKept) skip = [this](uint64_t n) { return SkipInput(n) != FALSE; };
    m_pWalk.reset(new CTarWalk([this](unsigned char* p, size_t n) { return ReadInput(p, n); }, skip));
  }
  TarEntry& entry = *m_pEntry;
  m_nStep = m_pWalk->Next(entry);
  if (m_nStep != CTarWalk::kEntry) return FALSE;
  m_entry.nKind = RunKindOf(entry.nKind);
  NameOf(entry.strName, m_entry.strName);
  NameOf(entry.strLink, m_entry.strLink);
  m_entry.bListed = (entry.nKind == TarEntry::kFile || entry.nKind == TarEntry::kFolder) && !entry.strName.empty();
  m_entry.nCounted = entry.nSize;
  m_entry.bHasTime = TRUE;
  m_entry.ftTime = FileTimeOfUnix(entry.nTime);
  return TRUE;
}

CString CUnTar::FolderNameOf(const CString& strArchiveName) {
  CString strLower = strArchiveName;
  strLower.MakeLower();
  if (strLower.Right(7) == ".tar.gz" || strLower.Right(8) == ".tar.bz2")
    return CExtractRun::FolderNameOf(RemoveExtension(strArchiveName));
  return CExtractRun::FolderNameOf(strArchiveName);
}

// ---------------------------------------------------------------------------
// The runs.

PrescanResult CUnTar::Prescan() {
  CPrescanWalk prescan;
  if (!m_pStream) m_input.SetReadAhead(kHeaderReadAhead);
  if (m_pStream) {
    m_kept.reserve(kKeepLimit + kBufferSize);
    // Told before decoding begins, as memory the stream has taken it keeps.
    m_pStream->SetCallerHolds(kKeepLimit + kBufferSize);
    m_bKeeping = TRUE;
  }
  m_bWindowFull = FALSE;
  BOOL bLinks = FALSE;
  while (NextEntry()) {
    AddToPrescan(prescan);
    bLinks |= m_entry.nKind == ReaderEntry::kHardLink;
  }
  if (!m_bWindowFull) {
    m_bLinksAhead = bLinks;
    if (m_bKeeping) {
      ReadKept(FALSE);
    } else {
      EndKept();
      RestartWalk();
    }
    return prescan.Finish(Options());
  }
  // The archive goes on past what is kept: the run reads the kept start, and then
  // the stream where the pre-scan left it; where the start does not tell enough to
  // begin, the run's walk finds the rest out.
  ReadKept(TRUE);
  PrescanResult start = prescan.Finish(Options());
  start.bPartial = TRUE;
  start.bDeferred = !MayStartEarly(prescan);
  return start;
}

void CUnTar::ReadKept(BOOL bThenStream) {
  m_bKeeping = FALSE;
  if (!bThenStream) {
    // The check value comes after the last block the walk read.
    ULONGLONG nDrained = 0;
    size_t n;
    while (nDrained < kDrainLimit && (n = ReadInput(m_pBuffer, kBufferSize)) > 0) nDrained += n;
    m_nStreamEnd = m_pStream->GetStatus();
  }
  m_nKeptPacked = PackedPosition();
  m_pWalk.reset();
  if (!bThenStream) m_pStream.reset();
  m_nLastPos = 0;
  m_nKeptPos = 0;
  m_bFromKept = TRUE;
  m_bKeptThenStream = bThenStream;
}

void CUnTar::EndKept() {
  m_bKeeping = FALSE;
  m_bFromKept = FALSE;
  m_bKeptThenStream = FALSE;
  std::vector<unsigned char>().swap(m_kept);
  if (m_pStream) m_pStream->SetCallerHolds(0);
  m_nKeptPos = 0;
}

void CUnTar::WalkEnded(BOOL) {
  BOOL bDamaged = m_nStep == CTarWalk::kDamaged;
  if (m_bFromKept && !m_bKeptThenStream) {
    if (m_nStreamEnd == CDecodeStream::kDamaged) bDamaged = TRUE;
    if (m_nStreamEnd == CDecodeStream::kCheckFailed) AppendErrorLog(UiText(kLogCrcError) + m_strArchiveName + "\r\n");
  } else if (m_pStream && !bDamaged) {
    // The check value of a compressed archive comes after its last block.
    ULONGLONG nDrained = 0;
    size_t n;
    while (nDrained < kDrainLimit && (n = ReadInput(m_pBuffer, kBufferSize)) > 0) nDrained += n;
    if (m_pStream->GetStatus() == CDecodeStream::kDamaged) bDamaged = TRUE;
    if (m_pStream->GetStatus() == CDecodeStream::kCheckFailed)
      AppendErrorLog(UiText(kLogCrcError) + m_strArchiveName + "\r\n");
  }
  if (bDamaged) AppendErrorLog(UiText(kLogDamaged) + m_strArchiveName + "\r\n");
}

namespace {

struct KeptTarEntry : CExtractRun::KeptEntry {
  TarEntry entry;
};

}  // namespace

std::unique_ptr<CExtractRun::KeptEntry> CUnTar::KeepEntry() {
  std::unique_ptr<KeptTarEntry> pKept(new KeptTarEntry);
  pKept->entry = *m_pEntry;
  return pKept;
}

void CUnTar::RestoreEntry(const KeptEntry* pKept) {
  if (pKept) *m_pEntry = static_cast<const KeptTarEntry*>(pKept)->entry;
}

void CUnTar::CloseArchive() {
  CloseInput();
  EndKept();
}

// ---------------------------------------------------------------------------
// One entry.

CExtractRun::Admission CUnTar::AdmitEntry(const CString& strTarget) {
  const TarEntry& entry = *m_pEntry;
  if (entry.nKind == TarEntry::kBadSparse) {
    AppendErrorLog(UiText(kLogDamaged) + m_entry.strName + "\r\n");
    return kPassOver;
  }
  if (entry.nKind == TarEntry::kOther || strTarget.IsEmpty()) return kPassOver;
  if (entry.nKind == TarEntry::kSymbolicLink) {
    AppendErrorLog(UiText(kLogLinkNotMade) + m_entry.strName + "\r\n");
    return kPassOver;
  }
  return kAdmit;
}

void CUnTar::EntryWritten(const CString& strPath) {
  const TarEntry& entry = *m_pEntry;
  // A written file got its time before it was closed.
  if (entry.nKind == TarEntry::kHardLink) SetFileTimeUnix(strPath, entry.nTime);
  // A file the run made new (one it replaced too) is writable already, as a writable
  // entry asks.
  const BOOL bReadOnly = !(entry.nMode & tarfmt::kModeOwnerWrite);
  if (bReadOnly || entry.nKind == TarEntry::kHardLink)
    ::SetFileAttributes(strPath, FILE_ATTRIBUTE_ARCHIVE | (bReadOnly ? FILE_ATTRIBUTE_READONLY : 0));
}

CExtractRun::DataResult CUnTar::ReadData(const CString&) {
  CTarWalk& walk = *m_pWalk;
  while (walk.DataLeft() > 0) {
    if (IsStopped()) return kDataStopped;
    const ULONGLONG nHole = walk.SkipHole();
    const size_t nAsk = static_cast<size_t>(std::min<ULONGLONG>(kWritePiece, walk.DataAhead()));
    if (!nHole && nAsk > 0 && !m_pStream && !m_bFromKept && m_input.Buffered() >= nAsk) {
      // A piece the input's buffer holds whole (a small file's data) is written from
      // there: copied once more, it cost a tenth of a run of small files.
      walk.DataTaken(nAsk);
      const unsigned char* pData = m_input.TakeBuffered(nAsk);
      CountInput();
      if (!m_output.Write(pData, nAsk)) return kDataWriteFailed;
      continue;
    }
    const size_t nRead = nHole ? 0 : walk.ReadData(m_pBuffer, nAsk);
    if ((nHole && !m_output.WriteHole(nHole)) || (nRead > 0 && !m_output.Write(m_pBuffer, nRead)))
      return kDataWriteFailed;
  }
  if (walk.IsCut()) {
    AppendErrorLog(UiText(kLogDamaged) + m_entry.strName + "\r\n");
    return kDataDropped;
  }
  return kDataWritten;
}

// ---------------------------------------------------------------------------
// Listing.

BOOL CUnTar::ListArchive(LPCTSTR lpszPath, TarListing& listing) {
  if (!OpenInput(lpszPath)) {
    CloseInput();
    return FALSE;
  }
  m_nTotal = 0;
  if (!m_pStream) m_input.SetReadAhead(kHeaderReadAhead);
  listing.nTotalPacked = m_input.GetLength();
  WalkListed([&] {
    const TarEntry& entry = *m_pEntry;
    TarListing::Entry item;
    CString strName;
    NameOf(entry.strName, strName);
    item.strName = (entry.nKind == TarEntry::kFolder ? "d" : "f") + strName;
    item.nSize = entry.nSize;
    item.nTime = entry.nTime;
    listing.entries.push_back(item);
    listing.nTotalSize += entry.nSize;
  });
  listing.bDamaged = m_nStep == CTarWalk::kDamaged;
  listing.strInfo = InfoText();
  return TRUE;
}

void ListTarListing(CArchiveLister& lister, const TarListing& listing) {
  for (const TarListing::Entry& entry : listing.entries)
    lister.Add(entry.strName, entry.nSize, entry.nPackedSize, entry.nTime);
  lister.SetTotals(listing.nTotalSize, listing.nTotalPacked);
  lister.SetMethods(listing.strInfo);
  lister.Listed();
}

void CUnTar::ListEntries(IArchiveListSink& sink, const ExtractRequest& request, CRunContext& context) {
  UseRequest(request, context);
  CArchiveLister lister(sink);
  TarListing listing;
  if (StartListing(lister, [&](LPCTSTR lpszPath) { return ListArchive(lpszPath, listing); }, UiText(kReaderOpenFailed)))
    ListTarListing(lister, listing);
}
