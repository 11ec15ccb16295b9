// The password prompt of the archive readers and writers. The mask check box is the
// user's standing choice ([Setting] PasswordMask), stored when the prompt is answered.
#pragma once

#include <afxwin.h>

#include "resource.h"

class CPasswordDlg : public CDialog {
public:
  enum { IDD = IDD_PASSWORD };

  explicit CPasswordDlg(CWnd* pParent = NULL);

  CString m_strPassword;  // edit IDC_PASSWORD, read back on IDOK
  CString m_strPrompt;    // static IDC_PASSWORD_PROMPT
  HWND m_hTooltip;        // the tips of the edit, the check box and the buttons

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnMaskClicked();

  DECLARE_MESSAGE_MAP()

private:
  // Each line of the prompt fitted to the static's width, and the dialog grown for
  // lines beyond the two it has room for.
  void FitPrompt();
  void AddTip(int nID, LPCTSTR lpszText);
  void ApplyMask();
};

// Tells that the password or key given does not fit, just before it is asked
// again. The run goes on, so this box is no notice of a failure (a drop run
// still ends with 0 when the next answer fits).
void TellWrongBeforeAskingAgain(const CString& strText);
// Whether this thread is showing such a box now.
bool IsTellingBeforeAskingAgain();
