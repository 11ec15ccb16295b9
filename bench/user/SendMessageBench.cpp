// 100,000 SendMessage calls: to a window of the calling thread (a direct
// call through the window manager), and to a window whose thread waits in
// GetMessage (each call wakes it, waits for its answer and wakes us again).

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "win/user.h"

namespace {

const int kCalls = 100000;
const UINT kAddOne = WM_APP + 1;

LRESULT CALLBACK SinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kAddOne) return static_cast<LRESULT>(wParam) + 1;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND MakeSink() {
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = SinkProc;
    wc.lpszClassName = "BenchSink";
    return RegisterClass(&wc) != 0;
  }();
  if (!registered) return nullptr;
  return CreateWindowEx(0, "BenchSink", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// Sends kCalls messages and checks every answer, so that a lost reply shows.
void SendAll(benchmark::State& state, HWND sink) {
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      if (SendMessage(sink, kAddOne, static_cast<WPARAM>(i), 0) != i + 1) {
        state.SkipWithError("wrong answer");
        return;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_SendMessageSameThread(benchmark::State& state) {
  HWND sink = MakeSink();
  if (!sink) {
    state.SkipWithError("no window");
    return;
  }
  SendAll(state, sink);
  DestroyWindow(sink);
}

// The window lives on a thread of its own that pumps in GetMessage until
// the window is closed.
class PumpingThread {
public:
  PumpingThread() {
    m_thread = std::thread([this] {
      HWND sink = MakeSink();
      m_sink = sink;
      m_ready = true;
      MSG msg;
      while (sink && GetMessage(&msg, nullptr, 0, 0) > 0) {
        DispatchMessage(&msg);
        if (!IsWindow(sink)) break;
      }
    });
    while (!m_ready.load()) std::this_thread::yield();
  }
  ~PumpingThread() {
    if (HWND sink = m_sink.load()) PostMessage(sink, WM_CLOSE, 0, 0);
    m_thread.join();
  }
  HWND Sink() const { return m_sink.load(); }

private:
  std::atomic<HWND> m_sink{nullptr};
  std::atomic<bool> m_ready{false};
  std::thread m_thread;
};

void BM_SendMessageAcrossThreads(benchmark::State& state) {
  PumpingThread receiver;
  if (!receiver.Sink()) {
    state.SkipWithError("no window");
    return;
  }
  SendAll(state, receiver.Sink());
}

BENCHMARK(BM_SendMessageSameThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SendMessageAcrossThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
