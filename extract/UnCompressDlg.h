// The extract options dialog: destination with its history, the same-folder,
// automatic-folder and open-after checks, and an Apply button that stores and
// writes them at once. The runner presets the checks and the count and reads the
// folder and the checks back after OK; the single-extract dialog builds on it.
#pragma once

#include <afxwin.h>

#include "DialogTips.h"
#include "resource.h"

struct HistoryList;

class CUnCompressDlg : public CDialog {
public:
  enum { IDD = IDD_UNCOMPRESS };

  explicit CUnCompressDlg(CWnd* pParent = NULL);

  CString m_strFolder;  // the destination with its trailing backslash, after OK or Apply
  int m_bSamePath;      // check IDC_SAME_PATH
  int m_bAutoFolder;    // check IDC_AUTO_FOLDER
  int m_bAfterOpen;     // check IDC_AFTER_OPEN
  int m_nCount;         // archives to extract, for the caption
  CString m_strCurFolder;  // the filer's current folder, where the same-folder check puts the files

  CComboBox m_cbFolder;  // IDC_FOLDER
  CDialogTips m_tips;

protected:
  CUnCompressDlg(UINT nIDTemplate, CWnd* pParent);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  afx_msg void OnSamePath();
  afx_msg void OnBrowse();
  afx_msg void OnApply();
  afx_msg void OnFolderEditChange();
  afx_msg void OnFolderSelChange();

  // What the single-extract dialog does its own way.
  virtual CString MakeCaption() const;
  virtual HistoryList& History() const;
  virtual void AddToHistory(const CString& strFolder);
  // The checks into the settings record and their keys into the INI file.
  virtual void StoreChecks();
  virtual void WriteChecks();
  // The extract dialog takes the checks after the browse box, the single-extract
  // dialog before it opens.
  virtual BOOL TakesChecksBeforeBrowse() const { return FALSE; }

  BOOL m_bCentre;  // the extract dialog opens in the middle of the desktop

  DECLARE_MESSAGE_MAP()
};
