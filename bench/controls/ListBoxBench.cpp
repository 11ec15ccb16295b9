// Filling a list box with 100,000 names, and moving through it: adding at
// the end, sorted adding, and a page down with the repaint of the rows in view.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "win/ctl_listbox.h"
#include "win/ctl_scrollbar.h"
#include "wingdi.h"

namespace {

const int kItems = 100000;

// The names of a folder's listing, made once.
const std::vector<std::string>& Names() {
  static std::vector<std::string> names = [] {
    std::vector<std::string> v;
    v.reserve(kItems);
    char buf[32];
    for (int i = 0; i < kItems; ++i) {
      std::snprintf(buf, sizeof(buf), "ファイル%06d.txt", i);
      v.push_back(buf);
    }
    return v;
  }();
  return names;
}

struct Window {
  HWND top = nullptr;
  HWND list = nullptr;
  explicit Window(DWORD listStyle) {
    top = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 600, nullptr, nullptr, nullptr, nullptr);
    list = CreateWindowEx(WS_EX_CLIENTEDGE, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | listStyle,
                          0, 0, 400, 600, top, nullptr, nullptr, nullptr);
    UpdateWindow(top);
  }
  ~Window() { DestroyWindow(top); }
  void Fill() {
    for (const std::string& name : Names()) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
};

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

void ListBoxFill(benchmark::State& state, DWORD style) {
  Names();
  for (auto _ : state) {
    state.PauseTiming();
    Window w(style);
    state.ResumeTiming();
    w.Fill();
    UpdateWindow(w.top);
    state.PauseTiming();
    benchmark::DoNotOptimize(SendMessage(w.list, LB_GETCOUNT, 0, 0));
    Pump();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_ListBoxFill(benchmark::State& state) { ListBoxFill(state, 0); }
void BM_ListBoxFillSorted(benchmark::State& state) { ListBoxFill(state, LBS_SORT); }

// One page down and its repaint, round from the end to the top again.
void BM_ListBoxPageDown(benchmark::State& state) {
  Window w(0);
  w.Fill();
  UpdateWindow(w.top);
  for (auto _ : state) {
    if (SendMessage(w.list, LB_GETTOPINDEX, 0, 0) >= kItems - 40) SendMessage(w.list, LB_SETTOPINDEX, 0, 0);
    SendMessage(w.list, WM_VSCROLL, SB_PAGEDOWN, 0);
    UpdateWindow(w.top);
  }
}

BENCHMARK(BM_ListBoxFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListBoxFillSorted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListBoxPageDown)->Unit(benchmark::kMicrosecond);

}  // namespace
