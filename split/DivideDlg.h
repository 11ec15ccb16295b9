// The split options: destination, piece base name, restore file kind, piece
// size (a preset or an own size) and the folder options. Built on the stack by
// the settings runner, which presets the members from [Divide] and takes them
// back on IDOK; Apply stores the values at once without starting a split.
#pragma once

#include <afxwin.h>

#include "DialogTips.h"
#include "resource.h"

class CDivideDlg : public CDialog {
public:
  enum { IDD = IDD_DIVIDE };

  CDivideDlg();

  // The caption of the split entry of the main menu for these options, as Apply
  // writes it ("分割(&P) [FD 640KB]", "分割(&P) [20 MB]").
  static CString GetMenuCaption(short nSizeMode, short nFormatType, short nOwnType, int nOwnSize);

  short m_nRecType = 1;     // 1 join program, 2 batch file
  short m_nSizeMode = 1;    // 1 preset, 2 own size
  short m_nOwnType = 3;     // 1 Byte, 2 KB, 3 MB
  short m_nFormatType = 1;  // preset 1-9
  int m_bSamePath = 0;
  int m_nOwnSize = 1;       // 1-1024 units of m_nOwnType
  int m_bAutoFolder = 1;
  int m_bAfterOpen = 0;
  CString m_strFolder;      // destination, with a trailing backslash once confirmed
  CString m_strCurFolder;   // the filer's current folder, where the same-folder check puts the pieces
  CString m_strName;        // piece base, or "同一ﾌｧｲﾙ名で分割" for several files
  int m_nFileCount = 1;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnApply();
  afx_msg void OnBrowse();
  afx_msg void OnFormatRadio();
  afx_msg void OnSizeRadio();
  afx_msg void OnSamePath();
  afx_msg void OnRecTypeChange();
  afx_msg void OnFolderEditChange();
  afx_msg void OnFolderSelChange();
  afx_msg void OnNameChange();
  DECLARE_MESSAGE_MAP()

private:
  // The checks of OK and Apply; FALSE leaves the dialog open.
  BOOL TakeValues();
  void FillHistory();
  void EnableSizeControls();
  void RenameMenuEntry();

  CDialogTips m_tips;
};
