// The progress window of a join: it runs on a thread of its own and watches
// the join's remaining-bytes counter, showing the percentage and the elapsed
// and remaining time once a second; it closes itself when the counter is 0.
#pragma once

#include <afxwin.h>

#include <atomic>

#include "ProgressStats.h"

class CBitmapProgressCtrl;

class CJoinProgressDlg : public CDialog {
public:
  enum { IDD = 142 };

  CJoinProgressDlg();
  ~CJoinProgressDlg() override;

  // Starts the window's thread and returns at once.
  void Start(std::atomic<ULONGLONG>* pRemaining, ULONGLONG nTotal, const CString& strFileText, int nIndex, int nCount,
             const CString& strCaption);
  // From the join's thread: the piece in work, its number and its size text.
  void SetFileText(LPCTSTR lpszFileText, int nIndex, LPCTSTR lpszLevel);
  void WaitUntilVisible();
  // Pumps the calling thread's messages until the window's thread has ended.
  void WaitUntilClosed();

  // The stop button's Yes: the join stops at its next block, removes what it
  // wrote, and the program ends.
  static BOOL IsStopRequested();
  static void ClearStopRequest();

  std::atomic<CWinThread*> m_pThread{NULL};
  std::atomic<short> m_nRunning{0};

protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnClose();
  afx_msg void OnStop();
  DECLARE_MESSAGE_MAP()

private:
  static UINT ProgressThreadProc(LPVOID pParam);
  void RunWindow();
  void ShowIndex(int nIndex);

  std::atomic<ULONGLONG>* m_pRemaining = NULL;
  ULONGLONG m_nTotal = 0;
  CString m_strFileText;
  CString m_strCaption;
  int m_nIndex = 0;
  int m_nCount = 0;
  CBitmapProgressCtrl* m_pProgressBar = NULL;
  ProgressStats m_clock;
};
