// Timers: kept per thread and turned into WM_TIMER when the queue has
// nothing else, once per due time however many periods passed.

#include "user_private.h"

namespace bfwin::user {
namespace {

// The next id to try for a thread timer (one with no window); ids count down and wrap back to
// 0x7FFF before reaching zero, so a thread timer id is never 0.
UINT_PTR g_nextThreadTimer = 0x7FFF;

}  // namespace

// Takes the timer that came due earliest, among those that are due and pass the filter; its
// WM_TIMER carries the TIMERPROC in lParam and the cursor position.
bool TakeTimerMessageLocked(Queue* q, MSG* out, HWND filter, bool remove) {
  const uint64_t now = GetTickCount64();
  Timer* due = nullptr;
  for (Timer& t : q->m_timers)
    if (t.due <= now && WindowPassesFilterLocked(t.hwnd, filter) && (!due || t.due < due->due)) due = &t;
  if (!due) return false;
  *out = MSG{due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc), static_cast<DWORD>(now),
             CursorPosLocked()};
  // The timer is rescheduled from now, not from its old due time, so late periods collapse into
  // one message: with an elapse of 100 and a due time of 1000, a take at 1350 sets the next due
  // time to 1450.
  if (remove) due->due = now + due->elapse;
  return true;
}

DWORD NextTimerDelayLocked(Queue* q, HWND filter) {
  const uint64_t now = GetTickCount64();
  uint64_t best = UINT64_MAX;
  for (const Timer& t : q->m_timers)
    if (WindowPassesFilterLocked(t.hwnd, filter)) best = std::min(best, t.due <= now ? 0 : t.due - now);
  // The delay is capped just below INFINITE, so a timer that is due far off never reads as having
  // no timer.
  return best == UINT64_MAX ? INFINITE : static_cast<DWORD>(std::min<uint64_t>(best, INFINITE - 1));
}

void KillWindowTimersLocked(Wnd* w) {
  if (!w->queue) return;
  auto& list = w->queue->m_timers;
  for (auto it = list.begin(); it != list.end();) it = it->hwnd == w->hwnd ? list.erase(it) : it + 1;
}

}  // namespace bfwin::user

using namespace bfwin::user;

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  Queue* self = CurrentQueue();
  uElapse = std::clamp<UINT>(uElapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  UserLock lock;
  Queue* q = self;
  if (hWnd && !ThreadWindowLocked(self, hWnd)) return 0;
  Timer* found = nullptr;
  for (Timer& t : q->m_timers)
    if (t.hwnd == hWnd && t.id == nIDEvent && (hWnd || nIDEvent)) found = &t;
  if (!found) {
    Timer t;
    t.hwnd = hWnd;
    if (hWnd) {
      t.id = nIDEvent;
    } else {
      // A thread timer gets an id no live thread timer has.
      for (;;) {
        t.id = g_nextThreadTimer--;
        if (g_nextThreadTimer == 0) g_nextThreadTimer = 0x7FFF;
        bool used = false;
        // The free-id check only looks at this queue's thread timers, while the counter is shared
        // by all threads.
        for (const Timer& o : q->m_timers) used = used || (!o.hwnd && o.id == t.id);
        if (!used) break;
      }
    }
    q->m_timers.push_back(t);
    found = &q->m_timers.back();
  }
  found->elapse = uElapse;
  found->proc = lpTimerFunc;
  // Setting an existing timer again restarts its period from now.
  found->due = GetTickCount64() + uElapse;
  // A window timer with id 0 reports 1, so success never looks like the 0 of failure.
  return found->id ? found->id : 1;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  Queue* self = CurrentQueue();
  UserLock lock;
  Queue* q = self;
  if (hWnd) {
    Wnd* w = WndLocked(hWnd);
    if (!w) return FALSE;
    // A window timer is looked for in the window's own queue, whichever thread calls; a thread
    // timer is looked for only in the caller's queue.
    q = w->queue;
  }
  auto& list = q->m_timers;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->hwnd == hWnd && it->id == uIDEvent) {
      list.erase(it);
      return TRUE;
    }
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
