// A burst of file creations in the folder the filer shows, made by another
// thread as another program would: how often the window re-lists the folder
// (the aim is once per burst, not once per file), how long after the last
// file the list shows them all, and how long the window thread keeps a
// message waiting meanwhile (its responsiveness).
//
//   bench_filer_watch [files] [bursts]
#include <afxwin.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BrineFarrowApp.h"
#include "panes/FolderWatcher.h"
#include "window/MainFilerDlg.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "resource.h"
#include "MainFilerDlgAccess.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::atomic<int> g_nReports{0};
FolderChangedProc g_pfnReport = NULL;

// The window's own report, counted on its way.
void CountingReport(BOOL bFromRightPane, const char* pszFolder) {
  ++g_nReports;
  g_pfnReport(bFromRightPane, pszFolder);
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  const int nFiles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  const int nBursts = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  bftest::TempDir dir;
  theApp.m_pszProfileName = ::strdup(bftest::WinPathOf(dir.PosixPath("BrineFarrow.ini")).c_str());
  theApp.m_settings.Load();
  fs::create_directories(dir.PosixPath("shown"));
  theApp.m_settings.m_strSettingSelectedFolder = (bftest::WinPathOf(dir.PosixPath("shown")) + "\\").c_str();

  std::printf("%-8s %10s %14s %18s %20s\n", "burst", "files", "re-listings", "burst took", "listed after last");
  bftest::Script script;
  CMainFilerDlg dlg;
  theApp.m_pMainWnd = &dlg;
  script.OnDialog(bftest::Target::Dialog(IDD_MAINFILER_DIALOG), [&](HWND hwnd) {
    g_pfnReport = g_pfnFolderChanged;
    g_pfnFolderChanged = &CountingReport;
    bftest::WaitUntil([&] { return Inside(dlg).m_panes.m_watcherMain.m_hChange.load() != NULL; }, 20000);
    double worstWait = 0;
    for (int b = 0; b < nBursts; b++) {
      g_nReports = 0;
      const std::string folder = dir.PosixPath("shown");
      std::atomic<bool> done{false};
      Clock::time_point lastMade;
      // Another program's burst.
      std::thread maker([&] {
        for (int i = 0; i < nFiles; i++) {
          char name[64];
          std::snprintf(name, sizeof name, "/b%d_%06d.txt", b, i);
          std::ofstream(folder + name).close();
        }
        lastMade = Clock::now();
        done = true;
      });
      // The window thread's latency: a message sent every 20 ms from outside.
      std::atomic<bool> stopProbe{false};
      std::atomic<double> probeWorst{0};
      std::atomic<bool> probeEnded{false};
      std::thread probe([&] {
        while (!stopProbe) {
          const Clock::time_point sent = Clock::now();
          ::SendMessage(hwnd, WM_NULL, 0, 0);
          const double waited = Ms(Clock::now() - sent);
          if (waited > probeWorst) probeWorst = waited;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        probeEnded = true;
      });
      const Clock::time_point start = Clock::now();
      const int nExpected = (b + 1) * nFiles;
      bftest::WaitUntil([&] { return done && Inside(dlg).m_panes.m_fileItems.GetCount() >= nExpected; }, 120000);
      const Clock::time_point listed = Clock::now();
      maker.join();
      // Reports still on their way would be late re-listings of the same burst.
      bftest::WaitUntil([] { return false; }, 1500);
      stopProbe = true;
      // The probe may be in a send to this thread: it ends once that is served.
      bftest::WaitUntil([&] { return probeEnded.load(); }, 20000);
      probe.join();
      worstWait = std::max(worstWait, probeWorst.load());
      std::printf("%-8d %10d %14d %15.1f ms %17.1f ms\n", b + 1, nFiles, g_nReports.load(), Ms(lastMade - start),
                  Ms(listed - lastMade));
    }
    std::printf("longest wait of a message sent to the window during the bursts: %.1f ms\n", worstWait);
    std::fflush(stdout);
    g_pfnFolderChanged = g_pfnReport;
    ::PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  dlg.DoModal();
  theApp.m_pMainWnd = nullptr;
  return 0;
}
