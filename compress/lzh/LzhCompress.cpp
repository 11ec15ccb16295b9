// The LZH writer's three runs over the names a compress command chose.
//
// Each entry is written once: the room of its header is left, the data follows,
// and the header goes into its room when the data has given its sizes and CRC.
// A source is opened before its entry begins, so a file that cannot be read
// leaves nothing behind that would pass for an empty file. A run that fails
// keeps nothing of its archive.
#include "LzhCompress.h"

#include <afxwin.h>

#include <cstring>
#include <set>

#include "AppSettings.h"
#include "CompressFrame.h"
#include "FileUtil.h"
#include "lha/LhaEncoder.h"

using namespace writer;

namespace {

const char kExtension[] = ".lzh";
const char kMethodStore[] = "-lh0-";
const char kMethodLh5[] = "-lh5-";
const char kMethodFolder[] = "-lhd-";
const char kTextTooLarge[] = "現バージョンでは2GB以上のLZH書庫作成をサポートしていません。";
const char kTextNameTooLong[] = "Level0 Headerのファイル名の長さ制限 233 Byte を超えています。";
const char kTextCreateFailedAll[] = "Lzhファイル作成に失敗しました。";
const char kTextCreateFailedEachFile[] = "LZHファイル作成に失敗しました。";
const char kTextCreateFailedEachFolder[] = "LZH書庫を作成できません。";
const char kCaptionAll[] = "[LZH書庫 圧縮] ";
const char kCaptionEachFile[] = "[LZH書庫 ﾌｧｲﾙ単位圧縮] ";
const char kCaptionEachFolder[] = "[LZH書庫 ﾌｫﾙﾀﾞ単位圧縮] ";
const BYTE kEndMark = 0;

}  // namespace

// The state of one archive being written by a run.
struct CLzhCompress::Run {
  CAppSettings* pSettings = NULL;
  const CString* pNames = NULL;
  int nNameCount = 0;
  CFileUtil* pUtil = NULL;
  CRunProgress* pProgress = NULL;
  BOOL bNonCompress = FALSE;
  BOOL bStoreAll = FALSE;
  int nLevel = 2;
  LPCTSTR pszCreateFailed = kTextCreateFailedAll;
  CString strPrefix;          // "base/" when the entries lie in a folder named after the archive
  CString strOnlyUnder;       // a per-folder run's folder + '/': only its names are taken
  CString strPrefixTimePath;  // a per-file run gives the prefix folder its file's time
  int nIndexBase = 0;         // the progress window counts from here
  COutputFile file;
  std::set<CString> folders;  // the folder entries written
  int nEntries = 0;
  CString strFailure;  // the message of the failure that ended the names

  void Set(CAppSettings* pRunSettings, const CString* pRunNames, int nCount, CFileUtil& util, CRunProgress& progress,
           BOOL bRunNonCompress) {
    pSettings = pRunSettings;
    pNames = pRunNames;
    nNameCount = nCount;
    pUtil = &util;
    pProgress = &progress;
    bNonCompress = bRunNonCompress;
    bStoreAll = pRunSettings->m_nLzhLevel == 1;
    const short nHeader = pRunSettings->m_nLzhHeader;
    nLevel = nHeader == 0 || nHeader == 1 ? nHeader : 2;
  }
};

// The source as the encoder reads it, with its CRC, its length and the progress
// counted on the way; the archive as it writes.
class CLzhCompress::CSourceStream : public CLhaEncoderStream {
public:
  CSourceStream(CLzhCompress& owner, Run& run, HANDLE hSource) : m_owner(owner), m_run(run), m_hSource(hSource) {}

  int Read(BYTE* pBuffer, int nLength) override {
    if (CProgressDlg::IsStopRequested()) {
      m_bStopped = TRUE;
      return -1;
    }
    DWORD nRead = 0;
    if (!::ReadFile(m_hSource, pBuffer, static_cast<DWORD>(nLength), &nRead, NULL)) {
      m_bReadFailed = TRUE;
      return -1;
    }
    m_nRead += nRead;
    // A source that grew past the limit while it was read.
    if (m_nRead > kLimit2GB) {
      m_bTooLarge = TRUE;
      return -1;
    }
    m_nCrc = m_owner.UpdateCrc16(m_nCrc, pBuffer, nRead);
    m_run.pProgress->Consume(nRead);
    return static_cast<int>(nRead);
  }

  int Write(const BYTE* pBuffer, int nLength) override {
    if (!m_run.file.Write(pBuffer, static_cast<DWORD>(nLength))) {
      m_bWriteFailed = TRUE;
      return 0;
    }
    return nLength;
  }

  Outcome Result() const {
    if (m_bStopped) return kStopped;
    if (m_bTooLarge) return kTooLarge;
    if (m_bReadFailed) return kSourceUnread;
    if (m_bWriteFailed) return kWriteFailed;
    return kEntryWritten;
  }

  uint16_t m_nCrc = 0;
  ULONGLONG m_nRead = 0;

private:
  CLzhCompress& m_owner;
  Run& m_run;
  HANDLE m_hSource;
  BOOL m_bStopped = FALSE;
  BOOL m_bTooLarge = FALSE;
  BOOL m_bReadFailed = FALSE;
  BOOL m_bWriteFailed = FALSE;
};

CLzhCompress::CLzhCompress() { MakeCrc16Table(); }

CLzhCompress::~CLzhCompress() {}

// ---------------------------------------------------------------------------
// Entries

CLzhCompress::Outcome CLzhCompress::WriteData(Run& run, HANDLE hSource, BOOL bStore) {
  CSourceStream stream(*this, run, hSource);
  CLhaEncoder encoder;
  int nResult = bStore ? encoder.Store(&stream) : encoder.Encode(&stream);
  // Without the encoder's work areas nothing has been read or written yet: the
  // file goes in stored rather than not at all.
  if (nResult != 0 && !bStore) {
    memcpy(&m_header[2], kMethodStore, 5);
    nResult = encoder.Store(&stream);
  }
  if (nResult != 0) return kWriteFailed;
  const Outcome outcome = stream.Result();
  if (outcome != kEntryWritten) return outcome;
  m_nSize = static_cast<DWORD>(stream.m_nRead);
  m_nCrc = stream.m_nCrc;
  return kEntryWritten;
}

CLzhCompress::Outcome CLzhCompress::WriteEntry(Run& run, const CString& strEntryName, const CString& strSourcePath,
                                               int nIndex, DWORD nTime) {
  const BOOL bFolder = strSourcePath.IsEmpty();
  HANDLE hSource = INVALID_HANDLE_VALUE;
  const char* pszMethod = kMethodFolder;
  if (!bFolder) {
    const CString strFileName = run.pUtil->GetFileName(strEntryName);
    pszMethod = run.bStoreAll || (run.bNonCompress && run.pUtil->MatchPatternList(strFileName)) ? kMethodStore
                                                                                                : kMethodLh5;
    hSource = OpenSource(strSourcePath);
    if (hSource == INVALID_HANDLE_VALUE) return kSourceUnopened;
    // An empty file goes in stored, as LHA writes it: an -lh5- stream of nothing
    // is refused by some readers (7-Zip).
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(hSource, &size) && size.QuadPart == 0) pszMethod = kMethodStore;
    run.pProgress->SetFileText(strFileName, nIndex - run.nIndexBase + 1, pszMethod);
  }
  m_nEntryKind = bFolder ? kKindFolder : kKindFile;
  m_nSize = 0;
  m_nCrc = 0;
  m_nTime = nTime;
  const int nHeaderSize = PrepareHeader(run.nLevel, ArchiveName(strEntryName), pszMethod);
  if (nHeaderSize == 0) {
    if (hSource != INVALID_HANDLE_VALUE) ::CloseHandle(hSource);
    return run.nLevel == 0 ? kNameTooLong : kEntryUnfit;
  }
  m_nOffset = run.file.Position();
  // The header's room, filled in when the data is known.
  Outcome outcome = run.file.Write(m_header.data(), static_cast<DWORD>(nHeaderSize)) ? kEntryWritten : kWriteFailed;
  if (outcome == kEntryWritten && !bFolder) outcome = WriteData(run, hSource, pszMethod == kMethodStore);
  if (hSource != INVALID_HANDLE_VALUE) ::CloseHandle(hSource);
  m_nDataEnd = run.file.Position();
  if (outcome == kEntryWritten && m_nDataEnd > kLimit2GB) outcome = kTooLarge;
  if (outcome == kEntryWritten && !WriteHeader(run.nLevel, run.file)) outcome = kWriteFailed;
  if (outcome != kEntryWritten) {
    run.file.TruncateTo(m_nOffset);
    return outcome;
  }
  ++run.nEntries;
  return kEntryWritten;
}

CLzhCompress::Outcome CLzhCompress::WriteFolderEntries(Run& run, const CString& strEntryName) {
  // Each folder level the name lies in gets its entry once, before the name.
  for (int nSlash = strEntryName.Find('/'); nSlash >= 0; nSlash = strEntryName.Find('/', nSlash + 1)) {
    const CString strLevel = strEntryName.Left(nSlash + 1);
    if (run.folders.count(strLevel)) continue;
    CString strTimePath;
    if (!run.strPrefix.IsEmpty() && strLevel == run.strPrefix && !run.strPrefixTimePath.IsEmpty()) {
      strTimePath = run.strPrefixTimePath;
    } else {
      // The folder on disk: the level without the archive's own folder.
      const CString strOnDisk = run.strPrefix.IsEmpty() ? strLevel : strLevel.Mid(run.strPrefix.GetLength());
      strTimePath = SourcePath(run.pSettings, strOnDisk);
    }
    const DWORD nTime = run.nLevel == 2 ? GetUnixTime(strTimePath) : GetDosTime(strTimePath);
    const Outcome outcome = WriteEntry(run, strLevel, CString(), 0, nTime);
    if (outcome != kEntryWritten) return outcome;
    run.folders.insert(strLevel);
  }
  return kEntryWritten;
}

CLzhCompress::Outcome CLzhCompress::WriteName(Run& run, int nIndex) {
  const CString& strName = run.pNames[nIndex];
  const CString strEntryName = run.strPrefix + strName;
  if (strEntryName.Find('/') >= 0) {
    const Outcome outcome = WriteFolderEntries(run, strEntryName.Left(strEntryName.ReverseFind('/') + 1));
    if (outcome != kEntryWritten) return outcome;
  }
  // A name ending with '/' is an empty folder: its entries are all it gives.
  if (strName.IsEmpty() || IsFolderName(strName)) return kEntryWritten;
  const CString strSourcePath = SourcePath(run.pSettings, strName);
  const DWORD nTime = run.nLevel == 2 ? GetUnixTime(strSourcePath) : GetDosTime(strSourcePath);
  return WriteEntry(run, strEntryName, strSourcePath, nIndex, nTime);
}

// Whether the run's names fit a level-0 header, before anything is written: an
// archive that silently lacked the long ones would look whole.
CLzhCompress::Outcome CLzhCompress::CheckNames(Run& run, int nFirst, int nCount) {
  if (run.nLevel != 0) return kEntryWritten;
  int nTaken = 0;
  for (int i = nFirst; i < run.nNameCount && nTaken < nCount; ++i) {
    if (!IsTaken(run.pNames[i], run.strOnlyUnder)) continue;
    ++nTaken;
    if (ArchiveName(run.strPrefix + run.pNames[i]).size() > kMaxLevel0Name) return kNameTooLong;
  }
  return kEntryWritten;
}

// Writes the names of the run; the result is the outcome that ended it, whose
// message the run keeps for the end of its archive.
int CLzhCompress::WriteNames(Run& run, int nFirst, int nCount, BOOL bPerItem) {
  Outcome outcome = kEntryWritten;
  int nTaken = 0;
  for (int i = nFirst; i < run.nNameCount && nTaken < nCount && outcome == kEntryWritten; ++i) {
    if (!IsTaken(run.pNames[i], run.strOnlyUnder)) continue;
    ++nTaken;
    outcome = CProgressDlg::IsStopRequested() ? kStopped : WriteName(run, i);
  }
  const CString strEnding = bPerItem ? kSkipsItem : kEndsRun;
  switch (outcome) {
    case kSourceUnopened: run.strFailure = kTextCannotOpen + strEnding; break;
    case kSourceUnread: run.strFailure = kTextCannotRead + strEnding; break;
    case kNameTooLong: run.strFailure = kTextNameTooLong + (bPerItem ? strEnding : "\r\n" + strEnding); break;
    case kEntryUnfit: run.strFailure = run.pszCreateFailed + strEnding; break;
    case kWriteFailed: run.strFailure = kTextWriteFailed + strEnding; break;
    case kTooLarge: run.strFailure = kTextTooLarge + strEnding; break;
    default: break;
  }
  return outcome;
}

// Ends the archive after the outcome that ended its names, or removes it and
// says so: after a failure or a stop nothing of it is kept.
void CLzhCompress::FinishArchive(Run& run, int nOutcome, BOOL bPerItem) {
  CString strFailure = run.strFailure;
  if (nOutcome == kEntryWritten) {
    if (run.file.Position() + 1 > kLimit2GB)
      strFailure = kTextTooLarge;
    else if (run.file.Write(&kEndMark, 1) && run.file.Commit())
      return;
    else
      strFailure = kTextWriteFailed + CString(bPerItem ? kSkipsItem : kEndsRun);
  }
  TellDiscarded(strFailure, run.file.Discard());
}

// ---------------------------------------------------------------------------
// Runs

int CLzhCompress::CompressAll(CAppSettings* pSettings, CString* pNames, int nCount, int nSource) {
  if (!pSettings || nCount < 0 || (nCount > 0 && !pNames)) return -1;
  CFileUtil util;
  const ULONGLONG nTotal = util.GetTotalSize(pSettings, pNames, nCount);
  if (nTotal > kLimit2GB) {
    Tell(kTextTooLarge, FALSE);
    return -1;
  }
  CString strBase = util.RemoveExtension(pSettings->m_strOutputName);
  BOOL bNonCompress = FALSE, bPrefix = FALSE;
  if (!RunOptionsOf(pSettings, nSource, &bNonCompress, &bPrefix)) return -1;
  if (bNonCompress) util.SetPatternList(pSettings->m_strNonCompressList);
  if (ConfirmOutput(util, pSettings->m_strOutputFolder, strBase, kExtension, NULL, NULL, NULL) != kOutputGo) return -1;

  CRunProgress progress;
  Run run;
  run.Set(pSettings, pNames, nCount, util, progress, bNonCompress);
  if (bPrefix) run.strPrefix = strBase + "/";
  if (CheckNames(run, 0, nCount) != kEntryWritten) {
    Tell(CString(kTextNameTooLong) + "\r\n" + kEndsRun);
    return -1;
  }
  if (!run.file.Create(pSettings->m_strOutputFolder + strBase + kExtension)) {
    Tell(kTextCreateFailedAll, FALSE);
    return -1;
  }
  progress.Start(nTotal, nCount ? util.GetFileName(pNames[0]) : CString(), nCount,
                 kCaptionAll + strBase + kExtension + kTextCreating);
  const int nOutcome = WriteNames(run, 0, nCount, FALSE);
  FinishArchive(run, nOutcome, FALSE);
  progress.End();
  return nOutcome == kEntryWritten ? 0 : -1;
}

int CLzhCompress::CompressEachFile(CAppSettings* pSettings, CString* pNames, int nCount) {
  if (!pSettings || nCount <= 0 || !pNames) return -1;
  CFileUtil util;
  const BOOL bNonCompress = pSettings->m_bCompressNonCompress;
  if (bNonCompress) util.SetPatternList(pSettings->m_strNonCompressList);
  CRunProgress progress;
  progress.Start(util.GetTotalSize(pSettings, pNames, nCount), util.GetFileName(pNames[0]), nCount, kCaptionEachFile);

  for (int i = 0; i < nCount && !CProgressDlg::IsStopRequested(); ++i) {
    const CString strPath = SourcePath(pSettings, pNames[i]);
    CString strBase;
    const OutputDecision decision =
        PrepareEachFile(util, pSettings, strPath, util.GetFileName(pNames[i]), nCount, kLimit2GB,
                        kTextTooLarge, kExtension, m_pOverwriteAll, m_pSkipAll, strBase);
    if (decision == kOutputEndRun) break;
    if (decision == kOutputSkip) continue;
    progress.SetCaption(kCaptionEachFile + strBase + kExtension + kTextCreating);

    Run run;
    run.Set(pSettings, pNames, nCount, util, progress, bNonCompress);
    run.pszCreateFailed = kTextCreateFailedEachFile;
    if (pSettings->m_bCompressAutoFolder) {
      run.strPrefix = strBase + "/";
      run.strPrefixTimePath = strPath;
    }
    if (CheckNames(run, i, 1) != kEntryWritten) {
      Tell(kTextNameTooLong, TRUE);
      continue;
    }
    if (!run.file.Create(pSettings->m_strOutputFolder + strBase + kExtension)) {
      Tell(kTextCreateFailedEachFile, TRUE);
      continue;
    }
    const int nOutcome = WriteNames(run, i, 1, TRUE);
    FinishArchive(run, nOutcome, TRUE);
    if (nOutcome == kStopped) break;
  }
  progress.End();
  return 0;
}

int CLzhCompress::CompressEachFolder(CAppSettings* pSettings, CString* pNames, int nCount) {
  if (!pSettings || nCount <= 0 || !pNames) return -1;
  CStringArray folders;
  ListSubfolders(pNames, nCount, folders);
  if (folders.GetSize() == 0) return 0;
  CFileUtil util;
  const BOOL bNonCompress = pSettings->m_bFolderCompressNonCompress;
  if (bNonCompress) util.SetPatternList(pSettings->m_strNonCompressList);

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
    if (nSize > kLimit2GB) {
      Tell(kTextTooLarge, TRUE);
      continue;
    }
    CRunProgress progress;
    Run run;
    run.Set(pSettings, pNames, nCount, util, progress, bNonCompress);
    run.pszCreateFailed = kTextCreateFailedEachFolder;
    run.strOnlyUnder = strFolder + "/";
    run.nIndexBase = nFirst;
    if (CheckNames(run, nFirst, nEntryCount) != kEntryWritten) {
      Tell(kTextNameTooLong, TRUE);
      continue;
    }
    if (!run.file.Create(pSettings->m_strOutputFolder + strBase + kExtension)) {
      Tell(kTextCreateFailedEachFolder, TRUE);
      continue;
    }
    const CString strCaption = EachFolderCaption(kCaptionEachFolder, k, nFolders, strBase, kExtension);
    progress.Start(nSize, util.GetFileName(pNames[nFirst]), nEntryCount, strCaption);
    const int nOutcome = WriteNames(run, nFirst, nEntryCount, TRUE);
    FinishArchive(run, nOutcome, TRUE);
    progress.End();
    if (nOutcome == kStopped) break;
  }
  return 0;
}
