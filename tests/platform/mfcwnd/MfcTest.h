// Shared pieces of the framework window tests: a fixture that leaves no
// window behind, a message pump, and a record of the handlers that ran.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "afxwin.h"
#include "bftest/testing.h"

namespace mfctest {

// Generous time-outs: the machine running the tests may be busy.
const DWORD kWait = bftest::kDefaultWait;

// Handler calls as text ("OnSize 0 120 80"), in order.
class CallLog {
public:
  void Add(const char* format, ...);
  std::vector<std::string> Take();
  bool Empty() const { return m_calls.empty(); }

private:
  std::vector<std::string> m_calls;
};

// A top-level window of a plain Win32 class, for parents and subclassing.
HWND CreatePlainWindow(const char* title = "plain", HWND parent = nullptr, DWORD style = WS_OVERLAPPEDWINDOW,
                       UINT_PTR id = 0);
// Its procedure: counts the messages it sees, answers WM_USER + 1 with 77.
LRESULT CALLBACK PlainWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
extern int g_plainMessages;

// Commands that reached the test application's map.
extern std::atomic<int> g_appHelpCommands;
// What the test application's InitInstance does (TRUE when empty).
extern std::function<BOOL()> g_initInstance;
// The prompt and type of each box the test application's DoMessageBox saw.
extern std::vector<std::pair<std::string, UINT>> g_appBoxes;

// Destroys what a test left open and frees the thread's temporary objects.
class MfcTest : public ::testing::Test {
protected:
  void TearDown() override;
};

}  // namespace mfctest
