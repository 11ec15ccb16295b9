// The same-name question: may the file being created replace the one already there?
#pragma once

#include <afxwin.h>

#include "resource.h"

class CSameNameDlg : public CDialog {
public:
  enum { IDD = IDD_SAME_NAME };

  explicit CSameNameDlg(CWnd* pParent = NULL);

  // One of the SameNameResult answers 1-6: 1 overwrite, 2 overwrite all, 3 rename,
  // 4 skip, 5 skip all, 6 cancel.
  INT_PTR DoModal() override;

  CString m_strText;  // shown under the question: "->" and the clashing name
  // A window the question stands beside rather than over (the progress window
  // of the run that asks), or NULL.
  HWND m_hBeside = NULL;

protected:
  BOOL OnInitDialog() override;
  void StandBeside(HWND hWnd);
  // Enter presses はい; Esc and the close button cancel, never overwrite.
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnOverwrite();
  afx_msg void OnOverwriteAll();
  afx_msg void OnRename();
  afx_msg void OnSkip();
  afx_msg void OnSkipAll();
  afx_msg void OnCancelAll();

  DECLARE_MESSAGE_MAP()
};
