// The compress options dialog of the two-pane filer: the nine archive formats and
// one archive of the active pane's selection, files and folders.
#pragma once

#include "FolderCompressDlg.h"
#include "resource.h"

class CItemCompressDlg : public CFolderCompressDlg {
public:
  enum { IDD = IDD_ITEM_COMPRESS };

  explicit CItemCompressDlg(CWnd* pParent = NULL);

protected:
  void DoDataExchange(CDataExchange* pDX) override;

  CString MakeCaption() const override;
  HistoryList& History() const override;
  void AddToHistory(const CString& strFolder) override;
  CString SamePathFolder() const override;
  void AddOwnTips() override;
  BOOL DisablesNameAtStart() const override { return FALSE; }
  BOOL ChecksName() const override { return TRUE; }
  void OnFormatChange() override;
  void UpdateFormatControls(int nType) override;
  void OnEachMode() override {}
  void StoreSettings() override;
  void WriteSettings() override;
  void UpdateMenuCaption() override;

  void UpdateArchiveName(int nType);

  DECLARE_MESSAGE_MAP()
};
