// The sort page "ﾌｧｲﾙｿｰﾄ" of the settings dialog: whether the name and extension
// sorts ignore letter case, and which way each of the four sort buttons orders
// first. The settings dialog presets the members before the window exists and
// takes them back on OK.
#pragma once

#include <afxwin.h>

#include "DialogTips.h"
#include "resource.h"

class CAppSettings;

class CSortDlg : public CDialog {
  DECLARE_DYNCREATE(CSortDlg)
public:
  enum { IDD = IDD_SORT_PAGE };

  CSortDlg();

  CDialogTips m_tooltip;
  short m_nFileOrder;    // 1 ascending first, any other value descending first
  short m_nExtOrder;     // the same
  short m_nSizeOrder;    // 1 smallest first, else largest first
  short m_nModifyOrder;  // 1 oldest first, else newest first
  BOOL m_bNotLs;         // check IDC_SORT_NOT_LS: case is ignored
  BOOL m_bNotLsExt;      // check IDC_SORT_NOT_LS_EXT: ... in the extension sort
  BOOL m_bNotLsFile;     // check IDC_SORT_NOT_LS_FILE: ... in the name sort

  void LoadSettings(const CAppSettings& s);
  // Takes the values back into the record and writes section "Sort".
  void SaveSettings(CAppSettings& s) const;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;

  afx_msg void OnIgnoreCase();
  afx_msg void OnOrderRadio(UINT nID);

  DECLARE_MESSAGE_MAP()
};
