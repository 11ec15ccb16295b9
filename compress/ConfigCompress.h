// The page "圧縮/解凍" of the extended settings: where the RAR, GCA and 7-Zip
// programs are. A path counts as set when it names an executable file of the
// kind's program names; OK looks for a program not set on PATH.
#pragma once

#include <afxdlgs.h>

#include "DialogTips.h"

class CAppSettings;

class CConfigCompress : public CPropertyPage {
public:
  enum { IDD = 242 };
  enum Kind { kRar, kGca, k7z };

  CConfigCompress();

  void LoadSettings(const CAppSettings& s);
  // The paths and the flags of the programs found.
  void StoreSettings(CAppSettings& s) const;

  // Whether the path names the kind's program: "rar"; any program for GCA;
  // "7zz", "7za" or "7z"; an executable file in each case.
  static BOOL CheckArchiverPath(Kind kind, const CString& strPath);

  CString m_strRarPath;
  CString m_strGcacPath;
  CString m_str7zPath;
  BOOL m_bRar;
  BOOL m_bGca;
  BOOL m_b7z;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override;
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnBrowseRar();
  afx_msg void OnBrowseGcac();
  afx_msg void OnBrowse7z();
  afx_msg void OnPathChange();
  afx_msg void OnOpenDownloadPage(UINT nID);

  DECLARE_MESSAGE_MAP()

private:
  void CheckAll();
  void Browse(int nEditID, LPCTSTR lpszFilter);

  CFont m_linkFont;
  CDialogTips m_tips;
};
