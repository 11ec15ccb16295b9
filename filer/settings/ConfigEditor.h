// The page "開く" of the extended settings: up to three outside programs that
// the popup menu "開く" offers for the selected file, each with a menu name, and
// whether Notepad leaves that menu. A program counts as set when its file can be
// opened for reading. The sheet runner presets the members and takes them back.
#pragma once

#include <afxdlgs.h>

#include "DialogTips.h"
#include "resource.h"

class CConfigEditor : public CPropertyPage {
  DECLARE_DYNCREATE(CConfigEditor)
public:
  enum { IDD = IDD_CONFIG_EDITOR };
  enum { SLOT_COUNT = 3 };

  CConfigEditor();
  ~CConfigEditor() override;

  HICON m_hIcon[SLOT_COUNT] = {};
  CDialogTips m_tooltip;
  BOOL m_bProgramSet[SLOT_COUNT] = {};
  CStatic m_iconProgram[SLOT_COUNT];  // slots 2, 3, 1: 1418, 1419, 1417
  CString m_strPath[SLOT_COUNT];
  CString m_strName[SLOT_COUNT];
  int m_bDeleteNotePad = 0;

  // Slot 1, 2 or 3: whether its program can be opened now, its icon and label.
  void UpdateProgramState(int nSlot);
  // The message that refuses leaving the page; empty when every path has a name.
  CString MissingNamesMessage() const;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnKillActive() override;

  afx_msg void OnBrowseProgram(UINT nID);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnEditChange(UINT nID);

  DECLARE_MESSAGE_MAP()
};
