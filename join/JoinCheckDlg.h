// The list a piece check fills: one row per piece with its stored and its
// computed CRC-16, the summary and the verdict on the joined file. It runs on
// a thread of its own while the check's worker thread fills it; the worker
// decides when it is deleted.
#pragma once

#include <afxwin.h>

#include <atomic>
#include <string>

#include "JoinProgressDlg.h"

// Which rows a list output takes.
enum CheckRowFilter { kRowsAll = 0, kRowsMatch = 1, kRowsMismatch = 2, kRowsMissing = 3, kRowsSelected = 4 };

class CJoinCheckDlg : public CDialog {
public:
  enum { IDD = 187 };

  // strFolder: where the listed pieces are; hMainWnd: brought to the front
  // when the list closes.
  CJoinCheckDlg(const CString& strFolder, HWND hMainWnd);
  ~CJoinCheckDlg() override;

  // Starts the dialog's thread and returns at once.
  void Start(std::atomic<ULONGLONG>* pRemaining, ULONGLONG nTotal);
  // Pumps the calling thread's messages until the dialog runs its loop, or
  // its thread ended without a window.
  void WaitUntilRunning();
  // From the worker: the run is over; the results are complete.
  void Finish();
  // From the worker: the dialog's loop is to end; pumps until its thread has
  // ended. bStopClock: the run was aborted and its clock still runs.
  void StopAndWait(BOOL bStopClock);

  HWND GetList() const { return ::GetDlgItem(m_hWnd, 1215); }

  // The text of a list output: the header, "[分割ファイル]", the piece rows
  // the filter takes, then every later row. In the program's code page.
  std::string BuildResultText(int nFilter);
  void WriteResult(int nFilter, BOOL bClipboard);
  void OnDeleteFiles();

  std::atomic<CWinThread*> m_pThread{NULL};
  std::atomic<bool> m_bAbort{false};    // set by the dialog, read by the worker
  std::atomic<bool> m_bRunning{false};  // the loop runs until the worker clears it
  std::atomic<bool> m_bBusy{false};     // the run goes on

protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg LRESULT OnFinish(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStopClock(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  static UINT CheckThreadProc(LPVOID pParam);
  void RunModeless();
  void OnAbort();
  void SortByColumn(int nColumn);
  CString CellText(int nRow, int nColumn) const;

  CString m_strFolder;
  HWND m_hMainWnd;
  std::atomic<ULONGLONG>* m_pRemaining = NULL;
  ULONGLONG m_nTotal = 0;
  ProgressStats m_clock;
  bool m_bAscending[5] = {true, true, true, true, true};
};
