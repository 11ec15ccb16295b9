// The ZIP writer's three runs over the names a compress command chose.
//
// A source is opened before its entry is: a file that cannot be read leaves no
// entry behind that would pass for an empty file. A run that fails keeps nothing
// of its archive.
#include "ZipCompress.h"

#include <afxwin.h>
#include <zlib.h>

#include <set>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "CompressFrame.h"
#include "FileUtil.h"
#include "PasswordDlg.h"
#include "ZipPacker.h"

using namespace writer;

namespace {

const char kExtension[] = ".zip";
const char kTextTooManyNames[] = "ZIP書庫のファイル数制限を超えています。";
const char kTextTooManyEntries[] = "ZIP書庫のファイル数制限を超えました。";
const char kTextTooLarge[] = "現バージョンでは2GB以上のZIP書庫作成をサポートしていません。";
const char kTextCreateFailed[] = "ZIPファイル作成に失敗しました。";
const char kPasswordPrompt[] = "ﾊﾟｽﾜｰﾄﾞを入力してください";
const char kPasswordEmpty[] = "パスワードが入力されていません。";
const char kPasswordTooLong[] = "パスワードは126Byte(全角63文字/半角126文字)までにしてください。";
const char kCaptionAll[] = "[ZIP書庫 圧縮] ";
const char kCaptionEachFile[] = "[ZIP書庫 ﾌｧｲﾙ単位圧縮] ";
const char kCaptionEachFolder[] = "[ZIP書庫 ﾌｫﾙﾀﾞ単位圧縮] ";

const int kMaxEntries = 65535;
const size_t kMaxPasswordBytes = 126;
const DWORD kReadSize = 1 << 18;
// How long the writer waits for a worker's entry between looks at the stop.
const DWORD kWaitSlice = 100;

std::string Bytes(const CString& str) { return std::string(static_cast<LPCTSTR>(str), str.GetLength()); }

int ClampLevel(int nLevel) { return nLevel < 0 ? 0 : nLevel > 9 ? 9 : nLevel; }

}  // namespace

// The state of one archive being written by a run.
struct CZipCompress::Run {
  CAppSettings* pSettings = NULL;
  const CString* pNames = NULL;
  int nNameCount = 0;
  CFileUtil* pUtil = NULL;
  CRunProgress* pProgress = NULL;
  BOOL bNonCompress = FALSE;
  CString strPrefix;         // "base/" when the entries lie in a folder named after the archive
  CString strOnlyUnder;      // a per-folder run's folder + '/': only its names are taken
  DWORD nPrefixFolderTime = 0;  // a per-file run gives the prefix folder its file's time
  int nIndexBase = 0;        // the progress window counts from here
  ZipWriteState* pState = NULL;
  std::set<CString> folders;  // the folder entries written
  int nEntries = 0;
  std::vector<BYTE> buffer = std::vector<BYTE>(kReadSize);
  // The files of the run that are small enough go to the packer ahead of their
  // turn; the indexes of the run's names in order, and how many were looked at.
  CZipPacker* pPacker = NULL;
  std::vector<int> order;
  size_t nLookedAhead = 0;
  CString strFailure;  // the message of the failure that ended the names
};

CZipCompress::CZipCompress() {}

CZipCompress::~CZipCompress() {}

// ---------------------------------------------------------------------------
// Password

int CZipCompress::AskPassword(CAppSettings* pSettings) {
  m_bEncrypt = pSettings->m_bZipPassword ? 1 : 0;
  if (!m_bEncrypt) return 0;
  for (;;) {
    CPasswordDlg dlg;
    dlg.m_strPrompt = kPasswordPrompt;
    if (dlg.DoModal() != IDOK) return -1;
    // The key is the text's code page 932 bytes, as typed on Windows; a text that
    // page cannot hold is keyed by its UTF-8 bytes.
    std::string strKey;
    if (!bfwin::Utf8ToCp932(Bytes(dlg.m_strPassword), &strKey)) strKey = Bytes(dlg.m_strPassword);
    if (strKey.empty()) {
      AfxMessageBox(kPasswordEmpty, MB_OKCANCEL);
      continue;
    }
    if (strKey.size() > kMaxPasswordBytes) {
      AfxMessageBox(kPasswordTooLong, MB_OKCANCEL);
      continue;
    }
    m_strPassword = CString(strKey.data(), static_cast<int>(strKey.size()));
    return 0;
  }
}

BOOL CZipCompress::EncryptedCrcOf(const CString& strPath, uint32_t* pCrc) {
  HANDLE hFile = OpenSource(strPath);
  if (hFile == INVALID_HANDLE_VALUE) return FALSE;
  std::vector<BYTE> buffer(kReadSize);
  uLong nCrc = crc32(0, Z_NULL, 0);
  BOOL bRead = TRUE;
  for (;;) {
    DWORD nRead = 0;
    if (!::ReadFile(hFile, buffer.data(), kReadSize, &nRead, NULL) || CProgressDlg::IsStopRequested()) {
      bRead = FALSE;
      break;
    }
    if (nRead == 0) break;
    nCrc = crc32(nCrc, buffer.data(), nRead);
  }
  ::CloseHandle(hFile);
  *pCrc = static_cast<uint32_t>(nCrc);
  return bRead;
}

// ---------------------------------------------------------------------------
// Entries

CZipCompress::Outcome CZipCompress::WriteFolderEntry(Run& run, const CString& strEntryName, DWORD nDosTime) {
  if (run.nEntries >= kMaxEntries) return kTooMany;
  m_nEntryKind = 1;
  m_nHeaderCrc = 0;
  ZipEntryInfo info;
  info.dosDate = nDosTime;
  if (OpenEntry(run.pState, strEntryName, &info, NULL, 0, NULL, 0, NULL, 0, 0) != 0) return kEntryUnopened;
  if (CloseEntry(run.pState) != 0) return kWriteFailed;
  ++run.nEntries;
  run.folders.insert(strEntryName);
  return kEntryWritten;
}

CZipCompress::Outcome CZipCompress::WriteFolderEntries(Run& run, const CString& strEntryName) {
  // Each folder level the name lies in gets its entry once, before the name.
  for (int nSlash = strEntryName.Find('/'); nSlash >= 0; nSlash = strEntryName.Find('/', nSlash + 1)) {
    const CString strLevel = strEntryName.Left(nSlash + 1);
    if (run.folders.count(strLevel)) continue;
    DWORD nTime;
    if (!run.strPrefix.IsEmpty() && strLevel == run.strPrefix && run.nPrefixFolderTime) {
      nTime = run.nPrefixFolderTime;
    } else {
      // The folder on disk: the level without the archive's own folder.
      const CString strOnDisk = run.strPrefix.IsEmpty() ? strLevel : strLevel.Mid(run.strPrefix.GetLength());
      nTime = GetDosTime(SourcePath(run.pSettings, strOnDisk));
    }
    const Outcome outcome = WriteFolderEntry(run, strLevel, nTime);
    if (outcome != kEntryWritten) return outcome;
  }
  return kEntryWritten;
}

CZipCompress::Outcome CZipCompress::WriteFileEntry(Run& run, const CString& strEntryName, const CString& strSourcePath,
                                                   int nIndex) {
  if (run.nEntries >= kMaxEntries) return kTooMany;
  m_nEntryKind = 2;
  m_strSourcePath = strSourcePath;
  const CString strFileName = run.pUtil->GetFileName(strEntryName);
  const int nLevel = LevelOf(run, strEntryName);
  run.pProgress->SetFileText(strFileName, nIndex - run.nIndexBase + 1, nLevel ? "Deflate" : "Store");
  if (run.pPacker && run.pPacker->IsQueued(nIndex)) {
    CZipPacker::Result result;
    while (!run.pPacker->Take(nIndex, &result, kWaitSlice))
      if (CProgressDlg::IsStopRequested()) return kStopped;
    // A file that grew past what is held whole since it was listed is streamed.
    if (result.status != CZipPacker::kTooLarge) return WritePackedEntry(run, strEntryName, nLevel, result);
  }

  HANDLE hSource = OpenSource(strSourcePath);
  if (hSource == INVALID_HANDLE_VALUE) return kSourceUnopened;
  m_nHeaderCrc = 0;
  if (m_bEncrypt && !EncryptedCrcOf(strSourcePath, &m_nHeaderCrc)) {
    ::CloseHandle(hSource);
    return CProgressDlg::IsStopRequested() ? kStopped : kSourceUnread;
  }
  ZipEntryInfo info;
  info.dosDate = GetDosTime(strSourcePath);
  if (OpenEntry(run.pState, strEntryName, &info, NULL, 0, NULL, 0, NULL, nLevel ? Z_DEFLATED : 0, nLevel) != 0) {
    ::CloseHandle(hSource);
    return kEntryUnopened;
  }

  Outcome outcome = kEntryWritten;
  ULONGLONG nSize = 0;
  uLong nCrc = crc32(0, Z_NULL, 0);
  for (;;) {
    if (CProgressDlg::IsStopRequested()) {
      outcome = kStopped;
      break;
    }
    DWORD nRead = 0;
    if (!::ReadFile(hSource, run.buffer.data(), kReadSize, &nRead, NULL)) {
      outcome = kSourceUnread;
      break;
    }
    if (nRead == 0) break;
    nSize += nRead;
    // A source that grew past the limit while it was read.
    if (nSize > kLimit2GB) {
      outcome = kTooLarge;
      break;
    }
    if (m_bEncrypt) nCrc = crc32(nCrc, run.buffer.data(), nRead);
    if (WriteEntryData(run.pState, run.buffer.data(), nRead) != 0) {
      outcome = kWriteFailed;
      break;
    }
    run.pProgress->Consume(nRead);
  }
  ::CloseHandle(hSource);
  // The check value in the encryption header came from the first reading; a
  // file that changed in between would fail every reader's password test.
  if (outcome == kEntryWritten && m_bEncrypt && nCrc != m_nHeaderCrc) outcome = kSourceUnread;
  if (outcome != kEntryWritten) {
    AbandonEntry(run.pState);
    return outcome;
  }
  if (CloseEntry(run.pState) != 0) return kWriteFailed;
  ++run.nEntries;
  return kEntryWritten;
}

CZipCompress::Outcome CZipCompress::WritePackedEntry(Run& run, const CString& strEntryName, int nLevel,
                                                     CZipPacker::Result& result) {
  if (result.status == CZipPacker::kCannotOpen) return kSourceUnopened;
  if (result.status != CZipPacker::kPacked) return kSourceUnread;
  if (CProgressDlg::IsStopRequested()) return kStopped;
  ZipEntryInfo info;
  info.dosDate = GetDosTime(m_strSourcePath);
  // The CRC in the encryption header is that of the bytes themselves, so the
  // source is read once even when the archive is encrypted.
  if (OpenPackedEntry(run.pState, strEntryName, &info, nLevel ? Z_DEFLATED : 0, nLevel, result.nCrc, result.nSize) != 0)
    return kEntryUnopened;
  if (WriteEntryData(run.pState, result.data.data(), static_cast<UINT>(result.data.size())) != 0) {
    AbandonEntry(run.pState);
    return kWriteFailed;
  }
  if (CloseEntry(run.pState) != 0) return kWriteFailed;
  run.pProgress->Consume(result.nSize);
  ++run.nEntries;
  return kEntryWritten;
}

int CZipCompress::LevelOf(const Run& run, const CString& strEntryName) const {
  return run.bNonCompress && run.pUtil->MatchPatternList(run.pUtil->GetFileName(strEntryName))
             ? 0
             : ClampLevel(run.pSettings->m_nZipLevel);
}

// Queues the run's next files with the packer until its budget is full. A name
// that cannot be looked at, or is too big to hold whole, is left to the stream,
// which tells its failure in its turn.
void CZipCompress::QueueAhead(Run& run) {
  for (; run.nLookedAhead < run.order.size(); ++run.nLookedAhead) {
    const int nIndex = run.order[run.nLookedAhead];
    const CString& strName = run.pNames[nIndex];
    if (strName.IsEmpty() || IsFolderName(strName)) continue;
    const CString strPath = SourcePath(run.pSettings, strName);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesEx(strPath, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      continue;
    const ULONGLONG nSize = (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (nSize > CZipPacker::kMaxEntrySize) continue;
    if (!run.pPacker->Queue(nIndex, strPath, nSize, LevelOf(run, run.strPrefix + strName))) return;
  }
}

CZipCompress::Outcome CZipCompress::WriteName(Run& run, int nIndex) {
  const CString& strName = run.pNames[nIndex];
  const CString strEntryName = run.strPrefix + strName;
  if (strEntryName.Find('/') >= 0) {
    const Outcome outcome = WriteFolderEntries(run, strEntryName.Left(strEntryName.ReverseFind('/') + 1));
    if (outcome != kEntryWritten) return outcome;
  }
  // A name ending with '/' is an empty folder: its entries are all it gives.
  if (strName.IsEmpty() || IsFolderName(strName)) return kEntryWritten;
  return WriteFileEntry(run, strEntryName, SourcePath(run.pSettings, strName), nIndex);
}

// Writes the names of the run; the result is the outcome that ended it, whose
// message the run keeps for the end of its archive.
int CZipCompress::WriteNames(Run& run, int nFirst, int nCount, BOOL bPerItem) {
  for (int i = nFirst; i < run.nNameCount && static_cast<int>(run.order.size()) < nCount; ++i) {
    if (IsTaken(run.pNames[i], run.strOnlyUnder))
      run.order.push_back(i);
  }
  Outcome outcome = kEntryWritten;
  {
    // Ends before the archive does: a stop or a failure drops what is queued.
    CZipPacker packer;
    run.pPacker = &packer;
    for (size_t k = 0; k < run.order.size() && outcome == kEntryWritten; ++k) {
      QueueAhead(run);
      outcome = CProgressDlg::IsStopRequested() ? kStopped : WriteName(run, run.order[k]);
    }
    run.pPacker = NULL;
  }
  LPCTSTR lpszFailure = NULL;
  switch (outcome) {
    case kSourceUnopened: lpszFailure = kTextCannotOpen; break;
    case kSourceUnread: lpszFailure = kTextCannotRead; break;
    case kEntryUnopened: lpszFailure = kTextCreateFailed; break;
    case kWriteFailed: lpszFailure = kTextWriteFailed; break;
    case kTooLarge: lpszFailure = kTextTooLarge; break;
    case kTooMany: lpszFailure = kTextTooManyEntries; break;
    default: break;
  }
  if (lpszFailure) run.strFailure = CString(lpszFailure) + (bPerItem ? kSkipsItem : kEndsRun);
  return outcome;
}

// Closes the archive after the outcome that ended its names, or removes it and
// says so: after a failure or a stop nothing of it is kept.
void CZipCompress::FinishArchive(Run& run, int nOutcome, BOOL bPerItem) {
  ZipWriteState* pState = run.pState;
  run.pState = NULL;
  if (nOutcome != kEntryWritten) {
    TellDiscarded(run.strFailure, DiscardArchive(pState));
    return;
  }
  const int nClosed = CloseArchive(pState, NULL);
  if (nClosed == kZipTooLarge)
    TellDiscarded(kTextTooLarge, !m_bDiscardFailed);
  else if (nClosed != 0)
    TellDiscarded(CString(kTextWriteFailed) + (bPerItem ? kSkipsItem : kEndsRun), !m_bDiscardFailed);
}

// ---------------------------------------------------------------------------
// Runs

int CZipCompress::CompressAll(CAppSettings* pSettings, CString* pNames, int nCount, int nSource) {
  if (!pSettings || nCount < 0 || (nCount > 0 && !pNames)) return -1;
  if (nCount > kMaxEntries) {
    Tell(kTextTooManyNames, FALSE);
    return -1;
  }
  CFileUtil util;
  CString strBase = util.RemoveExtension(pSettings->m_strOutputName);
  if (AskPassword(pSettings) != 0) return -1;
  const ULONGLONG nTotal = util.GetTotalSize(pSettings, pNames, nCount);
  if (nTotal > kLimit2GB) {
    Tell(kTextTooLarge);
    return -1;
  }
  BOOL bNonCompress = FALSE, bPrefix = FALSE;
  if (!RunOptionsOf(pSettings, nSource, &bNonCompress, &bPrefix)) return -1;
  if (bNonCompress) util.SetPatternList(pSettings->m_strNonCompressList);
  if (ConfirmOutput(util, pSettings->m_strOutputFolder, strBase, kExtension, NULL, NULL, NULL) != kOutputGo) return -1;

  CRunProgress progress;
  progress.Start(nTotal, nCount ? util.GetFileName(pNames[0]) : CString(), nCount,
                 kCaptionAll + strBase + kExtension + kTextCreating);
  Run run;
  run.pSettings = pSettings;
  run.pNames = pNames;
  run.nNameCount = nCount;
  run.pUtil = &util;
  run.pProgress = &progress;
  run.bNonCompress = bNonCompress;
  if (bPrefix) run.strPrefix = strBase + "/";
  run.pState = OpenArchive(pSettings->m_strOutputFolder + strBase + kExtension);
  if (!run.pState) {
    progress.End();
    Tell(kTextCreateFailed, FALSE);
    return -1;
  }
  const int nOutcome = WriteNames(run, 0, nCount, FALSE);
  FinishArchive(run, nOutcome, FALSE);
  progress.End();
  return nOutcome == kEntryWritten ? 0 : -1;
}

int CZipCompress::CompressEachFile(CAppSettings* pSettings, CString* pNames, int nCount) {
  if (!pSettings || nCount <= 0 || !pNames) return -1;
  CFileUtil util;
  if (AskPassword(pSettings) != 0) return -1;
  const BOOL bNonCompress = pSettings->m_bCompressNonCompress;
  if (bNonCompress) util.SetPatternList(pSettings->m_strNonCompressList);
  CRunProgress progress;
  progress.Start(util.GetTotalSize(pSettings, pNames, nCount), util.GetFileName(pNames[0]), nCount, kCaptionEachFile);

  for (int i = 0; i < nCount && !CProgressDlg::IsStopRequested(); ++i) {
    const CString strPath = SourcePath(pSettings, pNames[i]);
    CString strBase;
    const OutputDecision decision =
        PrepareEachFile(util, pSettings, strPath, util.GetFileName(pNames[i]), nCount, kLimit2GB,
                        CString(kTextTooLarge) + kSkipsItem, kExtension, m_pOverwriteAll, m_pSkipAll, strBase);
    if (decision == kOutputEndRun) break;
    if (decision == kOutputSkip) continue;
    progress.SetCaption(kCaptionEachFile + strBase + kExtension + kTextCreating);

    Run run;
    run.pSettings = pSettings;
    run.pNames = pNames;
    run.nNameCount = nCount;
    run.pUtil = &util;
    run.pProgress = &progress;
    run.bNonCompress = bNonCompress;
    if (pSettings->m_bCompressAutoFolder) {
      run.strPrefix = strBase + "/";
      run.nPrefixFolderTime = GetDosTime(strPath);
    }
    run.pState = OpenArchive(pSettings->m_strOutputFolder + strBase + kExtension);
    if (!run.pState) {
      Tell(kTextCreateFailed, TRUE);
      continue;
    }
    const int nOutcome = WriteNames(run, i, 1, TRUE);
    FinishArchive(run, nOutcome, TRUE);
    if (nOutcome == kStopped) break;
  }
  progress.End();
  return 0;
}

int CZipCompress::CompressEachFolder(CAppSettings* pSettings, CString* pNames, int nCount) {
  if (!pSettings || nCount <= 0 || !pNames) return -1;
  // The folders below the current one are the first levels of the names: the
  // folder walk gives every file below them and every empty folder.
  CStringArray folders;
  ListSubfolders(pNames, nCount, folders);
  if (folders.GetSize() == 0) return 0;
  CFileUtil util;
  const BOOL bNonCompress = pSettings->m_bFolderCompressNonCompress;
  if (bNonCompress) util.SetPatternList(pSettings->m_strNonCompressList);
  if (AskPassword(pSettings) != 0) return -1;

  const int nFolders = static_cast<int>(folders.GetSize());
  for (int k = 0; k < nFolders && !CProgressDlg::IsStopRequested(); ++k) {
    const CString strFolder = folders[k];
    CString strBase = strFolder;
    const OutputDecision decision =
        ConfirmOutput(util, pSettings->m_strOutputFolder, strBase, kExtension, m_pOverwriteAll, m_pSkipAll, NULL);
    if (decision == kOutputEndRun) break;
    if (decision == kOutputSkip) continue;
    int nFirst = 0, nEntryCount = 0;
    const ULONGLONG nSize =
        util.GetFolderEntriesSize(pSettings, pNames, nCount, strFolder + "/", nFirst, nEntryCount);
    if (nEntryCount > kMaxEntries) {
      Tell(kTextTooManyNames, TRUE);
      continue;
    }
    if (nSize > kLimit2GB) {
      Tell(kTextTooLarge, TRUE);
      continue;
    }
    const CString strCaption = EachFolderCaption(kCaptionEachFolder, k, nFolders, strBase, kExtension);
    CRunProgress progress;
    progress.Start(nSize, util.GetFileName(pNames[nFirst]), nEntryCount, strCaption);

    Run run;
    run.pSettings = pSettings;
    run.pNames = pNames;
    run.nNameCount = nCount;
    run.pUtil = &util;
    run.pProgress = &progress;
    run.bNonCompress = bNonCompress;
    run.strOnlyUnder = strFolder + "/";
    run.nIndexBase = nFirst;
    run.pState = OpenArchive(pSettings->m_strOutputFolder + strBase + kExtension);
    if (!run.pState) {
      progress.End();
      Tell(kTextCreateFailed, TRUE);
      continue;
    }
    const int nOutcome = WriteNames(run, nFirst, nEntryCount, TRUE);
    FinishArchive(run, nOutcome, TRUE);
    progress.End();
    if (nOutcome == kStopped) break;
  }
  return 0;
}
