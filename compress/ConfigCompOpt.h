// The standard page "標準" of the compression option sheet: the options of the
// writers of the program itself. The sheet presets the members and reads them back
// after OK; the page refuses values outside their ranges when it is left.
#pragma once

#include <afxdlgs.h>

#include "DialogTips.h"
#include "resource.h"

class CConfigCompOpt : public CPropertyPage {
  DECLARE_DYNCREATE(CConfigCompOpt)
public:
  enum { IDD = IDD_CONFIG_COMP_OPT };

  CConfigCompOpt();

  CWnd m_spinGZipLevel;   // 1070
  CWnd m_spinBZip2Block;  // 1160
  CWnd m_spinLzhHeader;   // 1149
  CWnd m_spinZipLevel;    // 1065
  CWnd m_spinLzxLevel;    // 1069

  short m_nBZip2Block;  // edit 1159, 1-9 (100 KB units)
  short m_nGZipLevel;   // edit 1064, 1-9
  short m_nLzhHeader;   // edit 1148, 0-2
  UINT m_nLzxLevel;     // edit 1068, 15-21
  UINT m_nZipLevel;     // edit 1063, 0-9
  BOOL m_bZipPassword;  // check 1073: make encrypted archives, never a password
  short m_nLzhLevel;    // radios 1146 (1) and 1145 (2)
  short m_nCabKind;     // radios 1067 (1), 1066 (2) and 1144 (3)

  CDialogTips m_tips;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;

  afx_msg void OnCabLzx();
  afx_msg void OnCabMszip();
  afx_msg void OnCabNone();
  afx_msg void OnLzh5();
  afx_msg void OnLzh0();

  DECLARE_MESSAGE_MAP()

private:
  void EnableLzxLevel(BOOL bEnable);
};
