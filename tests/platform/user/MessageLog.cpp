#include "MessageLog.h"

#include <algorithm>
#include <sstream>

#include "win/process.h"
#include "win/sysmetrics.h"

namespace usertest {

std::string MessageName(UINT msg) {
  static const std::map<UINT, const char*> names = {
      {WM_CREATE, "WM_CREATE"},
      {WM_DESTROY, "WM_DESTROY"},
      {WM_MOVE, "WM_MOVE"},
      {WM_SIZE, "WM_SIZE"},
      {WM_ACTIVATE, "WM_ACTIVATE"},
      {WM_SETFOCUS, "WM_SETFOCUS"},
      {WM_KILLFOCUS, "WM_KILLFOCUS"},
      {WM_ENABLE, "WM_ENABLE"},
      {WM_SETTEXT, "WM_SETTEXT"},
      {WM_GETTEXT, "WM_GETTEXT"},
      {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
      {WM_PAINT, "WM_PAINT"},
      {WM_CLOSE, "WM_CLOSE"},
      {WM_QUIT, "WM_QUIT"},
      {WM_ERASEBKGND, "WM_ERASEBKGND"},
      {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
      {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
      {WM_CANCELMODE, "WM_CANCELMODE"},
      {WM_SETCURSOR, "WM_SETCURSOR"},
      {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
      {WM_CHILDACTIVATE, "WM_CHILDACTIVATE"},
      {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
      {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
      {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
      {WM_CONTEXTMENU, "WM_CONTEXTMENU"},
      {WM_STYLECHANGING, "WM_STYLECHANGING"},
      {WM_STYLECHANGED, "WM_STYLECHANGED"},
      {WM_NCCREATE, "WM_NCCREATE"},
      {WM_NCDESTROY, "WM_NCDESTROY"},
      {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
      {WM_NCHITTEST, "WM_NCHITTEST"},
      {WM_NCPAINT, "WM_NCPAINT"},
      {WM_NCACTIVATE, "WM_NCACTIVATE"},
      {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"},
      {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"},
      {WM_NCLBUTTONUP, "WM_NCLBUTTONUP"},
      {WM_KEYDOWN, "WM_KEYDOWN"},
      {WM_KEYUP, "WM_KEYUP"},
      {WM_CHAR, "WM_CHAR"},
      {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
      {WM_SYSKEYUP, "WM_SYSKEYUP"},
      {WM_SYSCHAR, "WM_SYSCHAR"},
      {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
      {WM_TIMER, "WM_TIMER"},
      {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
      {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
      {WM_LBUTTONUP, "WM_LBUTTONUP"},
      {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
      {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
      {WM_RBUTTONUP, "WM_RBUTTONUP"},
      {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
      {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
      {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
      {WM_MOUSELEAVE, "WM_MOUSELEAVE"},
  };
  auto it = names.find(msg);
  if (it != names.end()) return it->second;
  std::ostringstream s;
  s << "0x" << std::hex << msg;
  return s.str();
}

MessageLog& MessageLog::Get() {
  static MessageLog log;
  return log;
}

void MessageLog::Name(HWND hwnd, const std::string& name) {
  std::lock_guard<std::mutex> g(m_lock);
  m_names[hwnd] = name;
}

std::string MessageLog::NameOf(HWND hwnd) {
  std::lock_guard<std::mutex> g(m_lock);
  auto it = m_names.find(hwnd);
  return it == m_names.end() ? "?" : it->second;
}

void MessageLog::Add(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::string name = NameOf(hwnd);
  std::lock_guard<std::mutex> g(m_lock);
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
  out.swap(m_log);
  return out;
}

void MessageLog::Ignore(std::vector<UINT> msgs) {
  std::lock_guard<std::mutex> g(m_lock);
  m_ignored = std::move(msgs);
}

void MessageLog::SetReply(Reply reply) {
  std::lock_guard<std::mutex> g(m_lock);
  m_reply = std::move(reply);
}

LRESULT MessageLog::Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Add(hwnd, msg, wParam, lParam);
  Reply reply;
  {
    std::lock_guard<std::mutex> g(m_lock);
    reply = m_reply;
  }
  LRESULT r = 0;
  if (reply && reply(hwnd, msg, wParam, lParam, &r)) return r;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

namespace {

LRESULT CALLBACK LogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return MessageLog::Get().Handle(hwnd, msg, wParam, lParam);
}

void NameAtCreation(HWND hwnd, CREATESTRUCT* cs, void*) {
  if (cs->lpCreateParams) MessageLog::Get().Name(hwnd, static_cast<const char*>(cs->lpCreateParams));
}

BOOL CALLBACK CollectTop(HWND hwnd, LPARAM lParam) {
  DWORD tid = GetWindowThreadProcessId(hwnd, nullptr);
  if (tid == GetCurrentThreadId()) reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
  return TRUE;
}

}  // namespace

void RegisterLogClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASS wc{};
  wc.lpfnWndProc = LogProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "LogWnd";
  RegisterClass(&wc);
  wc.style = CS_DBLCLKS;
  wc.lpszClassName = "LogDblWnd";
  RegisterClass(&wc);
}

::testing::AssertionResult SequenceIs(const std::vector<Expect>& expected) {
  std::vector<Logged> got = MessageLog::Get().Take();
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
  return CreateWindowEx(exStyle, cls, name, style, x, y, cx, cy, parent, reinterpret_cast<HMENU>(id), nullptr,
                        const_cast<char*>(name));
}

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

void UserTest::SetUp() {
  RegisterLogClasses();
  bfwin::SetThreadCreateHook({NameAtCreation, nullptr});
  MessageLog::Get().Ignore({});
  MessageLog::Get().SetReply(nullptr);
  Pump();
  MessageLog::Get().Clear();
}

void UserTest::TearDown() {
  MessageLog::Get().SetReply(nullptr);
  std::vector<HWND> left;
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&left));
  for (HWND h : left) DestroyWindow(h);
  Pump();
  bfwin::SetThreadCreateHook({});
  MessageLog::Get().Clear();
}

}  // namespace usertest
