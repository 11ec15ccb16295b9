// The progress window of the program's own long operations (readers, writers, text
// encoders and decoders, split). It runs on a thread of its own, so it keeps painting
// while the operation's thread is busy and while the main window's thread waits. It
// takes no position calls: it watches the operation's remaining-bytes counter, shows
// the percentage and the elapsed and remaining time once a second, and closes itself
// when the counter reaches 0. The operations meet it as a CJobProgress (JobProgress.h
// says how they drive it) and ask their run context, never this class, whether to stop.
#pragma once

#include <afxwin.h>

#include <atomic>

#include "JobProgress.h"
#include "ProgressWindow.h"
#include "ShadeButton.h"
#include "resource.h"

class CProgressDlg : public CProgressWindow, public CJobProgress {
public:
  enum { IDD = IDD_PROGRESS };

  explicit CProgressDlg(CWnd* pParent = NULL);
  ~CProgressDlg() override;

  static const int kCountUnknown = CProgressWindow::kCountUnknown;

  // Starts the window's thread and returns at once; a yes to the stop question
  // stops context's run.
  void Start(CRunContext& context, ProgressCounter* pRemaining, ULONGLONG nTotal, CString strFileText, int nIndex,
             int nCount, CString strCaption, short nKind);
  // The run's side (JobProgress.h). The count: kCountUnknown for a run that finds
  // its entries as it goes, until it knows them all.
  void SetFileText(LPCTSTR lpszFileText, int nIndex, LPCTSTR lpszLevel) override {
    CProgressWindow::SetFileText(lpszFileText, nIndex, lpszLevel);
  }
  void SetCount(int nCount) override { m_nCount = nCount; }
  void SetCaption(const CString& strCaption) override;
  int Suspend() override;
  int Resume() override;
  void BringToFront() override { SetForegroundWindow(); }
  HWND WindowHandle() const override { return GetSafeHwnd(); }

  // The stop button's yes stops the run whose context the window was given, and
  // the whole program is to end: the run stops cleanly (no partial output left
  // behind), and once the job's handler has returned, EndProgramIfStopped ends the
  // program when context's run was stopped. A handler that returns (a test's)
  // clears the stop, and the program goes on.
  static void EndProgramIfStopped(CRunContext& context);
  // The same end, asked for by a signal to end the program (a headless run has no
  // window to stop it): the program then ends with 1, as after any failure. The
  // runs under way are stopped through their contexts by the job that runs them.
  static void RequestStopToEnd();
  // Set together with the stop, for whoever waits on something else meanwhile (an
  // outside program's run).
  static HANDLE StopEvent();
  // What leaves the task tray before the program ends after a stop (the main
  // window's part); called on the job's thread while the main window's thread pumps.
  typedef void (*PFN_LEAVETRAY)();
  static void SetLeaveTrayHandler(PFN_LEAVETRAY pfnLeaveTray);
  // What ends the program; tests put one of their own here so that they go on.
  typedef void (*PFN_ENDPROGRAM)(int nExitCode);
  static PFN_ENDPROGRAM SetEndProgramHandler(PFN_ENDPROGRAM pfnEndProgram);
  // What the main window leaves behind when the program ends without closing it
  // (after a stop, an end signal, the display lost): its work folder. NULL for
  // nothing.
  typedef void (*PFN_ENDCLEANUP)();
  static void SetEndCleanupHandler(PFN_ENDCLEANUP pfnCleanup);
  // Ends the program at once with nExitCode, after that clean-up: the default end.
  [[noreturn]] static void EndProgramNow(int nExitCode);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnStopConfirmed() override;
  void OnWindowGone(CWnd* pThreadMainWnd) override;
  DECLARE_MESSAGE_MAP()

private:
  BOOL HasThreadEnded() const;

  CRunContext* m_pContext = NULL;
  const BOOL* m_pbTaskTray = NULL;
  CShadeButton m_btnAbort;
};
