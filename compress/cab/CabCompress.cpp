// The CAB writer's hooks. FCI writes the cabinet through the callbacks below: the
// cabinet itself goes to the run's output file, which takes its final name only when
// the cabinet is whole, and FCI's own work files are made in the private temporary
// folder, each created anew under a name nobody else holds.
#include "CabCompress.h"

#include <afxwin.h>

#include <cstring>
#include <string>

#include "CabLzxEncoder.h"
#include "CompressRequest.h"
#include "CompressFrame.h"
#include "PathNames.h"
#include "StoredName.h"
#include "win/cabinet.h"
#include "win/text.h"
#include "UiText.h"
#include "resource.h"

using namespace writer;

namespace {

const char kExtension[] = ".cab";
// A file whose name the cabinet cannot hold is left out with the readers' line for
// a name too long; the rest goes in.
const UINT kLogNameTooLong = IDS_READER_LOG_NAME_TOO_LONG;

const ULONG kFolderThreshold = 900000;
const USHORT kSetId = 12345;

HANDLE HandleOf(INT_PTR hf) { return reinterpret_cast<HANDLE>(hf); }

}  // namespace

// The state of one cabinet being made; FCI's callbacks reach it through their context
// pointer.
struct CCabCompress::Cabinet {
  const CWriterRun* pRun = NULL;  // the run that adds to the cabinet now
  CRunProgress* pProgress = NULL;
  CString strOutputPath;  // the cabinet's final path
  CString strCabPath;     // what FCI asks to open for the cabinet
  COutputFile file;
  ERF erf{};
  HFCI hfci = NULL;
  BOOL bStopped = FALSE;
  BOOL bOutputFailed = FALSE;
  BOOL bOutputUncreated = FALSE;  // the cabinet's file could not be made at all
  int nFiles = 0;                 // the files FCI took
  CCAB ccab{};
  CCabLzxEncoder lzx;  // FCI's, destroyed before this

  INT_PTR OutputHandle() const { return reinterpret_cast<INT_PTR>(&file); }
};

namespace {

using Run = CCabCompress::Cabinet;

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
      run.bOutputFailed = run.bOutputUncreated = TRUE;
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
  if (run.pRun && run.pRun->IsStopped()) {
    run.bStopped = TRUE;
    return -1;
  }
  if (typeStatus == statusFile && run.pProgress) run.pProgress->Consume(cb2);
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

// What an FCI failure costs the archive, in the run's own words: the source or the
// output that failed, as every writer tells them, else FCI's reason.
EntryOutcome FciFailure(const CWriterRun& run, const Run& cab) {
  const BOOL bPerItem = run.Kind() != kRunAll;
  if (cab.bOutputUncreated) {
    Tell(UiText(IDS_CAB_WRITER_CREATE_FAILED), bPerItem);
    return kEntryTold;
  }
  switch (cab.erf.erfOper) {
    case FCIERR_OPEN_SRC:
      return kSourceUnopened;
    case FCIERR_READ_SRC:
      return kSourceUnread;
    // The cabinet, or the work files FCI keeps its folders in while it is made.
    case FCIERR_CAB_FILE:
    case FCIERR_TEMP_FILE:
      return kEntryWriteFailed;
    default:
      Tell(CCabCompress::FciErrorText(cab.erf.erfOper), bPerItem);
      return kEntryTold;
  }
}

// The name in UTF-8 with its real characters, as the cabinet kit takes it, '\\'
// between the levels.
CString CabinetName(const CString& strName) {
  std::string strUnicode;
  if (!UnicodeName(strName, kBackslashSeparates, &strUnicode)) strUnicode = RealName(strName, kBackslashSeparates);
  CString strResult(strUnicode.c_str());
  strResult.Replace('/', '\\');
  return strResult;
}

// A name as the cabinet stores it (code page 932, else UTF-8) holds at most 255 bytes;
// no reader takes a cabinet with a longer one.
BOOL FitsCabinet(const CString& strInCabinet) {
  std::string stored;
  if (!bfwin::Utf8ToCp932(std::string(strInCabinet), &stored)) stored = strInCabinet;
  return stored.size() < CB_MAX_FILENAME;
}

}  // namespace

CCabCompress::CCabCompress() {}

CCabCompress::~CCabCompress() { EndFci(); }

USHORT CCabCompress::GetCompressionType(const CabOptions& options) {
  switch (options.nKind) {
    case 1: {
      int nLevel = options.nLzxLevel;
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
  if ((nType & tcompMASK_TYPE) == tcompTYPE_NONE) return UiText(IDS_COMPOPT_STORED);
  if ((nType & tcompMASK_TYPE) == tcompTYPE_MSZIP) return "MSZIP";
  CString strText;
  strText.Format("LZX %d", (nType & tcompMASK_LZX_WINDOW) >> tcompSHIFT_LZX_WINDOW);
  return strText;
}

const char* CCabCompress::FciErrorText(int nCode) {
  switch (nCode) {
    case FCIERR_NONE: return UiTextPtr(IDS_CAB_FCI_NO_ERROR);
    case FCIERR_OPEN_SRC: return UiTextPtr(IDS_CAB_FCI_OPEN_SRC);
    case FCIERR_READ_SRC: return UiTextPtr(IDS_CAB_FCI_READ_SRC);
    case FCIERR_ALLOC_FAIL: return UiTextPtr(IDS_CAB_FCI_ALLOC_FAIL);
    case FCIERR_TEMP_FILE: return UiTextPtr(IDS_CAB_FCI_TEMP_FILE);
    case FCIERR_BAD_COMPR_TYPE: return UiTextPtr(IDS_CAB_FCI_BAD_COMPR_TYPE);
    case FCIERR_CAB_FILE: return UiTextPtr(IDS_CAB_FCI_CAB_FILE);
    case FCIERR_USER_ABORT: return UiTextPtr(IDS_CAB_FCI_USER_ABORT);
    case FCIERR_MCI_FAIL: return UiTextPtr(IDS_CAB_FCI_MCI_FAIL);
    case FCIERR_CAB_FORMAT_LIMIT: return UiTextPtr(IDS_CAB_FCI_CAB_FORMAT_LIMIT);
    default: return UiTextPtr(IDS_CAB_FCI_UNKNOWN);
  }
}

// ---------------------------------------------------------------------------
// The run's hooks

const WriterFormat& CCabCompress::Format() const {
  static const WriterFormat format = [] {
    WriterFormat f;
    f.strExtension = kExtension;
    f.nLimit = kLimit1GB;
    f.nCaptions[kRunAll] = IDS_CAB_WRITER_CAPTION_ALL;
    f.nCaptions[kRunEachFile] = IDS_CAB_WRITER_CAPTION_EACH_FILE;
    f.nCaptions[kRunEachFolder] = IDS_CAB_WRITER_CAPTION_EACH_FOLDER;
    // BeginArchive never fails: FCI's failure to begin, or to make the cabinet's
    // file, is told by the entry or the end that meets it.
    f.strTooLarge = UiText(IDS_CAB_WRITER_TOO_LARGE);
    f.nTooLargeEnds = kTooLargeRun | kTooLargeSource | kTooLargeEntry | kTooLargeEnd;
    f.bFolderSizeFirst = TRUE;
    return f;
  }();
  return format;
}

BOOL CCabCompress::BeginRun(const CompressRequest& request) {
  m_nDefaultType = GetCompressionType(request.options.cab);
  return TRUE;
}

ULONGLONG CCabCompress::EntryTime(const CString&) { return 0; }

BOOL CCabCompress::BeginArchive(const CString& strPath) {
  EndFci();
  m_pCabinet.reset(new Cabinet);
  Run& run = *m_pCabinet;
  run.strOutputPath = strPath;
  const int nSlash = strPath.ReverseFind('\\');
  const CString strFolder = strPath.Left(nSlash + 1), strName = strPath.Mid(nSlash + 1);
  std::memset(&run.ccab, 0, sizeof run.ccab);
  run.ccab.cb = 0x7FFFFFFF;
  run.ccab.cbFolderThresh = kFolderThreshold;
  run.ccab.iCab = 1;
  run.ccab.iDisk = 0;
  run.ccab.setID = kSetId;
  strcpy(run.ccab.szDisk, "MyDisk");
  // FCI joins these two to name the cabinet it opens; the callback knows that name and
  // writes the run's output file, whatever the length of its real path.
  lstrcpyn(run.ccab.szCabPath, strFolder, CB_MAX_CAB_PATH);
  lstrcpyn(run.ccab.szCab, strName, CB_MAX_CABINET_NAME);
  run.strCabPath = CString(run.ccab.szCabPath) + run.ccab.szCab;
  run.hfci = FCICreate(&run.erf, FciFilePlaced, FciAlloc, FciFree, FciOpen, FciRead, FciWrite, FciClose, FciSeek,
                       FciDelete, FciGetTempFile, &run.ccab, &run);
  if (run.hfci) FCISetLzxEncoder(run.hfci, &run.lzx);
  return TRUE;
}

// A cabinet holds no folders: an empty one leaves nothing.
EntryOutcome CCabCompress::WriteFolder(CWriterRun&, const CString&, ULONGLONG) { return kEntryWritten; }

EntryOutcome CCabCompress::WriteFile(CWriterRun& run, const CString& strEntryName, const CString& strSourcePath,
                                     int nIndex) {
  Run& cab = *m_pCabinet;
  if (!cab.hfci) return FciFailure(run, cab);
  cab.pRun = &run;
  cab.pProgress = &run.Progress();
  const CString strInCabinet = CabinetName(strEntryName);
  if (!FitsCabinet(strInCabinet)) {
    run.Log(UiText(kLogNameTooLong) + strInCabinet + "\r\n");
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (::GetFileAttributesEx(strSourcePath, GetFileExInfoStandard, &data))
      run.Progress().Consume((ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    // Left out: the cabinet goes on with the next name.
    return kEntryWritten;
  }
  const USHORT nType =
      run.NonCompress() && run.StoredPatterns().MatchPatternList(GetFileName(strInCabinet)) ? tcompTYPE_NONE
                                                                                             : m_nDefaultType;
  if (run.Progress().IsCounting()) run.SetFileText(strInCabinet, nIndex, TypeText(nType));
  std::string source(strSourcePath), inCabinet(strInCabinet);
  if (FCIAddFile(cab.hfci, source.data(), inCabinet.data(), FALSE, FciGetNextCabinet, FciStatus, FciGetOpenInfo,
                 nType)) {
    ++cab.nFiles;
    return kEntryWritten;
  }
  if (cab.bStopped || run.IsStopped()) return kEntryStopped;
  return FciFailure(run, cab);
}

// Flushes and ends the cabinet; it keeps its final name only when it stays within
// the size limit.
EntryOutcome CCabCompress::EndArchive(CWriterRun& run) {
  Run& cab = *m_pCabinet;
  if (!cab.hfci) return FciFailure(run, cab);
  // A cabinet holds no folder, and one without a file is refused by every reader:
  // names of empty folders alone (or of files left out) make none.
  if (cab.nFiles == 0) {
    Tell(UiText(IDS_CAB_WRITER_CREATE_FAILED), run.Kind() != kRunAll);
    return kEntryTold;
  }
  cab.pRun = &run;
  cab.pProgress = &run.Progress();
  if (!FCIFlushCabinet(cab.hfci, FALSE, FciGetNextCabinet, FciStatus)) {
    if (cab.bStopped || run.IsStopped()) return kEntryStopped;
    if (cab.bOutputFailed && cab.file.Position() >= kLimit1GB) return kEntryTooLarge;
    return FciFailure(run, cab);
  }
  const BOOL bDestroyed = FCIDestroy(cab.hfci);
  cab.hfci = NULL;
  if (!bDestroyed) return FciFailure(run, cab);
  // A stop that came while the cabinet was flushed keeps none of it, whole or not.
  if (run.IsStopped()) return kEntryStopped;
  if (cab.file.Position() > kLimit1GB) return kEntryTooLarge;
  return cab.file.Commit() ? kEntryWritten : kEntryWriteFailed;
}

BOOL CCabCompress::DiscardArchive() {
  EndFci();
  return m_pCabinet ? m_pCabinet->file.Discard() : TRUE;
}

void CCabCompress::EndFci() {
  if (m_pCabinet && m_pCabinet->hfci) {
    FCIDestroy(m_pCabinet->hfci);
    m_pCabinet->hfci = NULL;
  }
}
