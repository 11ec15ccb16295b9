// The progress window of a file operation. As on Windows it runs on a
// thread of its own, so that it paints and answers its Cancel button while
// the caller's thread is busy copying; and it shows only once the operation
// has taken a moment, so quick operations flash nothing.
#include <atomic>
#include <mutex>
#include <string>

#include <windows.h>

#include "shell_private.h"
#include "win/ctl_button.h"
#include "win/ctl_progress.h"
#include "win/ctl_static.h"
#include "win/dialog.h"
#include "win/dialog_hooks.h"
#include "win/restemplate.h"
#include "win/user.h"

namespace bfwin {
namespace {

// The window thread first waits this long on the stop event; an operation whose FileProgress is
// destroyed sooner never creates a window.
const DWORD kShowAfterMs = 1000;
// The window polls the shared state on this timer, so SetItem and SetDone only store values and
// never wait on the window.
const UINT kRefreshTimer = 1, kRefreshMs = 100;
// Posted by the destructor; its handler destroys the dialog and posts a quit message, which ends
// the thread's message loop.
const UINT kCloseProgress = WM_APP + 1;
const int kItemText = 100, kBar = 101;

}  // namespace

// Shared by the operation's thread and the window thread. The mutex guards the texts, counts,
// stopping and window, while cancelled is atomic so that Cancelled reads it without locking. The
// destructor frees it only after the thread has ended.
struct FileProgress::State {
  std::mutex lock;
  std::string caption, item;
  int done = 0, total = 1;
  bool stopping = false;
  HWND window = nullptr;
  std::atomic<bool> cancelled{false};
  HANDLE stop = nullptr;
  HANDLE thread = nullptr;
};

namespace {

// Shows where the operation is; the operation itself never waits for the window.
void Refresh(HWND hDlg, FileProgress::State* state) {
  std::string item;
  int done, total;
  {
    std::lock_guard<std::mutex> g(state->lock);
    item = state->item;
    done = state->done;
    total = state->total;
  }
  SetDlgItemText(hDlg, kItemText, item.c_str());
  // The bar runs from 0 to 1000; for example, 3 done of 8 gives 375. The product is taken in long
  // long so that a large count cannot overflow int.
  SendDlgItemMessage(hDlg, kBar, PBM_SETPOS, total > 0 ? (WPARAM)((long long)done * 1000 / total) : 0, 0);
}

INT_PTR CALLBACK ProgressProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<FileProgress::State*>(GetWindowLongPtr(hDlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtr(hDlg, DWLP_USER, lParam);
      SendDlgItemMessage(hDlg, kBar, PBM_SETRANGE32, 0, 1000);
      // Uses lParam, because state was read from DWLP_USER before this message stored it there.
      Refresh(hDlg, reinterpret_cast<FileProgress::State*>(lParam));
      SetTimer(hDlg, kRefreshTimer, kRefreshMs, nullptr);
      return TRUE;
    case WM_TIMER:
      Refresh(hDlg, state);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        // The operation stops at its next item; the window goes when it does.
        state->cancelled = true;
        // Disabling the button makes further clicks do nothing, while the window stays up until
        // kCloseProgress arrives.
        EnableWindow(GetDlgItem(hDlg, IDCANCEL), FALSE);
      }
      return TRUE;
    case WM_CLOSE:
      // The close box behaves like the Cancel button.
      SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    case kCloseProgress:
      KillTimer(hDlg, kRefreshTimer);
      DestroyWindow(hDlg);
      PostQuitMessage(0);
      return TRUE;
  }
  return FALSE;
}

DWORD WINAPI ProgressThread(LPVOID param) {
  auto* state = static_cast<FileProgress::State*>(param);
  if (WaitForSingleObject(state->stop, kShowAfterMs) == WAIT_OBJECT_0) return 0;

  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_CENTER;
  t.cx = 180;
  t.cy = 62;
  t.caption = state->caption;
  auto item = [&](const char* cls, DWORD style, int id, short x, short y, short cx, short cy, const char* text) {
    DialogItemTemplate i;
    i.className = cls;
    i.style = WS_CHILD | WS_VISIBLE | style;
    i.id = (DWORD)id;
    i.x = x;
    i.y = y;
    i.cx = cx;
    i.cy = cy;
    i.text = text;
    t.items.push_back(i);
  };
  item("Static", SS_LEFTNOWORDWRAP | SS_NOPREFIX, kItemText, 7, 7, 166, 9, "");
  item(PROGRESS_CLASS, 0, kBar, 7, 20, 166, 10, "");
  item("Button", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 123, 40, 50, 14, "キャンセル");
  HWND dlg = CreateDialogFromTemplate(t, nullptr, nullptr, ProgressProc, reinterpret_cast<LPARAM>(state));
  if (!dlg) return 0;
  {
    std::lock_guard<std::mutex> g(state->lock);
    // The destructor may have set stopping after the wait above. Both sides check under the same
    // lock, so either the dialog is destroyed here or its handle is published for the destructor
    // to close.
    if (state->stopping) {
      DestroyWindow(dlg);
      return 0;
    }
    state->window = dlg;
  }
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0) > 0) {
    // Gives the modeless dialog its keyboard handling, such as Esc and Tab.
    if (IsDialogMessage(dlg, &m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return 0;
}

}  // namespace

FileProgress::FileProgress(const char* caption, int total) : m_state(new State) {
  m_state->caption = caption;
  m_state->total = total;
  m_state->stop = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  // With no event there is no thread, hence no window, and Cancelled stays false.
  m_state->thread = m_state->stop ? CreateThread(nullptr, 0, ProgressThread, m_state, 0, nullptr) : nullptr;
}

FileProgress::~FileProgress() {
  HWND window;
  {
    std::lock_guard<std::mutex> g(m_state->lock);
    m_state->stopping = true;
    window = m_state->window;
  }
  // Setting the event wakes a thread that is still waiting. Joining the thread before the delete
  // keeps it from touching freed state.
  if (m_state->stop) SetEvent(m_state->stop);
  if (window) PostMessage(window, kCloseProgress, 0, 0);
  if (m_state->thread) {
    WaitForSingleObject(m_state->thread, INFINITE);
    CloseHandle(m_state->thread);
  }
  if (m_state->stop) CloseHandle(m_state->stop);
  delete m_state;
}

void FileProgress::SetItem(const std::string& name) {
  std::lock_guard<std::mutex> g(m_state->lock);
  m_state->item = name;
}

void FileProgress::SetDone(int done) {
  std::lock_guard<std::mutex> g(m_state->lock);
  m_state->done = done;
}

bool FileProgress::Cancelled() const { return m_state->cancelled; }

}  // namespace bfwin
