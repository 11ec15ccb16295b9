// The settings page "Tempﾌｫﾙﾀﾞ": the folder under which the program keeps its
// work folder, or the system's temporary folder. The owner presets the folder,
// the system-folder box and the history count and takes them back after OK.
#pragma once

#include <afxwin.h>

#include "DialogTips.h"
#include "SettingsPageKey.h"
#include "resource.h"

class CTempFolderDlg : public CDialog, public CSettingsPageCheck {
  DECLARE_DYNCREATE(CTempFolderDlg)
public:
  enum { IDD = IDD_TEMP_FOLDER };

  CTempFolderDlg();

  CDialogTips m_tooltip;
  int m_nTempPathCount = 0;
  CString m_strMakeTempPath;
  CComboBox m_cmbFolder;  // 1272
  int m_bTempPathOS = 0;  // 1036

  BOOL CheckBeforeSettingsOK() override;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;

  afx_msg void OnUseSystemTemp();
  afx_msg void OnBrowse();
  afx_msg void OnFolderEditChange();
  afx_msg void OnFolderSelChange();

  DECLARE_MESSAGE_MAP()
};
