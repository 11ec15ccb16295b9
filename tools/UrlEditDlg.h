// The dialog that adds and organises the URL shortcuts (279) and chooses the
// browser they open in.
#pragma once

#include "ListEditDlg.h"
#include "resource.h"

class CAppSettings;

class CUrlEditDlg : public CListEditDlg {
public:
  enum { IDD = IDD_URL_EDIT };

  // pImages: the main image list, whose image 83 marks a URL.
  CUrlEditDlg(CAppSettings* pSettings, CImageList* pImages, CWnd* pParent = NULL);

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnUseIE();
  afx_msg void OnBrowse();
  afx_msg void OnAdd();
  afx_msg void OnEditChange(UINT nID);
  DECLARE_MESSAGE_MAP()

private:
  void EnableBrowserPath();
  CAppSettings* m_pSettings;
  BOOL m_bIEOn;
};
