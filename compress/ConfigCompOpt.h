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

  CWnd m_spinGZipLevel;   // IDC_SPIN_GZIP_LEVEL
  CWnd m_spinBZip2Block;  // IDC_SPIN_BZIP2_BLOCK
  CWnd m_spinLzhHeader;   // IDC_SPIN_LZH_HEADER
  CWnd m_spinZipLevel;    // IDC_SPIN_ZIP_LEVEL
  CWnd m_spinLzxLevel;    // IDC_SPIN_LZX_LEVEL

  short m_nBZip2Block;  // edit IDC_BZIP2_BLOCK, 1-9 (100 KB units)
  short m_nGZipLevel;   // edit IDC_GZIP_LEVEL, 1-9
  short m_nLzhHeader;   // edit IDC_LZH_HEADER, 0-2
  UINT m_nLzxLevel;     // edit IDC_LZX_LEVEL, 15-21
  UINT m_nZipLevel;     // edit IDC_ZIP_LEVEL, 0-9
  BOOL m_bZipPassword;  // check IDC_ZIP_PASSWORD: make encrypted archives, never a password
  short m_nLzhLevel;    // radios IDC_LZH0 (1) and IDC_LZH5 (2)
  short m_nCabKind;     // radios IDC_CAB_LZX (1), IDC_CAB_MSZIP (2) and IDC_CAB_NONE (3)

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
