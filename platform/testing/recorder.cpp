// Recording the messages windows receive, and comparing them with tables.

#include <algorithm>
#include <map>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "bftest/testing.h"
#include "win/sysmetrics.h"
#include "win/user_hooks.h"

namespace bftest {

// Shared by the recorder and, through weak pointers in the bindings, by its windows' procedures,
// which may run on other threads. `lock` guards every field.
struct MessageRecorder::State {
  std::mutex lock;
  std::vector<Recorded> log;
  std::vector<UINT> ignored;
  Reply reply;
  // The first window watched or created; rows of a table with no window are compared against it.
  HWND main = nullptr;
  // Only windows subclassed by Watch, so that the destructor can give them their procedures back.
  std::vector<HWND> watched;
  std::string report;
};

namespace {

const char kRecordingClass[] = "BfTestRecorded";

// Every recorded window: its recorder (gone once the recorder is) and, for a
// watched window, the procedure it had before.
struct Binding {
  // Weak, so a window that outlives its recorder records nothing and only forwards to its
  // procedure.
  std::weak_ptr<MessageRecorder::State> state;
  WNDPROC previous = nullptr;
};
// Bindings are copied out under this lock, so no window procedure is called while it is held.
std::mutex g_bindingsLock;
std::unordered_map<HWND, Binding> g_bindings;

// The recorder whose Create is making a window on this thread.
thread_local std::shared_ptr<MessageRecorder::State> t_creating;

Binding BindingOf(HWND hwnd) {
  std::lock_guard<std::mutex> g(g_bindingsLock);
  auto it = g_bindings.find(hwnd);
  return it == g_bindings.end() ? Binding() : it->second;
}

void Unbind(HWND hwnd) {
  std::lock_guard<std::mutex> g(g_bindingsLock);
  g_bindings.erase(hwnd);
}

// Records the message; true with *result when the recorder's reply answers it.
bool Record(const std::shared_ptr<MessageRecorder::State>& st, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
            LRESULT* result) {
  // With no live recorder nothing is recorded and the window's own procedure answers.
  if (!st) return false;
  MessageRecorder::Reply reply;
  {
    std::lock_guard<std::mutex> g(st->lock);
    if (std::find(st->ignored.begin(), st->ignored.end(), msg) == st->ignored.end())
      st->log.push_back({hwnd, msg, wParam, lParam});
    // The reply is copied and called outside the lock, so it may send messages that are recorded
    // in turn without taking the same mutex twice. Ignored messages still reach it.
    reply = st->reply;
  }
  return reply && reply(hwnd, msg, wParam, lParam, result);
}

LRESULT CALLBACK WatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Binding b = BindingOf(hwnd);
  LRESULT r = 0;
  if (Record(b.state.lock(), hwnd, msg, wParam, lParam, &r)) return r;
  r = b.previous ? CallWindowProc(b.previous, hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
  // Unbinding after the last message keeps a later window that reuses the handle from finding this
  // binding.
  if (msg == WM_NCDESTROY) Unbind(hwnd);
  return r;
}

LRESULT CALLBACK RecordingClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Binding b = BindingOf(hwnd);
  // A created window's first messages arrive inside CreateWindowEx, before Create has its handle.
  // The window is therefore bound here to the recorder that t_creating names on this thread.
  if (!b.state.lock() && t_creating && !b.previous) {
    std::lock_guard<std::mutex> g(g_bindingsLock);
    g_bindings[hwnd].state = t_creating;
    b.state = t_creating;
  }
  LRESULT r = 0;
  if (Record(b.state.lock(), hwnd, msg, wParam, lParam, &r)) return r;
  r = DefWindowProc(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) Unbind(hwnd);
  return r;
}

void RegisterRecordingClass() {
  static std::once_flag once;
  // Registers the class once per process, even when several threads call Create at once.
  std::call_once(once, [] {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RecordingClassProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kRecordingClass;
    RegisterClass(&wc);
  });
}

std::string Label(HWND hwnd, HWND main) {
  if (hwnd == main) return "main";
  char cls[64];
  GetClassName(hwnd, cls, sizeof(cls));
  std::ostringstream s;
  s << (IsWindow(hwnd) ? cls : "gone") << "#" << GetDlgCtrlID(hwnd) << " (" << hwnd << ")";
  return s.str();
}

}  // namespace

MessageRecorder::MessageRecorder() : m_state(std::make_shared<State>()) {}

MessageRecorder::~MessageRecorder() {
  // The list is copied so that the lock is not held while the procedures are restored on the
  // windows' threads. The recording procedures on those threads take the same lock.
  std::vector<HWND> watched;
  {
    std::lock_guard<std::mutex> g(m_state->lock);
    watched = m_state->watched;
  }
  for (HWND hwnd : watched) {
    if (!IsWindow(hwnd)) continue;
    bfwin::RunOnWindowThread(hwnd, [hwnd] {
      // A procedure put in front of ours since keeps ours behind it, forwarding.
      if (reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC)) != WatchProc) return LRESULT(0);
      // The saved procedure goes back only when ours is still on top. Created windows are not in
      // `watched` and keep the recording class's procedure.
      SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BindingOf(hwnd).previous));
      Unbind(hwnd);
      return LRESULT(0);
    });
  }
}

void MessageRecorder::Watch(HWND hwnd, bool children) {
  if (!IsWindow(hwnd)) return;
  std::shared_ptr<State> st = m_state;
  bfwin::RunOnWindowThread(hwnd, [hwnd, st] {
    // A second Watch of a window leaves the first binding in place, so the saved procedure is
    // never WatchProc itself.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC)) == WatchProc) return LRESULT(0);
    {
      std::lock_guard<std::mutex> g(g_bindingsLock);
      // The binding is stored before the procedure is swapped, so the first message through
      // WatchProc finds the procedure to forward to.
      g_bindings[hwnd] = Binding{st, reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC))};
    }
    SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchProc));
    return LRESULT(0);
  });
  {
    std::lock_guard<std::mutex> g(m_state->lock);
    if (!m_state->main) m_state->main = hwnd;
    m_state->watched.push_back(hwnd);
  }
  if (children) {
    std::vector<HWND> list;
    // EnumChildWindows lists every descendant and not only direct children, so each one is watched
    // without recursion.
    EnumChildWindows(
        hwnd, [](HWND c, LPARAM lp) { reinterpret_cast<std::vector<HWND>*>(lp)->push_back(c); return TRUE; },
        reinterpret_cast<LPARAM>(&list));
    for (HWND c : list) Watch(c, false);
  }
}

HWND MessageRecorder::Create(DWORD style, int x, int y, int cx, int cy, HWND parent, int id, DWORD exStyle,
                             const char* text) {
  RegisterRecordingClass();
  // The value is thread-local and is set only around CreateWindowEx, so a Create running on
  // another thread binds to its own recorder.
  t_creating = m_state;
  HWND hwnd = CreateWindowEx(exStyle, kRecordingClass, text, style, x, y, cx, cy, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  t_creating.reset();
  std::lock_guard<std::mutex> g(m_state->lock);
  if (hwnd && !m_state->main) m_state->main = hwnd;
  return hwnd;
}

void MessageRecorder::Ignore(std::initializer_list<UINT> msgs) {
  std::lock_guard<std::mutex> g(m_state->lock);
  // Replaces the earlier list instead of adding to it.
  m_state->ignored.assign(msgs.begin(), msgs.end());
}

void MessageRecorder::SetReply(Reply reply) {
  std::lock_guard<std::mutex> g(m_state->lock);
  m_state->reply = std::move(reply);
}

std::vector<Recorded> MessageRecorder::Take() {
  std::lock_guard<std::mutex> g(m_state->lock);
  std::vector<Recorded> out;
  out.swap(m_state->log);
  return out;
}

void MessageRecorder::Clear() { Take(); }

bool MessageRecorder::Matches(const std::vector<Expected>& expected) {
  std::vector<Recorded> got = Take();
  HWND main;
  {
    std::lock_guard<std::mutex> g(m_state->lock);
    main = m_state->main;
  }
  // A different length fails at once. Otherwise rows are compared until the first difference, and
  // wParam only where the row gives one: Expected(WM_SIZE) takes any wParam.
  bool same = got.size() == expected.size();
  for (size_t i = 0; same && i < got.size(); ++i) {
    const Expected& e = expected[i];
    same = got[i].hwnd == (e.hwnd ? e.hwnd : main) && got[i].msg == e.msg &&
           (!e.checkWParam || got[i].wParam == e.wParam);
  }
  std::ostringstream s;
  // A match leaves the report empty, which replaces the report of any earlier mismatch.
  if (!same) {
    s << "\nexpected:\n";
    for (const Expected& e : expected) {
      s << "  " << Label(e.hwnd ? e.hwnd : main, main) << " " << MessageName(e.msg);
      if (e.checkWParam) s << " wParam=" << e.wParam;
      s << "\n";
    }
    s << "got:\n";
    for (const Recorded& r : got)
      s << "  " << Label(r.hwnd, main) << " " << MessageName(r.msg) << " wParam=" << r.wParam << "\n";
  }
  std::lock_guard<std::mutex> g(m_state->lock);
  m_state->report = s.str();
  return same;
}

// The reference is into the shared state, so the next Matches overwrites it.
const std::string& MessageRecorder::Report() const { return m_state->report; }

}  // namespace bftest
