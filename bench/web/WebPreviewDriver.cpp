// Shows one local page in the web view as the preview pane does, on this
// thread, and prints the seconds the view took and the process's peak memory,
// for bench/web_preview_peak_memory.sh.
//
//   bench_web_preview <page.html>
#include <afxwin.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "WebView.h"
#include "win/paths.h"

namespace {

// The resident peak so far, in KiB (VmHWM).
long PeakKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, 6, "VmHWM:") == 0) return std::atol(line.c_str() + 6);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <page.html>\n", argv[0]);
    return 2;
  }
  const std::string page = bfwin::PosixToWin(std::filesystem::absolute(argv[1]).string());
  CWnd parent;
  parent.CreateEx(0, "STATIC", "", WS_POPUP, CRect(0, 0, 640, 480), NULL, 0);
  CWebView view;
  view.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 640, 480), &parent, 3002);
  const long before = PeakKib();
  const auto start = std::chrono::steady_clock::now();
  view.Navigate(page.c_str());
  view.UpdateWindow();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("%.3f s, peak %.1f MiB (%.1f MiB before the page), page height %d px\n", elapsed.count(),
              PeakKib() / 1024.0, before / 1024.0, view.GetPageHeight());
  return view.GetPageHeight() > 0 ? 0 : 1;
}
