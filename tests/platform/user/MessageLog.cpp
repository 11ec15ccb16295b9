/*
 * Records, for tests, every message that windows of the two recording classes receive. Each such
 * window's procedure, LogProc, goes into the one shared MessageLog: Handle appends a record named
 * after the window, unless the message is on the ignore list, and then lets an optional Reply
 * answer before DefWindowProc runs. A creation hook stores each window's name from its
 * lpCreateParams, which CreateLogged fills with the name. Tests create windows, pump, and check
 * with SequenceIs, which takes and clears the log. UserTest::SetUp resets the ignore list, the
 * reply and the log before each test; TearDown destroys the calling thread's leftover top-level
 * windows. One mutex guards the names, the log, the ignore list and the reply.
 */
#include "MessageLog.h"

#include <algorithm>
#include <sstream>

#include "win/process.h"
#include "win/sysmetrics.h"

namespace usertest {

// A function-local static, so every test and thread shares one log, built on first use.
MessageLog& MessageLog::Get() {
  static MessageLog log;
  return log;
}

void MessageLog::Name(HWND hwnd, const std::string& name) {
  std::lock_guard<std::mutex> g(m_lock);
  // A handle named again, as a reused handle would be, takes the new name.
  m_names[hwnd] = name;
}

std::string MessageLog::NameOf(HWND hwnd) {
  std::lock_guard<std::mutex> g(m_lock);
  auto it = m_names.find(hwnd);
  return it == m_names.end() ? "?" : it->second;
}

void MessageLog::Add(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // NameOf takes the lock itself. std::mutex is not recursive, so the name is fetched before the
  // lock is taken here. Windows that were never named are logged as "?".
  std::string name = NameOf(hwnd);
  std::lock_guard<std::mutex> g(m_lock);
  // The filter is applied when a message is recorded, so an ignored message never enters the log
  // at all.
  if (std::find(m_ignored.begin(), m_ignored.end(), msg) != m_ignored.end()) return;
  m_log.push_back({name, msg, wParam, lParam});
}

void MessageLog::Clear() {
  std::lock_guard<std::mutex> g(m_lock);
  m_log.clear();
}

std::vector<Logged> MessageLog::Take() {
  std::lock_guard<std::mutex> g(m_lock);
  std::vector<Logged> out;
  // The swap leaves m_log empty within the same locked step that hands out its contents.
  out.swap(m_log);
  return out;
}

// Replaces the whole list; passing {} turns filtering off.
void MessageLog::Ignore(std::vector<UINT> msgs) {
  std::lock_guard<std::mutex> g(m_lock);
  m_ignored = std::move(msgs);
}

void MessageLog::SetReply(Reply reply) {
  std::lock_guard<std::mutex> g(m_lock);
  m_reply = std::move(reply);
}

// Logging comes first, so a message is recorded even when the reply answers it.
LRESULT MessageLog::Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Add(hwnd, msg, wParam, lParam);
  Reply reply;
  {
    std::lock_guard<std::mutex> g(m_lock);
    // The reply is copied under the lock and called outside it. This lets the reply send messages
    // that re-enter Handle, which locks again, and lets SetReply run meanwhile without destroying
    // the function being called.
    reply = m_reply;
  }
  LRESULT r = 0;
  // When the reply returns true, r is the answer; when it returns false, or there is no reply,
  // DefWindowProc answers.
  if (reply && reply(hwnd, msg, wParam, lParam, &r)) return r;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

namespace {

LRESULT CALLBACK LogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return MessageLog::Get().Handle(hwnd, msg, wParam, lParam);
}

void NameAtCreation(HWND hwnd, CREATESTRUCT* cs, void*) {
  // Windows created with a null lpCreateParams get no name here and are logged as "?".
  if (cs->lpCreateParams) MessageLog::Get().Name(hwnd, static_cast<const char*>(cs->lpCreateParams));
}

BOOL CALLBACK CollectTop(HWND hwnd, LPARAM lParam) {
  DWORD tid = GetWindowThreadProcessId(hwnd, nullptr);
  // Only windows owned by the calling thread are collected.
  if (tid == GetCurrentThreadId()) reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
  return TRUE;
}

}  // namespace

void RegisterLogClasses() {
  static bool done = false;
  // The static flag limits registration to the first call in the process.
  if (done) return;
  done = true;
  WNDCLASS wc{};
  wc.lpfnWndProc = LogProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "LogWnd";
  RegisterClass(&wc);
  // The same WNDCLASS is reused, so the second class differs from the first only in its name and
  // CS_DBLCLKS.
  wc.style = CS_DBLCLKS;
  wc.lpszClassName = "LogDblWnd";
  RegisterClass(&wc);
}

::testing::AssertionResult SequenceIs(const std::vector<Expect>& expected) {
  // The log is taken and cleared even on success, so each call compares only the messages since
  // the previous Take or Clear.
  std::vector<Logged> got = MessageLog::Get().Take();
  // A size mismatch ends the comparison at once. For example, three expected rows against four
  // recorded ones fail, and both lists are printed.
  bool same = got.size() == expected.size();
  for (size_t i = 0; same && i < got.size(); ++i)
    same = got[i].wnd == expected[i].wnd && got[i].msg == expected[i].msg &&
           (!expected[i].checkWParam || got[i].wParam == expected[i].wParam);
  if (same) return ::testing::AssertionSuccess();
  std::ostringstream s;
  s << "\nexpected:\n";
  for (const Expect& e : expected) {
    s << "  " << e.wnd << " " << MessageName(e.msg);
    if (e.checkWParam) s << " wParam=" << e.wParam;
    s << "\n";
  }
  s << "got:\n";
  for (const Logged& g : got) s << "  " << g.wnd << " " << MessageName(g.msg) << " wParam=" << g.wParam << "\n";
  return ::testing::AssertionFailure() << s.str();
}

HWND CreateLogged(const char* name, DWORD style, int x, int y, int cx, int cy, HWND parent, DWORD exStyle,
                  const char* cls, UINT_PTR id) {
  // The name serves as both the window text and lpParam. The const_cast is there because lpParam
  // is a non-const pointer; the hook copies the name into a std::string. The id is passed in the
  // HMENU slot.
  return CreateWindowEx(exStyle, cls, name, style, x, y, cx, cy, parent, reinterpret_cast<HMENU>(id), nullptr,
                        const_cast<char*>(name));
}

void Pump() {
  MSG msg;
  // Handles only what is already queued and returns as soon as PeekMessage finds nothing; it never
  // waits.
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

void UserTest::SetUp() {
  RegisterLogClasses();
  bfwin::SetThreadCreateHook({NameAtCreation, nullptr});
  // Leftovers from an earlier test are reset. Pump then Clear throws away whatever pumping
  // produced before the test body starts.
  MessageLog::Get().Ignore({});
  MessageLog::Get().SetReply(nullptr);
  Pump();
  MessageLog::Get().Clear();
}

void UserTest::TearDown() {
  // The reply is dropped first, so the destruction messages below do not call a reply that may
  // capture the finished test's locals.
  MessageLog::Get().SetReply(nullptr);
  std::vector<HWND> left;
  // Handles are gathered first and destroyed after the enumeration has finished.
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&left));
  for (HWND h : left) DestroyWindow(h);
  Pump();
  bfwin::SetThreadCreateHook({});
  MessageLog::Get().Clear();
}

}  // namespace usertest
