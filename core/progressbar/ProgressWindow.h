// The progress window of the program's long operations and of the join program's
// join, written once. It runs on a thread of its own, so it keeps painting while the
// operation's thread is busy; it takes no progress calls but watches the
// operation's remaining-bytes counter, shows the percentage and the elapsed and
// remaining time once a second, and closes itself when the counter reaches 0. Its
// stop button asks first; what a yes does is the owner's.
//
// The two windows differ only in what ProgressWindowStyle holds and in what their
// stop does, so each program keeps its own small class over this one.
#pragma once

#include <afxwin.h>

#include <atomic>

#include "ProgressStats.h"

class CBitmapProgressCtrl;

// The template and control ids of one program's progress window, and how it counts.
// A window without one of the controls has 0 for its id.
struct ProgressWindowStyle {
  UINT nTemplate;
  int nStopId;
  int nBarId;
  int nPercentId;
  int nFileId;
  int nIndexId;
  int nKindId;
  int nLevelId;
  int nElapsedId;
  int nRemainingId;
  UINT nStopQuestionId;  // the stop button's question, in the program's string table
  ProgressStats::Overrun overrun;
  // Whether the percentage follows the counter between the clock's ticks too.
  bool bPercentBetweenTicks;
};

class CProgressWindow : public CDialog {
public:
  explicit CProgressWindow(const ProgressWindowStyle& style);
  ~CProgressWindow() override;

  // A count of entries a run finds as it goes, not yet known: the index is shown
  // alone.
  static const int kCountUnknown = -1;

  // From the operation's thread: the file in work, its number and a level text.
  void SetFileText(LPCTSTR lpszFileText, int nIndex, LPCTSTR lpszLevel);
  // Pumps the calling thread's messages until the window shows, or its thread has
  // ended without a window.
  void WaitUntilVisible();
  // Sets the counter to 0 and pumps the calling thread's messages until the
  // window's thread has ended; the object may be deleted then.
  void CloseAndWait();

  // The window's thread while it runs; NULL once it has ended.
  std::atomic<CWinThread*> m_pThread{NULL};
  // 1 from the moment the window shows until its thread ends.
  std::atomic<short> m_nRunning{0};

protected:
  // Starts the window's thread and returns at once. lpszKind NULL keeps the
  // template's text.
  void StartWindow(std::atomic<ULONGLONG>* pRemaining, ULONGLONG nTotal, const CString& strFileText, int nIndex,
                   int nCount, const CString& strCaption, LPCTSTR lpszKind);
  BOOL OnInitDialog() override;
  // The window closes only when the operation is done: Enter and Escape do not.
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnClose();
  // The stop button's handler: asks, and on yes calls OnStopConfirmed and
  // disables the button.
  afx_msg void OnStop();
  afx_msg LRESULT OnFileText(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  // The user answered the stop question with yes.
  virtual void OnStopConfirmed() = 0;

  // Set before StartWindow: the window belongs to the program's main window,
  // staying over it while the main window waits disabled under it.
  bool m_bOwnedByMainWindow = false;
  // On the window's thread once the window has gone, with the thread's main window
  // as it was before the progress window took its place.
  virtual void OnWindowGone(CWnd* pThreadMainWnd) { (void)pThreadMainWnd; }

  HANDLE m_hThread = NULL;  // our own handle of the window's thread
  HANDLE m_hShown = NULL;   // signalled once the window shows
  // Set by the operation's thread, shown by the window's.
  std::atomic<int> m_nCount{0};

private:
  static UINT ProgressThreadProc(LPVOID pParam);
  void RunWindow();
  void ShowIndex(int nIndex);
  void ShowPercent(int nPercent);
  void SetItemText(int nId, LPCTSTR lpszText);

  const ProgressWindowStyle& m_style;
  std::atomic<ULONGLONG>* m_pRemaining = NULL;
  ULONGLONG m_nTotal = 0;
  CString m_strFileText;
  CString m_strCaption;
  BOOL m_bKind = FALSE;
  CString m_strKind;
  int m_nIndex = 0;
  DWORD m_nThreadId = 0;
  CBitmapProgressCtrl* m_pProgressBar = NULL;
  ProgressStats m_stats;
};
