// The file-compress options dialog: the fifteen formats, one archive or one per
// file, the folder inside the archive.
#pragma once

#include "CompressDlgBase.h"
#include "resource.h"

class CFileCompressDlg : public CCompressDlgBase {
public:
  enum { IDD = IDD_FILE_COMPRESS };

  explicit CFileCompressDlg(CWnd* pParent = NULL);

protected:
  void DoDataExchange(CDataExchange* pDX) override;

  CString MakeCaption() const override;
  HistoryList& History() const override;
  void AddToHistory(const CString& strFolder) override;
  CString SamePathTip() const override;
  void AddOwnTips() override;
  BOOL DisablesNameAtStart() const override;
  BOOL ChecksName() const override;
  void OnFormatChange() override;
  void UpdateFormatControls(int nType) override;
  void OnEachMode() override;
  void StoreSettings() override;
  void WriteSettings() override;
  void UpdateMenuCaption() override;

  void UpdateArchiveName(int nType);

  DECLARE_MESSAGE_MAP()
};
