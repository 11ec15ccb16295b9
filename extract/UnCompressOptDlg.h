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

  int m_bOneFile;          // 1266
  int m_bOneFolder;        // 1265
  int m_bOneFolderCheck;   // 1268
  int m_bMultiCommon;      // 1379
  int m_bTailDegit;        // 1380
  int m_bTailChar;         // 1381
  CString m_strDeleteChar;  // 1382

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
