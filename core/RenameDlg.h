// The rename box: the current name shown read-only, the new name typed below it.
#pragma once

#include <afxwin.h>

#include "resource.h"

class CRenameDlg : public CDialog {
public:
  enum { IDD = IDD_RENAME };

  explicit CRenameDlg(CWnd* pParent = NULL);

  // The caption and labels speak of a folder, or of a file or folder.
  void SetFolderMode();
  void SetItemMode();

  CString m_strNewName;      // edit IDC_NEW_NAME; on IDOK never empty
  CString m_strCurrentName;  // read-only edit IDC_CURRENT_NAME
  short m_nMode;             // 0 file, 1 folder, 2 file or folder
  // The folder the item lies in, with its '\\'; when set, a new name that
  // another item there already answers to is refused and the box stays open.
  CString m_strFolder;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
};
