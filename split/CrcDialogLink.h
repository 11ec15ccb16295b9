// What the CRC list engine and its dialog share. The dialog runs on a
// user-interface thread of its own; the engine, on the job's thread, fills its
// list with sent list-view messages, reads the flags below and ends it. The
// fields are plain values each side reads without a lock, so each is atomic.
#pragma once

#include <afx.h>

#include <atomic>

#include "resource.h"

class CWinThread;

// The CRC list dialogs' timer. Their controls, which the engine addresses too,
// are named in resource.h: IDC_CRC_OUTPUT is enabled when the run has ended,
// IDC_CRC_CLOSE reads "中断(&C)" during the run and "閉じる(&C)" after it.
enum { CRC_TIMER = 10 };

struct CrcListDlgLink {
  std::atomic<ULONGLONG>* m_pRemaining = NULL;  // the engine's counter
  ULONGLONG m_nTotal = 0;
  ULONGLONG m_nOnePercent = 0;                  // total / 100
  std::atomic<CWinThread*> m_pThread{NULL};     // NULL once the dialog's thread has ended
  std::atomic<BYTE> m_bAbort{0};                // set by the dialog
  std::atomic<BYTE> m_bRunning{0};              // set by the dialog when shown, cleared by the engine to end it
  std::atomic<BYTE> m_bBusy{0};                 // set when shown, cleared by the engine when the run has ended
  CString m_strFolder;  // the run's folder, which the rows' names are in: set before the thread starts
};

// A CRC list dialog as the engine drives it.
class CCrcListDialog {
public:
  virtual ~CCrcListDialog() {}
  // Keeps the counter and the total and starts the dialog's thread.
  virtual void Start(std::atomic<ULONGLONG>* pRemaining, ULONGLONG nTotal) = 0;
  // The dialog's window once its running flag is set.
  virtual HWND GetDialogWindow() const = 0;

  CrcListDlgLink m_link;
};

// A new dialog of the given id (IDD_CRC_CALC, IDD_CRC_CHECK), NULL when there is
// none to show.
CCrcListDialog* CreateCrcListDialog(int nDialogId);
