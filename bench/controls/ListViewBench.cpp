// A report list view of 100,000 rows: filling it (an item and two
// sub-items a row), sorting it with a comparison on the rows' lParams, and
// moving through it a page at a time with the repaint of the rows in view.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "commctrl.h"
#include "win/ctl_scrollbar.h"
#include "wingdi.h"

namespace {

const int kRows = 100000;

struct Row {
  std::string name, size, date;
};

// An archive's listing, made once; the lParams give a shuffled order.
const std::vector<Row>& Rows() {
  static std::vector<Row> rows = [] {
    std::vector<Row> v(kRows);
    char buf[64];
    for (int i = 0; i < kRows; ++i) {
      std::snprintf(buf, sizeof buf, "フォルダ%03d/ファイル%06d.txt", i % 500, i);
      v[static_cast<size_t>(i)].name = buf;
      std::snprintf(buf, sizeof buf, "%d KB", (i * 7919) % 100000);
      v[static_cast<size_t>(i)].size = buf;
      std::snprintf(buf, sizeof buf, "06/%02d/%02d 12:%02d", 1 + i % 12, 1 + i % 28, i % 60);
      v[static_cast<size_t>(i)].date = buf;
    }
    return v;
  }();
  return rows;
}

struct Window {
  HWND top = nullptr;
  HWND list = nullptr;
  Window() {
    top = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 500, 600, nullptr, nullptr, nullptr, nullptr);
    list = CreateWindowEx(WS_EX_CLIENTEDGE, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LVS_REPORT, 0, 0, 500,
                          600, top, nullptr, nullptr, nullptr);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    const char* titles[] = {"ﾌｧｲﾙ", "ｻｲｽﾞ", "更新日"};
    for (int c = 0; c < 3; ++c) {
      LVCOLUMN col{};
      col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      col.pszText = const_cast<char*>(titles[c]);
      col.cx = c == 0 ? 220 : 90;
      col.fmt = c == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT;
      ListView_InsertColumn(list, c, &col);
    }
    UpdateWindow(top);
  }
  ~Window() { DestroyWindow(top); }
  void Fill() {
    int i = 0;
    for (const Row& r : Rows()) {
      LVITEM item{};
      item.mask = LVIF_TEXT | LVIF_PARAM;
      item.iItem = i;
      item.pszText = const_cast<char*>(r.name.c_str());
      item.lParam = (static_cast<LPARAM>(i) * 7919) % kRows;
      ListView_InsertItem(list, &item);
      ListView_SetItemText(list, i, 1, r.size.c_str());
      ListView_SetItemText(list, i, 2, r.date.c_str());
      ++i;
    }
  }
};

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

int CALLBACK ByLParam(LPARAM a, LPARAM b, LPARAM descending) {
  int r = a < b ? -1 : a > b ? 1 : 0;
  return descending ? -r : r;
}

void BM_ListViewFill(benchmark::State& state) {
  Rows();
  for (auto _ : state) {
    state.PauseTiming();
    Window w;
    state.ResumeTiming();
    w.Fill();
    UpdateWindow(w.top);
    state.PauseTiming();
    benchmark::DoNotOptimize(ListView_GetItemCount(w.list));
    Pump();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Each round sorts the other way, so every sort has work to do.
void BM_ListViewSort(benchmark::State& state) {
  Window w;
  w.Fill();
  LPARAM descending = 0;
  for (auto _ : state) {
    ListView_SortItems(w.list, ByLParam, descending);
    descending = !descending;
    UpdateWindow(w.top);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// One page down and its repaint, round from the end to the top again.
void BM_ListViewPageDown(benchmark::State& state) {
  Window w;
  w.Fill();
  UpdateWindow(w.top);
  for (auto _ : state) {
    if (ListView_GetTopIndex(w.list) >= kRows - ListView_GetCountPerPage(w.list)) SendMessage(w.list, WM_VSCROLL, SB_TOP, 0);
    SendMessage(w.list, WM_VSCROLL, SB_PAGEDOWN, 0);
    UpdateWindow(w.top);
  }
}

BENCHMARK(BM_ListViewFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListViewSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListViewPageDown)->Unit(benchmark::kMicrosecond);

}  // namespace
