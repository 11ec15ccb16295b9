/*
 * Implements the join program's main dialog. At start it reads the trailer stored after the
 * program's own image and fills the piece count, join size, names, CRC list and file times from
 * it; if the trailer cannot be read, the program ends. The two buttons start m_job, whose worker
 * thread calls AddTrayIcon and RemoveTrayIcon on this dialog. Meanwhile RunJob keeps this thread's
 * messages flowing until the worker clears m_pThread. Ending the program goes through a
 * replaceable function pointer, so a test can substitute its own handler.
 */
#include "JoinDlg.h"

#include <atomic>
#include <cstring>

#include <commctrl.h>

#include "ImageSize.h"
#include "JoinPump.h"
#include "TrailerFile.h"
#include "resource.h"
#include "JoinText.h"

namespace {

const UINT kTrayMessage = 2024;

void EndProgramNow(int nExitCode) { ::ExitProcess(static_cast<UINT>(nExitCode)); }
// Atomic because the worker thread calls EndProgram while a test may swap the handler from another
// thread; the default exits the process at once.
std::atomic<CJoinDlg::PFN_ENDPROGRAM> g_pfnEndProgram{&EndProgramNow};

// Splits a 64-bit value into its halves: 0x0000000100000002 gives dwHighDateTime 1 and
// dwLowDateTime 2.
FILETIME FileTimeOf(uint64_t nValue) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(nValue);
  ft.dwHighDateTime = static_cast<DWORD>(nValue >> 32);
  return ft;
}

}  // namespace

CString JoinSizeText(ULONGLONG nSize) { return FormatThousands(nSize) + " Byte"; }

CString PieceCountText(int nCount) {
  CString strText;
  strText.Format(IDS_JOIN_COUNT, nCount);
  return strText;
}

BEGIN_MESSAGE_MAP(CJoinDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CJoinDlg::CJoinDlg(CWnd* pParent)
    : CDialog(IDD, pParent), m_nImageSize(DivideImageSize()), m_nPieceCount(0), m_nJoinSize(0), m_hTooltip(NULL) {
  // AfxGetApp can be NULL when no application object runs, so the icon is then loaded straight
  // from the resource module.
  m_hIcon = AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
  memset(m_ftTimes, 0, sizeof m_ftTimes);
  memset(&m_nid, 0, sizeof m_nid);
  char szPath[1040];
  // A return equal to the buffer size means the path was cut off, so the path is kept only when it
  // fit; otherwise m_strImagePath stays empty and OnInitDialog reports an open failure.
  const DWORD nLength = ::GetModuleFileName(NULL, szPath, sizeof szPath);
  if (nLength > 0 && nLength < sizeof szPath) m_strImagePath = szPath;
}

CJoinDlg::PFN_ENDPROGRAM CJoinDlg::SetEndProgramHandler(PFN_ENDPROGRAM pfnEndProgram) {
  // NULL puts the default back; the previous handler is returned so a test can restore it.
  return g_pfnEndProgram.exchange(pfnEndProgram ? pfnEndProgram : &EndProgramNow);
}

void CJoinDlg::EndProgram(int nExitCode) { g_pfnEndProgram.load()(nExitCode); }

void CJoinDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_PIECE_COUNT, m_strCountText);
  DDX_Text(pDX, IDC_JOIN_SIZE, m_strSizeText);
  DDX_Text(pDX, IDC_JOIN_NAME, m_strJoinName);
}

BOOL CJoinDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  m_hTooltip = ::CreateWindowEx(0, TOOLTIPS_CLASS, NULL, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, m_hWnd, NULL, AfxGetInstanceHandle(), NULL);
  AddTip(IDOK, JoinText(IDS_JOIN_TIP_OK));
  AddTip(IDC_CHECK_PIECES, JoinText(IDS_JOIN_TIP_CHECK));
  AddTip(IDCANCEL, JoinText(IDS_JOIN_TIP_CANCEL));

  m_strFolder = FolderOf(m_strImagePath);
  divide::DivideTrailer trailer;
  // An empty path is reported as an open failure without trying to read.
  const TrailerStatus nStatus =
      m_strImagePath.IsEmpty() ? kTrailerOpenFailed : ReadTrailerFile(m_strImagePath, m_nImageSize, &trailer);
  if (nStatus != kTrailerRead) {
    // A trailer that is cut off, damaged or names a file outside this folder
    // is no trailer this program can join from.
    AfxMessageBox(nStatus == kTrailerOpenFailed ? IDS_JOIN_OPEN_FAILED : IDS_JOIN_NO_TRAILER, MB_OK);
    EndProgram(-1);
    // Reached only when the end-program handler returns, as a test's does; the dialog then closes
    // instead.
    EndDialog(-1);
    return FALSE;
  }
  m_nPieceCount = trailer.nCount;
  m_nJoinSize = trailer.nSize;
  m_strJoinName = trailer.strSourceName.c_str();
  m_strBaseName = trailer.strPieceBase.c_str();
  // One stored value per piece, then the whole file's at index m_nPieceCount: three pieces give
  // four entries, and the join compares against m_pCrc[3] last.
  m_pCrc.assign(trailer.pieceCrcs.begin(), trailer.pieceCrcs.end());
  m_pCrc.push_back(trailer.nWholeCrc);
  // Creation, last access and last write, the order SetFileTime takes them in.
  for (int i = 0; i < 3; ++i) m_ftTimes[i] = FileTimeOf(trailer.times[i]);

  m_strCountText = PieceCountText(m_nPieceCount);
  m_strSizeText = JoinSizeText(m_nJoinSize);
  UpdateData(FALSE);
  return TRUE;
}

void CJoinDlg::AddTip(int nID, LPCTSTR lpszText) {
  // Without a tooltip window the tips are skipped.
  if (!m_hTooltip) return;
  TOOLINFO ti = {};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND;
  ti.hwnd = m_hWnd;
  ti.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(nID)->GetSafeHwnd());
  ti.lpszText = const_cast<LPTSTR>(lpszText);
  ::SendMessage(m_hTooltip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

BOOL CJoinDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Every ID, the started jobs included, also reaches CDialog::OnCommand, so OK and Cancel close
  // the dialog.
  const UINT nID = LOWORD(wParam);
  if (nID == IDOK)
    RunJob(kJoinModeJoin);
  else if (nID == IDC_CHECK_PIECES)
    RunJob(kJoinModeCheck);
  // The join's OK then ends the program, whatever the join's outcome.
  return CDialog::OnCommand(wParam, lParam);
}

void CJoinDlg::RunJob(short nMode) {
  m_job.Start(this, nMode);
  // The worker hides and shows this window and asks its questions over it,
  // which needs this thread's messages to flow.
  while (m_job.m_pThread.load() != NULL) PumpAndNap();
}

BOOL CJoinDlg::PreTranslateMessage(MSG* pMsg) {
  // Only the buttons act: Enter and Escape never close the dialog.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  // The tooltip sees the mouse and keys only through this relay.
  if (m_hTooltip && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_MOUSEMOVE ||
                     pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_LBUTTONUP))
    ::SendMessage(m_hTooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(pMsg));
  return CDialog::PreTranslateMessage(pMsg);
}

void CJoinDlg::AddTrayIcon(short nMode) {
  // Cleared each time so no field from an earlier job carries over.
  memset(&m_nid, 0, sizeof m_nid);
  m_nid.cbSize = sizeof m_nid;
  m_nid.hWnd = m_hWnd;
  m_nid.uID = 1;
  m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  m_nid.uCallbackMessage = kTrayMessage;
  m_nid.hIcon = m_hIcon;
  strcpy(m_nid.szTip, JoinText(nMode == kJoinModeJoin ? IDS_JOIN_TRAY_JOINING : IDS_JOIN_TRAY_CHECKING));
  // Without a tray on the desktop the job goes on unannounced: its progress
  // window stays on the screen.
  Shell_NotifyIcon(NIM_ADD, &m_nid);
  // Hidden while the job runs; RemoveTrayIcon shows it again only after a check.
  ShowWindow(SW_HIDE);
}

void CJoinDlg::RemoveTrayIcon(short nMode) {
  Shell_NotifyIcon(NIM_DELETE, &m_nid);
  // After a join the program ends; after a check the dialog is wanted again.
  if (nMode == kJoinModeCheck) {
    ShowWindow(SW_SHOW);
    SetForegroundWindow();
  }
}

void CJoinDlg::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  const int cxIcon = ::GetSystemMetrics(SM_CXICON);
  const int cyIcon = ::GetSystemMetrics(SM_CYICON);
  CRect rect;
  GetClientRect(&rect);
  ::DrawIcon(dc.GetSafeHdc(), (rect.Width() - cxIcon + 1) / 2, (rect.Height() - cyIcon + 1) / 2, m_hIcon);
}

// The icon serves as the cursor when the minimized window is dragged.
HCURSOR CJoinDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CJoinDlg::OnDestroy() {
  m_pCrc.clear();
  CDialog::OnDestroy();
}
