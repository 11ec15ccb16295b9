// The single-extract options dialog: the extract dialog for selected entries, with
// the check that drops the entries' folders.
#pragma once

#include "UnCompressDlg.h"
#include "resource.h"

class CUnitUnCompressDlg : public CUnCompressDlg {
public:
  enum { IDD = IDD_UNIT_UNCOMPRESS };

  explicit CUnitUnCompressDlg(CWnd* pParent = NULL);

  int m_bNotFolder;  // check IDC_NOT_FOLDER; m_nCount counts the selected entries
  // The shown archive's format keeps the folders of what it extracts (GCA, 7z).
  BOOL m_bKeepsFolders = FALSE;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  CString MakeCaption() const override;
  HistoryList& History() const override;
  void AddToHistory(const CString& strFolder) override;
  void StoreChecks() override;
  void WriteChecks() override;
  BOOL TakesChecksBeforeBrowse() const override { return TRUE; }

  DECLARE_MESSAGE_MAP()
};
