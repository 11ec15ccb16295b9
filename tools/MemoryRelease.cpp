/*
 * Runs one release on the calling thread while other threads may ask it to stop: the running and
 * stop flags are atomics shared by Run, RequestStop and IsRunning, while the callbacks and the
 * figures source are plain pointers set before a run. Run reads the figures, sizes the block with
 * BlockSize, writes it slice by slice from the top while the figures stay above the reserve, and
 * reports each slice and then a final 0.
 */
#include "MemoryRelease.h"

#include <afxwin.h>

#include <atomic>

#include "SystemMeter.h"

namespace {

void (*s_pfnBegin)(int) = NULL;
void (*s_pfnStep)(int) = NULL;
std::atomic<bool> s_bRunning{false};
std::atomic<bool> s_bStopRequested{false};

// The bytes between two writes: every 4096-byte page of the block gets at
// least one.
const ULONGLONG kTouchStride = 1025;

BOOL ReadMemInfoFigures(ULONGLONG* pnTotal, ULONGLONG* pnAvailable) {
  CString strText;
  MemInfo info;
  if (!ReadProcText("C:\\proc\\meminfo", strText) || !ParseMemInfo(strText, &info)) return FALSE;
  *pnTotal = info.nTotalKb << 10;
  *pnAvailable = info.nAvailableKb << 10;
  return TRUE;
}

CMemoryRelease::PFN_MEMORYFIGURES s_pfnFigures = &ReadMemInfoFigures;

void Step(int nStep) {
  if (s_pfnStep != NULL) s_pfnStep(nStep);
}

}  // namespace

CMemoryRelease::CMemoryRelease() {}

CMemoryRelease::~CMemoryRelease() {}

void CMemoryRelease::SetCallbacks(void (*pfnBegin)(int), void (*pfnStep)(int)) {
  s_pfnBegin = pfnBegin;
  s_pfnStep = pfnStep;
}

CMemoryRelease::PFN_MEMORYFIGURES CMemoryRelease::SetMemoryFigures(PFN_MEMORYFIGURES pfnFigures) {
  PFN_MEMORYFIGURES pfnOld = s_pfnFigures;
  s_pfnFigures = pfnFigures != NULL ? pfnFigures : &ReadMemInfoFigures;
  return pfnOld;
}

ULONGLONG CMemoryRelease::Reserve(ULONGLONG nTotal) { return nTotal / 32; }

ULONGLONG CMemoryRelease::BlockSize(int nStep, ULONGLONG nTotal, ULONGLONG nAvailable) {
  if (nStep < 1) nStep = 1;
  if (nStep > 10) nStep = 10;
  const ULONGLONG nReserve = Reserve(nTotal);
  if (nAvailable <= nReserve) return 0;
  const ULONGLONG nSpare = nAvailable - nReserve;
  // Example: 16 GiB total keeps 512 MiB; with 4 GiB available, step 3 takes 1.2 GiB, below the 3.5
  // GiB spare, while with 600 MiB available step 10 is cut to the 88 MiB spare.
  const ULONGLONG nShare = nAvailable / 10 * static_cast<ULONGLONG>(nStep);
  return nShare < nSpare ? nShare : nSpare;
}

void CMemoryRelease::RequestStop() {
  if (s_bRunning) s_bStopRequested = true;
}

BOOL CMemoryRelease::IsRunning() { return s_bRunning ? TRUE : FALSE; }

void CMemoryRelease::Run(int nStep) {
  // Clearing first means a stop asked for after the last run ended cannot cut this one short.
  s_bStopRequested = false;
  s_bRunning = true;
  if (s_pfnBegin != NULL) s_pfnBegin(nStep);
  ULONGLONG nTotal = 0, nAvailable = 0;
  ULONGLONG nSize = s_pfnFigures(&nTotal, &nAvailable) ? BlockSize(nStep, nTotal, nAvailable) : 0;
  // A size that a SIZE_T cannot hold, as on a 32-bit build, is not taken at all.
  if (nSize > static_cast<ULONGLONG>(static_cast<SIZE_T>(-1))) nSize = 0;
  const ULONGLONG nReserve = Reserve(nTotal);
  // A block the system refuses is not written at all.
  HGLOBAL hBlock = nSize > 0 ? ::GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(nSize)) : NULL;
  // Writes through a volatile pointer must each be carried out, so every page really is touched.
  volatile char* pBlock = hBlock != NULL ? static_cast<volatile char*>(::GlobalLock(hBlock)) : NULL;
  if (pBlock != NULL) {
    // The block in a hundred slices from its top down; before each, the
    // figures again: what other programs take meanwhile counts too.
    const ULONGLONG nSlice = (nSize + 99) / 100;
    ULONGLONG nEnd = nSize;
    // The slice rounds up, so the block may run out before a hundred: 101 bytes give 2-byte slices
    // and the last step reported is 51.
    for (int nDone = 1; nDone <= 100 && nEnd > 0; nDone++) {
      if (s_bStopRequested) break;
      ULONGLONG nNowTotal = 0, nNowAvailable = 0;
      if (!s_pfnFigures(&nNowTotal, &nNowAvailable) || nNowAvailable <= nReserve) break;
      const ULONGLONG nStart = nEnd > nSlice ? nEnd - nSlice : 0;
      for (ULONGLONG nAt = nEnd; nAt > nStart;) {
        pBlock[nAt - 1] = 0;
        nAt = nAt > nStart + kTouchStride ? nAt - kTouchStride : nStart;
      }
      nEnd = nStart;
      Step(nDone);
    }
  }
  // Reached on every path, also when no block was taken, so the caller always sees the end.
  Step(0);
  if (hBlock != NULL) {
    ::GlobalUnlock(hBlock);
    ::GlobalFree(hBlock);
  }
  s_bRunning = false;
  s_bStopRequested = false;
}
