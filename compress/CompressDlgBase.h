// What the file, folder and two-pane compress dialogs share: destination with its
// history, archive name, format list, the flags of their INI section, Apply, and
// the option sheet. The runner presets the public members and reads them back
// after OK; each dialog supplies its texts, its section and its format rules.
#pragma once

#include <afxwin.h>

#include "CompressOptionSheet.h"
#include "DialogTips.h"

struct HistoryList;
class CCompressFormats;

class CCompressDlgBase : public CDialog, public CCompressFormatOwner {
public:
  CString m_strBaseName;     // the name the default archive name is made from
  CString m_strFolder;       // destination; its trailing backslash added by OK and Apply
  CString m_strArchiveName;  // edit IDC_ARCHIVE_NAME
  short m_nType;             // format: the file order (145) or the folder order (148, 317)
  int m_nCount;              // names the job gets
  CString m_strCurFolder;    // the filer's current folder, which the same-folder check is about
  int m_bSamePath;           // IDC_SAME_PATH
  int m_bEachMode;           // IDC_EACH_MODE (145, 148)
  int m_bAutoFolder;         // IDC_AUTO_FOLDER (145, 317)
  int m_bAfterOpen;          // IDC_AFTER_OPEN
  int m_bNonCompress;        // IDC_NON_COMPRESS

  CComboBox m_cbFolder;  // IDC_FOLDER
  CEdit m_edName;        // IDC_ARCHIVE_NAME
  CComboBox m_cbFormat;  // IDC_FORMAT
  CButton m_btnBrowse;   // IDC_BROWSE
  CDialogTips m_tips;

  void RebuildFormatList() override;

protected:
  CCompressDlgBase(UINT nIDTemplate, int nFormatCount, CWnd* pParent);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // Refuses an empty destination and an unusable name or type for OK and Apply.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  afx_msg void OnBrowse();
  afx_msg void OnSamePathClicked();
  afx_msg void OnEachModeClicked();
  afx_msg void OnCompressOption();
  afx_msg void OnApply();
  afx_msg void OnFormatChangeSelected();
  afx_msg void OnNameChange();
  afx_msg void OnFolderEditChange();
  afx_msg void OnFolderSelChange();

  // ---- What each dialog does its own way ----
  virtual CString MakeCaption() const = 0;
  virtual HistoryList& History() const = 0;
  virtual void AddToHistory(const CString& strFolder) = 0;
  // The folder that "same folder" means, and the one its tip shows.
  virtual CString SamePathFolder() const;
  virtual CString SamePathTip() const;
  virtual void AddOwnTips() = 0;
  virtual BOOL DisablesNameAtStart() const = 0;
  // Whether OK and Apply give the name the format's extension and check it.
  virtual BOOL ChecksName() const = 0;
  virtual void OnFormatChange() = 0;
  virtual void UpdateFormatControls(int nType) = 0;
  virtual void OnEachMode() {}
  // The members into the settings record, and the section into the INI file.
  virtual void StoreSettings() = 0;
  virtual void WriteSettings() = 0;
  virtual void UpdateMenuCaption() = 0;

  // ---- Helpers for the dialogs ----
  int SelectedType() const { return m_cbFormat.GetCurSel() + 1; }
  BOOL IsEachModeChecked() const;
  CString Extension(int nType) const;
  CString MenuTag(int nType) const;
  // Shows a text in the name edit and disables it (the per-item runs name their
  // archives themselves).
  void ShowPerItemName(LPCTSTR lpszText);
  void SetArchiveName(const CString& strName);
  CString CurrentFolderParent() const;

  int m_nFormatCount;

  DECLARE_MESSAGE_MAP()
};
