// Message-sequence testing as a Win32 reimplementation does it: windows of
// a recording class log every message they receive; a test compares the log
// with an expected table. Windows are named through the creation parameter
// (CreateWindowEx's lpParam is the name) so that tables read plainly.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <cstring>

#include "bftest/MessageNames.h"
#include "win/sync.h"
#include "win/sysmetrics.h"
#include "win/user.h"
#include "win/user_hooks.h"

namespace usertest {

struct Logged {
  std::string wnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// One row of an expected table; wParam is compared only when given.
struct Expect {
  const char* wnd;
  UINT msg;
  bool checkWParam = false;
  WPARAM wParam = 0;
  Expect(const char* w, UINT m) : wnd(w), msg(m) {}
  Expect(const char* w, UINT m, WPARAM wp) : wnd(w), msg(m), checkWParam(true), wParam(wp) {}
};

using bftest::MessageName;

class MessageLog {
public:
  static MessageLog& Get();

  void Name(HWND hwnd, const std::string& name);
  std::string NameOf(HWND hwnd);
  void Add(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void Clear();
  std::vector<Logged> Take();  // the log so far, cleared
  // Messages to leave out of what is compared (e.g. WM_NCHITTEST).
  void Ignore(std::vector<UINT> msgs);

  // What a window's procedure does besides logging: return true with *result
  // to answer instead of DefWindowProc.
  using Reply = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;
  void SetReply(Reply reply);

  LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

private:
  std::mutex m_lock;
  std::map<HWND, std::string> m_names;
  std::vector<Logged> m_log;
  std::vector<UINT> m_ignored;
  Reply m_reply;
};

// Registers the recording classes: "LogWnd" (white background) and
// "LogDblWnd" (CS_DBLCLKS).
void RegisterLogClasses();

// Compares the log with the table and clears it; the failure lists both.
::testing::AssertionResult SequenceIs(const std::vector<Expect>& expected);

// Creates a recording window named `name` (logged from its first message).
HWND CreateLogged(const char* name, DWORD style, int x, int y, int cx, int cy, HWND parent = nullptr,
                  DWORD exStyle = 0, const char* cls = "LogWnd", UINT_PTR id = 0);

// Handles everything waiting in the calling thread's queue.
void Pump();

// A fixture that registers the classes, names windows at creation, and
// destroys every top-level window the test left behind.
class UserTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace usertest
