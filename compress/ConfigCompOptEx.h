// The page "拡張" of the compression option sheet: the options of the outside
// archivers RAR, GCA and 7-Zip, and the 7-Zip command text they make. The sheet
// loads the page from the settings before it shows and stores it back on OK.
#pragma once

#include <afxdlgs.h>

#include <vector>

#include "DialogTips.h"
#include "ListFile.h"
#include "resource.h"

class CAppSettings;

class CConfigCompOptEx : public CPropertyPage {
  DECLARE_DYNCREATE(CConfigCompOptEx)
public:
  enum { IDD = IDD_CONFIG_COMP_OPT_EX };

  CConfigCompOptEx();

  void LoadSettings(const CAppSettings& s);
  void StoreSettings(CAppSettings& s) const;

  // The built-in templates of a format (1 7z, 2 ZIP) followed by the user's.
  static std::vector<CommandTemplate> CommandTemplatesOf(int n7zMode, const CAppSettings& s);
  // The command of the template with its 7z switches, as the page shows it.
  CString Build7zCommand() const;

  short m_nRarLevel;       // IDC_RAR_LEVEL, 1-6
  BOOL m_bRarRecovery;     // IDC_RAR_RECOVERY
  BOOL m_bRarSolid;        // IDC_RAR_SOLID
  BOOL m_bRarPassword;     // IDC_RAR_PASSWORD: make encrypted archives, never a password
  BOOL m_bRarLock;         // IDC_RAR_LOCK
  BOOL m_bRarMulti;        // IDC_RAR_MULTI
  int m_nRarMultiSize;     // IDC_RAR_SIZE, 1-1024
  short m_nRarMultiUnit;   // IDC_RAR_UNIT, 1 Byte 2 KB 3 MB
  BOOL m_bRarFileNameCrypt;  // IDC_RAR_NAME_CRYPT
  short m_nGcaMode;        // IDC_GCA_MODE, 1-3
  BOOL m_bGcaOptimize;     // IDC_GCA_OPTIMIZE
  BOOL m_bGcaHeader;       // IDC_GCA_HEADER
  BOOL m_bGcaPassword;     // IDC_GCA_ENCRYPT
  CString m_str7zCommand;  // IDC_7Z_COMMAND
  short m_n7zMode;         // IDC_7Z_FORMAT, 1 7z 2 ZIP
  short m_n7zMethod7z;     // IDC_7Z_TEMPLATE in the 7z format, from 1
  short m_n7zMethodZip;    // IDC_7Z_TEMPLATE in the ZIP format, from 1
  BOOL m_b7zSolid;         // IDC_7Z_SOLID
  BOOL m_b7zPassword;      // IDC_7Z_PASSWORD
  BOOL m_b7zHeaderEncrypt;   // IDC_7Z_HEADER_ENCRYPT
  BOOL m_b7zHeaderCompress;  // IDC_7Z_HEADER_COMPRESS
  BOOL m_b7zHeaderFullCompress;  // IDC_7Z_HEADER_FULL
  BOOL m_b7zThread;        // IDC_7Z_THREAD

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
