#include "UnRar.h"

#include <afxwin.h>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "ProgressDlg.h"

namespace {

const char kAllCaption[] = "[RAR書庫 解凍] ";
const char kSelectedCaption[] = "[RAR書庫 単解凍] ";
const char kOpenCaption[] = "[RAR書庫内オープン] ";
const char kRarOpenFailed[] = "RARファイルオープンに失敗しました。";
const char kHeaderBroken[] = "ファイルヘッダが壊れています。";
// Neither a wrong password nor damage: nothing here decrypts RAR data.
const char kEncrypted[] = "This RAR archive is encrypted: it cannot be read here.";
const char kVolumePrompt[] = "Insert disk with %s and press Retry, or Cancel to stop.";
// A link entry is never made as a link; the log names it.
const char kLogLinkSkipped[] = "[ﾘﾝｸ]->";

const short kOpenIntoFolder = 2;
const DWORD kFolderAttribute = 0x10;

const char* const kMethodTexts[] = {"無圧縮", "最速", "速度重視", "標準", "圧縮重視", "最高圧縮"};

CString MethodText(UINT nMethod) {
  return nMethod >= 0x30 && nMethod <= 0x35 ? CString(kMethodTexts[nMethod - 0x30]) : CString();
}

ULONGLONG Join(UINT nHigh, UINT nLow) { return (static_cast<ULONGLONG>(nHigh) << 32) | nLow; }

}  // namespace

CUnRar::CUnRar() : m_hArchive(NULL), m_header(), m_bFolder(FALSE), m_bStopped(FALSE) {}

CUnRar::~CUnRar() { EndRun(); }

// ---------------------------------------------------------------------------
// Messages.

CString CUnRar::OpenErrorText(int nCode, const CString& strPath) {
  CString str;
  switch (nCode) {
    case ERAR_NO_MEMORY: str = "Not enough memory"; break;
    case ERAR_BAD_DATA: str.Format("%s: archive header broken", static_cast<LPCTSTR>(strPath)); break;
    case ERAR_BAD_ARCHIVE: str.Format("%s is not RAR archive", static_cast<LPCTSTR>(strPath)); break;
    case ERAR_EOPEN: str.Format("Cannot open %s", static_cast<LPCTSTR>(strPath)); break;
    case ERAR_ENCRYPTED: str = kEncrypted; break;
    default: break;
  }
  return str;
}

CString CUnRar::ProcessErrorText(int nCode) {
  switch (nCode) {
    case ERAR_BAD_DATA: return "CRC error";
    case ERAR_BAD_ARCHIVE: return "Bad volume";
    case ERAR_UNKNOWN_FORMAT: return "Unknown archive format";
    case ERAR_EOPEN: return "Volume open error";
    case ERAR_ECREATE: return "File create error";
    case ERAR_ECLOSE: return "File close error";
    case ERAR_EREAD: return "Read error";
    case ERAR_EWRITE: return "Write error";
    case ERAR_ENCRYPTED: return kEncrypted;
    default: return CString();
  }
}

void CUnRar::ShowOpenError(int nCode, const CString& strPath) {
  const CString strText = OpenErrorText(nCode, strPath);
  if (!strText.IsEmpty()) AfxMessageBox(strText, MB_OK);
  m_pSettings->m_strRarPassword = "";
}

void CUnRar::ShowProcessError(int nCode) {
  const CString strText = ProcessErrorText(nCode);
  if (!strText.IsEmpty()) {
    CProgressHold hold(m_pProgress);
    AfxMessageBox(strText, MB_OK);
  }
  m_pSettings->m_strRarPassword = "";
}

BOOL CUnRar::EndOfWalk(int nResult) {
  if (nResult == ERAR_END_ARCHIVE) return TRUE;
  CProgressHold hold(m_pProgress);
  if (nResult == ERAR_BAD_DATA)
    AfxMessageBox(kHeaderBroken, MB_OK);
  else
    AfxMessageBox(ProcessErrorText(nResult), MB_OK);
  m_pSettings->m_strRarPassword = "";
  return FALSE;
}

// ---------------------------------------------------------------------------
// The library's questions.

int CALLBACK CUnRar::ProcessCallback(UINT nMessage, LPARAM nUserData, LPARAM nP1, LPARAM nP2) {
  CUnRar* pReader = reinterpret_cast<CUnRar*>(nUserData);
  if (!pReader) return 0;
  switch (nMessage) {
    case UCM_CHANGEVOLUME:
      return nP2 == RAR_VOL_ASK ? pReader->AskForVolume(reinterpret_cast<LPCTSTR>(nP1)) : 0;
    case UCM_PROCESSDATA:
      if (CProgressDlg::IsStopRequested()) {
        pReader->m_bStopped = TRUE;
        return -1;
      }
      CountDown(pReader->m_nRemaining, static_cast<ULONGLONG>(nP2));
      return 0;
    default:
      // A password would not help: the data cannot be decrypted here.
      return nMessage == UCM_NEEDPASSWORD ? -1 : 0;
  }
}

// A window program has no console to wait on: the question is a message box,
// and Cancel gives up, so a volume that never comes does not bring it back.
int CUnRar::AskForVolume(LPCTSTR lpszVolume) {
  CString strText;
  strText.Format(kVolumePrompt, lpszVolume);
  CProgressHold hold(m_pProgress);
  return AfxMessageBox(strText, MB_RETRYCANCEL) == IDRETRY ? 0 : -1;
}

// ---------------------------------------------------------------------------
// The format's steps.

BOOL CUnRar::OpenArchive(const CString& strPath, UINT nMode, UINT* pFlags) {
  CloseArchive();
  CString strName = strPath;
  RAROpenArchiveDataEx data = {};
  data.ArcName = strName.GetBuffer(strName.GetLength() + 1);
  data.OpenMode = nMode;
  m_hArchive = RAROpenArchiveEx(&data);
  strName.ReleaseBuffer();
  if (!m_hArchive) {
    ShowOpenError(static_cast<int>(data.OpenResult), strPath);
    return FALSE;
  }
  if (pFlags) *pFlags = data.Flags;
  RARSetCallback(m_hArchive, &CUnRar::ProcessCallback, reinterpret_cast<LPARAM>(this));
  return TRUE;
}

int CUnRar::NextEntry() {
  const int nResult = RARReadHeaderEx(m_hArchive, &m_header);
  if (nResult != ERAR_SUCCESS) return nResult;
  m_strEntryName = m_header.FileName;
  m_bFolder = (m_header.FileAttr & kFolderAttribute) != 0;
  return ERAR_SUCCESS;
}

BOOL CUnRar::SkipEntry(BOOL bCountDown) {
  if (bCountDown) CountDown(m_nRemaining, Join(m_header.UnpSizeHigh, m_header.UnpSize));
  const int nResult = RARProcessFile(m_hArchive, RAR_SKIP, NULL, NULL);
  if (nResult == ERAR_SUCCESS) return TRUE;
  ShowProcessError(nResult);
  return FALSE;
}

void CUnRar::CloseArchive() {
  if (m_hArchive) RARCloseArchive(m_hArchive);
  m_hArchive = NULL;
}

void CUnRar::EndRun() {
  CloseArchive();
  EndReaderProgress(m_pProgress);
}

BOOL CUnRar::Prescan(const CString& strPath, PrescanResult& result) {
  if (!OpenArchive(strPath, RAR_OM_LIST)) return FALSE;
  CPrescanWalk walk;
  m_nTotal = 0;
  while (NextEntry() == ERAR_SUCCESS) {
    m_nTotal += Join(m_header.UnpSizeHigh, m_header.UnpSize);
    // A folder is named without its separator; with one it counts as the top folder.
    const CString strName = m_bFolder ? m_strEntryName + "\\" : m_strEntryName;
    if (!m_strEntryName.IsEmpty()) walk.AddEntry(strName, strName.Find('\\'));
    if (!SkipEntry(FALSE)) break;
  }
  // An archive that cannot be read through is said so by the extraction that follows.
  CloseArchive();
  result = walk.Finish(m_pSettings);
  m_nRemaining = m_nTotal;
  return TRUE;
}

BOOL CUnRar::SumSelected(const CString& strPath, CString* pEntryNames, int nEntryCount) {
  if (!OpenArchive(strPath, RAR_OM_LIST)) return FALSE;
  m_nTotal = 0;
  for (int i = 0; i < nEntryCount && NextEntry() == ERAR_SUCCESS;) {
    if (m_strEntryName == pEntryNames[i]) {
      m_nTotal += Join(m_header.UnpSizeHigh, m_header.UnpSize);
      ++i;
    }
    if (!SkipEntry(FALSE)) break;
  }
  CloseArchive();
  m_nRemaining = m_nTotal;
  return TRUE;
}

CUnRar::EntryEnd CUnRar::ExtractEntry(int nNumber, const CString& strTarget, BOOL bAsk, BOOL bSelected) {
  CFileUtil& util = theApp.m_fileUtil;
  CString strPath = m_strBase + EntryPathOnDisk(strTarget);
  if (m_bFolder) strPath += "\\";
  if (strTarget.IsEmpty() || !IsSafeEntryPath(strTarget) || PathCrossesLink(m_strOutputFolder, strPath)) {
    if (!strTarget.IsEmpty()) AppendErrorLog(kLogUnsafePath + m_strEntryName + "\r\n");
    return SkipEntry(TRUE) ? kEntrySkipped : kRunEnds;
  }
  if (m_header.RedirType != RAR_REDIR_NONE) {
    AppendErrorLog(kLogLinkSkipped + m_strEntryName + "\r\n");
    return SkipEntry(TRUE) ? kEntrySkipped : kRunEnds;
  }
  if (!util.FitsSystemLimits(strPath)) {
    AppendErrorLog(kLogNameTooLong + m_strEntryName + "\r\n");
    return SkipEntry(TRUE) ? kEntrySkipped : kRunEnds;
  }
  if (!util.CreateFolderPath(strPath)) {
    AfxMessageBox(kReaderFolderFailed, MB_OK);
    return kRunEnds;
  }
  if (m_bFolder) return SkipEntry(TRUE) ? kEntryDone : kRunEnds;

  CString strFolder, strName;
  if (util.SplitPath(strPath, strFolder, strName, 1) != 0 || strName.IsEmpty())
    return SkipEntry(TRUE) ? kEntryDone : kRunEnds;
  m_fileText.Show(m_pProgress, strName, nNumber, MethodText(m_header.Method));
  if (bAsk) {
    switch (AskSameNameInside(m_strOutputFolder, strFolder, strName, strPath, m_pOverwriteAll, m_pSkipAll,
                              bSelected ? NULL : m_pCancelAll, m_pProgress)) {
      case kEntryWrite:
        break;
      case kEntryUnsafe:
        AppendErrorLog(kLogUnsafePath + m_strEntryName + "\r\n");
        [[fallthrough]];
      case kEntrySkip:
        return SkipEntry(TRUE) ? kEntrySkipped : kRunEnds;
      case kEntryCancel:
        return kRunEnds;
    }
  }
  CString strDest = strPath;
  const int nResult = RARProcessFile(m_hArchive, RAR_EXTRACT, NULL, strDest.GetBuffer(strDest.GetLength() + 1));
  strDest.ReleaseBuffer();
  if (nResult != ERAR_SUCCESS) {
    if (!m_bStopped) ShowProcessError(nResult);
    return kRunEnds;
  }
  ::SetFileAttributes(strPath, FILE_ATTRIBUTE_ARCHIVE);
  return kEntryDone;
}

// ---------------------------------------------------------------------------
// The runs.

void CUnRar::ExtractAll(CAppSettings* pSettings, CString strArchiveName, int nCount, int nIndex) {
  BeginRun(pSettings, strArchiveName);
  const CString strPath = ArchivePathOf(pSettings, strArchiveName);
  const CString strFolderName = FolderNameFromArchive(pSettings, strArchiveName);
  PrescanResult prescan;
  if (!Prescan(strPath, prescan)) {
    AfxMessageBox(kRarOpenFailed, MB_OK);
    return;
  }
  m_strOutputFolder = pSettings->m_strOutputFolder;
  ChooseDestination(m_strOutputFolder, pSettings->m_bUnCompressAutoFolder, prescan, strFolderName, m_strBase,
                    m_strResultFolder);
  m_pProgress = StartReaderProgress(&m_nRemaining, m_nTotal, "", prescan.nEntries,
                                    ExtractAllCaption(kAllCaption, nIndex, nCount, strArchiveName));
  if (!OpenArchive(strPath, RAR_OM_EXTRACT)) {
    m_strResultFolder = "";
    EndRun();
    return;
  }
  int nResult;
  for (int n = 1; (nResult = NextEntry()) == ERAR_SUCCESS; ++n) {
    if (ExtractEntry(n, m_strEntryName, TRUE, FALSE) == kRunEnds) {
      m_strResultFolder = "";
      break;
    }
  }
  if (nResult != ERAR_SUCCESS && !EndOfWalk(nResult)) m_strResultFolder = "";
  EndRun();
}

int CUnRar::ExtractSelected(CAppSettings* pSettings, CString* pEntryNames, int nEntryCount, CString strArchiveName,
                            short nOpenMode) {
  BeginRun(pSettings, strArchiveName);
  CFileUtil& util = theApp.m_fileUtil;
  const CString strWorkFolder = theApp.m_szWorkFolder;
  if (!PrepareWorkFolder(nOpenMode, strWorkFolder)) return 0;
  const CString strPath = ArchivePathOf(pSettings, strArchiveName);
  const BOOL bFlat = nOpenMode == kOpenIntoFolder && pSettings->m_bUnitUnCompressNotFolder;
  const PrescanResult prescan = PrescanChosenEntries(pSettings, pEntryNames, nEntryCount, bFlat, "\\");
  const CString strFolderName = FolderNameFromArchive(pSettings, strArchiveName);
  if (!SumSelected(strPath, pEntryNames, nEntryCount)) {
    AfxMessageBox(kRarOpenFailed, MB_OK);
    return 0;
  }
  ChooseChosenDestination(pSettings, nOpenMode, prescan, strFolderName, strWorkFolder, m_strOutputFolder, m_strBase,
                          m_strResultFolder);
  if (!OpenArchive(strPath, RAR_OM_EXTRACT)) {
    m_strResultFolder = "";
    return 0;
  }
  const CString strCaption = ExtractSelectedCaption(nOpenMode, kSelectedCaption, kOpenCaption, strArchiveName);
  const CString strFirst = nEntryCount > 0 ? util.GetFileName(pEntryNames[0]) : CString();
  m_pProgress = StartReaderProgress(&m_nRemaining, m_nTotal, strFirst, nEntryCount, strCaption);

  CStringArray written;
  BOOL bEnded = FALSE;
  int nResult = ERAR_END_ARCHIVE;
  for (int i = 0; i < nEntryCount && (nResult = NextEntry()) == ERAR_SUCCESS;) {
    if (m_strEntryName != pEntryNames[i]) {
      if (!SkipEntry(FALSE)) {
        bEnded = TRUE;
        break;
      }
      continue;
    }
    const CString strTarget = bFlat ? util.GetFileName(m_strEntryName) : m_strEntryName;
    if (bFlat && m_bFolder) {
      ++i;
      if (!SkipEntry(TRUE)) {
        bEnded = TRUE;
        break;
      }
      continue;
    }
    const EntryEnd end = ExtractEntry(i + 1, strTarget, nOpenMode == kOpenIntoFolder, TRUE);
    ++i;
    if (end == kRunEnds) {
      bEnded = TRUE;
      break;
    }
    if (end == kEntryDone && !m_bFolder) written.Add(strTarget);
  }
  if (!bEnded && nResult != ERAR_SUCCESS && !EndOfWalk(nResult)) bEnded = TRUE;
  if (bEnded) m_strResultFolder = "";
  EndRun();
  if (bEnded || CProgressDlg::IsStopRequested()) return 0;
  OpenWrittenEntries(pSettings, nOpenMode, m_strResultFolder, strWorkFolder, written);
  return 0;
}

// ---------------------------------------------------------------------------
// Listing.

BOOL CUnRar::ListArchive(LPCTSTR lpszPath, RarListing& listing) {
  if (!m_pSettings) m_pSettings = &theApp.m_settings;
  UINT nFlags = 0;
  if (!OpenArchive(lpszPath, RAR_OM_LIST, &nFlags)) return FALSE;
  unsigned nMethodBits = 0;
  UINT nMaxUnpVer = 0;
  int nResult;
  while ((nResult = NextEntry()) == ERAR_SUCCESS) {
    RarListing::Entry entry;
    entry.strName = (m_bFolder ? "d" : "f") + m_strEntryName;
    entry.nSize = Join(m_header.UnpSizeHigh, m_header.UnpSize);
    entry.nPackedSize = Join(m_header.PackSizeHigh, m_header.PackSize);
    entry.nTime = m_header.FileTime;
    listing.entries.push_back(entry);
    listing.nTotalSize += entry.nSize;
    listing.nTotalPacked += entry.nPackedSize;
    if (m_header.UnpVer > nMaxUnpVer) nMaxUnpVer = m_header.UnpVer;
    if (m_header.Method >= 0x30 && m_header.Method <= 0x35) nMethodBits |= 1u << (m_header.Method - 0x30);
    if (!SkipEntry(FALSE)) break;
  }
  const BOOL bSolid = (nFlags & ROADF_SOLID) != 0;
  const BOOL bVolume = (nFlags & ROADF_VOLUME) != 0;
  const BOOL bFirst = (nFlags & ROADF_FIRSTVOLUME) != 0;
  if (bSolid && bVolume)
    listing.strKind = bFirst ? "Multi(Main)/Solid" : "Multi(Sub)/Solid";
  else if (bSolid)
    listing.strKind = "ｿﾘｯﾄﾞ 書庫";
  else if (bVolume)
    listing.strKind = bFirst ? "ﾏﾙﾁ 書庫(Main)" : "ﾏﾙﾁ 書庫(Sub)";
  else
    listing.strKind = "ﾉｰﾏﾙ 書庫";
  CString strDigits;
  strDigits.Format("%u", nMaxUnpVer);
  listing.strVersion = "Version " + strDigits.Left(1) + "." + strDigits.Mid(1);
  for (int k = 0; k < 6; ++k) {
    if (!(nMethodBits & (1u << k))) continue;
    if (!listing.strMethods.IsEmpty()) listing.strMethods += "/";
    listing.strMethods += kMethodTexts[k];
  }
  if (nResult == ERAR_ENCRYPTED || (nFlags & ROADF_ENCHEADERS)) {
    listing.strMethods = listing.strVersion = "-";
    listing.strKind = "暗号化書庫";
  }
  if (nResult != ERAR_SUCCESS) EndOfWalk(nResult);
  CloseArchive();
  return TRUE;
}

void CUnRar::ListEntries(CMainFilerDlg*) {
  // The archive views and the information panel belong to the filer's main dialog,
  // which hands them ListArchive's findings; until it shows an archive there is
  // nothing to list.
}
