// The page "拡張" of the compression option sheet: the options of the outside
// archivers RAR, GCA and 7-Zip, and the 7-Zip command text they make. The sheet
// loads the page from the settings before it shows and stores it back on OK.
#pragma once

#include <afxdlgs.h>

#include <vector>

#include "DialogTips.h"
#include "ListFile.h"

class CAppSettings;

class CConfigCompOptEx : public CPropertyPage {
  DECLARE_DYNCREATE(CConfigCompOptEx)
public:
  enum { IDD = 244 };

  CConfigCompOptEx();

  void LoadSettings(const CAppSettings& s);
  void StoreSettings(CAppSettings& s) const;

  // The built-in templates of a format (1 7z, 2 ZIP) followed by the user's.
  static std::vector<CommandTemplate> CommandTemplatesOf(int n7zMode, const CAppSettings& s);
  // The command of the template with its 7z switches, as the page shows it.
  CString Build7zCommand() const;

  short m_nRarLevel;       // 1082, 1-6
  BOOL m_bRarRecovery;     // 1162
  BOOL m_bRarSolid;        // 1161
  BOOL m_bRarPassword;     // 1083: make encrypted archives, never a password
  BOOL m_bRarLock;         // 1164
  BOOL m_bRarMulti;        // 1151
  int m_nRarMultiSize;     // 1154, 1-1024
  short m_nRarMultiUnit;   // 1152, 1 Byte 2 KB 3 MB
  BOOL m_bRarFileNameCrypt;  // 1165
  short m_nGcaMode;        // 1086, 1-3
  BOOL m_bGcaOptimize;     // 1088
  BOOL m_bGcaHeader;       // 1089
  BOOL m_bGcaPassword;     // 1087
  CString m_str7zCommand;  // 1281
  short m_n7zMode;         // 1250, 1 7z 2 ZIP
  short m_n7zMethod7z;     // 1251 in the 7z format, from 1
  short m_n7zMethodZip;    // 1251 in the ZIP format, from 1
  BOOL m_b7zSolid;         // 1253
  BOOL m_b7zPassword;      // 1255
  BOOL m_b7zHeaderEncrypt;   // 1256
  BOOL m_b7zHeaderCompress;  // 1254
  BOOL m_b7zHeaderFullCompress;  // 1261
  BOOL m_b7zThread;        // 1264

  CDialogTips m_tips;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;

  afx_msg void OnFormatChange();
  afx_msg void OnTemplateChange();
  afx_msg void On7zOption();
  afx_msg void OnRarLevelChange();
  afx_msg void OnRarUnitChange();
  afx_msg void OnGcaModeChange();
  afx_msg void OnRarMulti();
  afx_msg void OnRarDetail();
  afx_msg void OnAddCommand();
  afx_msg void OnDestroy();

  DECLARE_MESSAGE_MAP()

private:
  void LoadCommandTemplates();
  void FillTemplates();
  void Rebuild7zCommand();
  void Enable7zOptions();
  void EnableRarMulti();
  short& StoredTemplate() { return m_n7zMode == 1 ? m_n7zMethod7z : m_n7zMethodZip; }

  std::vector<CommandTemplate> m_templates7z;
  std::vector<CommandTemplate> m_templatesZip;
};
