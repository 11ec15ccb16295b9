/*
 * Fixture and helpers for control tests. SetUp makes a visible popup parent whose window procedure
 * logs every message, and a test's Reply hook may answer any of them first. Spy subclasses a
 * window so its messages enter the same log under a given name. Make creates a child control,
 * paints, pumps and clears the log, so only what follows creation is examined. Take, SequenceIs
 * and Notifications read the log and clear it, and TearDown destroys every top-level window of the
 * thread.
 */
#include "ControlTest.h"

#include <map>

#include "bftest/MessageNames.h"
#include "win/process.h"
#include "win/user_input.h"

namespace ctltest {
namespace {

// A shared log filled by both ParentProc and SpyProc. SetUp, Make, Take and TearDown each empty
// it.
std::vector<Logged> g_log;
// Maps each spied window to its log name and the window procedure it had before Spy.
std::map<HWND, std::pair<std::string, WNDPROC>> g_spied;
ControlTest::Reply g_reply;

// Every message to the parent is logged first. If the hook returns true, its value in r is the
// result; otherwise DefWindowProc answers.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  g_log.push_back({"parent", msg, wParam, lParam});
  LRESULT r = 0;
  if (g_reply && g_reply(msg, wParam, lParam, &r)) return r;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK SpyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A window missing from the map is answered 0 and not logged.
  auto it = g_spied.find(hwnd);
  if (it == g_spied.end()) return 0;
  g_log.push_back({it->second.first, msg, wParam, lParam});
  // The previous procedure is copied before the erase, because erasing invalidates the iterator.
  // WM_NCDESTROY is the last message a window gets, so its entry is dropped there.
  WNDPROC next = it->second.second;
  if (msg == WM_NCDESTROY) g_spied.erase(it);
  return CallWindowProc(next, hwnd, msg, wParam, lParam);
}

// WM_COMMAND carries the notice in the high word of wParam, and the scroll messages carry their
// code in the low word. Other messages yield the whole wParam, such as the key code of WM_KEYDOWN.
int CodeOf(const Logged& l) {
  if (l.msg == WM_COMMAND) return HIWORD(l.wParam);
  if (l.msg == WM_HSCROLL || l.msg == WM_VSCROLL) return LOWORD(l.wParam);
  return static_cast<int>(l.wParam);
}

BOOL CALLBACK CollectOurs(HWND hwnd, LPARAM lParam) {
  // Keeps only the windows made by the test's own thread, and returns TRUE to go on enumerating.
  if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId())
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
  return TRUE;
}

}  // namespace

const std::vector<UINT> kSequenceMessages = {
    WM_COMMAND,   WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_KEYDOWN,     WM_KEYUP,
    WM_SETFOCUS,  WM_KILLFOCUS,   WM_HSCROLL,   WM_VSCROLL,       WM_MEASUREITEM, WM_COMPAREITEM,
    WM_DELETEITEM};

void Pump() {
  MSG msg;
  // Handles every queued message without waiting, and returns once the queue is empty.
  // TranslateMessage turns key presses into WM_CHAR.
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

void ControlTest::SetUp() {
  // The class is registered once per process and then reused by every test.
  static bool registered = false;
  if (!registered) {
    registered = true;
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ParentProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1);
    wc.lpszClassName = "CtlTestParent";
    RegisterClass(&wc);
  }
  // Clears any hook from an earlier test before the parent gets its first messages.
  g_reply = nullptr;
  parent = CreateWindowEx(0, "CtlTestParent", "controls", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                          nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, parent);
  // The parent goes to the foreground so injected input reaches it. Its creation messages are
  // pumped and then cleared from the log.
  SetForegroundWindow(parent);
  Pump();
  g_log.clear();
}

void ControlTest::TearDown() {
  std::vector<HWND> ours;
  // Windows are gathered first and destroyed afterwards, so the window list does not change while
  // EnumWindows walks it.
  EnumWindows(CollectOurs, reinterpret_cast<LPARAM>(&ours));
  for (HWND h : ours) DestroyWindow(h);
  Pump();
  g_reply = nullptr;
  g_log.clear();
}

HWND ControlTest::Make(const char* cls, const char* text, DWORD style, int x, int y, int cx, int cy, UINT id,
                       DWORD exStyle, void* param) {
  // WS_CHILD and WS_VISIBLE are always added, and the control ID travels as the HMENU argument.
  HWND h = CreateWindowEx(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, param);
  EXPECT_NE(nullptr, h) << cls;
  UpdateWindow(parent);
  Pump();
  g_log.clear();
  return h;
}

void ControlTest::Spy(HWND hwnd, const char* name) {
  // The map entry exists before the procedure is swapped, so SpyProc finds it from the first
  // message on.
  WNDPROC old = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC));
  g_spied[hwnd] = {name, old};
  SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SpyProc));
}

POINT ControlTest::At(HWND ctl, int x, int y) {
  POINT pt{x, y};
  ClientToScreen(ctl, &pt);
  return pt;
}

void ControlTest::Click(HWND ctl, int x, int y, DWORD time) {
  // The move, press and release all share one point and one time stamp. Two calls close together
  // in time can therefore form a double-click.
  POINT pt = At(ctl, x, y);
  bfwin::InjectMouseMove(pt.x, pt.y, time);
  bfwin::InjectMouseButton(VK_LBUTTON, true, pt.x, pt.y, time);
  bfwin::InjectMouseButton(VK_LBUTTON, false, pt.x, pt.y, time);
}

void ControlTest::Key(int vk) {
  bfwin::InjectKey(vk, true);
  bfwin::InjectKey(vk, false);
}

// Returns the matching entries in log order, but clears the whole log, including messages that did
// not match.
std::vector<Logged> ControlTest::Take(const std::vector<UINT>& only) {
  std::vector<Logged> out;
  for (const Logged& l : g_log)
    if (std::find(only.begin(), only.end(), l.msg) != only.end()) out.push_back(l);
  g_log.clear();
  return out;
}

::testing::AssertionResult ControlTest::SequenceIs(const std::vector<Expect>& expected,
                                                   const std::vector<UINT>& only) {
  std::vector<Logged> got = Take(only);
  bool same = got.size() == expected.size();
  // Window name and message must match in order. The code is compared only for entries that ask
  // for it.
  for (size_t i = 0; same && i < got.size(); ++i)
    same = got[i].wnd == expected[i].wnd && got[i].msg == expected[i].msg &&
           (!expected[i].checkCode || CodeOf(got[i]) == expected[i].code);
  if (same) return ::testing::AssertionSuccess();
  // On a mismatch, the failure text lists both sequences, with the code of every message received.
  std::string s = "\nexpected:\n";
  for (const Expect& e : expected)
    s += "  " + std::string(e.wnd) + " " + bftest::MessageName(e.msg) + (e.checkCode ? " " + std::to_string(e.code) : "") + "\n";
  s += "got:\n";
  for (const Logged& g : got) s += "  " + g.wnd + " " + bftest::MessageName(g.msg) + " " + std::to_string(CodeOf(g)) + "\n";
  return ::testing::AssertionFailure() << s;
}

std::vector<int> ControlTest::Notifications() {
  std::vector<int> codes;
  // Only WM_COMMAND sent to the parent counts, and the result is its notification codes.
  for (const Logged& l : Take({WM_COMMAND}))
    if (l.wnd == "parent") codes.push_back(HIWORD(l.wParam));
  return codes;
}

void ControlTest::SetReply(Reply reply) { g_reply = std::move(reply); }

COLORREF ControlTest::PixelOf(HWND hwnd, int x, int y) {
  // The top-level window is repainted and pumped first, so the pixel reflects the control's
  // current state.
  UpdateWindow(GetAncestor(hwnd, GA_ROOT));
  Pump();
  HDC hdc = GetDC(hwnd);
  COLORREF c = GetPixel(hdc, x, y);
  ReleaseDC(hwnd, hdc);
  return c;
}

}  // namespace ctltest
