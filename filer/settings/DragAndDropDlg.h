// The settings page "Drag＆Drop": what a drop on the program file does, either
// extract the dropped archives and compress the dropped folders with this page's
// destinations and options, or start the filer with the dropped items selected.
// The owner presets the members before the window exists and takes them back
// after the settings dialog's OK; the two destinations follow the combo texts.
#pragma once

#include <afxwin.h>

#include "CompressOptionSheet.h"
#include "DialogTips.h"
#include "SettingsPageKey.h"
#include "resource.h"

class CAppSettings;

class CDragAndDropDlg : public CDialog, public CSettingsPageCheck, public CCompressFormatOwner {
  DECLARE_DYNCREATE(CDragAndDropDlg)
public:
  enum { IDD = IDD_DRAG_AND_DROP };
  enum { FORMAT_COUNT = 9 };

  CDragAndDropDlg();

  // The labels of the format list for the settings' archiver flags and 7z mode.
  static void BuildFormatLabels(const CAppSettings& s, CString labels[FORMAT_COUNT]);

  CDialogTips m_tooltip;
  int m_nUnCompDADPathCount = 0;
  CString m_strMakeFolder;
  short m_nMode = 0;
  int m_nCompDADPathCount = 0;
  short m_nCompressType = 1;
  CString m_strMakeFolderCompress;
  CComboBox m_cmbFormat;        // 1021
  CComboBox m_cmbCompressDest;  // 1273
  CComboBox m_cmbExtractDest;   // 1272
  int m_bSamePath = 0;
  int m_bAfterOpen = 0;
  int m_bAutoFolder = 0;
  int m_bAfterOpenCompress = 0;
  int m_bSamePathCompress = 0;
  int m_bNonCompress = 0;

  BOOL CheckBeforeSettingsOK() override;
  // After the option sheet's OK: the ninth label may have changed with the 7z mode.
  void RebuildFormatList() override;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;

  afx_msg void OnModeExtractCompress();
  afx_msg void OnModeSelectAndStart();
  afx_msg void OnBrowseExtractDest();
  afx_msg void OnSamePath();
  afx_msg void OnSamePathCompress();
  afx_msg void OnCompressOption();
  afx_msg void OnBrowseCompressDest();
  afx_msg void OnFormatSelChange();
  afx_msg void OnCompressDestEditChange();
  afx_msg void OnExtractDestEditChange();
  afx_msg void OnExtractDestSelChange();
  afx_msg void OnCompressDestSelChange();

  DECLARE_MESSAGE_MAP()

private:
  void FillFormatList();
  void EnableModeControls(BOOL bEnable);
};
