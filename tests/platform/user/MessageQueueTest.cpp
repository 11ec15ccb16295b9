// Per-thread queues: retrieval order and filters, sending across threads
// while the receiver waits in each of the ways it can, time-outs, release of
// senders, quit, timers.

#include <atomic>
#include <thread>

#include "MessageLog.h"
#include "win/process.h"
#include "win/sync.h"

using namespace usertest;

namespace {

// Private message numbers above WM_USER.
const UINT WM_PING = WM_USER + 1;
const UINT WM_DONE = WM_USER + 2;
const DWORD kGenerous = 20000;  // ms; only ever reached when something is broken

class MessageQueue : public UserTest {};

// Pumps until `done` or the generous time-out; false on time-out.
template <class F>
bool PumpUntil(F done) {
  // GetTickCount differences are unsigned, so they stay correct across a wraparound. Each round
  // waits up to 50 ms for input and then pumps, so done() is checked again at least every 50 ms;
  // after more than 20000 ms the function gives up and returns false.
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > kGenerous) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    Pump();
  }
  return true;
}

struct Event {
  // A manual-reset event that starts unset; once set, it stays set until ResetEvent.
  HANDLE h = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  ~Event() { CloseHandle(h); }
  void Set() { SetEvent(h); }
  bool Wait(DWORD ms = kGenerous) { return WaitForSingleObject(h, ms) == WAIT_OBJECT_0; }
};

// A window whose WM_PING answers with the thread that handled it.
LRESULT CALLBACK PingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The answer is the handling thread's id plus wParam. For example, thread 1234 handling wParam 1
  // answers 1235, so the result shows both which thread handled it and which send it was.
  if (msg == WM_PING) return static_cast<LRESULT>(GetCurrentThreadId()) + static_cast<LRESULT>(wParam);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND CreatePingWindow() {
  // The class is registered once. Each window is a hidden popup with no owner, belonging to the
  // thread that creates it.
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = PingProc;
    wc.lpszClassName = "PingWnd";
    RegisterClass(&wc);
    registered = true;
  }
  return CreateWindowEx(0, "PingWnd", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(MessageQueue, QuitComesAfterEveryPostedMessageWithItsCode) {
  HWND w = CreateLogged("w", WS_POPUP, 0, 0, 10, 10);
  // The quit is posted first, yet it is retrieved only after both posted messages, the window's
  // and the thread's.
  PostQuitMessage(7);
  PostMessage(w, WM_PING, 1, 0);
  PostMessage(nullptr, WM_PING, 2, 0);
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(w, msg.hwnd);
  EXPECT_EQ(1u, msg.wParam);
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(nullptr, msg.hwnd);
  EXPECT_EQ(2u, msg.wParam);
  // GetMessage returns false for WM_QUIT but still fills msg, with the exit code 7 in wParam.
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message);
  EXPECT_EQ(7u, msg.wParam);
  // The quit is delivered only once.
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, PeekFiltersByWindowTreeRangeAndRemoval) {
  HWND top = CreateLogged("top", WS_POPUP, 0, 0, 10, 10);
  HWND child = CreateLogged("child", WS_CHILD, 0, 0, 5, 5, top);
  HWND other = CreateLogged("other", WS_POPUP, 0, 0, 10, 10);
  PostMessage(other, WM_PING, 1, 0);
  PostMessage(child, WM_PING, 2, 0);
  PostMessage(nullptr, WM_PING, 3, 0);
  PostMessage(top, WM_DONE, 4, 0);

  MSG msg;
  // With `top` as the filter, the message for `other` and the thread message are skipped, and the
  // child's message is found. PM_NOREMOVE leaves it in the queue.
  ASSERT_TRUE(PeekMessage(&msg, top, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(2u, msg.wParam);  // the child's message passes its parent's filter
  // The range filter skips the child's WM_PING and finds WM_DONE (4).
  ASSERT_TRUE(PeekMessage(&msg, top, WM_DONE, WM_DONE, PM_REMOVE));
  EXPECT_EQ(4u, msg.wParam);
  // A window filter of -1 selects only thread messages, those with a null hwnd.
  ASSERT_TRUE(PeekMessage(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(3u, msg.wParam);
  // What remains comes in posting order: `other` (1), then the child (2).
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(1u, msg.wParam);
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(2u, msg.wParam);
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));

  PostQuitMessage(0);
  EXPECT_TRUE(PeekMessage(&msg, top, WM_PING, WM_PING, PM_REMOVE));  // WM_QUIT passes any filter
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message);
}

TEST_F(MessageQueue, MessagesOfADestroyedWindowAreDropped) {
  HWND w = CreateLogged("w", WS_POPUP, 0, 0, 10, 10);
  // The message is posted and the window destroyed before it is retrieved. The empty peek that
  // follows shows it was dropped with the window.
  PostMessage(w, WM_PING, 0, 0);
  DestroyWindow(w);
  MSG msg;
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  // Posting to the stale handle fails with ERROR_INVALID_WINDOW_HANDLE.
  EXPECT_FALSE(PostMessage(w, WM_PING, 0, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
}

TEST_F(MessageQueue, ThreadMessagesNeedTheThreadsQueue) {
  Event ready, go;
  std::atomic<DWORD> tid{0};
  std::atomic<WPARAM> got{0};
  std::thread t([&] {
    tid = GetCurrentThreadId();
    ready.Set();
    // The worker reports its id before it has a queue, so the first post fails. After `go` it
    // makes a queue and signals again, and the second post then succeeds.
    go.Wait();
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue, as on Windows
    ready.Set();
    if (GetMessage(&msg, nullptr, 0, 0)) got = msg.wParam;
  });
  ASSERT_TRUE(ready.Wait());
  // The event is manual-reset; without this, the second Wait would return at once, before the
  // worker's queue exists.
  ResetEvent(ready.h);
  EXPECT_FALSE(PostThreadMessage(tid, WM_PING, 5, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_THREAD_ID), GetLastError());
  go.Set();
  ASSERT_TRUE(ready.Wait());
  EXPECT_TRUE(PostThreadMessage(tid, WM_PING, 5, 0));
  t.join();
  EXPECT_EQ(5u, got.load());
}

// The ways a thread can wait while a worker's SendMessage must get through.
enum class Pumping { GetMessage, PeekAndSleep, MsgWaitWithoutMask, OwnSend };

class CrossThreadSend : public MessageQueue, public ::testing::WithParamInterface<Pumping> {};

std::string PumpingName(const ::testing::TestParamInfo<Pumping>& info) {
  static const char* const kNames[] = {"InGetMessage", "InPeekAndSleep", "InMsgWait", "InOwnSend"};
  // Indexed by the enum's value, so the names must stay in the enum's order.
  return kNames[static_cast<int>(info.param)];
}

TEST_P(CrossThreadSend, CompletesWhileOwnerWaits) {
  HWND w = CreatePingWindow();
  const DWORD ui = GetCurrentThreadId();
  Event sent;
  std::atomic<LRESULT> result{0};
  std::atomic<bool> done{false};
  HWND workerWnd = nullptr;
  Event workerReady, workerQuit;
  std::thread worker([&] {
    if (GetParam() == Pumping::OwnSend) {
      // The worker owns a window too; the UI thread sends to it, and while
      // the worker's window handles that, the worker sends back to the UI.
      workerWnd = CreatePingWindow();
      workerReady.Set();
      MSG msg;
      // Pumps so that the UI thread's send to workerWnd is handled, until `done` is set.
      // workerQuit is never set; it only gives the 50 ms wait something to wait on.
      while (!done) {
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
          DispatchMessage(&msg);
        } else {
          MsgWaitForMultipleObjects(1, &workerQuit.h, FALSE, 50, QS_ALLINPUT);
        }
      }
      DestroyWindow(workerWnd);
      return;
    }
    // Blocks until the UI thread, waiting in the chosen way, handles the send; the result should
    // be ui + 1.
    result = SendMessage(w, WM_PING, 1, 0);
    sent.Set();
    // Posted only after the send has completed, so the GetMessage and PeekAndSleep loops stop only
    // once the send is through.
    PostMessage(w, WM_DONE, 0, 0);
  });

  switch (GetParam()) {
    case Pumping::GetMessage: {
      MSG msg;
      while (GetMessage(&msg, nullptr, 0, 0) && msg.message != WM_DONE) DispatchMessage(&msg);
      break;
    }
    case Pumping::PeekAndSleep: {
      MSG msg;
      DWORD start = GetTickCount();
      while (GetTickCount() - start < kGenerous) {
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
          Sleep(1);
          continue;
        }
        if (msg.message == WM_DONE) break;
        DispatchMessage(&msg);
      }
      break;
    }
    case Pumping::MsgWaitWithoutMask:
      // Only the event is waited for; the send is handled inside the wait.
      EXPECT_EQ(WAIT_OBJECT_0, MsgWaitForMultipleObjects(1, &sent.h, FALSE, kGenerous, 0));
      break;
    case Pumping::OwnSend: {
      ASSERT_TRUE(workerReady.Wait());
      // Subclass the worker's window procedure's answer: it asks the UI thread.
      static HWND s_ui;
      s_ui = w;
      SetWindowLongPtr(workerWnd, GWLP_WNDPROC,
                       reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                         // The UI thread is blocked in its own SendMessage to the worker while
                         // this handler sends back to the UI window. The UI must handle that send
                         // inside its wait. The answer is scaled and unscaled: with ui = 100, 101
                         // becomes 1010, and 626 turns it back into 101.
                         if (m == WM_PING) return SendMessage(s_ui, WM_PING, wp, lp) * 10;
                         return DefWindowProc(h, m, wp, lp);
                       }));
      result = SendMessage(workerWnd, WM_PING, 1, 0) / 10;
      // Ends the worker's loop, so join does not wait forever.
      done = true;
      break;
    }
  }
  worker.join();
  EXPECT_EQ(static_cast<LRESULT>(ui) + 1, result.load());  // handled on the UI thread
}

INSTANTIATE_TEST_SUITE_P(Waits, CrossThreadSend,
                         ::testing::Values(Pumping::GetMessage, Pumping::PeekAndSleep, Pumping::MsgWaitWithoutMask,
                                           Pumping::OwnSend),
                         PumpingName);

TEST_F(MessageQueue, MsgWaitReportsPostedMessagesForTheMask) {
  Event never;
  // The thread posts to this thread's queue and has finished before the wait starts.
  std::thread t([tid = GetCurrentThreadId()] { PostThreadMessage(tid, WM_PING, 0, 0); });
  t.join();
  // WAIT_OBJECT_0 + 1, the handle count plus 0, means queued input ended the wait, not the event.
  EXPECT_EQ(WAIT_OBJECT_0 + 1, MsgWaitForMultipleObjects(1, &never.h, FALSE, kGenerous, QS_POSTMESSAGE));
  MSG msg;
  EXPECT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  // Seen now: a wait for new messages no longer ends for it...
  PostThreadMessage(GetCurrentThreadId(), WM_PING, 0, 0);
  // A peek whose filter matches nothing still marks the new WM_PING as seen. The plain wait that
  // follows therefore runs its full 30 ms.
  PeekMessage(&msg, nullptr, WM_DONE, WM_DONE, PM_NOREMOVE);
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), MsgWaitForMultipleObjects(1, &never.h, FALSE, 30, QS_POSTMESSAGE));
  // ...while one for any waiting message does.
  EXPECT_EQ(WAIT_OBJECT_0 + 1,
            MsgWaitForMultipleObjectsEx(1, &never.h, kGenerous, QS_POSTMESSAGE, MWMO_INPUTAVAILABLE));
  // Removes the WM_PING that is still queued.
  Pump();
}

TEST_F(MessageQueue, SendTimesOutOnAThreadThatDoesNotPumpAndIsWithdrawn) {
  Event ready, release, pumped;
  HWND w = nullptr;
  std::atomic<int> pings{0};
  std::thread t([&] {
    w = CreatePingWindow();
    // The counter's address goes in GWLP_USERDATA because the capture-less procedure can reach it
    // only through the window.
    SetWindowLongPtr(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&pings));
    SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                       if (m == WM_PING) ++*reinterpret_cast<std::atomic<int>*>(GetWindowLongPtr(h, GWLP_USERDATA));
                       return DefWindowProc(h, m, wp, lp);
                     }));
    ready.Set();
    // While the thread blocks here, nothing handles sends to w.
    release.Wait();  // not pumping meanwhile
    Pump();
    pumped.Set();
    DestroyWindow(w);
  });
  ASSERT_TRUE(ready.Wait());
  DWORD_PTR result = 99;
  // After 100 ms the call returns 0, sets ERROR_TIMEOUT and overwrites result (99) with 0.
  EXPECT_EQ(0, SendMessageTimeout(w, WM_PING, 0, 0, SMTO_NORMAL, 100, &result));
  EXPECT_EQ(static_cast<DWORD>(ERROR_TIMEOUT), GetLastError());
  EXPECT_EQ(0u, result);
  release.Set();
  ASSERT_TRUE(pumped.Wait());
  t.join();
  // The later Pump does not handle the timed-out send: it was withdrawn.
  EXPECT_EQ(0, pings.load());
}

// How a receiver can go away while a sender waits on it.
enum class Going { WindowDestroyed, ThreadEnds };

class ReleasedSender : public MessageQueue, public ::testing::WithParamInterface<Going> {};

TEST_P(ReleasedSender, GetsZeroWhenTheReceiverGoes) {
  Event ready, sendStarted;
  HWND w = nullptr;
  std::thread owner([&] {
    w = CreatePingWindow();
    ready.Set();
    // Wait, without handling it, until a message sent to us is waiting.
    DWORD start = GetTickCount();
    // GetQueueStatus reports the pending send without handling it, unlike PeekMessage. The owner
    // then either destroys the window or just returns, ending its thread; either way the blocked
    // sender gets 0.
    while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) && GetTickCount() - start < kGenerous)
      Sleep(1);
    if (GetParam() == Going::WindowDestroyed) DestroyWindow(w);
  });
  ASSERT_TRUE(ready.Wait());
  LRESULT r = SendMessage(w, WM_PING, 1, 0);
  owner.join();
  EXPECT_EQ(0, r);
  // In the ThreadEnds case the window goes with its thread.
  EXPECT_FALSE(IsWindow(w));
}

INSTANTIATE_TEST_SUITE_P(Ways, ReleasedSender, ::testing::Values(Going::WindowDestroyed, Going::ThreadEnds),
                         [](const ::testing::TestParamInfo<Going>& info) {
                           return std::string(info.param == Going::WindowDestroyed ? "WindowDestroyed" : "ThreadEnds");
                         });

TEST_F(MessageQueue, ReplyMessageReleasesTheSenderBeforeTheHandlerEnds) {
  // Static so the capture-less procedure can reach the test's event.
  static Event* s_handlerMayEnd;
  Event handlerMayEnd;
  s_handlerMayEnd = &handlerMayEnd;
  HWND w = CreatePingWindow();
  SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                     if (m != WM_PING) return DefWindowProc(h, m, wp, lp);
                     // A send from the window's own thread is not an inter-thread send, so the
                     // handler answers -1 without waiting.
                     if (!InSendMessage()) return -1;
                     // The sender gets 5 here. The 6 returned later goes to nobody.
                     ReplyMessage(5);
                     // The event is set by the worker only after its SendMessage returns. If
                     // ReplyMessage did not release the sender, neither side would move on until
                     // PumpUntil timed out.
                     s_handlerMayEnd->Wait();
                     return 6;
                   }));
  EXPECT_EQ(-1, SendMessage(w, WM_PING, 0, 0));  // same thread: not an inter-thread send
  std::atomic<LRESULT> got{0};
  std::thread t([&] {
    got = SendMessage(w, WM_PING, 0, 0);
    handlerMayEnd.Set();
  });
  // The handler runs inside this thread's Pump; Wait(0) only polls the event.
  EXPECT_TRUE(PumpUntil([&] { return handlerMayEnd.Wait(0); }));
  t.join();
  EXPECT_EQ(5, got.load());
}

TEST_F(MessageQueue, CallsOnAnotherThreadsWindowRunOnThatThread) {
  HWND w = CreateLogged("w", WS_POPUP, 0, 0, 10, 10);
  std::atomic<DWORD> handledOn{0};
  MessageLog::Get().SetReply([&](HWND, UINT msg, WPARAM, LPARAM, LRESULT*) {
    // Records which thread runs the procedure for the worker's SetWindowPos.
    if (msg == WM_WINDOWPOSCHANGING) handledOn = GetCurrentThreadId();
    return false;
  });
  std::atomic<bool> done{false};
  std::thread t([&] {
    SetWindowPos(w, nullptr, 5, 5, 20, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    done = true;
  });
  // The worker's call is carried out on this thread, so this thread must pump until the call
  // returns.
  EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
  t.join();
  EXPECT_EQ(GetCurrentThreadId(), handledOn.load());
  RECT r;
  GetWindowRect(w, &r);
  // Only `right` is compared: 5 + 20 = 25.
  EXPECT_EQ((RECT{5, 5, 25, 25}).right, r.right);
}

TEST_F(MessageQueue, WaitMessageReturnsWhenAMessageArrives) {
  MSG msg;
  // Marks anything already queued as seen, so WaitMessage waits for the worker's post.
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  std::thread t([tid = GetCurrentThreadId()] {
    // Gives WaitMessage time to start waiting before the post arrives.
    Sleep(20);
    PostThreadMessage(tid, WM_PING, 0, 0);
  });
  EXPECT_TRUE(WaitMessage());
  t.join();
  EXPECT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_PING), msg.message);
}

TEST_F(MessageQueue, MessageTimeAndPositionAreThoseOfTheLastMessage) {
  HWND w = CreateLogged("w", WS_POPUP, 0, 0, 10, 10);
  DWORD before = GetTickCount();
  PostMessage(w, WM_PING, 0, 0);
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_GE(static_cast<DWORD>(GetMessageTime()), before);
  EXPECT_EQ(msg.time, static_cast<DWORD>(GetMessageTime()));
  POINT cursor;
  GetCursorPos(&cursor);
  // GetMessagePos packs x in the low word and y in the high word; it is compared with the current
  // cursor position.
  EXPECT_EQ(MAKELONG(cursor.x, cursor.y), static_cast<LONG>(GetMessagePos()));
}

TEST_F(MessageQueue, QueueStatusTellsWhatWaitsAndWhatIsNew) {
  HWND w = CreateLogged("w", WS_POPUP, 0, 0, 10, 10);
  // This first call clears the "new since last call" bits.
  GetQueueStatus(QS_ALLINPUT);
  PostMessage(w, WM_PING, 0, 0);
  DWORD status = GetQueueStatus(QS_ALLINPUT);
  // The high word lists the kinds of message in the queue; the low word lists those that arrived
  // since the previous call.
  EXPECT_TRUE(HIWORD(status) & QS_POSTMESSAGE);
  EXPECT_TRUE(LOWORD(status) & QS_POSTMESSAGE);
  status = GetQueueStatus(QS_ALLINPUT);
  EXPECT_TRUE(HIWORD(status) & QS_POSTMESSAGE);
  EXPECT_FALSE(LOWORD(status) & QS_POSTMESSAGE);  // no longer new
  Pump();
  EXPECT_EQ(0u, HIWORD(GetQueueStatus(QS_POSTMESSAGE)));
}

TEST_F(MessageQueue, BlockingSendHandlesNoIncomingSendsWhileWaiting) {
  // The worker's window answers only after it has sent to us; a sender that
  // may not handle sends meanwhile times out instead of answering it.
  HWND mine = CreatePingWindow();
  Event ready, done;
  HWND theirs = nullptr;
  std::atomic<LRESULT> theirResult{-1};
  std::thread t([&] {
    theirs = CreatePingWindow();
    // Our window's handle is stored in GWLP_USERDATA for the capture-less procedure to send back
    // to.
    SetWindowLongPtr(theirs, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(mine));
    SetWindowLongPtr(theirs, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                       if (m != WM_PING) return DefWindowProc(h, m, wp, lp);
                       HWND back = reinterpret_cast<HWND>(GetWindowLongPtr(h, GWLP_USERDATA));
                       DWORD_PTR r = 0;
                       // Answers 1 if the send back is answered within 200 ms, and 2 if it times
                       // out.
                       return SendMessageTimeout(back, WM_PING, 0, 0, SMTO_NORMAL, 200, &r) ? 1 : 2;
                     }));
    ready.Set();
    MSG msg;
    while (!done.Wait(0)) {
      if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      Sleep(1);
    }
    DestroyWindow(theirs);
  });
  ASSERT_TRUE(ready.Wait());
  DWORD_PTR result = 0;
  // With SMTO_BLOCK this thread handles no incoming sends while it waits, so the worker's send
  // back times out and its procedure answers 2.
  EXPECT_TRUE(SendMessageTimeout(theirs, WM_PING, 0, 0, SMTO_BLOCK, kGenerous, &result));
  EXPECT_EQ(2u, result);  // their send to us timed out: we did not answer while blocked
  done.Set();
  t.join();
}

// ---------------------------------------------------------------------------
// Timers

TEST_F(MessageQueue, WindowTimerComesToItsWindowUntilKilled) {
  HWND w = CreateLogged("w", WS_POPUP, 0, 0, 10, 10);
  // For a window timer, SetTimer returns the id it was given.
  EXPECT_EQ(42u, SetTimer(w, 42, 10, nullptr));
  int ticks = 0;
  MSG msg;
  // Counts three ticks of this timer; other messages are just dispatched.
  while (ticks < 3 && GetMessage(&msg, nullptr, 0, 0)) {
    if (msg.message == WM_TIMER && msg.hwnd == w && msg.wParam == 42) ++ticks;
    DispatchMessage(&msg);
  }
  EXPECT_EQ(3, ticks);
  EXPECT_TRUE(KillTimer(w, 42));
  // The second KillTimer fails: the timer is already gone.
  EXPECT_FALSE(KillTimer(w, 42));
  // The 30 ms sleep spans three periods; no WM_TIMER may appear after the kill.
  Sleep(30);
  EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST_F(MessageQueue, ElapsedPeriodsGiveOneTimerMessage) {
  HWND w = CreateLogged("w", WS_POPUP, 0, 0, 10, 10);
  const UINT period = 300;
  SetTimer(w, 1, period, nullptr);
  // More than three periods pass unserved, yet only one WM_TIMER is waiting.
  Sleep(3 * period + 100);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_TIMER), msg.message);
  DWORD took = GetTickCount();
  bool again = PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE);
  // The second peek is judged only if it came within one period of the first. Otherwise a fresh
  // tick could fairly be due, for example at 1200 ms after a first peek at 1000 ms.
  if (GetTickCount() - took < period) {
    EXPECT_FALSE(again);
  }
  KillTimer(w, 1);
}

TEST_F(MessageQueue, TimersWithProceduresAreCalledByDispatch) {
  static std::atomic<int> calls;
  static UINT_PTR s_id;
  calls = 0;
  TIMERPROC proc = [](HWND hwnd, UINT msg, UINT_PTR id, DWORD) {
    if (!hwnd && msg == WM_TIMER && id == s_id) ++calls;
  };
  // With no window, SetTimer picks its own id, ignoring the 0 passed; the procedure checks that id
  // through s_id.
  s_id = SetTimer(nullptr, 0, 10, proc);
  ASSERT_NE(0u, s_id);
  MSG msg;
  while (calls < 2 && GetMessage(&msg, nullptr, 0, 0)) {
    if (msg.message == WM_TIMER) {
      EXPECT_EQ(nullptr, msg.hwnd);
      // A timer with a procedure carries the procedure in lParam; DispatchMessage calls it.
      EXPECT_EQ(reinterpret_cast<LPARAM>(proc), msg.lParam);
    }
    DispatchMessage(&msg);
  }
  EXPECT_TRUE(KillTimer(nullptr, s_id));

  // A posted WM_TIMER naming a procedure calls nothing.
  int before = calls;
  // A posted WM_TIMER that names the procedure does not get it called; the count stays the same.
  PostMessage(nullptr, WM_TIMER, s_id, reinterpret_cast<LPARAM>(proc));
  Pump();
  EXPECT_EQ(before, calls.load());
}

TEST_F(MessageQueue, TimersGoWithTheirWindow) {
  HWND w = CreateLogged("w", WS_POPUP, 0, 0, 10, 10);
  SetTimer(w, 1, 10, nullptr);
  // Destroying the window also ends its timer, so no WM_TIMER is queued afterwards.
  DestroyWindow(w);
  Sleep(30);
  MSG msg;
  EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

}  // namespace
