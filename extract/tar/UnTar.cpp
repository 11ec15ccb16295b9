#include "UnTar.h"

#include <afxwin.h>

#include <algorithm>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "DecodeStream.h"
#include "ProgressDlg.h"
#include "TarWalk.h"

namespace {

const size_t kBufferSize = 1 << 20;
// The archive file's limit, the compressed length for the compressed forms.
const ULONGLONG kSizeLimit = 1ull << 30;
// After the last entry a compressed archive is decoded on only this far to reach its
// check value; what lies further is not looked at.
const ULONGLONG kDrainLimit = 16ull << 20;
// Larger decoded archives are decoded a second time rather than kept on disk.
const ULONGLONG kSpillLimit = 2ull << 30;

const char kLimitMessage[] = "現バージョンでは1GB以上のTAR書庫の解凍には対応していません。";
const char* const kAllCaptions[] = {"[TAR書庫 解凍] ", "[TBZ書庫 解凍] ", "[TGZ書庫 解凍] "};
const char* const kSelectedCaptions[] = {"[TAR書庫 単解凍] ", "[TBZ書庫 単解凍] ", "[TGZ書庫 単解凍] "};
const char* const kOpenCaptions[] = {"[TAR書庫内オープン] ", "[TBZ書庫内オープン] ", "[TGZ書庫内オープン] "};
// Links are never made: a symbolic link could lead later entries out of the
// destination, and a hard link is made only as a copy of a file this run wrote.
const char kLinkLine[] = "[ﾘﾝｸ未作成]->";

const short kOpenIntoFolder = 2;

// ".tar.gz" and ".tar.bz2" count as one extension for the automatic folder.
CString WithoutTarSuffix(const CString& strArchiveName) {
  CString strLower = strArchiveName;
  strLower.MakeLower();
  if (strLower.Right(7) == ".tar.gz" || strLower.Right(8) == ".tar.bz2")
    return theApp.m_fileUtil.RemoveExtension(strArchiveName);
  return strArchiveName;
}

FILETIME FileTimeOfUnix(DWORD nUnixTime) {
  const ULONGLONG kUnixEpochInFileTime = 116444736000000000ull;
  const ULONGLONG n = kUnixEpochInFileTime + static_cast<ULONGLONG>(nUnixTime) * 10000000ull;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(n);
  ft.dwHighDateTime = static_cast<DWORD>(n >> 32);
  return ft;
}

BOOL IsListed(const TarEntry& entry) {
  return (entry.nKind == TarEntry::kFile || entry.nKind == TarEntry::kFolder) && !entry.strName.empty();
}

}  // namespace

CUnTar::CUnTar()
    : m_pOverwriteAll(NULL), m_pSkipAll(NULL), m_pCancelAll(NULL), m_nKind(kKindTar), m_pSettings(NULL),
      m_pProgress(NULL), m_nRemaining(0), m_nTotal(0), m_nLastPos(0), m_bReplaced(FALSE), m_pBuffer(new unsigned char[kBufferSize]), m_nSpilled(0), m_bFromSpill(FALSE),
      m_nStreamEnd(CDecodeStream::kReading) {}

CUnTar::~CUnTar() {
  EndRun();
  delete[] m_pBuffer;
}

// ---------------------------------------------------------------------------
// The input.

BOOL CUnTar::OpenInput(LPCTSTR lpszPath) { return m_input.Open(lpszPath); }

size_t CUnTar::ReadInput(unsigned char* pBuffer, size_t nLength) {
  const size_t nRead = m_pStream ? m_pStream->Read(pBuffer, nLength) : m_input.Read(pBuffer, nLength);
  if (m_spill.IsOpen() && nRead > 0) {
    m_nSpilled += nRead;
    m_spillPiece.insert(m_spillPiece.end(), pBuffer, pBuffer + nRead);
    if (m_nSpilled > kSpillLimit || (m_spillPiece.size() >= kBufferSize && !FlushSpill())) m_spill.Discard();
  }
  const ULONGLONG nPos = m_input.Tell();
  if (nPos > m_nLastPos) {
    CountDown(m_nRemaining, nPos - m_nLastPos);
    m_nLastPos = nPos;
  }
  return nRead;
}

void CUnTar::CloseInput() {
  m_pStream.reset();
  m_input.Close();
  m_nLastPos = 0;
}

BOOL CUnTar::OpenArchive(const CString& strPath) {
  if (!OpenInput(strPath)) {
    CloseInput();
    AfxMessageBox(kReaderOpenFailed, MB_OK);
    return FALSE;
  }
  m_nTotal = m_input.GetLength();
  if (m_nTotal >= kSizeLimit) {
    CloseInput();
    AfxMessageBox(kLimitMessage, MB_OK);
    return FALSE;
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// The runs.

PrescanResult CUnTar::Prescan(const CString& strPath) {
  CPrescanWalk prescan;
  if (m_pStream) {
    char szFolder[MAX_PATH], szFile[MAX_PATH];
    if (::GetTempPath(MAX_PATH, szFolder) && ::GetTempFileName(szFolder, "bft", 0, szFile)) {
      m_strSpill = szFile;
      m_nSpilled = 0;
      if (!m_spill.Open(m_strSpill)) EndSpill();
    }
  }
  {
    CTarWalk walk([this](unsigned char* p, size_t n) { return ReadInput(p, n); });
    TarEntry entry;
    while (walk.Next(entry) == CTarWalk::kEntry) {
      const CString strName = WithoutDotSlash(entry.strName.c_str());
      if (IsListed(entry) && !strName.IsEmpty()) prescan.AddEntry(strName, strName.FindOneOf("/\\"));
    }
  }
  if (ReopenSpill()) return prescan.Finish(m_pSettings);
  // The compressed forms cannot seek: the run reads the archive again from its start.
  CloseInput();
  if (!OpenInput(strPath)) {
    CloseInput();
    AfxMessageBox(kReaderOpenFailed, MB_OK);
  }
  return prescan.Finish(m_pSettings);
}

ULONGLONG CUnTar::SumSelectedSizes(const CString& strPath, CString* pEntryNames, int nEntryCount) {
  // The progress of a chosen-entry run counts the chosen entries' bytes.
  ULONGLONG nSum = 0;
  {
    CTarWalk walk([this](unsigned char* p, size_t n) { return ReadInput(p, n); });
    TarEntry entry;
    int i = 0;
    while (i < nEntryCount && walk.Next(entry) == CTarWalk::kEntry) {
      if (entry.strName.c_str() == pEntryNames[i]) {
        nSum += entry.nSize;
        ++i;
      }
    }
  }
  CloseInput();
  if (!OpenInput(strPath)) {
    CloseInput();
    AfxMessageBox(kReaderOpenFailed, MB_OK);
  }
  return nSum;
}

void CUnTar::ExtractAll(CAppSettings* pSettings, CString strArchiveName, int nCount, int nIndex) {
  m_pSettings = pSettings;
  m_strArchiveName = strArchiveName;
  const CString strPath = ArchivePathOf(pSettings, strArchiveName);
  if (!OpenArchive(strPath)) return;
  const PrescanResult prescan = Prescan(strPath);
  if (!m_input.IsOpen()) return;
  const CString strFolderName = FolderNameFromArchive(pSettings, WithoutTarSuffix(strArchiveName));

  CString strCaption;
  strCaption.Format("%s(%d/%d) %s を解凍中...", kAllCaptions[m_nKind - 1], nIndex + 1, nCount,
                    (LPCTSTR)strArchiveName);
  m_pProgress = StartReaderProgress(&m_nRemaining, m_nTotal, "", prescan.nEntries, strCaption);
  m_strOutputFolder = pSettings->m_strOutputFolder;
  ChooseDestination(m_strOutputFolder, pSettings->m_bUnCompressAutoFolder, prescan, strFolderName, m_strBase,
                    m_strResultFolder);

  CTarWalk walk([this](unsigned char* p, size_t n) { return ReadInput(p, n); });
  TarEntry entry;
  int nStep;
  int n = 1;
  while ((nStep = walk.Next(entry)) == CTarWalk::kEntry) {
    if (ExtractEntry(walk, entry, n, WithoutDotSlash(entry.strName.c_str()), TRUE, FALSE) == kRunEnds) {
      m_strResultFolder = "";
      EndRun();
      return;
    }
    if (IsListed(entry)) ++n;
  }
  LogEnd(nStep);
  EndRun();
}

int CUnTar::ExtractSelected(CAppSettings* pSettings, CString* pEntryNames, int nEntryCount, CString strArchiveName,
                            short nOpenMode) {
  m_pSettings = pSettings;
  m_strArchiveName = strArchiveName;
  CFileUtil& util = theApp.m_fileUtil;
  const CString strWorkFolder = theApp.m_szWorkFolder;
  const BOOL bFlat = nOpenMode == kOpenIntoFolder && pSettings->m_bUnitUnCompressNotFolder;
  const PrescanResult prescan = PrescanChosenEntries(pSettings, pEntryNames, nEntryCount, bFlat);
  const CString strFolderName = FolderNameFromArchive(pSettings, WithoutTarSuffix(strArchiveName));
  const CString strPath = ArchivePathOf(pSettings, strArchiveName);
  if (!OpenArchive(strPath)) return 0;
  if (nOpenMode != kOpenIntoFolder && !util.CreateFolderPath(strWorkFolder)) {
    AfxMessageBox(kReaderFolderFailed, MB_OK);
    m_strResultFolder = "";
    CloseInput();
    return 0;
  }
  m_nTotal = SumSelectedSizes(strPath, pEntryNames, nEntryCount);
  if (!m_input.IsOpen()) return 0;

  CString strCaption = nOpenMode == kOpenIntoFolder ? kSelectedCaptions[m_nKind - 1] : kOpenCaptions[m_nKind - 1];
  strCaption += strArchiveName + " を単解凍中...";
  const CString strFirst = nEntryCount > 0 ? util.GetFileName(pEntryNames[0]) : CString();
  m_pProgress = StartReaderProgress(&m_nRemaining, m_nTotal, strFirst, nEntryCount, strCaption);
  ChooseChosenDestination(pSettings, nOpenMode, prescan, strFolderName, strWorkFolder, m_strOutputFolder, m_strBase,
                          m_strResultFolder);

  // Only what was written is opened afterwards.
  CStringArray written;
  CTarWalk walk([this](unsigned char* p, size_t n) { return ReadInput(p, n); });
  TarEntry entry;
  int nStep = CTarWalk::kEnd;
  int i = 0;
  while (i < nEntryCount && (nStep = walk.Next(entry)) == CTarWalk::kEntry) {
    if (!IsListed(entry) || entry.strName.c_str() != pEntryNames[i]) continue;
    const CString strTarget =
        bFlat ? util.GetFileName(entry.strName.c_str()) : WithoutDotSlash(entry.strName.c_str());
    const EntryEnd end = ExtractEntry(walk, entry, i + 1, strTarget, nOpenMode == kOpenIntoFolder, TRUE);
    ++i;
    if (end == kRunEnds) {
      m_strResultFolder = "";
      EndRun();
      return 0;
    }
    if (end == kEntryDone && entry.nKind == TarEntry::kFile) written.Add(strTarget);
  }
  if (i < nEntryCount) LogEnd(nStep);
  EndRun();
  if (CProgressDlg::IsStopRequested()) return 0;
  OpenWrittenEntries(pSettings, nOpenMode, m_strResultFolder, strWorkFolder, written);
  return 0;
}

BOOL CUnTar::FlushSpill() {
  const BOOL bWritten = m_spillPiece.empty() || m_spill.Write(m_spillPiece.data(), m_spillPiece.size());
  m_spillPiece.clear();
  return bWritten;
}

BOOL CUnTar::ReopenSpill() {
  if (!m_spill.IsOpen() || !FlushSpill() || !m_spill.Close()) {
    EndSpill();
    return FALSE;
  }
  // The check value comes after the last block the walk read.
  ULONGLONG nDrained = 0;
  size_t n;
  while (nDrained < kDrainLimit && (n = m_pStream->Read(m_pBuffer, kBufferSize)) > 0) nDrained += n;
  m_nStreamEnd = m_pStream->GetStatus();
  CloseInput();
  if (!m_input.Open(m_strSpill)) {
    EndSpill();
    return FALSE;
  }
  m_bFromSpill = TRUE;
  m_nTotal = m_input.GetLength();
  return TRUE;
}

void CUnTar::EndSpill() {
  m_spill.Discard();
  m_spillPiece.clear();
  if (!m_strSpill.IsEmpty()) ::DeleteFile(m_strSpill);
  m_strSpill = "";
  m_bFromSpill = FALSE;
}

void CUnTar::LogEnd(int nStep) {
  BOOL bDamaged = nStep == CTarWalk::kDamaged;
  if (m_bFromSpill) {
    if (m_nStreamEnd == CDecodeStream::kDamaged) bDamaged = TRUE;
    if (m_nStreamEnd == CDecodeStream::kCheckFailed) AppendErrorLog(kLogCrcError + m_strArchiveName + "\r\n");
  } else if (m_pStream && !bDamaged) {
    // The check value of a compressed archive comes after its last block.
    ULONGLONG nDrained = 0;
    size_t n;
    while (nDrained < kDrainLimit && (n = ReadInput(m_pBuffer, kBufferSize)) > 0) nDrained += n;
    if (m_pStream->GetStatus() == CDecodeStream::kDamaged) bDamaged = TRUE;
    if (m_pStream->GetStatus() == CDecodeStream::kCheckFailed)
      AppendErrorLog(kLogCrcError + m_strArchiveName + "\r\n");
  }
  if (bDamaged) AppendErrorLog(kLogDamaged + m_strArchiveName + "\r\n");
}

void CUnTar::EndRun() {
  m_folders.Clear();
  EndReaderProgress(m_pProgress);
  m_output.Discard();
  CloseInput();
  EndSpill();
}

// ---------------------------------------------------------------------------
// One entry.

CUnTar::EntryEnd CUnTar::ExtractEntry(CTarWalk& walk, const TarEntry& entry, int nNumber, const CString& strTarget,
                                      BOOL bAsk, BOOL bSelected) {
  if (entry.nKind == TarEntry::kBadSparse) {
    AppendErrorLog(kLogDamaged + CString(entry.strName.c_str()) + "\r\n");
    return kEntrySkipped;
  }
  if (entry.nKind == TarEntry::kOther || strTarget.IsEmpty()) return kEntrySkipped;
  if (entry.nKind == TarEntry::kSymbolicLink) {
    AppendErrorLog(kLinkLine + CString(entry.strName.c_str()) + "\r\n");
    return kEntrySkipped;
  }
  CString strPath = m_strBase + EntryPathOnDisk(strTarget);
  if (!theApp.m_fileUtil.FitsSystemLimits(strPath)) {
    AppendErrorLog(kLogNameTooLong + CString(entry.strName.c_str()) + "\r\n");
    return kEntrySkipped;
  }
  const CCheckedFolders::Result folders = IsSafeEntryPath(strTarget) ? m_folders.Prepare(m_strOutputFolder, strPath)
                                                                     : CCheckedFolders::kCrossesLink;
  if (folders == CCheckedFolders::kCrossesLink) {
    AppendErrorLog(kLogUnsafePath + CString(entry.strName.c_str()) + "\r\n");
    return kEntrySkipped;
  }
  if (folders == CCheckedFolders::kFolderFailed) {
    AfxMessageBox(kReaderFolderFailed, MB_OK);
    return kRunEnds;
  }
  CFileUtil& util = theApp.m_fileUtil;
  CString strFolder, strName;
  if (util.SplitPath(strPath, strFolder, strName, 1) != 0 || strName.IsEmpty()) return kEntryDone;
  m_fileText.Show(m_pProgress, strName, nNumber, "");
  if (bAsk) {
    const CString strAsked = strPath;
    switch (AskSameName(strFolder, strName, strPath, m_pOverwriteAll, m_pSkipAll, bSelected ? NULL : m_pCancelAll,
                        m_pProgress)) {
      case kSameNameWrite:
        break;
      case kSameNameSkip:
        return kEntrySkipped;
      case kSameNameCancel:
        return kRunEnds;
    }
    // A renamed file may meet a link of its own name.
    if (strPath != strAsked && PathCrossesLink(m_strOutputFolder, strPath)) {
      AppendErrorLog(kLogUnsafePath + CString(entry.strName.c_str()) + "\r\n");
      return kEntrySkipped;
    }
  }
  const EntryEnd end = entry.nKind == TarEntry::kHardLink ? CopyLinkTarget(entry, strName, strPath)
                                                           : CopyData(walk, entry, strName, strPath);
  if (end == kEntryDone) {
    // A written file got its time before it was closed.
    if (entry.nKind == TarEntry::kHardLink) util.SetFileTimeUnix(strPath, entry.nTime);
    // A file the run made new is writable already, as a writable entry asks.
    const BOOL bReadOnly = !(entry.nMode & tarfmt::kModeOwnerWrite);
    if (bReadOnly || entry.nKind == TarEntry::kHardLink || m_bReplaced)
      ::SetFileAttributes(strPath, FILE_ATTRIBUTE_ARCHIVE | (bReadOnly ? FILE_ATTRIBUTE_READONLY : 0));
  }
  return end;
}

CUnTar::EntryEnd CUnTar::CopyData(CTarWalk& walk, const TarEntry& entry, const CString& strName,
                                  const CString& strPath) {
  if (!m_output.Open(strPath)) {
    AppendErrorLog(kLogWriteFailed + strName + "\r\n");
    return kEntrySkipped;
  }
  m_bReplaced = ::GetLastError() == ERROR_ALREADY_EXISTS;
  while (walk.DataLeft() > 0) {
    if (CProgressDlg::IsStopRequested()) {
      m_output.Discard();
      return kRunEnds;
    }
    const ULONGLONG nHole = walk.SkipHole();
    const size_t nAsk = static_cast<size_t>(std::min<ULONGLONG>(kBufferSize, walk.DataAhead()));
    const size_t nRead = nHole ? 0 : walk.ReadData(m_pBuffer, nAsk);
    if ((nHole && !m_output.WriteHole(nHole)) || (nRead > 0 && !m_output.Write(m_pBuffer, nRead))) {
      m_output.Discard();
      AppendErrorLog(kLogWriteFailed + strName + "\r\n");
      AfxMessageBox(kReaderWriteFailed, MB_OK);
      return kRunEnds;
    }
  }
  if (walk.IsCut()) {
    m_output.Discard();
    AppendErrorLog(kLogDamaged + CString(entry.strName.c_str()) + "\r\n");
    return kEntrySkipped;
  }
  const FILETIME ft = FileTimeOfUnix(entry.nTime);
  if (!m_output.Close(&ft)) {
    ::DeleteFile(strPath);
    AppendErrorLog(kLogWriteFailed + strName + "\r\n");
    AfxMessageBox(kReaderWriteFailed, MB_OK);
    return kRunEnds;
  }
  return kEntryDone;
}

CUnTar::EntryEnd CUnTar::CopyLinkTarget(const TarEntry& entry, const CString& strName, const CString& strPath) {
  // A hard link names a file stored earlier in the archive: the copy that this run
  // wrote of it, when there is one, stands in for the link.
  const CString strLink = WithoutDotSlash(entry.strLink.c_str());
  const CString strTarget = m_strBase + EntryPathOnDisk(strLink);
  const DWORD nAttributes = strLink.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributes(strTarget);
  if (!IsSafeEntryPath(strLink) || nAttributes == INVALID_FILE_ATTRIBUTES ||
      (nAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
      PathCrossesLink(m_strOutputFolder, strTarget) || strTarget == strPath) {
    AppendErrorLog(kLinkLine + CString(entry.strName.c_str()) + "\r\n");
    return kEntrySkipped;
  }
  if (!::CopyFile(strTarget, strPath, FALSE)) {
    AppendErrorLog(kLogWriteFailed + strName + "\r\n");
    return kEntrySkipped;
  }
  return kEntryDone;
}

void CUnTar::AppendErrorLog(const CString& strText) {
  ::AppendErrorLog(&m_pSettings->m_bErrorLogged, &m_pSettings->m_strErrorLog, strText);
}

// ---------------------------------------------------------------------------
// Listing.

BOOL CUnTar::ListArchive(LPCTSTR lpszPath, TarListing& listing) {
  if (!OpenInput(lpszPath)) {
    CloseInput();
    return FALSE;
  }
  m_nTotal = 0;
  listing.nTotalPacked = m_input.GetLength();
  CTarWalk walk([this](unsigned char* p, size_t n) { return ReadInput(p, n); });
  TarEntry entry;
  int nStep;
  while ((nStep = walk.Next(entry)) == CTarWalk::kEntry) {
    if (!IsListed(entry)) continue;
    TarListing::Entry item;
    item.strName = (entry.nKind == TarEntry::kFolder ? "d" : "f") + CString(entry.strName.c_str());
    item.nSize = entry.nSize;
    item.nTime = entry.nTime;
    listing.entries.push_back(item);
    listing.nTotalSize += entry.nSize;
  }
  listing.bDamaged = nStep == CTarWalk::kDamaged;
  listing.strInfo = InfoText();
  CloseInput();
  return TRUE;
}

void CUnTar::ListEntries(CMainFilerDlg*) {
  // The archive views and the information panel belong to the filer's main dialog,
  // which hands them ListArchive's findings; until it shows an archive there is
  // nothing to list.
}
