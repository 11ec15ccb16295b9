// The settings page "任意設定先": the six fixed destinations the "設定先に～"
// popup commands use without asking, each with its own history. The owner
// presets the strings and the history counts and takes them back after OK.
#pragma once

#include <afxwin.h>

#include "DialogTips.h"
#include "SettingsPageKey.h"
#include "resource.h"

struct HistoryList;
class CAppSettings;

class CDefOutputDlg : public CDialog, public CSettingsPageCheck {
  DECLARE_DYNCREATE(CDefOutputDlg)
public:
  enum { IDD = IDD_DEF_OUTPUT };
  enum { ROW_COUNT = 6 };

  CDefOutputDlg();

  // One destination of the page, in the order of the page, top to bottom.
  struct Row {
    int nCombo;
    int nBrowse;
    CString CDefOutputDlg::*pFolder;
    int CDefOutputDlg::*pCount;
    HistoryList CAppSettings::*pHistory;
    UINT nBrowseTitle;
    UINT nEmptyMessage;
  };
  static const Row kRows[ROW_COUNT];

  CDialogTips m_tooltip;
  int m_nFolderCompDefPathCount = 0;
  int m_nItemCompDefPathCount = 0;
  int m_nCompDefPathCount = 0;
  int m_nUnCompDefPathCount = 0;
  int m_nUnitUnCompDefPathCount = 0;
  int m_nDivideDefPathCount = 0;
  CString m_strFolderCompress;
  CString m_strItemCompress;
  CString m_strUnCompress;
  CString m_strUnUnitCompress;
  CString m_strCompress;
  CString m_strDivide;
  CComboBox m_cmbItemCompress;    // 1278
  CComboBox m_cmbFolderCompress;  // 1277
  CComboBox m_cmbUnUnitCompress;  // 1275
  CComboBox m_cmbUnCompress;      // 1274
  CComboBox m_cmbDivide;          // 1276
  CComboBox m_cmbCompress;        // 1273

  BOOL CheckBeforeSettingsOK() override;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;

  afx_msg void OnBrowse(UINT nID);
  afx_msg void OnDestEditChange(UINT nID);
  afx_msg void OnDestSelChange(UINT nID);

  DECLARE_MESSAGE_MAP()

private:
  CComboBox& Combo(int nID);
  const Row* RowOf(UINT nID) const;
};
