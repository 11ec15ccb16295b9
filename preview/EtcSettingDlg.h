// The read-size page "ﾌｧｲﾙ読込" of the settings dialog: how many KB of a file are
// read to identify it, to show it as text and to show it in the hex dump, each
// 1..1024. The settings dialog presets the members before the window exists,
// validates the page (UpdateData) on OK and takes the sizes back.
#pragma once

#include <afxwin.h>

#include "DialogTips.h"
#include "resource.h"

class CAppSettings;

class CEtcSettingDlg : public CDialog {
  DECLARE_DYNCREATE(CEtcSettingDlg)
public:
  enum { IDD = IDD_ETC_SETTING };
  enum { MIN_SIZE = 1, MAX_SIZE = 1024 };

  CEtcSettingDlg();

  CDialogTips m_tooltip;
  CWnd m_spinBinary;    // IDC_SPIN_BINARY_READ_SIZE
  CWnd m_spinText;      // IDC_SPIN_TEXT_READ_SIZE
  CWnd m_spinFileType;  // IDC_SPIN_FILE_TYPE_SIZE
  int m_nFileTypeSize;    // KB, edit IDC_FILE_TYPE_SIZE
  int m_nTextReadSize;    // KB, edit IDC_TEXT_READ_SIZE
  int m_nBinaryReadSize;  // KB, edit IDC_BINARY_READ_SIZE

  void LoadSettings(const CAppSettings& s);
  // Takes the sizes back into the record and writes section "Buffer".
  void SaveSettings(CAppSettings& s) const;
  // Whether all three sizes lie in MIN_SIZE..MAX_SIZE.
  BOOL SizesInRange() const;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;

  afx_msg void OnSizeEditChange(UINT nID);

  DECLARE_MESSAGE_MAP()
};
