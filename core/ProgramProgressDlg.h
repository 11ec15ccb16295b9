// The window of an outside archiver's run: which program runs, what it writes as
// it writes it, the time since it started, and a stop button that ends it. On
// Windows the program would show all this in a console window of its own; here
// it has none. Like the progress window it runs on a thread of its own, so it
// keeps painting while the run's thread waits for the program.
//
// The run's side, on its own thread:
//   1. window.Start(caption, program); window.WaitUntilVisible();
//   2. While the program runs: ShowOutput with what it wrote; wait for the
//      program or StopEvent(), which the stop button's yes signals.
//   3. window.CloseAndWait();
#pragma once

#include <afxwin.h>

#include <atomic>
#include <vector>

#include "ProgressWindow.h"
#include "ShadeButton.h"
#include "resource.h"

class CProgramProgressDlg : public CProgressWindow {
public:
  enum { IDD = IDD_PROGRAM_PROGRESS };

  CProgramProgressDlg();
  ~CProgramProgressDlg() override;

  // Starts the window's thread and returns at once: strProgram is the program's
  // path as the window names it.
  void Start(const CString& strCaption, const CString& strProgram);
  // From the run's thread: the lines the program ended since the last call, and
  // the line it is writing now (empty when none).
  void ShowOutput(const std::vector<CString>& finished, const CString& strCurrent);
  // Signalled once the user has answered the stop button's question with yes.
  HANDLE StopEvent() const { return m_hStop; }

  // The most lines the window keeps; older ones give way.
  static const int kMaxLines = 2000;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnStopConfirmed() override;
  afx_msg LRESULT OnOutput(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  // Stays 1 while the program runs: the window's clock goes on, and the window
  // closes when CloseAndWait sets it to 0.
  std::atomic<ULONGLONG> m_running{1};
  HANDLE m_hStop = NULL;
  CShadeButton m_btnStop;
  CFont m_fontOutput;
  // The list's last line is the one the program is still writing (window's thread).
  BOOL m_bCurrentShown = FALSE;
};
