#include "JoinProgressDlg.h"

#include "resource.h"
#include "JoinText.h"

namespace {

// The join's pieces may hold more than the stored size: what is past the total
// counts as done. The percentage moves with the clock alone.
const ProgressWindowStyle kStyle = {
    IDD_JOIN_PROGRESS,
    IDC_PROGRESS_STOP,
    IDC_PROGRESS_BAR,
    IDC_PROGRESS_PERCENT,
    IDC_PROGRESS_FILE,
    IDC_PROGRESS_INDEX,
    IDC_PROGRESS_KIND,
    IDC_PROGRESS_LEVEL,
    IDC_ELAPSED,
    IDC_REMAINING,
    IDS_JOIN_STOP_ASK,
    ProgressStats::kOverrunIsDone,
    false,
};

std::atomic<bool> g_bStopRequested{false};

}  // namespace

BEGIN_MESSAGE_MAP(CJoinProgressDlg, CProgressWindow)
  ON_BN_CLICKED(IDC_PROGRESS_STOP, OnStop)
END_MESSAGE_MAP()

CJoinProgressDlg::CJoinProgressDlg() : CProgressWindow(kStyle) {}

CJoinProgressDlg::~CJoinProgressDlg() {
  // The window's thread calls this class until it ends.
  if (m_pThread.load() != NULL) CloseAndWait();
}

void CJoinProgressDlg::Start(std::atomic<ULONGLONG>* pRemaining, ULONGLONG nTotal, const CString& strFileText,
                             int nIndex, int nCount, const CString& strCaption) {
  StartWindow(pRemaining, nTotal, strFileText, nIndex, nCount, strCaption, JoinText(IDS_JOIN_KIND));
}

void CJoinProgressDlg::OnStopConfirmed() { g_bStopRequested = true; }

BOOL CJoinProgressDlg::IsStopRequested() { return g_bStopRequested.load(); }
void CJoinProgressDlg::ClearStopRequest() { g_bStopRequested = false; }
