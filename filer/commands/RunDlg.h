// The File menu's run box: a program started, or a folder, document or
// address opened, by the line typed. The line is a command line: its first
// word (quotes group) names what to start and the rest are the program's
// arguments, split as a command line and handed over one by one; no shell
// ever reads the line.
#pragma once

#include <afxwin.h>

#include "resource.h"

class CRunDlg : public CDialog {
public:
  enum { IDD = IDD_RUN };
  explicit CRunDlg(CWnd* pParent = NULL);

  // The program and the rest of the line after it (blanks before it
  // dropped); FALSE for a line with nothing to start.
  static BOOL SplitLine(const CString& strLine, CString* pProgram, CString* pArguments);

  CString m_strLine;
  // The started program's working folder, with its trailing '\'; this
  // program's own stays as it is.
  CString m_strFolder;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg void OnBrowse();
  DECLARE_MESSAGE_MAP()
};
