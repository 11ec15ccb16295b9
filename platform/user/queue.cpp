// Per-thread message queues: posting, sending across threads, retrieval in
// Windows' order, waiting, and what happens when a thread ends.

#include <unordered_map>
#include <utility>

#include "foreign.h"
#include "user_private.h"
#include "win/process.h"

namespace bfwin::user {
namespace {

// Each queue in the map holds one reference of the map's own.
std::unordered_map<DWORD, Queue*>& Queues() {
  // A heap map that is never destroyed stays usable from thread-local destructors that run late in
  // process exit.
  static auto* map = new std::unordered_map<DWORD, Queue*>;
  return *map;
}

// In milliseconds.
const DWORD kHungAfter = 5000;

// Hung means not blocked in a queue wait and not having looked at the queue for over 5000 ms. Last
// look at 10000 and now 16000 gives 6000, so it is hung.
bool IsHungLocked(Queue* q) {
  return !q->m_waiting && GetTickCount64() - q->m_lastLook > kHungAfter;
}

void CompleteLocked(SentMessage* sm, LRESULT result, bool failed) {
  // Only the first answer counts. A return value after ReplyMessage, or a late failure, is
  // ignored.
  if (sm->done) return;
  sm->result = result;
  sm->done = true;
  sm->failed = failed;
  // A sender cleared after a timeout is not woken.
  if (sm->sender) sm->sender->Wake(QS_SMRESULT);
}

// A thread that ends takes its windows and timers with it, without messages:
// no code of that thread may run any more. Whoever waits on it is released.
void EndQueue(Queue* q) {
  UserLock lock;
  std::vector<Wnd*> mine;
  // Collected first, then discarded, so the tree is not changed while it is being walked.
  ForEachWindowLocked(DesktopLocked(), [&](Wnd* w) {
    if (w->queue == q) mine.push_back(w);
  });
  // Children before parents.
  for (auto it = mine.rbegin(); it != mine.rend(); ++it) DiscardWindowLocked(*it);
  // Cleared before senders are released, so new sends and posts to this queue fail from now on.
  q->m_alive = false;
  // Each waiting sender returns with a failure and a zero result.
  for (auto& sm : q->m_sent) CompleteLocked(sm.get(), 0, true);
  q->m_sent.clear();
  q->m_posted.clear();
  q->m_input.clear();
  q->m_timers.clear();
  Queues().erase(q->m_tid);
  // Drops the map's reference once the queue is out of the map.
  q->Release();
}

struct QueueHolder {
  Queue* q = nullptr;
  ~QueueHolder() {
    // Code running later in the thread's exit (another thread-local's
    // destructor) finds no queue rather than a freed one.
    if (Queue* ended = std::exchange(q, nullptr)) EndQueue(ended);
  }
};
// Each thread gets its own holder, whose destructor ends the queue when the thread exits.
thread_local QueueHolder t_queue;

bool RangeIncludes(UINT first, UINT last, UINT msg) {
  // (0,0) accepts every message. Any other pair is inclusive, so (5,3) accepts none.
  return (first == 0 && last == 0) || (first <= msg && msg <= last);
}

// Waits until `sm` is answered, handling messages sent to this thread
// meanwhile (unless SMTO_BLOCK). Lock held on entry and exit.
bool WaitForReply(UserLock& lock, Queue* target, const std::shared_ptr<SentMessage>& sm, UINT flags,
                  DWORD timeout, LRESULT* result) {
  // The waiting thread's own queue.
  Queue* self = sm->sender.get();
  if (!target->m_alive) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if ((flags & SMTO_ABORTIFHUNG) && IsHungLocked(target)) {
    SetLastError(ERROR_TIMEOUT);
    return false;
  }
  // Queued only after both checks pass, so a refused send leaves nothing behind for the receiver.
  target->m_sent.push_back(sm);
  target->Wake(QS_SENDMESSAGE);

  const uint64_t start = GetTickCount64();
  // With SMTO_BLOCK, messages sent to this thread do not wake it and are not handled while it
  // waits.
  const UINT mask = QS_SMRESULT | ((flags & SMTO_BLOCK) ? 0 : QS_SENDMESSAGE);
  for (;;) {
    // The bits are cleared before done is checked. A wake that lands after the check sets them
    // again, so it cannot be lost.
    self->m_changed.fetch_and(~mask);
    if (sm->done) {
      *result = sm->result;
      if (sm->failed) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return !sm->failed;
    }
    // Handling incoming sends here lets two threads that send to each other both get answers
    // instead of waiting on each other for ever.
    if (!(flags & SMTO_BLOCK) && !self->m_sent.empty()) {
      lock.Unlock();
      HandleSentMessages(self);
      lock.Lock();
      continue;
    }
    DWORD wait = INFINITE;
    if (timeout != INFINITE) {
      uint64_t elapsed = GetTickCount64() - start;
      if (elapsed >= timeout) {
        if ((flags & SMTO_NOTIMEOUTIFNOTHUNG) && !IsHungLocked(target)) {
          // Past the timeout but not hung: keep waiting in 100 ms steps and check again.
          wait = 100;
        } else {
          // Withdrawn if not yet taken, so the receiver never sees our
          // parameters after we return.
          if (!sm->taken) {
            auto& list = target->m_sent;
            for (auto it = list.begin(); it != list.end(); ++it)
              if (*it == sm) {
                list.erase(it);
                break;
              }
          }
          // A late CompleteLocked from the receiver then wakes nobody. The shared_ptr keeps sm
          // alive for the receiver.
          sm->sender = KRef<Queue>();
          SetLastError(ERROR_TIMEOUT);
          return false;
        }
      } else {
        // For example, a 1000 ms timeout with 300 ms elapsed waits at most 700 ms more.
        wait = static_cast<DWORD>(timeout - elapsed);
      }
    }
    self->m_waitMask.store(mask);
    self->m_waiting = true;
    lock.Unlock();
    Waitable* w = self;
    WaitForWaitables(1, &w, false, wait);
    lock.Lock();
    self->m_waiting = false;
  }
}

bool SendCore(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeout, LRESULT* result) {
  Queue* self = CurrentQueue();
  UserLock lock;
  Wnd* w = WndLocked(hwnd);
  *result = 0;
  if (!w) return false;
  if (!w->queue) return true;  // the desktop answers nothing
  if (w->queue == self) {
    WNDPROC proc = w->proc;
    lock.Unlock();
    SentMessage* saved = self->m_current;
    // The direct call is not a sent message, so InSendMessage reports FALSE and ReplyMessage finds
    // nothing to answer. The outer value is restored afterwards.
    self->m_current = nullptr;
    *result = CallProc(proc, hwnd, msg, wParam, lParam);
    self->m_current = saved;
    return true;
  }
  auto sm = std::make_shared<SentMessage>();
  sm->hwnd = hwnd;
  sm->message = msg;
  sm->wParam = wParam;
  sm->lParam = lParam;
  self->AddRef();
  sm->sender = KRef<Queue>(self);
  return WaitForReply(lock, w->queue, sm, flags, timeout, result);
}

void PostLocked(Queue* q, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Stamped with the tick count and cursor position at the time of posting, which GetMessageTime
  // and GetMessagePos later report.
  MSG m{hwnd, msg, wParam, lParam, GetTickCount(), CursorPosLocked()};
  q->m_posted.push_back(m);
  q->Wake(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
}

// What the queue holds now, as QS_* bits.
UINT PresentBitsLocked(Queue* q) {
  UINT bits = 0;
  // A pending quit counts as a posted message.
  if (!q->m_posted.empty() || q->m_quit) bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  for (const InputEvent& e : q->m_input) {
    if (e.kind == InputEvent::Key || e.kind == InputEvent::Char) bits |= QS_KEY;
    else if (e.kind == InputEvent::MouseMove) bits |= QS_MOUSEMOVE;
    else bits |= QS_MOUSEBUTTON;
  }
  if (q->m_paintCount > 0) bits |= QS_PAINT;
  // A timer is present only when one is due now.
  if (NextTimerDelayLocked(q, nullptr) == 0) bits |= QS_TIMER;
  if (!q->m_sent.empty()) bits |= QS_SENDMESSAGE;
  return bits;
}

bool PeekCore(Queue* q, MSG* out, HWND filter, UINT first, UINT last, UINT flags) {
  // Sent messages are handled first, outside the lock, before anything is retrieved.
  HandleSentMessages(q);
  UserLock lock;
  // Looking at the queue resets the changed bits except QS_SMRESULT, which WaitForReply still
  // needs.
  q->m_changed.fetch_and(QS_SMRESULT);
  // Marks the thread as responsive for IsHungLocked.
  q->m_lastLook = GetTickCount64();
  const bool remove = (flags & PM_REMOVE) != 0;
  bool got = false, retry = true;
  // Posted messages come before input. The loop runs again only while TakeInputMessage asks for
  // another pass through retry.
  while (!got && retry) {
    for (auto it = q->m_posted.begin(); it != q->m_posted.end(); ++it) {
      if (MessagePassesFilterLocked(*it, filter, first, last)) {
        *out = *it;
        if (remove) q->m_posted.erase(it);
        got = true;
        break;
      }
    }
    if (!got) got = TakeInputMessage(lock, q, out, filter, first, last, remove, &retry);
  }
  // WM_QUIT is returned only when no posted or input message matches, and it stays pending under
  // PM_NOREMOVE.
  if (!got && q->m_quit) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q->m_quitCode), 0, GetTickCount(), CursorPosLocked()};
    if (remove) q->m_quit = false;
    got = true;
  }
  if (!got && q->m_paintCount > 0 && RangeIncludes(first, last, WM_PAINT)) {
    if (HWND h = FindPaintWindowLocked(q, filter)) {
      *out = MSG{h, WM_PAINT, 0, 0, GetTickCount(), CursorPosLocked()};
      // Removal clears only internalPaint. The update region stays until BeginPaint or
      // DispatchMessage validates it, so the window is still counted.
      if (remove) {
        Wnd* w = WndLocked(h);
        w->internalPaint = false;
        UpdatePaintCountLocked(w);
      }
      got = true;
    }
  }
  if (!got && RangeIncludes(first, last, WM_TIMER)) got = TakeTimerMessageLocked(q, out, filter, remove);
  // GetMessageTime and GetMessagePos change only for messages that are removed.
  if (got && remove) {
    q->m_lastTime = out->time;
    q->m_lastPos = out->pt;
  }
  return got;
}

bool BadFilter(HWND filter) {
  // Null and -1 are valid filters; any other handle must name a window.
  if (filter && filter != reinterpret_cast<HWND>(-1) && !IsWindow(filter)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return true;
  }
  return false;
}

// One wait of the owner for its own queue: returns when something arrives
// that `mask` covers, or when the next timer (of `timerFilter`'s) is due.
void WaitOnQueue(Queue* q, UINT mask, HWND timerFilter, bool timers) {
  DWORD wait;
  {
    UserLock lock;
    // The wait is bounded by the next timer only when timers could be returned.
    wait = timers ? NextTimerDelayLocked(q, timerFilter) : INFINITE;
    // A timer is already due, so the caller can retrieve it without waiting.
    if (wait == 0) return;
    // Sent messages always wake the owner, because they must be handled whatever the mask.
    q->m_waitMask.store(mask | QS_SENDMESSAGE);
    q->m_waiting = true;
  }
  Waitable* w = q;
  WaitForWaitables(1, &w, false, wait);
  UserLock lock;
  q->m_waiting = false;
}

}  // namespace

Queue* CurrentQueue() {
  // A queue is made on the first use by each thread and registered in the map.
  if (!t_queue.q) {
    auto* q = new Queue(GetCurrentThreadId());
    q->m_lastLook = GetTickCount64();
    // The map needs the user lock, which is taken only if the caller does not already hold it.
    if (HoldsUserLock()) {
      Queues()[q->m_tid] = q;
    } else {
      UserLock lock;
      Queues()[q->m_tid] = q;
    }
    t_queue.q = q;
  }
  return t_queue.q;
}

Queue* QueueOfThreadLocked(DWORD tid) {
  auto it = Queues().find(tid);
  // Null for a thread that never used a queue or whose queue has ended.
  return it == Queues().end() ? nullptr : it->second;
}

void HandleSentMessages(Queue* q) {
  for (;;) {
    std::shared_ptr<SentMessage> sm;
    WNDPROC proc = nullptr;
    {
      UserLock lock;
      if (q->m_sent.empty()) return;
      sm = q->m_sent.front();
      q->m_sent.pop_front();
      // Once taken, a timed-out sender can no longer withdraw the message.
      sm->taken = true;
      if (!sm->task) {
        Wnd* w = WndLocked(sm->hwnd);
        if (!w) {
          // A message to a window that no longer exists fails, and its sender is released.
          CompleteLocked(sm.get(), 0, true);
          continue;
        }
        proc = w->proc;
      }
    }
    SentMessage* saved = q->m_current;
    // The current message is set so that ReplyMessage and InSendMessage see it. The outer one is
    // restored for nested sends.
    q->m_current = sm.get();
    LRESULT r = sm->task ? sm->task() : CallProc(proc, sm->hwnd, sm->message, sm->wParam, sm->lParam);
    q->m_current = saved;
    UserLock lock;
    CompleteLocked(sm.get(), r, false);
  }
}

LRESULT RunOnOwner(HWND hwnd, std::function<LRESULT()> fn, bool async) {
  Queue* self = CurrentQueue();
  UserLock lock;
  Wnd* w = WndLocked(hwnd);
  // Returns 0 without running fn for an unknown window or the desktop.
  if (!w || !w->queue) return 0;
  if (w->queue == self) {
    lock.Unlock();
    return fn();
  }
  auto sm = std::make_shared<SentMessage>();
  sm->hwnd = hwnd;
  sm->task = std::move(fn);
  // The task is queued with no sender and nobody waits for it. On a dead queue it is dropped, and
  // 0 is returned either way.
  if (async) {
    if (w->queue->m_alive) {
      w->queue->m_sent.push_back(sm);
      w->queue->Wake(QS_SENDMESSAGE);
    }
    return 0;
  }
  self->AddRef();
  sm->sender = KRef<Queue>(self);
  LRESULT r = 0;
  // Waits with no timeout. On failure the result stays 0.
  WaitForReply(lock, w->queue, sm, SMTO_NORMAL, INFINITE, &r);
  return r;
}

bool WindowPassesFilterLocked(HWND hwnd, HWND filter) {
  // No filter accepts all. -1 accepts only messages with no window. Otherwise the window itself or
  // one IsDescendantLocked places under the filter passes.
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return hwnd == nullptr;
  if (hwnd == filter) return true;
  Wnd* f = WndLocked(filter);
  Wnd* w = hwnd ? WndLocked(hwnd) : nullptr;
  return f && w && IsDescendantLocked(f, w);
}

bool MessagePassesFilterLocked(const MSG& m, HWND filter, UINT first, UINT last) {
  return RangeIncludes(first, last, m.message) && WindowPassesFilterLocked(m.hwnd, filter);
}

Wnd* ThreadWindowLocked(Queue* q, HWND hwnd) {
  // An unknown handle gives null without setting an error.
  Wnd* w = WndLocked(hwnd);
  if (w && w->queue != q) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return w;
}

}  // namespace bfwin::user

namespace bfwin {

LRESULT RunOnWindowThread(HWND hwnd, std::function<LRESULT()> fn) {
  // An invalid handle gives 0 without running fn.
  if (!IsWindow(hwnd)) return 0;
  return user::RunOnOwner(hwnd, std::move(fn));
}

}  // namespace bfwin

using namespace bfwin::user;

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (IsForeignWindow(hWnd)) return ForeignSend(hWnd, Msg, wParam, lParam);
  LRESULT r;
  // r is zero when the send fails.
  SendCore(hWnd, Msg, wParam, lParam, SMTO_NORMAL, INFINITE, &r);
  return r;
}

LRESULT SendMessageTimeout(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags, UINT uTimeout,
                           PDWORD_PTR lpdwResult) {
  LRESULT r;
  bool ok = SendCore(hWnd, Msg, wParam, lParam, fuFlags, uTimeout, &r);
  // lpdwResult gets 0 on failure.
  if (lpdwResult) *lpdwResult = ok ? static_cast<DWORD_PTR>(r) : 0;
  return ok ? TRUE : FALSE;
}

BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (IsForeignWindow(hWnd)) return ForeignPost(hWnd, Msg, wParam, lParam);
  // A null window posts a message with no window to the calling thread.
  if (!hWnd) {
    Queue* q = CurrentQueue();
    UserLock lock;
    PostLocked(q, nullptr, Msg, wParam, lParam);
    return TRUE;
  }
  UserLock lock;
  if (hWnd == HWND_BROADCAST) {
    // Broadcast reaches only top-level windows, the desktop's children, whose queues are alive.
    for (Wnd* w : DesktopLocked()->children)
      if (w->queue && w->queue->m_alive) PostLocked(w->queue, w->hwnd, Msg, wParam, lParam);
    return TRUE;
  }
  Wnd* w = WndLocked(hWnd);
  if (!w) return FALSE;
  // The desktop has no queue, so nothing is posted but success is reported.
  if (!w->queue) return TRUE;
  PostLocked(w->queue, hWnd, Msg, wParam, lParam);
  return TRUE;
}

BOOL PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  UserLock lock;
  Queue* q = QueueOfThreadLocked(idThread);
  if (!q || !q->m_alive) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  PostLocked(q, nullptr, Msg, wParam, lParam);
  return TRUE;
}

void PostQuitMessage(int nExitCode) {
  Queue* q = CurrentQueue();
  UserLock lock;
  // A flag rather than a queued message. A second call overwrites the exit code, and it is
  // returned only after posted and input messages.
  q->m_quit = true;
  q->m_quitCode = nExitCode;
  q->Wake(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
}

BOOL InSendMessage() {
  Queue* q = CurrentQueue();
  return q->m_current != nullptr;
}

BOOL ReplyMessage(LRESULT lResult) {
  Queue* q = CurrentQueue();
  SentMessage* sm = q->m_current;
  if (!sm) return FALSE;
  UserLock lock;
  // The sender has already been answered or released.
  if (sm->done) return FALSE;
  CompleteLocked(sm, lResult, false);
  return TRUE;
}

BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  bfwin::SuspendCheckpoint();
  if (BadFilter(hWnd)) return FALSE;
  Queue* q = CurrentQueue();
  MSG m;
  if (!PeekCore(q, &m, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg)) return FALSE;
  // lpMsg may be null; the message is still taken under PM_REMOVE.
  if (lpMsg) *lpMsg = m;
  return TRUE;
}

BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  // -1 tells a bad filter apart from WM_QUIT, which returns 0.
  if (BadFilter(hWnd)) return -1;
  Queue* q = CurrentQueue();
  MSG m;
  while (!PeekCore(q, &m, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE))
    WaitOnQueue(q, QS_ALLINPUT, hWnd, RangeIncludes(wMsgFilterMin, wMsgFilterMax, WM_TIMER));
  if (lpMsg) *lpMsg = m;
  return m.message != WM_QUIT;
}

BOOL WaitMessage() {
  Queue* q = CurrentQueue();
  for (;;) {
    HandleSentMessages(q);
    {
      UserLock lock;
      // Only bits set since the queue was last looked at count, so messages already seen by a peek
      // do not end the wait.
      if ((q->m_changed.load() & QS_ALLINPUT & ~QS_SENDMESSAGE) || NextTimerDelayLocked(q, nullptr) == 0)
        return TRUE;
    }
    WaitOnQueue(q, QS_ALLINPUT, nullptr, true);
  }
}

DWORD GetQueueStatus(UINT flags) {
  Queue* q = CurrentQueue();
  UserLock lock;
  // The high word is what is in the queue now. The low word is what arrived since the last look,
  // and those bits are reset.
  UINT present = PresentBitsLocked(q) & flags;
  UINT changed = q->m_changed.fetch_and(QS_SMRESULT) & flags;
  return MAKELONG(changed, present);
}

LONG GetMessageTime() { return static_cast<LONG>(CurrentQueue()->m_lastTime); }

DWORD GetMessagePos() {
  POINT pt = CurrentQueue()->m_lastPos;
  return MAKELONG(pt.x, pt.y);
}

LRESULT DispatchMessage(const MSG* lpMsg) {
  if (!lpMsg) return 0;
  // A WM_TIMER with an lParam carries a timer procedure.
  if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
    // Only a procedure that a live timer names is called, never one that
    // came in a posted message.
    bool known = false;
    {
      Queue* q = CurrentQueue();
      UserLock lock;
      for (const Timer& t : q->m_timers)
        if (t.hwnd == lpMsg->hwnd && t.id == lpMsg->wParam && reinterpret_cast<LPARAM>(t.proc) == lpMsg->lParam)
          known = true;
    }
    if (known) {
      reinterpret_cast<TIMERPROC>(lpMsg->lParam)(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
      return 0;
    }
  }
  // Messages with no window are not dispatched.
  if (!lpMsg->hwnd) return 0;
  WNDPROC proc;
  Queue* self = CurrentQueue();
  {
    UserLock lock;
    Wnd* w = WndLocked(lpMsg->hwnd);
    if (!w) return 0;
    // A window of another thread is refused rather than called across threads.
    if (w->queue != self) {
      SetLastError(ERROR_MESSAGE_SYNC_ONLY);
      return 0;
    }
    proc = w->proc;
  }
  LRESULT r = CallProc(proc, lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
  if (lpMsg->message == WM_PAINT) {
    // A procedure that never called BeginPaint would get WM_PAINT for ever.
    UserLock lock;
    if (Wnd* w = WndLocked(lpMsg->hwnd))
      RedrawLocked(w, nullptr, RDW_VALIDATE | RDW_NOFRAME | RDW_NOERASE | RDW_NOINTERNALPAINT | RDW_NOCHILDREN);
  }
  return r;
}

DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask) {
  // MWMO_WAITALL is rejected by the Ex form, so fWaitAll set always fails.
  return MsgWaitForMultipleObjectsEx(nCount, pHandles, dwMilliseconds, dwWakeMask, fWaitAll ? MWMO_WAITALL : 0);
}

DWORD MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE* pHandles, DWORD dwMilliseconds, DWORD dwWakeMask,
                                  DWORD dwFlags) {
  // The queue takes one more slot, so nCount must stay below MAXIMUM_WAIT_OBJECTS.
  if ((dwFlags & MWMO_WAITALL) || nCount >= MAXIMUM_WAIT_OBJECTS || (nCount && !pHandles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<bfwin::KRef<bfwin::Waitable>> objects;
  std::vector<bfwin::Waitable*> list;
  for (DWORD i = 0; i < nCount; ++i) {
    // objects keeps a reference to each handle's waitable for the whole wait.
    objects.push_back(bfwin::WaitableFromHandle(pHandles[i]));
    if (!objects.back()) return WAIT_FAILED;
    list.push_back(objects.back().get());
  }
  Queue* q = CurrentQueue();
  // The queue comes last, so its wake returns index nCount.
  list.push_back(q);
  const UINT mask = dwWakeMask & QS_ALLINPUT;
  const uint64_t start = GetTickCount64();
  for (;;) {
    bool hadSent;
    {
      UserLock lock;
      hadSent = !q->m_sent.empty();
    }
    if (hadSent) {
      HandleSentMessages(q);
      // With QS_SENDMESSAGE in the mask, handling sent messages is itself the wake.
      if (mask & QS_SENDMESSAGE) return WAIT_OBJECT_0 + nCount;
    }
    DWORD wait = INFINITE;
    {
      UserLock lock;
      UINT changed = q->m_changed.load() & mask & ~QS_SENDMESSAGE;
      UINT present = PresentBitsLocked(q) & mask & ~QS_SENDMESSAGE;
      // Returns for new input in the mask, for input already present under MWMO_INPUTAVAILABLE, or
      // for a due timer.
      if (changed || ((dwFlags & MWMO_INPUTAVAILABLE) && present) || (present & QS_TIMER))
        return WAIT_OBJECT_0 + nCount;
      if (mask & QS_TIMER) wait = NextTimerDelayLocked(q, nullptr);
      q->m_waitMask.store(mask | QS_SENDMESSAGE);
      q->m_waiting = true;
    }
    if (dwMilliseconds != INFINITE) {
      uint64_t elapsed = GetTickCount64() - start;
      DWORD left = elapsed >= dwMilliseconds ? 0 : static_cast<DWORD>(dwMilliseconds - elapsed);
      // A 300 ms limit with 120 ms elapsed waits at most 180 ms, or less if a timer is due sooner.
      wait = std::min(wait, left);
    }
    DWORD r = bfwin::WaitForWaitables(static_cast<DWORD>(list.size()), list.data(), false, wait);
    {
      UserLock lock;
      q->m_waiting = false;
    }
    if (r == WAIT_FAILED) return r;
    // A handle that is signalled or abandoned returns its own index.
    if (r < WAIT_OBJECT_0 + nCount || (r >= WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + nCount)) return r;
    // A queue wake with no bit in the mask loops back. The call ends with WAIT_TIMEOUT only once
    // the whole limit has passed.
    if (r == WAIT_TIMEOUT && dwMilliseconds != INFINITE && GetTickCount64() - start >= dwMilliseconds)
      return WAIT_TIMEOUT;
  }
}
