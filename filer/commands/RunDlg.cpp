/*
 * SplitLine splits the typed line into the program and the rest, and both are handed to
 * ShellExecute with the chosen folder as the working folder; a failure keeps the box open on the
 * line. Browse fills the line with a chosen file, quoted when it has blanks so that SplitLine
 * keeps it whole.
 */
#include "commands/RunDlg.h"

#include <afxdlgs.h>
#include <shellapi.h>
#include "UiText.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CRunDlg, CDialog)
ON_BN_CLICKED(IDC_RUN_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CRunDlg::CRunDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

void CRunDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_RUN_LINE, m_strLine);
}

BOOL CRunDlg::SplitLine(const CString& strLine, CString* pProgram, CString* pArguments) {
  const int nLength = strLine.GetLength();
  int i = 0;
  while (i < nLength && (strLine[i] == ' ' || strLine[i] == '\t')) i++;
  // The program's name: quotes group a name with blanks; backslashes are
  // plain, as a path has them.
  CString strProgram;
  BOOL bQuoted = FALSE;
  // Blanks inside quotes stay part of the name, and the quotes themselves are dropped: `  "C:\My
  // Tools\t.exe" -a b` gives the program C:\My Tools\t.exe and the arguments "-a b".
  for (; i < nLength && (bQuoted || (strLine[i] != ' ' && strLine[i] != '\t')); i++) {
    if (strLine[i] == '"')
      bQuoted = !bQuoted;
    else
      strProgram += strLine[i];
  }
  while (i < nLength && (strLine[i] == ' ' || strLine[i] == '\t')) i++;
  *pProgram = strProgram;
  *pArguments = strLine.Mid(i);
  // A blank line, or one holding only a pair of quotes, gives no program and FALSE.
  return !strProgram.IsEmpty();
}

void CRunDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  CString strProgram, strArguments;
  if (!SplitLine(m_strLine, &strProgram, &strArguments)) {
    GotoDlgCtrl(GetDlgItem(IDC_RUN_LINE));
    return;
  }
  // Empty arguments and an empty folder are passed as NULL, so ShellExecute uses its defaults.
  const HINSTANCE hResult = ::ShellExecute(m_hWnd, "open", strProgram,
                                           strArguments.IsEmpty() ? NULL : static_cast<LPCTSTR>(strArguments),
                                           m_strFolder.IsEmpty() ? NULL : static_cast<LPCTSTR>(m_strFolder),
                                           SW_SHOWNORMAL);
  // Results of 32 and below are ShellExecute's failures.
  if (reinterpret_cast<INT_PTR>(hResult) <= 32) {
    CString strText;
    strText.Format(UiTextPtr(IDS_FILER_RUN_CANNOT_OPEN), static_cast<LPCTSTR>(strProgram));
    MessageBox(strText, UiTextPtr(IDS_FILER_RUN_CAPTION), MB_OK | MB_ICONEXCLAMATION);
    GotoDlgCtrl(GetDlgItem(IDC_RUN_LINE));
    return;
  }
  EndDialog(IDOK);
}

void CRunDlg::OnBrowse() {
  CFileDialog dlg(TRUE, NULL, NULL, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, UiTextPtr(IDS_FILER_RUN_FILTER_ALL_FILES), this);
  // The initial folder points into m_strFolder, which outlives the modal call.
  if (!m_strFolder.IsEmpty()) dlg.m_ofn.lpstrInitialDir = m_strFolder;
  if (dlg.DoModal() != IDOK) return;
  CString strPath = dlg.GetPathName();
  // A chosen path with blanks stays one name on the line.
  if (strPath.FindOneOf(" \t") >= 0) strPath = "\"" + strPath + "\"";
  SetDlgItemText(IDC_RUN_LINE, strPath);
  GotoDlgCtrl(GetDlgItem(IDC_RUN_LINE));
}
