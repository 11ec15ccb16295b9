// The same-name question: may the file being created replace the one already there?
// Until the dialog itself arrives with the window system, the question is answered
// the way every headless question is: with the answer that loses no data.
#pragma once

#include <afx.h>

class CWnd;

class CSameNameDlg {
public:
  explicit CSameNameDlg(CWnd* pParent = NULL);

  // One of the SameNameResult answers 1-6.
  int DoModal();

  CString m_strText;  // shown under the question: "->" and the clashing name
};
