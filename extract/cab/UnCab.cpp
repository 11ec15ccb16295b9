#include "UnCab.h"

#include <afxwin.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "../ArchiveLister.h"
#include "CabAheadQueue.h"
#include "PathNames.h"
#include "win/cabinet.h"
#include "win/namecase.h"
#include "UiText.h"
#include "resource.h"

namespace {

const ULONGLONG kSizeLimit = 1ull << 30;
// How far into a self-extractor its cabinet is looked for.
const int kHeadBytes = 153600;

const UINT kLimitMessage = IDS_CAB_SIZE_LIMIT;

const ReaderFormat kFormat = {IDS_CAB_CAPTION_ALL, IDS_CAB_CAPTION_SELECTED, IDS_CAB_CAPTION_OPEN, "/\\", TRUE, TRUE};

const DWORD kKeptAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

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

// A cabinet as the file system holds it: a set names its volumes as the Windows program
// that made it spelled them, and Windows finds them whatever the case of their letters.
CString CabinetOnDisk(LPCTSTR lpszPath) {
  std::string found;
  return bfwin::FindPathIgnoringCase(lpszPath, &found) ? CString(found.c_str()) : CString(lpszPath);
}

INT_PTR FdiOpen(char* pszFile, int oflag, int) {
  const BOOL bWrite = (oflag & (_O_WRONLY | _O_RDWR)) != 0;
  HANDLE h = bWrite ? ::CreateFile(pszFile, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL)
                    : ::CreateFile(CabinetOnDisk(pszFile), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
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

// FDI's walk as a fiber on the run's own thread, handing over with the run: the walk
// reports a question (an entry to write or pass over, a file's end) and waits for the
// answer; the run answers and waits for the next report. One side runs at a time, and
// a hand-over is a switch of stacks, not of threads: a cabinet of many small files hands
// over twice per file, and thread switches (or spinning to avoid them) cost more there
// than the decoding.
//
// A whole-cabinet run writes every file the walk comes to, bar a few it refuses: its
// walk runs on a thread of its own instead and decodes ahead of the run, writing every
// file into a queue (StartAhead); nothing is asked, and what the run does not write it
// drops from the queue. The pre-scan, the listing and a selected-entry run keep the fiber,
// since decoding what they pass over would cost more than it saves.
class CabWalk {
public:
  enum Report { kEntry, kClosed, kEnded };

  ~CabWalk() { Join(); }

  // Starts the walk and waits for its first report.
  Report Start(std::function<void()> walk) {
    Join();
    m_walk = std::move(walk);
    // A thread that is a fiber already (a caller of our own) keeps being one.
    m_pRunFiber = ::GetCurrentFiber();
    m_bConverted = m_pRunFiber == NULL;
    if (m_bConverted) m_pRunFiber = ::ConvertThreadToFiber(NULL);
    m_pWalkFiber = m_pRunFiber ? ::CreateFiber(kStackBytes, &CabWalk::Run, this) : NULL;
    if (!m_pWalkFiber) {
      EndFibers();
      return kEnded;
    }
    m_bActive = true;
    m_nReport = kEntry;
    ::SwitchToFiber(m_pWalkFiber);
    return m_nReport;
  }

  // Starts the walk on its thread; the run takes what it decodes from Ahead().
  void StartAhead(std::function<void()> walk) {
    Join();
    m_walk = std::move(walk);
    m_pAhead.reset(new CabAheadQueue);
    m_aheadThread = std::thread([this] {
      m_walk();
      m_pAhead->Push(CabAheadQueue::Item());
    });
  }
  CabAheadQueue* Ahead() const { return m_pAhead.get(); }

  // The run's side: answers the walk's question and waits for its next report.
  Report Answer(INT_PTR nAnswer) {
    if (!m_bActive || m_nReport == kEnded) return kEnded;
    m_nAnswer = nAnswer;
    ::SwitchToFiber(m_pWalkFiber);
    return m_nReport;
  }

  // The walk's side: reports and waits for the answer.
  INT_PTR Ask(Report nReport) {
    m_nReport = nReport;
    ::SwitchToFiber(m_pRunFiber);
    return m_nAnswer;
  }

  // Ends a walk that has not reached its end: every question is answered "stop".
  void Stop() {
    if (m_pAhead) {
      // The walk's next push fails, and so does the file it is decoding.
      m_pAhead->Stop();
      m_aheadThread.join();
      m_pAhead.reset();
    }
    if (!m_bActive) return;
    while (Answer(-1) != kEnded) {
    }
    Join();
  }

  // Frees an ended walk's stack.
  void Join() {
    if (m_pAhead || (m_bActive && m_nReport != kEnded)) Stop();
    m_bActive = false;
    EndFibers();
    m_walk = nullptr;
  }

private:
  // libmspack keeps its state on the heap; the notifications need little.
  static constexpr size_t kStackBytes = 4 << 20;

  static void WINAPI Run(LPVOID pParameter) {
    CabWalk* self = static_cast<CabWalk*>(pParameter);
    self->m_walk();
    self->m_nReport = kEnded;
    // Never resumed: the run sees kEnded and deletes this fiber.
    for (;;) ::SwitchToFiber(self->m_pRunFiber);
  }

  void EndFibers() {
    if (m_pWalkFiber) ::DeleteFiber(m_pWalkFiber);
    m_pWalkFiber = NULL;
    if (m_bConverted) ::ConvertFiberToThread();
    m_bConverted = false;
    m_pRunFiber = NULL;
  }

  LPVOID m_pRunFiber = NULL;
  LPVOID m_pWalkFiber = NULL;
  bool m_bConverted = false;
  std::function<void()> m_walk;
  bool m_bActive = false;
  Report m_nReport = kEnded;
  INT_PTR m_nAnswer = 0;
  std::unique_ptr<CabAheadQueue> m_pAhead;
  std::thread m_aheadThread;
};

CUnCab::CUnCab() : CExtractRun(kFormat), m_pWalk(new CabWalk) {}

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


BOOL CUnCab::FindIn(const CString& strPath, const std::vector<BYTE>& head, LONG* pnCabinetSize) {
  m_nCabOffset = FindCabinet(strPath, head.data(), static_cast<int>(head.size()), pnCabinetSize);
  if (m_nCabOffset < 0) return FALSE;
  SplitPath(strPath, m_strCabFolder, m_strCabName, 1);
  m_nWalkState = kWalkNotStarted;
  m_nFailures = 0;
  m_nSelectedMet = 0;
  return TRUE;
}

BOOL CUnCab::OpenArchive(const CString& strPath) {
  m_bListing = FALSE;
  if (!OpenWithLimit(strPath, kSizeLimit, UiText(kLimitMessage))) return FALSE;
  std::vector<BYTE> head;
  ULONGLONG nLength = 0;
  if (!ReadHead(strPath, head, &nLength) || !FindIn(strPath, head, NULL)) {
    AfxMessageBox(UiText(kReaderOpenFailed), MB_OK);
    m_input.Close();
    return FALSE;
  }
  // The progress of a whole-archive run counts the cabinet as FDI reads it.
  m_nTotal = nLength - static_cast<ULONGLONG>(m_nCabOffset);
  return TRUE;
}

PrescanResult CUnCab::Prescan() {
  CPrescanWalk walk;
  while (NextEntry()) {
    AddToPrescan(walk);
    SkipData(FALSE);
  }
  const PrescanResult result = walk.Finish(Options());
  RestartWalk();
  return result;
}

BOOL CUnCab::RestartWalk() {
  EndWalk();
  return TRUE;
}

void CUnCab::CloseArchive() {
  EndWalk();
  m_input.Close();
}

CString CUnCab::TargetOf(const CString& strName, BOOL bFlat) {
  return bFlat ? GetFileName(Backslashed(strName)) : strName;
}

void CUnCab::Fail(const char* pszLine, const CString& strName) {
  ++m_nFailures;
  AppendErrorLog(pszLine + strName + "\r\n");
}

int CUnCab::ExtractSelected(const ExtractRequest& request, CRunContext& context) {
  const int nEntryCount = request.sources.GetCount();
  m_nFailures = 0;
  m_nSelectedMet = 0;
  CExtractRun::ExtractSelected(request, context);
  // Selected entries the walk never came to were not written either.
  const BOOL bStopped = context.IsStopRequested();
  return m_nFailures + (!bStopped && m_nSelectedMet < nEntryCount ? nEntryCount - m_nSelectedMet : 0);
}

// ---------------------------------------------------------------------------
// The walk, seen from the run.

void CUnCab::StartWalk() {
  m_nWalkState = kWalking;
  m_nAnswer = 0;
  m_bAhead = m_bWholeWalk && !m_bListing;
  std::function<void()> walk = [this] {
    ERF erf{};
    HFDI hfdi = CreateFdi(&erf);
    if (!hfdi) {
      m_bWalkOk = FALSE;
      m_nWalkError = FDIERROR_ALLOC_FAIL;
      return;
    }
    g_state.pReader = this;
    g_state.nCabOffset = m_nCabOffset;
    std::string name(m_strCabName), folder(m_strCabFolder);
    m_bWalkOk = FDICopy(hfdi, name.data(), folder.data(), 0, FdiNotify, NULL, NULL);
    FDIDestroy(hfdi);
    g_state.pReader = NULL;
    g_state.nCabOffset = 0;
    m_nWalkError = erf.erfOper;
  };
  if (m_bAhead) {
    m_pWalk->StartAhead(std::move(walk));
    if (!TakeAheadEntry()) m_nWalkState = kWalkEnded;
    return;
  }
  if (m_pWalk->Start(std::move(walk)) == CabWalk::kEnded) m_nWalkState = kWalkEnded;
}

// The next entry the walk decoded ahead, dropping what is left of the one before; FALSE
// at the walk's end.
BOOL CUnCab::TakeAheadEntry() {
  for (;;) {
    CabAheadQueue::Item item = m_pWalk->Ahead()->Pop();
    switch (item.nKind) {
      case CabAheadQueue::Item::kEntry:
        TakeEntry(item.strName, item.nValue, item.nDate, item.nTime, item.nAttributes);
        return TRUE;
      case CabAheadQueue::Item::kFailure:
        Fail(UiText(item.nLine), item.strName);
        break;
      case CabAheadQueue::Item::kEnded:
        return FALSE;
      default:
        break;
    }
  }
}

// Stops a walk on its way and forgets one that ended; the next NextEntry starts anew.
void CUnCab::EndWalk() {
  m_pWalk->Stop();
  m_nWalkState = kWalkNotStarted;
}

BOOL CUnCab::NextEntry() {
  if (m_nWalkState == kWalkNotStarted) {
    StartWalk();
  } else if (m_nWalkState == kWalking) {
    // An entry the run neither wrote nor passed over is passed over.
    if (m_bAhead ? !TakeAheadEntry() : m_pWalk->Answer(m_nAnswer) == CabWalk::kEnded) m_nWalkState = kWalkEnded;
  } else {
    return FALSE;
  }
  m_nAnswer = 0;
  if (m_nWalkState == kWalking) return TRUE;
  m_pWalk->Join();
  // A cabinet that could not be read at all is damage the log tells; damaged files
  // are told one by one as the walk meets them.
  if (!m_bWalkOk && (m_nWalkError == FDIERROR_NOT_A_CABINET || m_nWalkError == FDIERROR_CORRUPT_CABINET) &&
      m_nFailures == 0 && !m_bListing)
    Fail(UiText(kLogDamaged), m_strArchiveName);
  return FALSE;
}

void CUnCab::SkipData(BOOL) { m_nAnswer = 0; }

CExtractRun::Admission CUnCab::AdmitEntry(const CString& strTarget) {
  if (!m_bWholeWalk) ++m_nSelectedMet;
  if (!strTarget.IsEmpty() && !IsSafeEntryPath(strTarget)) {
    Fail(UiText(kLogUnsafePath), m_entry.strName);
    return kPassOver;
  }
  return kAdmit;
}

CExtractRun::DataResult CUnCab::ReadData(const CString&) {
  m_bKeptDamaged = FALSE;
  // FDI writes the entry through WriteOutput and reports its end; ahead of the run, it
  // wrote it into the queue.
  if (m_bAhead ? !WriteAheadData() : m_pWalk->Answer(OutputHandle()) != CabWalk::kClosed) {
    if (m_bAhead && IsStopped()) return kDataStopped;
    m_nWalkState = kWalkEnded;
    m_nAnswer = 0;
    Fail(UiText(kLogDamaged), m_entry.strName);
    return kDataDropped;
  }
  m_nAnswer = TRUE;
  if (IsStopped()) return kDataStopped;
  if (m_nCloseError == FDIERROR_TARGET_FILE) {
    Fail(UiText(kLogWriteFailed), m_entry.strName);
    return kDataDropped;
  }
  // Damaged data keeps what was decoded, as cabextract keeps it, marked in the log; a
  // file whose data was never reached is not made at all.
  if (m_nCloseError != FDIERROR_NONE && m_nCloseBytes < 0) {
    Fail(UiText(kLogDamaged), m_entry.strName);
    return kDataDropped;
  }
  m_bKeptDamaged = m_nCloseError != FDIERROR_NONE;
  // Never in the place of a file that stood there: that one stays as it was.
  if (m_bKeptDamaged && m_output.Replaces()) {
    m_bKeptDamaged = FALSE;
    Fail(UiText(kLogDamaged), m_entry.strName);
    return kDataDropped;
  }
  return kDataWritten;
}

void CUnCab::EntryWritten(const CString& strPath) {
  if (m_bKeptDamaged) Fail(UiText(kLogDamaged), m_entry.strName);
  // A plain file (at most the archive bit) keeps the attributes it was made with.
  const DWORD nAttributes = m_nAttributes & kKeptAttributes;
  if (nAttributes & ~FILE_ATTRIBUTE_ARCHIVE) ::SetFileAttributes(strPath, nAttributes);
}

// Writes the current entry's data as the walk decoded it ahead, up to the entry's end;
// FALSE when the walk ended first (it was stopped). The file's end is kept as FDI told
// it, unless the file could not be written.
BOOL CUnCab::WriteAheadData() {
  BOOL bWritten = TRUE;
  for (;;) {
    CabAheadQueue::Item item = m_pWalk->Ahead()->Pop();
    if (item.nKind == CabAheadQueue::Item::kData) {
      if (IsStopped()) return FALSE;
      if (bWritten) bWritten = m_output.Write(item.data.data(), item.data.size());
      m_pWalk->Ahead()->Recycle(std::move(item.data));
      continue;
    }
    if (item.nKind != CabAheadQueue::Item::kClosed) return FALSE;
    m_nCloseError = bWritten ? item.nError : FDIERROR_TARGET_FILE;
    m_nCloseBytes = item.nValue;
    return TRUE;
  }
}

void CUnCab::TakeEntry(const CString& strName, long nLength, USHORT nDate, USHORT nTime, USHORT nAttributes) {
  m_entry = ReaderEntry();
  m_entry.strName = strName;
  m_entry.nCounted = static_cast<ULONGLONG>(nLength);
  // The stored time is set on the open file: no second opening by name per file.
  FILETIME local{};
  m_entry.bHasTime =
      ::DosDateTimeToFileTime(nDate, nTime, &local) && ::LocalFileTimeToFileTime(&local, &m_entry.ftTime);
  m_nDosTime = DWORD(nDate) << 16 | nTime;
  m_nAttributes = nAttributes;
}

// The walk's failures of its own go through the queue when it runs ahead, as the run
// alone writes the log.
void CUnCab::WalkFailure(UINT nLine, const CString& strName) {
  if (!m_bAhead) {
    Fail(UiText(nLine), strName);
    return;
  }
  CabAheadQueue::Item item;
  item.nKind = CabAheadQueue::Item::kFailure;
  item.nLine = nLine;
  item.strName = strName;
  m_pWalk->Ahead()->Push(std::move(item));
}

// ---------------------------------------------------------------------------
// The walk's notifications, on its stack: the next entry, its end, the next volume.

INT_PTR CUnCab::OnCopyFile(FDINOTIFICATION* pNote) {
  if (m_bAhead) {
    CabAheadQueue::Item item;
    item.nKind = CabAheadQueue::Item::kEntry;
    item.strName = pNote->psz1;
    item.nValue = pNote->cb;
    item.nDate = pNote->date;
    item.nTime = pNote->time;
    item.nAttributes = pNote->attribs;
    return m_pWalk->Ahead()->Push(std::move(item)) ? OutputHandle() : -1;
  }
  TakeEntry(pNote->psz1, pNote->cb, pNote->date, pNote->time, pNote->attribs);
  return m_pWalk->Ask(CabWalk::kEntry);
}

INT_PTR CUnCab::OnCloseFile(FDINOTIFICATION* pNote) {
  if (pNote->hf != OutputHandle()) return TRUE;
  if (m_bAhead) {
    CabAheadQueue::Item item;
    item.nKind = CabAheadQueue::Item::kClosed;
    item.nError = pNote->fdie;
    item.nValue = pNote->cb;
    m_pWalk->Ahead()->Push(std::move(item));
    return TRUE;
  }
  m_nCloseError = pNote->fdie;
  m_nCloseBytes = pNote->cb;
  m_pWalk->Ask(CabWalk::kClosed);
  return TRUE;
}

INT_PTR CUnCab::OnNextCabinet(FDINOTIFICATION* pNote) {
  const CString strName = pNote->psz1;
  if (!IsPlainName(strName)) {
    if (!m_bListing) WalkFailure(kLogUnsafePath, strName);
    return -1;
  }
  const DWORD nAttributes = ::GetFileAttributes(CabinetOnDisk(CString(pNote->psz3) + strName));
  if (nAttributes == INVALID_FILE_ATTRIBUTES || (nAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    // The files that go on in it, and those after them, cannot be read.
    if (!m_bListing) WalkFailure(kLogDamaged, strName);
    return -1;
  }
  // A following volume has no stub of its own.
  g_state.nCabOffset = 0;
  return 0;
}

BOOL CUnCab::WriteOutput(const void* pData, UINT nBytes) {
  if (IsStopped()) return FALSE;
  if (m_bAhead) return m_pWalk->Ahead()->PushData(pData, nBytes);
  if (!m_output.Write(pData, nBytes)) return FALSE;
  if (!m_bWholeWalk) CountDown(m_nRemaining, nBytes);
  return TRUE;
}

void CUnCab::CountRead(UINT nBytes) {
  // Ahead of the run the walk is a whole run's, whose flag the run clears as it ends.
  if (m_bAhead || m_bWholeWalk) CountDown(m_nRemaining, nBytes);
}

// ---------------------------------------------------------------------------
// Listing.

BOOL CUnCab::ListArchive(LPCTSTR lpszPath, CabListing& listing) {
  std::vector<BYTE> head;
  ULONGLONG nLength = 0;
  LONG nCabinetSize = 0;
  if (!ReadHead(lpszPath, head, &nLength) || !FindIn(lpszPath, head, &nCabinetSize)) return FALSE;
  listing.nTotalPacked = static_cast<ULONGLONG>(nCabinetSize);
  if (m_nCabOffset + 26 <= static_cast<LONGLONG>(head.size()))
    listing.strVersion.Format("Version %d.%d", head[m_nCabOffset + 25], head[m_nCabOffset + 24]);
  m_bListing = TRUE;
  WalkListed([&] {
    CabListing::Entry entry;
    entry.strName = "f" + m_entry.strName;
    entry.nSize = m_entry.nCounted;
    entry.nTime = m_nDosTime;
    listing.entries.push_back(entry);
    listing.nTotalSize += entry.nSize;
    // FDI reads every header before the first file: the bar follows the sizes listed
    // against the cabinet's own, as far as they reach.
    if (m_pLister && listing.nTotalSize <= listing.nTotalPacked) m_pLister->Step(listing.nTotalSize, listing.nTotalPacked);
  });
  m_bListing = FALSE;
  return TRUE;
}

void CUnCab::ListEntries(IArchiveListSink& sink, const ExtractRequest& request, CRunContext& context) {
  UseRequest(request, context);
  CArchiveLister lister(sink);
  CabListing listing;
  if (!StartListing(lister, [&](LPCTSTR lpszPath) { return ListArchive(lpszPath, listing); }, UiText(kReaderOpenFailed)))
    return;
  // A cabinet packs its files together in folders: no file has a stored size of its own.
  for (const CabListing::Entry& entry : listing.entries) lister.Add(entry.strName, entry.nSize, ~0ull, entry.nTime);
  lister.SetTotals(listing.nTotalSize, listing.nTotalPacked);
  lister.SetMethods(listing.strVersion);
  lister.Listed();
}
