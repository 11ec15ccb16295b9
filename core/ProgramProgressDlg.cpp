#include "ProgramProgressDlg.h"

#include <algorithm>

#include "resource.h"

namespace {

const COLORREF kStopShade = RGB(0x37, 0x37, 0xFF);

// The progress window's clock and stop button; no bar, percentage or counts,
// which an outside program does not give.
const ProgressWindowStyle kStyle = {
    IDD_PROGRAM_PROGRESS,
    IDC_PROGRESS_ABORT,
    0,
    0,
    IDC_PROGRAM_NAME,
    0,
    0,
    0,
    IDC_PROGRESS_ELAPSED,
    0,
    IDS_PROGRESS_STOP_ASK,
    ProgressStats::kOverrunNeverHappens,
    false,
};

// The run's output for the window's thread: lParam points at an Output.
const UINT kOutputMessage = WM_APP + 0x101;

struct Output {
  const std::vector<CString>* pFinished;
  const CString* pCurrent;
};

}  // namespace

BEGIN_MESSAGE_MAP(CProgramProgressDlg, CProgressWindow)
  ON_BN_CLICKED(IDC_PROGRESS_ABORT, OnStop)
  ON_MESSAGE(kOutputMessage, OnOutput)
END_MESSAGE_MAP()

CProgramProgressDlg::CProgramProgressDlg() : CProgressWindow(kStyle) {
  // The main window is disabled while the outside program runs: a click on it
  // would else bury this window, and the program would look frozen.
  m_bOwnedByMainWindow = true;
  m_hStop = ::CreateEvent(NULL, TRUE, FALSE, NULL);
}

CProgramProgressDlg::~CProgramProgressDlg() {
  // The window's thread calls this class until it ends.
  if (m_pThread.load() != NULL) CloseAndWait();
  if (m_hStop) ::CloseHandle(m_hStop);
}

void CProgramProgressDlg::DoDataExchange(CDataExchange* pDX) {
  CProgressWindow::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PROGRESS_ABORT, m_btnStop);
}

void CProgramProgressDlg::Start(const CString& strCaption, const CString& strProgram) {
  m_running = 1;
  StartWindow(&m_running, 1, strProgram, 0, 0, strCaption, NULL);
}

BOOL CProgramProgressDlg::OnInitDialog() {
  CProgressWindow::OnInitDialog();
  m_btnStop.SetShade(4, 8, 20, 5, kStopShade);
  // Console programs line their columns up in a font of one width.
  if (m_fontOutput.CreatePointFont(90, "ＭＳ ゴシック")) GetDlgItem(IDC_PROGRAM_OUTPUT)->SetFont(&m_fontOutput);
  return TRUE;
}

void CProgramProgressDlg::OnStopConfirmed() { ::SetEvent(m_hStop); }

// One blocking send for all that came at once, as SetFileText does.
void CProgramProgressDlg::ShowOutput(const std::vector<CString>& finished, const CString& strCurrent) {
  if (!m_hWnd) return;
  Output output = {&finished, &strCurrent};
  ::SendMessage(m_hWnd, kOutputMessage, 0, reinterpret_cast<LPARAM>(&output));
}

LRESULT CProgramProgressDlg::OnOutput(WPARAM, LPARAM lParam) {
  const Output& output = *reinterpret_cast<const Output*>(lParam);
  const HWND hList = ::GetDlgItem(m_hWnd, IDC_PROGRAM_OUTPUT);
  ::SendMessage(hList, WM_SETREDRAW, FALSE, 0);
  if (m_bCurrentShown) {
    ::SendMessage(hList, LB_DELETESTRING, ::SendMessage(hList, LB_GETCOUNT, 0, 0) - 1, 0);
    m_bCurrentShown = FALSE;
  }
  for (const CString& strLine : *output.pFinished)
    ::SendMessage(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(strLine)));
  if (!output.pCurrent->IsEmpty()) {
    ::SendMessage(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(*output.pCurrent)));
    m_bCurrentShown = TRUE;
  }
  int nCount = static_cast<int>(::SendMessage(hList, LB_GETCOUNT, 0, 0));
  for (; nCount > kMaxLines; --nCount) ::SendMessage(hList, LB_DELETESTRING, 0, 0);
  // The newest line in sight, as a console shows it.
  ::SendMessage(hList, LB_SETTOPINDEX, std::max(nCount - 1, 0), 0);
  ::SendMessage(hList, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(hList, NULL, TRUE);
  return 0;
}
