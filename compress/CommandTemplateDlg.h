// The command-template dialogs of the 7z format (220) and of ZIP archives made by
// the 7z program (221): template buttons fill a name and a command, the list
// keeps the user's templates, and OK writes them to their list file.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include "DialogTips.h"

class CAppSettings;

struct CommandButton {
  int nID;
  const char* pszName;
  const char* pszCommand;
  const char* pszHint;
  UINT nTip;
};

class CCommandTemplateDlg : public CDialog {
public:
  CCommandTemplateDlg(UINT nIDTemplate, const CommandButton* pButtons, int nButtons, CAppSettings* pSettings,
                      BOOL bZip, CWnd* pParent);

  CString m_strName;
  CString m_strCommand;
  CString m_strHint;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnMoveUp();
  afx_msg void OnMoveDown();
  afx_msg void OnEditChange();

  DECLARE_MESSAGE_MAP()

private:
  void OnTemplateButton(const CommandButton& button);
  int AddRow(int nRow, const CString& strName, const CString& strCommand);
  CString RowText(int nRow, int nColumn);

  const CommandButton* m_pButtons;
  int m_nButtons;
  CAppSettings* m_pSettings;
  BOOL m_bZip;
  CDialogTips m_tips;
  CListCtrl m_list;
};

class CAdd7zCommandDlg : public CCommandTemplateDlg {
public:
  enum { IDD = 220 };
  explicit CAdd7zCommandDlg(CAppSettings* pSettings, CWnd* pParent = NULL);
};

class CAddZipCommandDlg : public CCommandTemplateDlg {
public:
  enum { IDD = 221 };
  explicit CAddZipCommandDlg(CAppSettings* pSettings, CWnd* pParent = NULL);
};
