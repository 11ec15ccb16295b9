// The meter behind the information pane and the tool panel: the CPU clock,
// the CPU load and the use of physical memory, swap and the program's own
// address space, measured on a thread of its own every 500 ms from the
// system's /proc files. The readers of those files are plain functions over
// their text, so that each can be checked on a saved copy.
#pragma once

#include <afxwin.h>
#include <afxmt.h>

#include <atomic>

// ---- The /proc files ----

// The figures of /proc/meminfo the meter and the memory release use, in kB.
struct MemInfo {
  ULONGLONG nTotalKb = 0;
  ULONGLONG nAvailableKb = 0;  // MemAvailable, or free + buffers + cache on kernels without it
  ULONGLONG nSwapTotalKb = 0;
  ULONGLONG nSwapFreeKb = 0;
};
// FALSE when the text has no MemTotal line.
BOOL ParseMemInfo(const char* pszText, MemInfo* pInfo);

// The process's address space in use (VmSize of /proc/self/status), in kB.
BOOL ParseVmSize(const char* pszText, ULONGLONG* pnKb);

// The all-processor line of /proc/stat in clock ticks: the idle time (idle
// and waiting for input or output) and the time of every kind together.
struct CpuTimes {
  ULONGLONG nIdle = 0;
  ULONGLONG nTotal = 0;
};
BOOL ParseCpuTimes(const char* pszText, CpuTimes* pTimes);

// The load in percent (0-100) over the time between two readings; 0 when no
// time passed between them or the second is older than the first.
int CpuLoadBetween(const CpuTimes& before, const CpuTimes& after);

// The first "cpu MHz" of /proc/cpuinfo in Hz; 0 when there is none.
double ParseCpuInfoHz(const char* pszText);

// A whole /proc file (their size is not known before they are read); FALSE
// when it cannot be read.
BOOL ReadProcText(LPCTSTR lpszPath, CString& strText);

// ---- The texts ----

// "<label> %5.2f MB|GB|TB" by the size in kB, "<label> 不明" below 1 MB and
// from 1 PB on.
CString FormatMemorySize(LPCTSTR lpszLabel, ULONGLONG nKb);
// "%.2f %%" of the share not available; "0.00 %" for a total of 0.
CString FormatMemoryUse(ULONGLONG nAvailableKb, ULONGLONG nTotalKb);
// "CPU %2.2f GHz" from 1000 MHz on, "CPU %4.2f MHz" below, "CPU 不明" for none.
CString FormatCpuClock(double dHz);

// One sample's figures in kB and the load.
struct MeterFigures {
  ULONGLONG nPhysTotalKb = 0, nPhysAvailKb = 0;
  ULONGLONG nSwapTotalKb = 0, nSwapFreeKb = 0;
  ULONGLONG nVirtualTotalKb = 0, nVirtualUsedKb = 0;
  int nCpuLoad = 0;
};
enum { kMeterTexts = 7 };
// Physical memory size and use, swap size and use, address space size and
// use, CPU load, in this order.
void FormatMeterTexts(const MeterFigures& figures, CString texts[kMeterTexts]);

// ---- The CPU load ----

// The previous reading, shared by every CCpuUsage: the first call of the
// program has nothing to compare with.
extern ULONGLONG g_cpuPrevIdle;
extern ULONGLONG g_cpuPrevTime;

class CCpuUsage {
public:
  CCpuUsage();
  virtual ~CCpuUsage();
  // Whether the system's figures can be read at all.
  BOOL LookUpQueryFunction();
  // The load since the previous call in percent: 0 on the first call of the
  // program, -1 when the figures cannot be read.
  int GetCpuUsage();

  // Where the figures come from; tests read saved copies.
  CString m_strStatPath = "C:\\proc\\stat";

private:
  BOOL m_bReadable = FALSE;
};

// ---- The meter ----

// What the meter reads and writes of its owner, all guarded by *pLock.
struct SystemMeterLinks {
  BYTE* pbRun = NULL;           // cleared to stop the meter
  BYTE* pbInfoPaneFree = NULL;  // the information pane shows no preview
  BYTE* pbInTray = NULL;        // the owner waits in the task tray
  BYTE* pbWinNT = NULL;
  char* pszCpuClock = NULL;     // 260 bytes, written once
  CCriticalSection* pLock = NULL;
};

// Gets the seven texts on the meter's thread, holding no lock.
typedef void (*MeterSampleProc)(const CString* texts);

class CSystemMeter {
public:
  CSystemMeter();
  virtual ~CSystemMeter();

  void Init(const SystemMeterLinks& links, MeterSampleProc pfnCallback);
  void Start();
  // Clears the run flag and wakes the thread; returns at once.
  void Stop();
  void Run();
  static UINT MeterThreadProc(LPVOID pMeter);

  // The clock of the time-stamp counter over a wait on this thread (the
  // processor's own figure where there is no such counter); 0 when stopped
  // meanwhile or unknown.
  double MeasureCpuClock();
  // One sample from the /proc files.
  void Measure();

  // Where the figures come from; tests read saved copies.
  CString m_strMemInfoPath = "C:\\proc\\meminfo";
  CString m_strStatusPath = "C:\\proc\\self\\status";
  CString m_strCpuInfoPath = "C:\\proc\\cpuinfo";
  CString m_strStatPath = "C:\\proc\\stat";
  // How long the clock is measured and how long a cycle waits.
  DWORD m_nClockMs = 500;
  DWORD m_nCycleMs = 500;

  CCriticalSection m_lock;  // stands in while Init has given none
  SystemMeterLinks m_links;
  std::atomic<BYTE> m_bRunning{0};  // set from Start until the thread ends
  HANDLE m_hThread = NULL;  // our own handle of the thread, kept after it ended
  CString m_texts[kMeterTexts];

private:
  BOOL Running();
  CCriticalSection* Lock() { return m_links.pLock != NULL ? m_links.pLock : &m_lock; }
  MeterSampleProc m_pfnCallback = NULL;
  ULONGLONG m_nAddressSpaceKb = 0;
  HANDLE m_hWake = NULL;
};
