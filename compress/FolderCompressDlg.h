// The folder-compress options dialog: the nine archive formats, one archive of
// the current folder or one per subfolder.
#pragma once

#include "CompressDlgBase.h"
#include "resource.h"

class CFolderCompressDlg : public CCompressDlgBase {
public:
  enum { IDD = IDD_FOLDER_COMPRESS };

  explicit CFolderCompressDlg(CWnd* pParent = NULL);

  int m_nFileCount;    // files of the file list, for the caption
  int m_nFolderCount;  // subfolders of the current folder, for the caption

protected:
  CFolderCompressDlg(UINT nIDTemplate, CWnd* pParent);

  void DoDataExchange(CDataExchange* pDX) override;

  CString MakeCaption() const override;
  HistoryList& History() const override;
  void AddToHistory(const CString& strFolder) override;
  CString SamePathFolder() const override;
  void AddOwnTips() override;
  BOOL DisablesNameAtStart() const override;
  BOOL ChecksName() const override;
  void OnFormatChange() override;
  void UpdateFormatControls(int nType) override;
  void OnEachMode() override;
  void StoreSettings() override;
  void WriteSettings() override;
  void UpdateMenuCaption() override;

  // "<folders>個のﾌｫﾙﾀﾞ <files>個のﾌｧｲﾙ 合計<count>個のﾌｧｲﾙを圧縮" after the prefix.
  CString CountCaption(LPCTSTR lpszPrefix) const;

  DECLARE_MESSAGE_MAP()
};
