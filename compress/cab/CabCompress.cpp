// The CAB writer's three runs. FCI writes the cabinet through the callbacks below: the
// cabinet itself goes to the run's output file, which takes its final name only when
// the cabinet is whole, and FCI's own work files are made in the private temporary
// folder, each created anew under a name nobody else holds.
#include "CabCompress.h"

#include <afxwin.h>

#include <cstring>
#include <string>

#include "AppSettings.h"
#include "CompressFrame.h"
#include "FileUtil.h"
#include "win/cabinet.h"

using namespace writer;

namespace {

const char kExtension[] = ".cab";
const char kTextTooLarge[] = "現バージョンでは1GB以上のCAB書庫の作成をサポートしていません。";
const char kCaptionAll[] = "[CAB書庫 圧縮] ";
const char kCaptionEachFile[] = "[CAB書庫 ﾌｧｲﾙ単位圧縮] ";
const char kCaptionEachFolder[] = "[CAB書庫 ﾌｫﾙﾀﾞ単位圧縮] ";

const ULONG kFolderThreshold = 900000;
const USHORT kSetId = 12345;

HANDLE HandleOf(INT_PTR hf) { return reinterpret_cast<HANDLE>(hf); }

}  // namespace

// The state of one cabinet being made; FCI's callbacks reach it through their context
// pointer.
struct CCabCompress::Run {
  CAppSettings* pSettings = NULL;
  CFileUtil* pUtil = NULL;
  CRunProgress* pProgress = NULL;
  BOOL bNonCompress = FALSE;
  USHORT nDefaultType = 0;
  int nIndexBase = 0;
  CString strOutputPath;  // the cabinet's final path
  CString strCabPath;     // what FCI asks to open for the cabinet
  COutputFile file;
  ERF erf{};
  HFCI hfci = NULL;
  BOOL bStopped = FALSE;
  BOOL bOutputFailed = FALSE;
  CCAB ccab{};

  INT_PTR OutputHandle() const { return reinterpret_cast<INT_PTR>(&file); }
};

namespace {

using Run = CCabCompress::Run;

Run& RunOf(void* pv) { return *static_cast<Run*>(pv); }

int PosixError() { return ::GetLastError() == ERROR_DISK_FULL ? 28 : 5; }

int FciFilePlaced(PCCAB, char*, long, BOOL, void*) { return 0; }
void* FciAlloc(ULONG cb) { return std::malloc(cb); }
void FciFree(void* p) { std::free(p); }

INT_PTR FciOpen(char* pszFile, int oflag, int, int* err, void* pv) {
  Run& run = RunOf(pv);
  if (run.strCabPath == pszFile) {
    if (!run.file.Create(run.strOutputPath)) {
      *err = PosixError();
      run.bOutputFailed = TRUE;
      return -1;
    }
    return run.OutputHandle();
  }
  const BOOL bWrite = (oflag & (_O_WRONLY | _O_RDWR)) != 0;
  HANDLE h = ::CreateFile(pszFile, bWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ, 0, NULL,
                          (oflag & _O_CREAT) ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) {
    *err = PosixError();
    return -1;
  }
  return reinterpret_cast<INT_PTR>(h);
}

UINT FciRead(INT_PTR hf, void* memory, UINT cb, int* err, void*) {
  DWORD nRead = 0;
  if (!::ReadFile(HandleOf(hf), memory, cb, &nRead, NULL) || nRead != cb) {
    *err = PosixError();
    return UINT(-1);
  }
  return nRead;
}

UINT FciWrite(INT_PTR hf, void* memory, UINT cb, int* err, void* pv) {
  Run& run = RunOf(pv);
  if (hf == run.OutputHandle()) {
    if (run.file.Position() + cb > kLimit1GB + 1 || !run.file.Write(memory, cb)) {
      *err = PosixError();
      run.bOutputFailed = TRUE;
      return UINT(-1);
    }
    return cb;
  }
  DWORD nWritten = 0;
  if (!::WriteFile(HandleOf(hf), memory, cb, &nWritten, NULL) || nWritten != cb) {
    *err = PosixError();
    return UINT(-1);
  }
  return nWritten;
}

int FciClose(INT_PTR hf, int* err, void* pv) {
  // The cabinet is kept open until the run gives it its final name.
  if (hf == RunOf(pv).OutputHandle()) return 0;
  if (!::CloseHandle(HandleOf(hf))) {
    *err = PosixError();
    return -1;
  }
  return 0;
}

long FciSeek(INT_PTR hf, long dist, int seektype, int* err, void* pv) {
  if (hf == RunOf(pv).OutputHandle()) return -1;
  LARGE_INTEGER to, at;
  to.QuadPart = dist;
  const DWORD nMethod = seektype == SEEK_SET ? FILE_BEGIN : seektype == SEEK_CUR ? FILE_CURRENT : FILE_END;
  if (!::SetFilePointerEx(HandleOf(hf), to, &at, nMethod)) {
    *err = PosixError();
    return -1;
  }
  return long(at.QuadPart);
}

int FciDelete(char* pszFile, int* err, void*) {
  if (!::DeleteFile(pszFile)) {
    *err = PosixError();
    return -1;
  }
  return 0;
}

// A work file made now, in the per-user temporary folder, under a name no other file
// holds: FCI opens it again by that name.
BOOL FciGetTempFile(char* pszTempName, int cbTempName, void*) {
  char szFolder[MAX_PATH];
  char szName[MAX_PATH];
  if (!::GetTempPath(MAX_PATH, szFolder) || !::GetTempFileName(szFolder, "xx", 0, szName)) return FALSE;
  if (static_cast<int>(strlen(szName)) >= cbTempName) {
    ::DeleteFile(szName);
    return FALSE;
  }
  strcpy(pszTempName, szName);
  return TRUE;
}

long FciStatus(UINT typeStatus, ULONG, ULONG cb2, void* pv) {
  Run& run = RunOf(pv);
  if (CProgressDlg::IsStopRequested()) {
    run.bStopped = TRUE;
    return -1;
  }
  if (typeStatus == statusFile) run.pProgress->Consume(cb2);
  return 0;
}

BOOL FciGetNextCabinet(PCCAB, ULONG, void*) { return TRUE; }

INT_PTR FciGetOpenInfo(char* pszName, USHORT* pdate, USHORT* ptime, USHORT* pattribs, int* err, void*) {
  HANDLE h = OpenSource(pszName);
  if (h == INVALID_HANDLE_VALUE) {
    *err = 2;
    return -1;
  }
  FILETIME written{}, local{};
  WORD nDate = 0, nTime = 0;
  if (::GetFileTime(h, NULL, NULL, &written) && ::FileTimeToLocalFileTime(&written, &local))
    ::FileTimeToDosDateTime(&local, &nDate, &nTime);
  *pdate = nDate;
  *ptime = nTime;
  const DWORD nAttributes = ::GetFileAttributes(pszName);
  *pattribs = nAttributes == INVALID_FILE_ATTRIBUTES ? 0 : USHORT(nAttributes & 0x27);
  return reinterpret_cast<INT_PTR>(h);
}

CString FciMessage(LPCTSTR lpszCall, int nCode) {
  CString strText;
  strText.Format("%s failed: code %d [%s]\n", lpszCall, nCode, CCabCompress::FciErrorText(nCode));
  return strText;
}

CString CabinetName(const CString& strName) {
  CString strResult = strName;
  strResult.Replace('/', '\\');
  return strResult;
}

}  // namespace

CCabCompress::CCabCompress() {}

CCabCompress::~CCabCompress() {}

USHORT CCabCompress::GetCompressionType(const CAppSettings* pSettings) {
  switch (pSettings->m_nCabKind) {
    case 1: {
      int nLevel = pSettings->m_nLzxLevel;
      if (nLevel < 15) nLevel = 15;
      if (nLevel > 21) nLevel = 21;
      return USHORT(nLevel << tcompSHIFT_LZX_WINDOW | tcompTYPE_LZX);
    }
    case 2:
      return tcompTYPE_MSZIP;
    default:
      return tcompTYPE_NONE;
  }
}

CString CCabCompress::TypeText(USHORT nType) {
  if ((nType & tcompMASK_TYPE) == tcompTYPE_NONE) return "無圧縮";
  if ((nType & tcompMASK_TYPE) == tcompTYPE_MSZIP) return "MSZIP";
  CString strText;
  strText.Format("LZX %d", (nType & tcompMASK_LZX_WINDOW) >> tcompSHIFT_LZX_WINDOW);
  return strText;
}

const char* CCabCompress::FciErrorText(int nCode) {
  switch (nCode) {
    case FCIERR_NONE: return "No error";
    case FCIERR_OPEN_SRC: return "Failure opening file to be stored in cabinet";
    case FCIERR_READ_SRC: return "Failure reading file to be stored in cabinet";
    case FCIERR_ALLOC_FAIL: return "Insufficient memory in FCI";
    case FCIERR_TEMP_FILE: return "Could not create a temporary file";
    case FCIERR_BAD_COMPR_TYPE: return "Unknown compression type";
    case FCIERR_CAB_FILE: return "Could not create cabinet file";
    case FCIERR_USER_ABORT: return "Client requested abort";
    case FCIERR_MCI_FAIL: return "Failure compressing data";
    case FCIERR_CAB_FORMAT_LIMIT: return "Data-size or file-count exceeded CAB format limits";
    default: return "Unknown error";
  }
}

// ---------------------------------------------------------------------------
// One cabinet: begin, add entries, finish.

BOOL CCabCompress::BeginCabinet(Run& run, const CString& strBase) {
  run.strOutputPath = run.pSettings->m_strOutputFolder + strBase + kExtension;
  std::memset(&run.ccab, 0, sizeof run.ccab);
  run.ccab.cb = 0x7FFFFFFF;
  run.ccab.cbFolderThresh = kFolderThreshold;
  run.ccab.iCab = 1;
  run.ccab.iDisk = 0;
  run.ccab.setID = kSetId;
  strcpy(run.ccab.szDisk, "MyDisk");
  // FCI joins these two to name the cabinet it opens; the callback knows that name and
  // writes the run's output file, whatever the length of its real path.
  lstrcpyn(run.ccab.szCabPath, run.pSettings->m_strOutputFolder, CB_MAX_CAB_PATH);
  lstrcpyn(run.ccab.szCab, strBase + kExtension, CB_MAX_CABINET_NAME);
  run.strCabPath = CString(run.ccab.szCabPath) + run.ccab.szCab;
  run.hfci = FCICreate(&run.erf, FciFilePlaced, FciAlloc, FciFree, FciOpen, FciRead, FciWrite, FciClose, FciSeek,
                       FciDelete, FciGetTempFile, &run.ccab, &run);
  if (!run.hfci) {
    Tell(FciMessage("FCICreate()", run.erf.erfOper));
    return FALSE;
  }
  return TRUE;
}

BOOL CCabCompress::AddEntry(Run& run, const CString& strName, const CString& strCabinetName, int nNumber) {
  CFileUtil& util = *run.pUtil;
  const CString strFileName = util.GetFileName(CabinetName(strName));
  const USHORT nType = run.bNonCompress && util.MatchPatternList(strFileName) ? tcompTYPE_NONE : run.nDefaultType;
  if (run.pProgress->IsCounting()) run.pProgress->SetFileText(strFileName, nNumber, TypeText(nType));
  std::string source(SourcePath(run.pSettings, strName)), inCabinet(CabinetName(strCabinetName));
  if (FCIAddFile(run.hfci, source.data(), inCabinet.data(), FALSE, FciGetNextCabinet, FciStatus,
                 FciGetOpenInfo, nType))
    return TRUE;
  if (!run.bStopped) Tell(FciMessage("FCIAddFile()", run.erf.erfOper));
  return FALSE;
}

// Flushes and ends the cabinet; it keeps its final name only when every entry went in
// and it stays within the size limit, else nothing of it is kept.
CCabCompress::Outcome CCabCompress::FinishCabinet(Run& run, BOOL bAdded, BOOL bPerItem) {
  CString strFailure;
  BOOL bFlushed = FALSE;
  if (bAdded) {
    bFlushed = FCIFlushCabinet(run.hfci, FALSE, FciGetNextCabinet, FciStatus);
    if (!bFlushed && !run.bStopped) {
      strFailure = run.bOutputFailed && run.file.Position() >= kLimit1GB
                       ? CString(kTextTooLarge) + (bPerItem ? kSkipsItem : kEndsRun)
                       : FciMessage("FCIFlushCabinet()", run.erf.erfOper);
    }
  }
  if (!FCIDestroy(run.hfci) && strFailure.IsEmpty() && bFlushed) {
    strFailure = FciMessage("FCIDestroy()", run.erf.erfOper);
    bFlushed = FALSE;
  }
  run.hfci = NULL;
  if (bFlushed) {
    if (run.file.Position() > kLimit1GB) {
      strFailure = CString(kTextTooLarge) + (bPerItem ? kSkipsItem : kEndsRun);
    } else if (run.file.Commit()) {
      return kCabinetDone;
    } else {
      strFailure = CString(kTextWriteFailed) + (bPerItem ? kSkipsItem : kEndsRun);
    }
  }
  TellDiscarded(strFailure, run.file.Discard());
  return run.bStopped || CProgressDlg::IsStopRequested() ? kStopped : kCabinetFailed;
}

// ---------------------------------------------------------------------------
// Runs

int CCabCompress::CompressAll(CAppSettings* pSettings, CString* pNames, int nCount, int nSource) {
  if (!pSettings || nCount < 0 || (nCount > 0 && !pNames)) return -1;
  CFileUtil util;
  const ULONGLONG nTotal = util.GetTotalSize(pSettings, pNames, nCount);
  if (nTotal > kLimit1GB) {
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
  run.pSettings = pSettings;
  run.pUtil = &util;
  run.pProgress = &progress;
  run.bNonCompress = bNonCompress;
  run.nDefaultType = GetCompressionType(pSettings);
  if (!BeginCabinet(run, strBase)) return -1;
  progress.Start(nTotal, nCount ? util.GetFileName(CabinetName(pNames[0])) : CString(), nCount,
                 kCaptionAll + strBase + kExtension + kTextCreating);
  const CString strPrefix = bPrefix ? strBase + "\\" : CString();
  BOOL bAdded = TRUE;
  for (int i = 0; i < nCount && bAdded; ++i) {
    // A cabinet holds no folders: an empty one leaves nothing.
    if (IsFolderName(pNames[i])) continue;
    bAdded = !CProgressDlg::IsStopRequested() && AddEntry(run, pNames[i], strPrefix + pNames[i], i + 1);
    if (!bAdded && CProgressDlg::IsStopRequested()) run.bStopped = TRUE;
  }
  const Outcome outcome = FinishCabinet(run, bAdded, FALSE);
  progress.End();
  return outcome == kCabinetDone ? 0 : -1;
}

int CCabCompress::CompressEachFile(CAppSettings* pSettings, CString* pNames, int nCount) {
  if (!pSettings || nCount <= 0 || !pNames) return -1;
  CFileUtil util;
  if (pSettings->m_bCompressNonCompress) util.SetPatternList(pSettings->m_strNonCompressList);
  CRunProgress progress;
  progress.Start(util.GetTotalSize(pSettings, pNames, nCount), util.GetFileName(pNames[0]), nCount, kCaptionEachFile);
  for (int i = 0; i < nCount && !CProgressDlg::IsStopRequested(); ++i) {
    const CString strPath = SourcePath(pSettings, pNames[i]);
    CString strBase;
    const OutputDecision decision =
        PrepareEachFile(util, pSettings, strPath, util.GetFileName(CabinetName(pNames[i])), nCount, kLimit1GB,
                        CString(kTextTooLarge) + kSkipsItem, kExtension, m_pOverwriteAll, m_pSkipAll, strBase);
    if (decision == kOutputEndRun) break;
    if (decision == kOutputSkip) continue;
    progress.SetCaption(kCaptionEachFile + strBase + kExtension + kTextCreating);
    Run run;
    run.pSettings = pSettings;
    run.pUtil = &util;
    run.pProgress = &progress;
    run.bNonCompress = pSettings->m_bCompressNonCompress;
    run.nDefaultType = GetCompressionType(pSettings);
    if (!BeginCabinet(run, strBase)) continue;
    const CString strPrefix = pSettings->m_bCompressAutoFolder ? strBase + "\\" : CString();
    const BOOL bAdded = AddEntry(run, pNames[i], strPrefix + pNames[i], i + 1);
    if (FinishCabinet(run, bAdded, TRUE) == kStopped) break;
  }
  progress.End();
  return 0;
}

int CCabCompress::CompressEachFolder(CAppSettings* pSettings, CString* pNames, int nCount) {
  if (!pSettings || nCount <= 0 || !pNames) return -1;
  CStringArray folders;
  ListSubfolders(pNames, nCount, folders);
  if (folders.GetSize() == 0) return 0;
  CFileUtil util;
  if (pSettings->m_bFolderCompressNonCompress) util.SetPatternList(pSettings->m_strNonCompressList);

  const int nFolders = static_cast<int>(folders.GetSize());
  for (int k = 0; k < nFolders && !CProgressDlg::IsStopRequested(); ++k) {
    const CString strFolder = folders[k];
    CString strBase = strFolder;
    int nFirst = 0, nEntryCount = 0;
    const ULONGLONG nSize =
        util.GetFolderEntriesSize(pSettings, pNames, nCount, strFolder + "/", nFirst, nEntryCount);
    if (nSize > kLimit1GB) {
      Tell(kTextTooLarge, TRUE);
      continue;
    }
    const OutputDecision decision =
        ConfirmOutput(util, pSettings->m_strOutputFolder, strBase, kExtension, m_pOverwriteAll, m_pSkipAll, NULL);
    if (decision == kOutputEndRun) break;
    if (decision == kOutputSkip) continue;
    CRunProgress progress;
    Run run;
    run.pSettings = pSettings;
    run.pUtil = &util;
    run.pProgress = &progress;
    run.bNonCompress = pSettings->m_bFolderCompressNonCompress;
    run.nDefaultType = GetCompressionType(pSettings);
    if (!BeginCabinet(run, strBase)) continue;
    progress.Start(nSize, util.GetFileName(CabinetName(pNames[nFirst])), nEntryCount,
                   EachFolderCaption(kCaptionEachFolder, k, nFolders, strBase, kExtension));
    const CString strOnlyUnder = strFolder + "/";
    BOOL bAdded = TRUE;
    int nNumber = 0;
    for (int i = nFirst; i < nCount && nNumber < nEntryCount && bAdded; ++i) {
      if (!IsTaken(pNames[i], strOnlyUnder)) continue;
      ++nNumber;
      if (IsFolderName(pNames[i])) continue;
      bAdded = !CProgressDlg::IsStopRequested() && AddEntry(run, pNames[i], pNames[i], nNumber);
      if (!bAdded && CProgressDlg::IsStopRequested()) run.bStopped = TRUE;
    }
    const Outcome outcome = FinishCabinet(run, bAdded, TRUE);
    progress.End();
    if (outcome == kStopped) break;
  }
  return 0;
}
