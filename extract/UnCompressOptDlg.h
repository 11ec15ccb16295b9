// The extraction page of the settings dialog: when the automatic folder is left
// out, what is cut from its name, and which folders open after extraction. The
// settings dialog presets the members before the page's window exists and reads
// them back (UpdateData) when it closes with OK.
#pragma once

#include <afxwin.h>

#include "DialogTips.h"
#include "resource.h"

class CUnCompressOptDlg : public CDialog {
  DECLARE_DYNCREATE(CUnCompressOptDlg)
public:
  enum { IDD = IDD_UNCOMPRESS_OPT };

  CUnCompressOptDlg();

  int m_bOneFile;          // IDC_ONE_FILE
  int m_bOneFolder;        // IDC_ONE_FOLDER
  int m_bOneFolderCheck;   // IDC_ONE_FOLDER_CHECK
  int m_bMultiCommon;      // IDC_MULTI_COMMON
  int m_bTailDegit;        // IDC_TAIL_DEGIT
  int m_bTailChar;         // IDC_TAIL_CHAR
  CString m_strDeleteChar;  // IDC_DELETE_CHAR

  CDialogTips m_tips;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // Enter and Esc close the settings dialog as its OK and Cancel would.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  afx_msg void OnOneFolderCheck();
  afx_msg void OnTailChar();
  afx_msg void OnDeleteCharChange();

  DECLARE_MESSAGE_MAP()

private:
  void EnableDependents();
};
