// The filer's listing of a large folder, in this process without a display:
// from the navigation to the painted list, in one pane and in two, and the
// sorts by size and by date; beside it `ls -l --sort=size` on the same folder.
// Targets: 10,000 files listed and painted under 150 ms, 100,000 under 1.5 s.
//
//   bench_filer_listing [runs]
#include <afxwin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BrineFarrowApp.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "resource.h"
#include "MainFilerDlgAccess.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Ten extensions, one of them empty, chosen by i % 10, so a tenth of the files have no extension.
const char* const kExtensions[] = {".txt", ".png", ".zip", ".html", ".exe", ".dat", ".jpg", ".mp3", "", ".c"};

// n files of several types, sizes and times, made once.
void MakeFolder(const std::string& posix, int n) {
  fs::create_directories(posix);
  const auto now = fs::file_time_type::clock::now();
  for (int i = 0; i < n; i++) {
    char name[64];
    // 7919 shares no factor with 10000 or 100000, so (i * 7919) % n numbers every file once, in an
    // order unlike creation order.
    std::snprintf(name, sizeof name, "/file%06d%s", (i * 7919) % n, kExtensions[i % 10]);
    const std::string path = posix + name;
    std::ofstream(path).close();
    fs::resize_file(path, static_cast<uintmax_t>((i * 104729) % 100000));
    // Modification times reach back (i * 31) % 100000 minutes: file 2 is dated 62 minutes ago.
    fs::last_write_time(path, now - std::chrono::minutes((i * 31) % 100000));
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // For an even count this takes the upper middle: of four times, the third smallest.
  return v[v.size() / 2];
}

double TimeMs(const std::function<void()>& run) {
  const Clock::time_point start = Clock::now();
  run();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double LsMs(const std::string& posix, int runs) {
  std::vector<double> times;
  const std::string command = "ls -l --sort=size " + bftest::Quote(posix) + " >/dev/null";
  // The timing covers the whole system() call, so starting the shell is inside the ls figure.
  for (int r = 0; r < runs; r++) times.push_back(TimeMs([&] { (void)std::system(command.c_str()); }));
  return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  bftest::TempDir dir;
  // The profile lives in the temporary folder, so settings are loaded from and saved there.
  theApp.m_pszProfileName = ::strdup(bftest::WinPathOf(dir.PosixPath("BrineFarrow.ini")).c_str());
  theApp.m_settings.Load();
  const int sizes[] = {10000, 100000};
  for (int n : sizes) MakeFolder(dir.PosixPath("f" + std::to_string(n)), n);

  std::printf("%-10s %12s %12s %12s %12s %14s %8s\n", "files", "one pane", "two panes", "size sort", "date sort",
              "ls -l -S", "ratio");
  bftest::Script script;
  CMainFilerDlg dlg;
  theApp.m_pMainWnd = &dlg;
  // All timing runs inside the dialog once it is up; posting SC_CLOSE at the end lets DoModal
  // below return.
  script.OnDialog(bftest::Target::Dialog(IDD_MAINFILER_DIALOG), [&](HWND hwnd) {
    for (int n : sizes) {
      const std::string posix = dir.PosixPath("f" + std::to_string(n));
      const std::string folder = bftest::WinPathOf(posix) + "\\";
      std::vector<double> one, two, bySize, byDate;
      for (int r = 0; r < runs; r++) {
        // Each timing includes UpdateWindow, so painting the list counts, not just reading the
        // folder.
        one.push_back(TimeMs([&] {
          Inside(dlg).m_strCurFolder = folder.c_str();
          Inside(dlg).m_panes.RefreshFiler();
          ::UpdateWindow(hwnd);
        }));
        bySize.push_back(TimeMs([&] {
          dlg.SendMessage(WM_SORT_SIZE);
          ::UpdateWindow(hwnd);
        }));
        byDate.push_back(TimeMs([&] {
          dlg.SendMessage(WM_SORT_DATE);
          ::UpdateWindow(hwnd);
        }));
      }
      // Two-pane timings run between two toggles, so the next folder size starts back in one pane.
      dlg.SendMessage(WM_TOGGLE_PANES);
      for (int r = 0; r < runs; r++)
        two.push_back(TimeMs([&] {
          Inside(dlg).m_strCurFolder = folder.c_str();
          Inside(dlg).m_panes.RefreshActivePane();
          ::UpdateWindow(hwnd);
        }));
      dlg.SendMessage(WM_TOGGLE_PANES);
      const double ls = LsMs(posix, runs);
      // The ratio is the one-pane median over the ls median; above 1 means the filer was slower.
      std::printf("%-10d %9.1f ms %9.1f ms %9.1f ms %9.1f ms %11.1f ms %7.1fx\n", n, Median(one), Median(two),
                  Median(bySize), Median(byDate), ls, Median(one) / ls);
    }
    std::printf("(ratio: one-pane listing over ls -l --sort=size on the same folder)\n");
    std::fflush(stdout);
    ::PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  dlg.DoModal();
  theApp.m_pMainWnd = nullptr;
  return 0;
}
