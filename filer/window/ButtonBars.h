// The three thin bars of the main window: the folder bar over the folder list,
// the view bar over the file list and the window bar across the top. A bar
// does no work: each button sends its message to the main window, whose
// handlers do the work and give the buttons their icons.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include "ShadeButton.h"

struct BarButton {
  UINT nId;
  UINT nTooltipId;
  UINT nMessage;  // 0: the button sends nothing
  BOOL bCheckBox = FALSE;
};

class CButtonBarDlg : public CDialog {
public:
  CButtonBarDlg(UINT nIDTemplate, const BarButton* pButtons, int nButtons, BOOL bPushResets);

  CShadeButton* Button(UINT nId);
  int ButtonCount() const { return m_nButtons; }
  const BarButton& ButtonAt(int i) const { return m_pTable[i]; }
  // The icons the main window put on the buttons, by table order; the
  // buttons own them.
  HICON m_hIcons[17] = {};

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}

private:
  const BarButton* m_pTable;
  int m_nButtons;
  BOOL m_bPushResets;
  CShadeButton m_buttons[17];
};

class CFolderBarDlg : public CButtonBarDlg {
public:
  enum { IDD = 247 };
  CFolderBarDlg();
  CComboBoxEx m_driveCombo;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CViewBarDlg : public CButtonBarDlg {
public:
  enum { IDD = 248 };
  CViewBarDlg();
};

class CWindowBarDlg : public CButtonBarDlg {
public:
  enum { IDD = 259 };
  CWindowBarDlg();
  // The layout buttons, off while the view pane is maximised.
  void EnableButtons(BOOL bEnable);
};
