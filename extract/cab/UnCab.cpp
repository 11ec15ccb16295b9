#include "UnCab.h"

#include <afxwin.h>

#include <cstring>
#include <set>
#include <string>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "ProgressDlg.h"
#include "win/cabinet.h"

namespace {

const ULONGLONG kSizeLimit = 1ull << 30;
// How far into a self-extractor its cabinet is looked for.
const int kHeadBytes = 153600;

const char kLimitMessage[] = "現バージョンでは1GB以上のCAB書庫の解凍には対応していません。";
const char kAllCaption[] = "[CAB書庫 解凍] ";
const char kSelectedCaption[] = "[CAB書庫 単解凍] ";
const char kOpenCaption[] = "[CAB書庫内オープン] ";

const short kOpenIntoFolder = 2;
const DWORD kKeptAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

int FirstSeparator(const CString& strName) { return strName.FindOneOf("/\\"); }

// FDI has no context of its own for its callbacks: the walk that runs keeps its reader
// and the cabinet handles here. The single job object runs one CAB job at a time.
struct CabReaderState {
  CUnCab* pReader = NULL;
  LONGLONG nCabOffset = 0;       // where the cabinet starts in the file being opened
  std::set<INT_PTR> cabHandles;  // handles whose positions are moved by their offset
};
CabReaderState g_state;

HANDLE HandleOf(INT_PTR hf) { return reinterpret_cast<HANDLE>(hf); }

void* FdiAlloc(ULONG cb) { return ::operator new(cb, std::nothrow); }
void FdiFree(void* p) { ::operator delete(p); }

INT_PTR FdiOpen(char* pszFile, int oflag, int) {
  const BOOL bWrite = (oflag & (_O_WRONLY | _O_RDWR)) != 0;
  HANDLE h = bWrite ? ::CreateFile(pszFile, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL)
                    : ::CreateFile(pszFile, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                   FILE_FLAG_SEQUENTIAL_SCAN, NULL);
  if (h == INVALID_HANDLE_VALUE) return -1;
  const INT_PTR hf = reinterpret_cast<INT_PTR>(h);
  if (!bWrite && g_state.nCabOffset != 0) {
    LARGE_INTEGER at;
    at.QuadPart = g_state.nCabOffset;
    ::SetFilePointerEx(h, at, NULL, FILE_BEGIN);
    g_state.cabHandles.insert(hf);
  }
  return hf;
}

UINT FdiRead(INT_PTR hf, void* pv, UINT cb) {
  DWORD nRead = 0;
  if (!::ReadFile(HandleOf(hf), pv, cb, &nRead, NULL)) return UINT(-1);
  if (g_state.pReader) g_state.pReader->CountRead(nRead);
  return nRead;
}

UINT FdiWrite(INT_PTR hf, void* pv, UINT cb) {
  if (g_state.pReader && hf == g_state.pReader->OutputHandle())
    return g_state.pReader->WriteOutput(pv, cb) ? cb : UINT(-1);
  DWORD nWritten = 0;
  if (!::WriteFile(HandleOf(hf), pv, cb, &nWritten, NULL)) return UINT(-1);
  return nWritten;
}

int FdiClose(INT_PTR hf) {
  // The output is closed by the reader when FDI tells it the file is done.
  if (g_state.pReader && hf == g_state.pReader->OutputHandle()) return 0;
  g_state.cabHandles.erase(hf);
  return ::CloseHandle(HandleOf(hf)) ? 0 : -1;
}

long FdiSeek(INT_PTR hf, long dist, int seektype) {
  const LONGLONG nOffset = g_state.cabHandles.count(hf) ? g_state.nCabOffset : 0;
  LARGE_INTEGER to, at;
  to.QuadPart = seektype == SEEK_SET ? dist + nOffset : dist;
  const DWORD nMethod = seektype == SEEK_SET ? FILE_BEGIN : seektype == SEEK_CUR ? FILE_CURRENT : FILE_END;
  if (!::SetFilePointerEx(HandleOf(hf), to, &at, nMethod)) return -1;
  return long(at.QuadPart - nOffset);
}

INT_PTR FdiNotify(FDINOTIFICATIONTYPE type, PFDINOTIFICATION pNote) {
  CUnCab* pReader = g_state.pReader;
  if (!pReader) return -1;
  switch (type) {
    case fdintCOPY_FILE: return pReader->OnCopyFile(pNote);
    case fdintCLOSE_FILE_INFO: return pReader->OnCloseFile(pNote);
    case fdintNEXT_CABINET: return pReader->OnNextCabinet(pNote);
    default: return 0;
  }
}

HFDI CreateFdi(ERF* pErf) {
  return FDICreate(FdiAlloc, FdiFree, FdiOpen, FdiRead, FdiWrite, FdiClose, FdiSeek, cpuUNKNOWN, pErf);
}

// Only a plain name of a file beside the cabinet may be the next volume.
BOOL IsPlainName(const CString& strName) {
  return !strName.IsEmpty() && strName.FindOneOf("\\/:") < 0 && strName != "." && strName != "..";
}

// Reads up to kHeadBytes of the file's start; FALSE when it cannot be opened.
BOOL ReadHead(const CString& strPath, std::vector<BYTE>& head, ULONGLONG* pnLength) {
  HANDLE h = ::CreateFile(strPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  LARGE_INTEGER size{};
  ::GetFileSizeEx(h, &size);
  *pnLength = static_cast<ULONGLONG>(size.QuadPart);
  head.resize(kHeadBytes);
  DWORD nRead = 0;
  ::ReadFile(h, head.data(), kHeadBytes, &nRead, NULL);
  head.resize(nRead);
  ::CloseHandle(h);
  return TRUE;
}

}  // namespace

CUnCab::CUnCab() {}

CUnCab::~CUnCab() { EndRun(); }

// ---------------------------------------------------------------------------
// Finding the cabinet.

LONGLONG CUnCab::FindCabinet(LPCTSTR lpszPath, const BYTE* pHead, int nHead, LONG* pnCabinetSize) {
  ERF erf{};
  HFDI hfdi = CreateFdi(&erf);
  if (!hfdi) return -1;
  const LONGLONG nSavedOffset = g_state.nCabOffset;
  g_state.nCabOffset = 0;
  LONGLONG nFound = -1;
  INT_PTR hf = FdiOpen(const_cast<char*>(lpszPath), _O_BINARY | _O_RDONLY | _O_SEQUENTIAL, 0);
  if (hf != -1) {
    FDICABINETINFO info{};
    if (nHead > 10 && pHead[0] == 'M' && pHead[1] == 'Z') {
      static const BYTE kZero[4] = {0, 0, 0, 0};
      for (int i = 2; i + 24 <= nHead && nFound < 0; ++i) {
        const BYTE* p = pHead + i;
        if (memcmp(p, "MSCF", 4) != 0 || memcmp(p + 4, kZero, 4) != 0 || memcmp(p + 12, kZero, 4) != 0 ||
            memcmp(p + 20, kZero, 4) != 0)
          continue;
        if (i + 26 <= nHead && p[24] == 0 && p[25] == 0) continue;
        LARGE_INTEGER at;
        at.QuadPart = i;
        ::SetFilePointerEx(HandleOf(hf), at, NULL, FILE_BEGIN);
        if (FDIIsCabinet(hfdi, hf, &info)) nFound = i;
      }
    } else if (FDIIsCabinet(hfdi, hf, &info)) {
      nFound = 0;
    }
    if (nFound >= 0 && pnCabinetSize) *pnCabinetSize = info.cbCabinet;
    FdiClose(hf);
  }
  FDIDestroy(hfdi);
  g_state.nCabOffset = nSavedOffset;
  return nFound;
}

BOOL CUnCab::OpenArchive(const CString& strPath) {
  std::vector<BYTE> head;
  ULONGLONG nLength = 0;
  if (!ReadHead(strPath, head, &nLength)) {
    AfxMessageBox(kReaderOpenFailed, MB_OK);
    return FALSE;
  }
  if (nLength >= kSizeLimit) {
    AfxMessageBox(kLimitMessage, MB_OK);
    return FALSE;
  }
  m_nCabOffset = FindCabinet(strPath, head.data(), static_cast<int>(head.size()));
  if (m_nCabOffset < 0) {
    AfxMessageBox(kReaderOpenFailed, MB_OK);
    return FALSE;
  }
  m_strArchivePath = strPath;
  theApp.m_fileUtil.SplitPath(strPath, m_strCabFolder, m_strCabName, 1);
  m_nTotal = nLength - static_cast<ULONGLONG>(m_nCabOffset);
  return TRUE;
}

// One FDI walk over the cabinet (and the volumes after it) in the mode given.
BOOL CUnCab::Walk(Mode mode) {
  m_nMode = mode;
  m_nIndex = 0;
  ERF erf{};
  HFDI hfdi = CreateFdi(&erf);
  if (!hfdi) {
    AfxMessageBox(kReaderOpenFailed, MB_OK);
    return FALSE;
  }
  g_state.pReader = this;
  g_state.nCabOffset = m_nCabOffset;
  std::string name(m_strCabName), folder(m_strCabFolder);
  const BOOL bOk = FDICopy(hfdi, name.data(), folder.data(), 0, FdiNotify, NULL, NULL);
  FDIDestroy(hfdi);
  g_state.pReader = NULL;
  g_state.nCabOffset = 0;
  // A cabinet that could not be read at all is damage the log tells; damaged files
  // are told one by one as the walk meets them.
  if (!bOk && (erf.erfOper == FDIERROR_NOT_A_CABINET || erf.erfOper == FDIERROR_CORRUPT_CABINET) &&
      m_nFailures == 0 && mode != kModeList)
    Fail(kLogDamaged, m_strArchiveName);
  return bOk;
}

// ---------------------------------------------------------------------------
// The runs.

void CUnCab::ExtractAll(CAppSettings* pSettings, CString strArchiveName, int nCount, int nIndex) {
  BeginRun(pSettings, strArchiveName);
  m_bAsk = TRUE;
  m_bSelected = FALSE;
  const CString strFolderName = FolderNameFromArchive(pSettings, strArchiveName);
  if (!OpenArchive(ArchivePathOf(pSettings, strArchiveName))) return;

  m_prescan = CPrescanWalk();
  Walk(kModePrescan);
  const PrescanResult prescan = m_prescan.Finish(pSettings);
  m_strOutputFolder = pSettings->m_strOutputFolder;
  ChooseDestination(m_strOutputFolder, pSettings->m_bUnCompressAutoFolder, prescan, strFolderName, m_strBase,
                    m_strResultFolder);
  m_pProgress = StartReaderProgress(&m_nRemaining, m_nTotal, "", prescan.nEntries,
                                    ExtractAllCaption(kAllCaption, nIndex, nCount, strArchiveName));
  Walk(kModeExtractAll);
  if (m_bStop) m_strResultFolder = "";
  EndRun();
}

int CUnCab::ExtractSelected(CAppSettings* pSettings, CString* pEntryNames, int nEntryCount, CString strArchiveName,
                            short nOpenMode) {
  BeginRun(pSettings, strArchiveName);
  CFileUtil& util = theApp.m_fileUtil;
  const CString strWorkFolder = theApp.m_szWorkFolder;
  if (!PrepareWorkFolder(nOpenMode, strWorkFolder)) return 0;
  m_bFlat = nOpenMode == kOpenIntoFolder && pSettings->m_bUnitUnCompressNotFolder;
  m_bAsk = nOpenMode == kOpenIntoFolder;
  m_bSelected = TRUE;
  const PrescanResult prescan = PrescanChosenEntries(pSettings, pEntryNames, nEntryCount, m_bFlat);
  const CString strFolderName = FolderNameFromArchive(pSettings, strArchiveName);
  if (!OpenArchive(ArchivePathOf(pSettings, strArchiveName))) return 0;

  m_pNames = pEntryNames;
  m_nNameCount = nEntryCount;
  m_nTotal = 0;
  Walk(kModeSizeChosen);
  const CString strCaption = ExtractSelectedCaption(nOpenMode, kSelectedCaption, kOpenCaption, strArchiveName);
  const CString strFirst = nEntryCount > 0 ? util.GetFileName(Backslashed(pEntryNames[0])) : CString();
  m_pProgress = StartReaderProgress(&m_nRemaining, m_nTotal, strFirst, nEntryCount, strCaption);
  ChooseChosenDestination(pSettings, nOpenMode, prescan, strFolderName, strWorkFolder, m_strOutputFolder, m_strBase,
                          m_strResultFolder);
  m_written.RemoveAll();
  Walk(kModeExtractChosen);
  const int nFailures = m_nFailures + (m_nIndex < nEntryCount && !m_bStop ? nEntryCount - m_nIndex : 0);
  if (m_bStop) m_strResultFolder = "";
  const BOOL bEnded = m_bStop;
  EndRun();
  if (!bEnded && !CProgressDlg::IsStopRequested())
    OpenWrittenEntries(pSettings, nOpenMode, m_strResultFolder, strWorkFolder, m_written);
  return nFailures;
}

void CUnCab::EndRun() {
  EndReaderProgress(m_pProgress);
  m_folders.Clear();
  m_output.Discard();
  m_pNames = NULL;
  m_pListing = NULL;
}

void CUnCab::Fail(const char* pszLine, const CString& strName) {
  ++m_nFailures;
  AppendErrorLog(pszLine + strName + "\r\n");
}

// ---------------------------------------------------------------------------
// The walk's notifications: the next entry, its end, the next volume.

INT_PTR CUnCab::OnCopyFile(FDINOTIFICATION* pNote) {
  const CString strName = pNote->psz1;
  switch (m_nMode) {
    case kModePrescan:
      if (!strName.IsEmpty()) m_prescan.AddEntry(strName, FirstSeparator(strName));
      return 0;
    case kModeList: {
      CabListing::Entry entry;
      entry.strName = "f" + strName;
      entry.nSize = static_cast<ULONGLONG>(pNote->cb);
      entry.nTime = DWORD(pNote->date) << 16 | pNote->time;
      m_pListing->entries.push_back(entry);
      m_pListing->nTotalSize += entry.nSize;
      return 0;
    }
    case kModeSizeChosen:
      if (m_nIndex < m_nNameCount && strName == m_pNames[m_nIndex]) {
        m_nTotal += static_cast<ULONGLONG>(pNote->cb);
        ++m_nIndex;
      }
      return 0;
    case kModeExtractAll:
      ++m_nIndex;
      m_strTarget = strName;
      break;
    case kModeExtractChosen:
      if (!(m_nIndex < m_nNameCount && strName == m_pNames[m_nIndex])) return 0;
      ++m_nIndex;
      m_strTarget = m_bFlat ? theApp.m_fileUtil.GetFileName(Backslashed(strName)) : strName;
      break;
  }
  if (CProgressDlg::IsStopRequested()) m_bStop = TRUE;
  if (m_bStop) return -1;
  m_strEntryName = strName;
  return BeginEntry(m_strTarget, m_bAsk, m_bSelected);
}

// The checks and questions before an entry is written; the output's handle for FDI,
// 0 to pass the entry over, -1 to end the run.
INT_PTR CUnCab::BeginEntry(const CString& strTarget, BOOL bAsk, BOOL bSelected) {
  if (strTarget.IsEmpty()) return 0;
  CString strPath = m_strBase + EntryPathOnDisk(strTarget);
  if (!IsSafeEntryPath(strTarget)) {
    Fail(kLogUnsafePath, m_strEntryName);
    return 0;
  }
  CFileUtil& util = theApp.m_fileUtil;
  if (!util.FitsSystemLimits(strPath)) {
    Fail(kLogNameTooLong, m_strEntryName);
    return 0;
  }
  switch (m_folders.Prepare(m_strOutputFolder, strPath)) {
    case CCheckedFolders::kReady:
      break;
    case CCheckedFolders::kCrossesLink:
      Fail(kLogUnsafePath, m_strEntryName);
      return 0;
    case CCheckedFolders::kFolderFailed:
      AfxMessageBox(kReaderFolderFailed, MB_OK);
      m_bStop = TRUE;
      return -1;
  }
  CString strFolder, strName;
  if (util.SplitPath(strPath, strFolder, strName, 1) != 0 || strName.IsEmpty()) return 0;
  m_fileText.Show(m_pProgress, strName, m_nIndex, "");
  if (bAsk) {
    switch (AskSameNameInside(m_strOutputFolder, strFolder, strName, strPath, m_pOverwriteAll, m_pSkipAll,
                              bSelected ? NULL : m_pCancelAll, m_pProgress)) {
      case kEntryWrite:
        break;
      case kEntryUnsafe:
        Fail(kLogUnsafePath, m_strEntryName);
        return 0;
      case kEntrySkip:
        return 0;
      case kEntryCancel:
        m_bStop = TRUE;
        return -1;
    }
  }
  if (!m_output.Open(strPath)) {
    Fail(kLogWriteFailed, m_strEntryName);
    return 0;
  }
  m_strOutputPath = strPath;
  return OutputHandle();
}

INT_PTR CUnCab::OnCloseFile(FDINOTIFICATION* pNote) {
  if (pNote->hf != OutputHandle() || !m_output.IsOpen()) return TRUE;
  if (CProgressDlg::IsStopRequested()) {
    m_output.Discard();
    m_bStop = TRUE;
    return TRUE;
  }
  if (pNote->fdie == FDIERROR_TARGET_FILE) {
    m_output.Discard();
    Fail(kLogWriteFailed, m_strEntryName);
    return TRUE;
  }
  // Damaged data keeps what was decoded, as cabextract keeps it, marked in the log; a
  // file whose data was never reached is not made at all.
  if (pNote->fdie != FDIERROR_NONE && pNote->cb < 0) {
    m_output.Discard();
    Fail(kLogDamaged, m_strEntryName);
    return TRUE;
  }
  // The stored time is set on the open file: no second opening by name per file.
  FILETIME local{}, utc{};
  const BOOL bTime = ::DosDateTimeToFileTime(pNote->date, pNote->time, &local) && ::LocalFileTimeToFileTime(&local, &utc);
  if (!m_output.Close(bTime ? &utc : NULL)) {
    m_output.Discard();
    Fail(kLogWriteFailed, m_strEntryName);
    return TRUE;
  }
  if (pNote->fdie != FDIERROR_NONE) Fail(kLogDamaged, m_strEntryName);
  // A plain file (at most the archive bit) keeps the attributes it was made with.
  const DWORD nAttributes = pNote->attribs & kKeptAttributes;
  if (nAttributes & ~FILE_ATTRIBUTE_ARCHIVE) ::SetFileAttributes(m_strOutputPath, nAttributes);
  if (pNote->fdie == FDIERROR_NONE) m_written.Add(m_strTarget);
  return TRUE;
}

INT_PTR CUnCab::OnNextCabinet(FDINOTIFICATION* pNote) {
  const CString strName = pNote->psz1;
  if (!IsPlainName(strName)) {
    if (m_nMode != kModeList) Fail(kLogUnsafePath, strName);
    return -1;
  }
  const DWORD nAttributes = ::GetFileAttributes(CString(pNote->psz3) + strName);
  if (nAttributes == INVALID_FILE_ATTRIBUTES || (nAttributes & FILE_ATTRIBUTE_DIRECTORY)) return -1;
  // A following volume has no stub of its own.
  g_state.nCabOffset = 0;
  return 0;
}

BOOL CUnCab::WriteOutput(const void* pData, UINT nBytes) {
  if (CProgressDlg::IsStopRequested()) return FALSE;
  if (!m_output.Write(pData, nBytes)) return FALSE;
  if (m_nMode == kModeExtractChosen) CountDown(m_nRemaining, nBytes);
  return TRUE;
}

void CUnCab::CountRead(UINT nBytes) {
  if (m_nMode == kModeExtractAll) CountDown(m_nRemaining, nBytes);
}

// ---------------------------------------------------------------------------
// Listing.

BOOL CUnCab::ListArchive(LPCTSTR lpszPath, CabListing& listing) {
  std::vector<BYTE> head;
  ULONGLONG nLength = 0;
  if (!ReadHead(lpszPath, head, &nLength)) return FALSE;
  LONG nCabinetSize = 0;
  m_nCabOffset = FindCabinet(lpszPath, head.data(), static_cast<int>(head.size()), &nCabinetSize);
  if (m_nCabOffset < 0) return FALSE;
  listing.nTotalPacked = static_cast<ULONGLONG>(nCabinetSize);
  if (m_nCabOffset + 26 <= static_cast<LONGLONG>(head.size()))
    listing.strVersion.Format("Version %d.%d", head[m_nCabOffset + 25], head[m_nCabOffset + 24]);
  m_strArchivePath = lpszPath;
  theApp.m_fileUtil.SplitPath(lpszPath, m_strCabFolder, m_strCabName, 1);
  m_pListing = &listing;
  Walk(kModeList);
  m_pListing = NULL;
  return TRUE;
}

void CUnCab::ListEntries(CMainFilerDlg*) {
  // The archive views and the information panel belong to the filer's main dialog,
  // which hands them ListArchive's findings; until it shows an archive there is
  // nothing to list.
}
