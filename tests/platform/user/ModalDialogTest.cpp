// Modal dialogs: the owner disabled while the loop runs and enabled again,
// EndDialog from inside and from other threads, WM_QUIT, WM_ENTERIDLE, a
// modal dialog on a worker thread, sends from other threads handled inside
// the loop, and the cancel a dialog gets when nobody can answer it.

#include <atomic>
#include <thread>

#include "DialogTestSupport.h"
#include "win/process.h"
#include "win/user_input.h"

using namespace dlgtest;
using usertest::CreateLogged;
using usertest::MessageLog;
using usertest::Pump;

namespace {

using Modal = DialogTest;

std::vector<Item> OkCancel() {
  return {{"TButton", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 50, 50, 14},
          {"TButton", "Cancel", IDCANCEL, WS_TABSTOP, 70, 50, 50, 14}};
}

HWND g_owner = nullptr;
bool g_ownerEnabledInside = true;

// Posts itself a message from WM_INITDIALOG and ends with 42 when the loop
// delivers it, noting what the loop looked like then.
INT_PTR CALLBACK EndsFromLoopProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    PostMessage(hDlg, WM_APP, 0, 0);
    return TRUE;
  }
  if (msg == WM_APP) {
    g_ownerEnabledInside = IsWindowEnabled(g_owner);
    EndDialog(hDlg, 42);
    return TRUE;
  }
  return FALSE;
}

TEST_F(Modal, OwnerIsDisabledWhileTheDialogRunsAndEnabledAfter) {
  g_owner = CreateLogged("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND child = CreateLogged("child", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, g_owner);
  Pump();
  MessageLog::Get().Clear();
  INT_PTR r = bfwin::DialogBoxFromTemplate(MakeTemplate("Modal", OkCancel()), nullptr, child, EndsFromLoopProc, 0);
  EXPECT_EQ(42, r);
  EXPECT_FALSE(g_ownerEnabledInside) << "the top-level window of the parent given is the owner";
  EXPECT_TRUE(IsWindowEnabled(g_owner));
  EXPECT_EQ(g_owner, GetActiveWindow()) << "activation comes back to the owner";
  std::vector<usertest::Logged> log = MessageLog::Get().Take();
  std::vector<WPARAM> enables;
  for (const auto& l : log)
    if (l.wnd == "owner" && l.msg == WM_ENABLE) enables.push_back(l.wParam);
  EXPECT_EQ((std::vector<WPARAM>{FALSE, TRUE}), enables);
}

INT_PTR CALLBACK EndsInInitProc(HWND hDlg, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    EndDialog(hDlg, 7);
    return TRUE;
  }
  return FALSE;
}

TEST_F(Modal, EndedDuringInitDialogIsNeverShownAndLeavesTheOwnerAlone) {
  g_owner = CreateLogged("owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  Pump();
  MessageLog::Get().Clear();
  EXPECT_EQ(7, bfwin::DialogBoxFromTemplate(MakeTemplate("Quick", OkCancel()), nullptr, g_owner, EndsInInitProc, 0));
  EXPECT_TRUE(IsWindowEnabled(g_owner));
  for (const auto& l : MessageLog::Get().Take()) EXPECT_NE(static_cast<UINT>(WM_ENABLE), l.msg);
}

// Escape pressed while the dialog runs: the loop's IsDialogMessage turns it
// into IDCANCEL, which the procedure answers with EndDialog.
INT_PTR CALLBACK PressesEscapeProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) SetTimer(hDlg, 1, 10, nullptr);
  if (msg == WM_TIMER && IsWindowVisible(hDlg)) {
    KillTimer(hDlg, 1);
    bfwin::InjectKey(VK_ESCAPE, true);
    bfwin::InjectKey(VK_ESCAPE, false);
  }
  return RecordingProc(hDlg, msg, wParam, lParam);
}

TEST_F(Modal, KeysReachTheDialogThroughItsLoop) {
  EXPECT_EQ(IDCANCEL,
            bfwin::DialogBoxFromTemplate(MakeTemplate("Keys", OkCancel()), nullptr, nullptr, PressesEscapeProc, 0));
  EXPECT_EQ(std::vector<int>{IDCANCEL}, g_commands);
}

INT_PTR CALLBACK QuitProc(HWND hDlg, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    PostQuitMessage(3);
    return TRUE;
  }
  return FALSE;
}

TEST_F(Modal, QuitEndsTheLoopAndIsPostedAgain) {
  EXPECT_EQ(IDCANCEL, bfwin::DialogBoxFromTemplate(MakeTemplate("Quit", OkCancel()), nullptr, nullptr, QuitProc, 0));
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message);
  EXPECT_EQ(3u, msg.wParam);
}

TEST_F(Modal, OwnerHearsEnterIdleWhenTheQueueRunsDry) {
  g_owner = CreateLogged("owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  MessageLog::Get().SetReply([](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT*) {
    if (msg == WM_ENTERIDLE) {
      EXPECT_EQ(static_cast<WPARAM>(MSGF_DIALOGBOX), wParam);
      EndDialog(reinterpret_cast<HWND>(lParam), 5);
    }
    return false;
  });
  EXPECT_EQ(5, bfwin::DialogBoxFromTemplate(MakeTemplate("Idle", OkCancel()), nullptr, g_owner, RecordingProc, 0));
}

TEST_F(Modal, NobodyToAnswerCancelsTheDialogAsEscapeWould) {
  bfwin::SetModalScript({});
  testing::internal::CaptureStderr();
  INT_PTR r = bfwin::DialogBoxFromTemplate(MakeTemplate("Unanswered", OkCancel()), nullptr, nullptr, RecordingProc, 9);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(IDCANCEL, r);
  EXPECT_EQ(9, g_initParam) << "the dialog was made and initialised";
  EXPECT_EQ(std::vector<int>{IDCANCEL}, g_commands);
  EXPECT_NE(std::string::npos, err.find("Unanswered"));
}

INT_PTR CALLBACK StubbornProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_COMMAND; }

TEST_F(Modal, NobodyToAnswerEndsEvenADialogThatIgnoresCancel) {
  bfwin::SetModalScript({});
  testing::internal::CaptureStderr();
  EXPECT_EQ(IDCANCEL, bfwin::DialogBoxFromTemplate(MakeTemplate("Stubborn", {}), nullptr, nullptr, StubbornProc, 0));
  testing::internal::GetCapturedStderr();
}

// The UI thread owns a window and pumps with PeekMessage and Sleep(1); a
// worker thread runs a modal dialog owned by that window. The owner is
// disabled across threads while the dialog runs, and the UI thread ends the
// dialog with EndDialog from outside.
TEST_F(Modal, DialogOnAWorkerThreadWhileTheUiThreadPumps) {
  g_owner = CreateLogged("owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  std::atomic<HWND> dialog{nullptr};
  std::atomic<bool> done{false};
  std::atomic<INT_PTR> result{0};
  struct Worker {
    static INT_PTR CALLBACK Proc(HWND hDlg, UINT msg, WPARAM, LPARAM lParam) {
      if (msg == WM_INITDIALOG) reinterpret_cast<std::atomic<HWND>*>(lParam)->store(hDlg);
      return FALSE;
    }
  };
  std::thread worker([&] {
    result = bfwin::DialogBoxFromTemplate(MakeTemplate("Worker", OkCancel()), nullptr, g_owner, Worker::Proc,
                                          reinterpret_cast<LPARAM>(&dialog));
    done = true;
  });
  bool sawDisabled = false, ended = false;
  for (int i = 0; i < 20000 && !done; ++i) {
    Pump();
    if (dialog && !IsWindowEnabled(g_owner)) sawDisabled = true;
    if (sawDisabled && !ended && IsWindowVisible(dialog)) {
      EXPECT_TRUE(EndDialog(dialog, 99));
      ended = true;
    }
    Sleep(1);
  }
  worker.join();
  Pump();
  EXPECT_TRUE(sawDisabled);
  EXPECT_EQ(99, result);
  EXPECT_TRUE(IsWindowEnabled(g_owner));
  EXPECT_FALSE(IsWindow(dialog));
}

// A worker's blocking SendMessage to a window of the UI thread is handled
// while the UI thread sits in a modal loop.
TEST_F(Modal, WorkersSendIsHandledInsideTheModalLoop) {
  g_owner = CreateLogged("owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  MessageLog::Get().SetReply([](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
    if (msg != WM_APP + 5) return false;
    *r = 1234;
    return true;
  });
  struct Local {
    static INT_PTR CALLBACK Proc(HWND hDlg, UINT msg, WPARAM, LPARAM) {
      if (msg != WM_INITDIALOG) return FALSE;
      std::thread([hDlg] {
        LRESULT answer = SendMessage(g_owner, WM_APP + 5, 0, 0);
        EndDialog(hDlg, answer);
      }).detach();
      return TRUE;
    }
  };
  EXPECT_EQ(1234, bfwin::DialogBoxFromTemplate(MakeTemplate("Sends", OkCancel()), nullptr, g_owner, Local::Proc, 0));
}

}  // namespace
