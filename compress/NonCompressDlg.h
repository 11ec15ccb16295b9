// The non-compress page "圧縮詳細" of the settings dialog: the patterns of the
// files that are stored without compression. It edits a copy of the list (each
// pattern followed by '/'), which the settings dialog takes back on OK.
#pragma once

#include <afxwin.h>

#include "DialogTips.h"
#include "resource.h"

class CNonCompressDlg : public CDialog {
  DECLARE_DYNCREATE(CNonCompressDlg)
public:
  enum { IDD = IDD_NON_COMPRESS };

  CNonCompressDlg();

  CString m_strList;
  CComboBox m_cbList;  // IDC_PATTERN_LIST, simple: edit field over an open list
  CDialogTips m_tips;

  // Shows the list's patterns; a text after the last '/' is no pattern.
  void FillList();

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;

  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnUp();
  afx_msg void OnDown();

  DECLARE_MESSAGE_MAP()

private:
  void SwapWithNeighbour(int nStep);
};
