// The join program's work on a thread of its own, so that the dialog stays
// responsive while the pieces are read: a join or a piece check.
#pragma once

#include <afxwin.h>

#include <atomic>

class CJoinDlg;

typedef short JoinMode;
const JoinMode kJoinModeJoin = 1;
const JoinMode kJoinModeCheck = 2;

class CJoinJob {
public:
  CJoinJob() = default;
  virtual ~CJoinJob() = default;

  void Start(CJoinDlg* pDlg, JoinMode nMode);
  void Run();

  JoinMode m_nMode = 0;
  CJoinDlg* m_pDlg = NULL;
  // NULL when no job runs; the dialog polls it.
  std::atomic<CWinThread*> m_pThread{NULL};
};
