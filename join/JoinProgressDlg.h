// The progress window of a join: the program's progress window with the join
// program's template, "結合" for its kind and a stop of its own.
#pragma once

#include <atomic>

#include "ProgressWindow.h"

class CJoinProgressDlg : public CProgressWindow {
public:
  enum { IDD = 142 };

  CJoinProgressDlg();
  ~CJoinProgressDlg() override;

  // Starts the window's thread and returns at once.
  void Start(std::atomic<ULONGLONG>* pRemaining, ULONGLONG nTotal, const CString& strFileText, int nIndex, int nCount,
             const CString& strCaption);
  // Pumps the calling thread's messages until the window's thread has ended.
  void WaitUntilClosed() { CloseAndWait(); }

  // The stop button's Yes: the join stops at its next block, removes what it
  // wrote, and the program ends.
  static BOOL IsStopRequested();
  static void ClearStopRequest();

protected:
  void OnStopConfirmed() override;
  DECLARE_MESSAGE_MAP()
};
