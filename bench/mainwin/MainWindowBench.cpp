// The main window's start-up to its first painted picture and its close, in
// this process without a display, as the tests run it. Target: start-up under
// 300 ms, close under 100 ms with idle background threads.
#include <benchmark/benchmark.h>

#include <afxwin.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "BrineFarrowApp.h"
#include "window/MainFilerDlg.h"
#include "bftest/testing.h"
#include "resource.h"

namespace {

using Clock = std::chrono::steady_clock;

// An idle background thread as a folder watcher is between changes.
struct IdleThread {
  HANDLE hStop = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE hThread = ::CreateThread(
      nullptr, 0, [](LPVOID e) -> DWORD { return ::WaitForSingleObject(static_cast<HANDLE>(e), INFINITE); }, hStop,
      0, nullptr);
  static void Stop(void* p) { ::SetEvent(static_cast<IdleThread*>(p)->hStop); }
  ~IdleThread() {
    ::WaitForSingleObject(hThread, INFINITE);
    ::CloseHandle(hThread);
    ::CloseHandle(hStop);
  }
};

void OpenAndClose(benchmark::State& state, bool measureClose) {
  theApp.m_settings.Load();
  bftest::Script script;
  for (auto _ : state) {
    CMainFilerDlg dlg;
    theApp.m_pMainWnd = &dlg;
    IdleThread watcher, meter;
    Clock::time_point start = Clock::now(), shown, closed;
    script.OnDialog(bftest::Target::Dialog(IDD_MAINFILER_DIALOG), [&](HWND hwnd) {
      // The first picture as the screen would get it.
      ::UpdateWindow(hwnd);
      shown = Clock::now();
      dlg.SetBackgroundThread(CMainFilerDlg::kMainWatcher, {watcher.hThread, &IdleThread::Stop, &watcher});
      dlg.SetBackgroundThread(CMainFilerDlg::kMeter, {meter.hThread, &IdleThread::Stop, &meter});
      ::PostMessage(hwnd, WM_CLOSE, 0, 0);
    });
    dlg.DoModal();
    closed = Clock::now();
    MSG msg;
    while (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    theApp.m_pMainWnd = nullptr;
    const auto took = measureClose ? closed - shown : shown - start;
    state.SetIterationTime(std::chrono::duration<double>(took).count());
  }
}

void BM_StartToFirstPaint(benchmark::State& state) { OpenAndClose(state, false); }
void BM_CloseWithIdleThreads(benchmark::State& state) { OpenAndClose(state, true); }

BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CloseWithIdleThreads)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
