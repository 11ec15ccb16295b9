// The GCA password prompt: a typed password or a key file for a GCA archive. The GCA
// reader shows it when a header cannot be read without a credential, the GCA writer
// before it runs the outside archiver; the callers check what was given.
#pragma once

#include <afxwin.h>

#include "DialogTips.h"

class CGcaPasswordDlg : public CDialog {
public:
  enum { kPassword = 1, kKeyFile = 2 };

  explicit CGcaPasswordDlg(CWnd* pParent = NULL);

  short m_nKind;          // kPassword or kKeyFile, read back on IDOK
  CString m_strKeyFile;   // edit IDC_GCA_KEYFILE
  CString m_strPrompt;    // static IDC_GCA_PROMPT
  CString m_strPassword;  // edit IDC_GCA_PASSWORD

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnPasswordMode();
  afx_msg void OnKeyFileMode();
  afx_msg void OnMaskClicked();
  afx_msg void OnBrowseKeyFile();
  afx_msg void OnKeyFileChanged();

  DECLARE_MESSAGE_MAP()

public:
  CDialogTips m_tips;  // the key file's tip shows its whole path

private:
  void SetMode(short nKind);
};
