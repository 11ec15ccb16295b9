/*
 * Reads the kernel's memory, CPU-time and processor files as text, turns them into figures with
 * small parsers, and formats seven display strings. CSystemMeter runs this on its own
 * idle-priority thread. Start launches the thread, which measures the CPU clock once and then
 * loops. Each pass waits for the cycle time or a wake from Stop, then checks under the owner's
 * lock whether the run flag is still set and whether figures are wanted. If so it calls Measure
 * and hands the texts to the callback. The CPU load compares each /proc/stat reading with the one
 * kept in two process-wide globals, so every CCpuUsage shares one baseline.
 */
#include "SystemMeter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>

#include "UiText.h"
#include "resource.h"
#define BF_HAS_TSC 1
#endif

ULONGLONG g_cpuPrevIdle = 0;
ULONGLONG g_cpuPrevTime = 0;

namespace {

// The number after "Key:" at the start of a line; FALSE when no line has it.
BOOL FieldValue(const char* pszText, const char* pszKey, ULONGLONG* pnValue) {
  // A key matches only at the start of a line with the colon right after it, so "Cached" does not
  // match a "SwapCached:" line. The first matching line decides: a value not starting with a digit
  // gives FALSE without searching further. "MemTotal:  8048576 kB" gives 8048576, since strtoull
  // stops at the space.
  const size_t nKey = strlen(pszKey);
  for (const char* p = pszText; p != NULL && *p != '\0';) {
    if (strncmp(p, pszKey, nKey) == 0 && p[nKey] == ':') {
      const char* v = p + nKey + 1;
      while (*v == ' ' || *v == '\t') v++;
      if (*v < '0' || *v > '9') return FALSE;
      *pnValue = strtoull(v, NULL, 10);
      return TRUE;
    }
    p = strchr(p, '\n');
    if (p != NULL) p++;
  }
  return FALSE;
}

#ifdef BF_HAS_TSC
ULONGLONG TimeStampCounter() { return __rdtsc(); }
#else
ULONGLONG TimeStampCounter() { return 0; }
#endif

}  // namespace

BOOL ParseMemInfo(const char* pszText, MemInfo* pInfo) {
  MemInfo info;
  // A local copy is filled and written to *pInfo only on success, so a failure leaves the caller's
  // struct untouched.
  if (pszText == NULL || !FieldValue(pszText, "MemTotal", &info.nTotalKb)) return FALSE;
  // The sum of whichever of MemFree, Buffers and Cached are present, missing ones counting 0: 1000
  // + 200 + 3000 gives 4200 kB.
  if (!FieldValue(pszText, "MemAvailable", &info.nAvailableKb)) {
    ULONGLONG nFree = 0, nBuffers = 0, nCached = 0;
    FieldValue(pszText, "MemFree", &nFree);
    FieldValue(pszText, "Buffers", &nBuffers);
    FieldValue(pszText, "Cached", &nCached);
    info.nAvailableKb = nFree + nBuffers + nCached;
  }
  FieldValue(pszText, "SwapTotal", &info.nSwapTotalKb);
  FieldValue(pszText, "SwapFree", &info.nSwapFreeKb);
  // A figure read while the others changed can lie outside its total.
  if (info.nAvailableKb > info.nTotalKb) info.nAvailableKb = info.nTotalKb;
  if (info.nSwapFreeKb > info.nSwapTotalKb) info.nSwapFreeKb = info.nSwapTotalKb;
  *pInfo = info;
  return TRUE;
}

BOOL ParseVmSize(const char* pszText, ULONGLONG* pnKb) {
  return pszText != NULL && FieldValue(pszText, "VmSize", pnKb);
}

BOOL ParseCpuTimes(const char* pszText, CpuTimes* pTimes) {
  if (pszText == NULL || strncmp(pszText, "cpu ", 4) != 0) return FALSE;
  // user nice system idle iowait irq softirq steal; the guest times that
  // follow are counted in user and nice already.
  ULONGLONG fields[8] = {};
  const char* p = pszText + 4;
  int nFields = 0;
  // Stops at the first non-digit, so a shorter line counts only the fields it has. The unread ones
  // stay 0, which also makes iowait 0 on a four-field line.
  for (; nFields < 8; nFields++) {
    while (*p == ' ') p++;
    if (*p < '0' || *p > '9') break;
    char* pEnd = NULL;
    fields[nFields] = strtoull(p, &pEnd, 10);
    p = pEnd;
  }
  if (nFields < 4) return FALSE;
  CpuTimes times;
  for (int i = 0; i < nFields; i++) times.nTotal += fields[i];
  times.nIdle = fields[3] + fields[4];
  *pTimes = times;
  return TRUE;
}

int CpuLoadBetween(const CpuTimes& before, const CpuTimes& after) {
  // A counter that did not advance, or an idle count that went back, gives 0 rather than a
  // division by zero or an unsigned wrap.
  if (after.nTotal <= before.nTotal || after.nIdle < before.nIdle) return 0;
  const ULONGLONG nTime = after.nTotal - before.nTotal;
  ULONGLONG nIdle = after.nIdle - before.nIdle;
  if (nIdle > nTime) nIdle = nTime;
  // Totals 1000 to 1200 with idle 800 to 950 give 150 idle ticks of 200, so 100 - 75 = 25. The
  // cast truncates toward zero.
  return static_cast<int>(100.0 - static_cast<double>(nIdle) * 100.0 / static_cast<double>(nTime));
}

double ParseCpuInfoHz(const char* pszText) {
  if (pszText == NULL) return 0;
  for (const char* p = pszText; p != NULL && *p != '\0';) {
    if (strncmp(p, "cpu MHz", 7) == 0) {
      const char* v = strchr(p, ':');
      const char* pEol = strchr(p, '\n');
      // The colon must lie on the same line. The MHz figure is scaled to Hz, so 2400.000 gives
      // 2.4e9.
      if (v != NULL && (pEol == NULL || v < pEol)) return atof(v + 1) * 1e6;
    }
    p = strchr(p, '\n');
    if (p != NULL) p++;
  }
  return 0;
}

BOOL ReadProcText(LPCTSTR lpszPath, CString& strText) {
  strText.Empty();
  HANDLE hFile = ::CreateFile(lpszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
  if (hFile == INVALID_HANDLE_VALUE) return FALSE;
  char buffer[4096];
  DWORD nRead = 0;
  BOOL bOk = TRUE;
  // Bounded: these files are a few kilobytes.
  while (strText.GetLength() < (1 << 20)) {
    if (!::ReadFile(hFile, buffer, sizeof buffer, &nRead, NULL)) {
      bOk = FALSE;
      break;
    }
    if (nRead == 0) break;
    strText += CString(buffer, static_cast<int>(nRead));
  }
  ::CloseHandle(hFile);
  return bOk && !strText.IsEmpty();
}

CString FormatMemorySize(LPCTSTR lpszLabel, ULONGLONG nKb) {
  CString strText;
  // 1024 kB is 1 MB, 1048576 kB 1 GB and 1073741824 kB 1 TB, so 8388608 kB gives "<label>  8.00
  // GB". Below 1024 kB and from 1099511627776 kB on, the resource string is used.
  if (nKb >= 1024ull && nKb < 1048576ull)
    strText.Format("%s %5.2f MB", lpszLabel, static_cast<double>(nKb) / 1024.0);
  else if (nKb >= 1048576ull && nKb < 1073741824ull)
    strText.Format("%s %5.2f GB", lpszLabel, static_cast<double>(nKb) / 1048576.0);
  else if (nKb >= 1073741824ull && nKb < 1099511627776ull)
    strText.Format("%s %5.2f TB", lpszLabel, static_cast<double>(nKb) / 1073741824.0);
  else
    strText.Format(IDS_METER_SIZE_UNKNOWN, lpszLabel);
  return strText;
}

CString FormatMemoryUse(ULONGLONG nAvailableKb, ULONGLONG nTotalKb) {
  CString strText;
  if (nTotalKb == 0) return "0.00 %";
  if (nAvailableKb > nTotalKb) nAvailableKb = nTotalKb;
  // The share not available: 2048 of 8192 kB available gives 75.00 %.
  strText.Format("%.2f %%", 100.0 - static_cast<double>(nAvailableKb) * 100.0 / static_cast<double>(nTotalKb));
  return strText;
}

CString FormatCpuClock(double dHz) {
  CString strText;
  // !(dHz > 0) also sends NaN and negatives to the unknown text. 2.4e9 gives "CPU 2.40 GHz" and
  // 8e8 gives "CPU 800.00 MHz".
  if (!(dHz > 0))
    strText = UiText(IDS_METER_CPU_UNKNOWN);
  else if (dHz >= 1e9)
    strText.Format("CPU %2.2f GHz", dHz * 1e-9);
  else
    strText.Format("CPU %4.2f MHz", dHz * 1e-6);
  return strText;
}

void FormatMeterTexts(const MeterFigures& f, CString texts[kMeterTexts]) {
  texts[0] = FormatMemorySize(UiText(IDS_METER_PHYSICAL), f.nPhysTotalKb);
  texts[1] = FormatMemoryUse(f.nPhysAvailKb, f.nPhysTotalKb);
  texts[2] = FormatMemorySize(UiText(IDS_METER_PAGING), f.nSwapTotalKb);
  texts[3] = FormatMemoryUse(f.nSwapFreeKb, f.nSwapTotalKb);
  texts[4] = FormatMemorySize(UiText(IDS_METER_VIRTUAL), f.nVirtualTotalKb);
  // VmSize is a used figure, so it is clamped to the total and turned into an available one; a
  // VmSize over the total shows 100.00 %.
  const ULONGLONG nUsed = f.nVirtualUsedKb < f.nVirtualTotalKb ? f.nVirtualUsedKb : f.nVirtualTotalKb;
  texts[5] = FormatMemoryUse(f.nVirtualTotalKb - nUsed, f.nVirtualTotalKb);
  texts[6].Format("%d %%", f.nCpuLoad);
}

// ---- CCpuUsage ----

CCpuUsage::CCpuUsage() {}

CCpuUsage::~CCpuUsage() {}

BOOL CCpuUsage::LookUpQueryFunction() {
  CString strText;
  CpuTimes times;
  m_bReadable = ReadProcText(m_strStatPath, strText) && ParseCpuTimes(strText, &times);
  return m_bReadable;
}

int CCpuUsage::GetCpuUsage() {
  CString strText;
  CpuTimes now;
  if (!ReadProcText(m_strStatPath, strText) || !ParseCpuTimes(strText, &now)) return -1;
  int nLoad = 0;
  // A failed read returns -1 above and leaves the baseline as it was. Otherwise the load spans the
  // time since the last successful call from any CCpuUsage.
  if (g_cpuPrevTime != 0) {
    CpuTimes before;
    before.nIdle = g_cpuPrevIdle;
    before.nTotal = g_cpuPrevTime;
    nLoad = CpuLoadBetween(before, now);
  }
  g_cpuPrevIdle = now.nIdle;
  g_cpuPrevTime = now.nTotal;
  return nLoad;
}

// ---- CSystemMeter ----

CSystemMeter::CSystemMeter() { m_hWake = ::CreateEvent(NULL, FALSE, FALSE, NULL); }

CSystemMeter::~CSystemMeter() {
  // The owner waits for the thread before it lets the meter go; this is the
  // last guard, bounded so that a stuck thread cannot hang the end.
  if (m_bRunning) {
    Stop();
    if (m_hThread != NULL) ::WaitForSingleObject(m_hThread, 5000);
  }
  if (m_hThread != NULL) ::CloseHandle(m_hThread);
  if (m_hWake != NULL) ::CloseHandle(m_hWake);
}

void CSystemMeter::Init(const SystemMeterLinks& links, MeterSampleProc pfnCallback) {
  m_links = links;
  m_pfnCallback = pfnCallback;
}

void CSystemMeter::Start() {
  m_bRunning = 1;
  // The thread is created suspended so its handle can be duplicated before it runs. With MFC's
  // default auto-delete, the CWinThread and its handle go away when the thread ends.
  CWinThread* pThread = AfxBeginThread(MeterThreadProc, this, THREAD_PRIORITY_IDLE, 0, CREATE_SUSPENDED);
  if (pThread == NULL) {
    m_bRunning = 0;
    return;
  }
  if (m_hThread != NULL) ::CloseHandle(m_hThread);
  m_hThread = NULL;
  ::DuplicateHandle(::GetCurrentProcess(), pThread->m_hThread, ::GetCurrentProcess(), &m_hThread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
  pThread->ResumeThread();
}

UINT CSystemMeter::MeterThreadProc(LPVOID pMeter) {
  CSystemMeter* pSelf = static_cast<CSystemMeter*>(pMeter);
  pSelf->Run();
  pSelf->m_bRunning = 0;
  return 0;
}

// The wake event is auto-reset: one SetEvent releases one wait, and if nothing waits it stays
// signalled until the next wait takes it.
void CSystemMeter::Stop() {
  {
    CSingleLock lock(Lock(), TRUE);
    if (m_links.pbRun != NULL) *m_links.pbRun = 0;
  }
  ::SetEvent(m_hWake);
}

BOOL CSystemMeter::Running() {
  CSingleLock lock(Lock(), TRUE);
  return m_links.pbRun != NULL && *m_links.pbRun != 0;
}

double CSystemMeter::MeasureCpuClock() {
  LARGE_INTEGER t0, t1, t2, f;
  ::QueryPerformanceCounter(&t0);
  ::QueryPerformanceCounter(&t1);
  // t0 and t1 are read back to back, so their difference, the cost of one query, can be taken off
  // the measured span.
  const ULONGLONG c0 = TimeStampCounter();
  // The measuring time passes in a wait that a stop ends, never in a loop.
  if (::WaitForSingleObject(m_hWake, m_nClockMs) == WAIT_OBJECT_0 && !Running()) return 0;
  ::QueryPerformanceCounter(&t2);
  const ULONGLONG c1 = TimeStampCounter();
  ::QueryPerformanceFrequency(&f);
  const LONGLONG nElapsed = (t2.QuadPart - t1.QuadPart) - (t1.QuadPart - t0.QuadPart);
  // 1.2e9 time-stamp ticks over 0.5 s give 2.4e9 Hz. A wake that leaves the meter running only
  // shortens the span, which both counters still cover.
  if (c1 > c0 && nElapsed > 0 && f.QuadPart > 0)
    return static_cast<double>(c1 - c0) / (static_cast<double>(nElapsed) / static_cast<double>(f.QuadPart));
  CString strText;
  // Where the time-stamp counter reads 0, c1 equals c0 and the figure comes from /proc/cpuinfo
  // instead.
  return ReadProcText(m_strCpuInfoPath, strText) ? ParseCpuInfoHz(strText) : 0;
}

void CSystemMeter::Measure() {
  MeterFigures figures;
  CString strText;
  MemInfo mem;
  if (ReadProcText(m_strMemInfoPath, strText) && ParseMemInfo(strText, &mem)) {
    figures.nPhysTotalKb = mem.nTotalKb;
    figures.nPhysAvailKb = mem.nAvailableKb;
    figures.nSwapTotalKb = mem.nSwapTotalKb;
    figures.nSwapFreeKb = mem.nSwapFreeKb;
  }
  figures.nVirtualTotalKb = m_nAddressSpaceKb;
  if (!ReadProcText(m_strStatusPath, strText) || !ParseVmSize(strText, &figures.nVirtualUsedKb))
    figures.nVirtualUsedKb = 0;
  // A fresh CCpuUsage still measures since the previous sample because the baseline lives in the
  // globals. The program's first sample shows 0 %.
  CCpuUsage usage;
  usage.m_strStatPath = m_strStatPath;
  figures.nCpuLoad = usage.GetCpuUsage();
  FormatMeterTexts(figures, m_texts);
}

void CSystemMeter::Run() {
  // The address space the process may use does not change while it runs.
  MEMORYSTATUSEX status = {};
  status.dwLength = sizeof status;
  // ullTotalVirtual is in bytes, and the shift by 10 gives kB. If the call fails the total stays
  // 0.
  if (::GlobalMemoryStatusEx(&status)) m_nAddressSpaceKb = status.ullTotalVirtual >> 10;
  const double dHz = MeasureCpuClock();
  if (m_links.pszCpuClock != NULL) {
    CSingleLock lock(Lock(), TRUE);
    lstrcpyn(m_links.pszCpuClock, FormatCpuClock(dHz), 260);
  }
  for (;;) {
    if (!Running()) break;
    ::WaitForSingleObject(m_hWake, m_nCycleMs);
    {
      CSingleLock lock(Lock(), TRUE);
      if (m_links.pbRun == NULL || *m_links.pbRun == 0) break;
      // When neither flag is set, the cycle reads no file. The next CPU load then spans all the
      // skipped cycles.
      const BOOL bWanted = (m_links.pbInTray != NULL && *m_links.pbInTray) ||
                           (m_links.pbInfoPaneFree != NULL && *m_links.pbInfoPaneFree);
      if (!bWanted) continue;
    }
    Measure();
    if (m_pfnCallback != NULL) m_pfnCallback(m_texts);
  }
}
