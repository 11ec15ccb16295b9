#include "PasswordDlg.h"

#include <commctrl.h>

#include <vector>

#include "BrineFarrowApp.h"
#include "UiText.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CPasswordDlg, CDialog)
  ON_BN_CLICKED(IDC_PASSWORD_MASK, OnMaskClicked)
END_MESSAGE_MAP()

CPasswordDlg::CPasswordDlg(CWnd* pParent) : CDialog(IDD, pParent), m_hTooltip(NULL) {}

void CPasswordDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
  DDX_Text(pDX, IDC_PASSWORD_PROMPT, m_strPrompt);
}

namespace {

// Where each character of a UTF-8 line begins, and its end.
std::vector<int> CharStarts(const CString& str) {
  std::vector<int> starts;
  for (int i = 0; i < str.GetLength(); ++i)
    if ((static_cast<unsigned char>(str[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(str.GetLength());
  return starts;
}

// A line wider than nWidth pixels loses characters from its middle, "..." standing
// for them: a name keeps its start and its extension.
CString FitLine(CDC& dc, const CString& strLine, int nWidth) {
  if (dc.GetTextExtent(strLine).cx <= nWidth) return strLine;
  const std::vector<int> starts = CharStarts(strLine);
  const int nChars = static_cast<int>(starts.size()) - 1;
  for (int nKept = nChars - 1; nKept > 0; --nKept) {
    const int nHead = (nKept + 1) / 2;
    const int nTail = nKept - nHead;
    const CString strFitted =
        strLine.Left(starts[nHead]) + "..." + strLine.Mid(starts[nChars - nTail]);
    if (dc.GetTextExtent(strFitted).cx <= nWidth) return strFitted;
  }
  return "...";
}

}  // namespace

void CPasswordDlg::FitPrompt() {
  CWnd* pPrompt = GetDlgItem(IDC_PASSWORD_PROMPT);
  if (!pPrompt) return;
  CRect rcPrompt;
  pPrompt->GetWindowRect(&rcPrompt);
  CClientDC dc(pPrompt);
  CFont* pOldFont = dc.SelectObject(pPrompt->GetFont());
  TEXTMETRIC tm = {};
  dc.GetTextMetrics(&tm);
  CString strFitted;
  int nLines = 0;
  for (int nStart = 0; nStart <= m_strPrompt.GetLength(); ++nLines) {
    int nEnd = m_strPrompt.Find("\r\n", nStart);
    if (nEnd < 0) nEnd = m_strPrompt.GetLength();
    if (nLines > 0) strFitted += "\r\n";
    strFitted += FitLine(dc, m_strPrompt.Mid(nStart, nEnd - nStart), rcPrompt.Width());
    nStart = nEnd + 2;
  }
  dc.SelectObject(pOldFont);
  pPrompt->SetWindowText(strFitted);
  // A prompt of more lines than the static holds (an archive and the entry in it)
  // makes the dialog taller by them, the controls below moving down.
  const int nLineHeight = tm.tmHeight > 0 ? tm.tmHeight : 1;
  const int nGrow = nLines * nLineHeight - rcPrompt.Height();
  if (nGrow <= 0) return;
  ScreenToClient(&rcPrompt);
  for (CWnd* pChild = GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT)) {
    CRect rc;
    pChild->GetWindowRect(&rc);
    ScreenToClient(&rc);
    if (pChild == pPrompt) rc.bottom += nGrow;
    else if (rc.top >= rcPrompt.bottom - 1) rc.OffsetRect(0, nGrow);
    else continue;
    pChild->MoveWindow(&rc, FALSE);
  }
  CRect rcWindow;
  GetWindowRect(&rcWindow);
  SetWindowPos(NULL, 0, 0, rcWindow.Width(), rcWindow.Height() + nGrow, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CPasswordDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  FitPrompt();
  CheckDlgButton(IDC_PASSWORD_MASK, theApp.m_settings.m_nPasswordMask ? BST_CHECKED : BST_UNCHECKED);
  ApplyMask();

  m_hTooltip = ::CreateWindowEx(0, TOOLTIPS_CLASS, NULL, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, m_hWnd, NULL, AfxGetInstanceHandle(), NULL);
  // The edit's tip stays this prompt whatever is typed, so that a password is
  // never shown in clear beside the pointer.
  AddTip(IDC_PASSWORD, UiText(IDS_PASSWORD_ENTER));
  AddTip(IDC_PASSWORD_MASK, UiText(IDS_PASSWORD_TIP_MASK));
  AddTip(IDOK, UiText(IDS_PASSWORD_TIP_OK));
  AddTip(IDCANCEL, UiText(IDS_PASSWORD_TIP_CANCEL));

  // Asked from a job's thread while the main window is in front.
  SetForegroundWindow();
  return TRUE;
}

void CPasswordDlg::AddTip(int nID, LPCTSTR lpszText) {
  if (!m_hTooltip) return;
  TOOLINFO ti = {};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = m_hWnd;
  ti.uId = (UINT_PTR)GetDlgItem(nID)->GetSafeHwnd();
  ti.lpszText = const_cast<LPTSTR>(lpszText);
  ::SendMessage(m_hTooltip, TTM_ADDTOOL, 0, (LPARAM)&ti);
}

void CPasswordDlg::ApplyMask() {
  const BOOL bMask = IsDlgButtonChecked(IDC_PASSWORD_MASK) == BST_CHECKED;
  CWnd* pEdit = GetDlgItem(IDC_PASSWORD);
  pEdit->SendMessage(EM_SETPASSWORDCHAR, bMask ? '*' : 0);
  pEdit->Invalidate();
}

void CPasswordDlg::OnMaskClicked() {
  ApplyMask();
  GotoDlgCtrl(GetDlgItem(IDC_PASSWORD));
}

void CPasswordDlg::OnOK() {
  // The mask choice counts even when the caller then refuses the password.
  const int nMask = IsDlgButtonChecked(IDC_PASSWORD_MASK) == BST_CHECKED ? 1 : 0;
  theApp.m_settings.m_nPasswordMask = nMask;
  theApp.m_settings.Save(&CAppSettings::m_nPasswordMask);
  CDialog::OnOK();
}

namespace {
thread_local bool t_bTellingBeforeAskingAgain = false;
}  // namespace

void TellWrongBeforeAskingAgain(const CString& strText) {
  t_bTellingBeforeAskingAgain = true;
  AfxMessageBox(strText, MB_OK);
  t_bTellingBeforeAskingAgain = false;
}

bool IsTellingBeforeAskingAgain() { return t_bTellingBeforeAskingAgain; }
