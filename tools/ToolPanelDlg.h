// The small panel that stands in for the main window while it waits in the
// task tray: the meter's CPU and memory figures, an opacity slider, and
// buttons that open the main menu's launcher, URL, network-command,
// window-operation and memory-release menus. Commands chosen there go on to
// the main window. It can be dragged anywhere by its face.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <afxmt.h>

#include "ShadeButton.h"
#include "resource.h"

class CToolPanelDlg : public CDialog {
public:
  enum { IDD = IDD_TOOLPANEL };
  enum { kButtons = 5 };

  CToolPanelDlg();

  // What the panel takes from the main window, set before Create: its menu
  // (the panel's menus are its submenus), the lock the tray flag is
  // written under, and whether the desktop may be asked for opacity.
  CMenu* m_pMainMenu = NULL;
  CCriticalSection* m_pMeterLock = NULL;
  BOOL m_bOpacity = TRUE;

  // The panel's alpha in percent (30 to 100): a translucent window where the
  // desktop can show one, opaque otherwise.
  void SetOpacity(int nPercent);
  // The submenu button nButton opens; NULL when the menu has none.
  CMenu* ButtonMenu(UINT nButton);
  // Opens the button's menu beside it, to the left when the button's middle
  // lies in the right half of the screen; TPM_RETURNCMD gives the choice
  // instead of sending it.
  UINT PopupMenu(UINT nButton, UINT nExtraFlags = 0);

  CShadeButton m_buttons[kButtons];
  CWnd m_opacity;  // the trackbar
  BOOL m_bDragging = FALSE;
  CPoint m_grab;
  CRect m_lastRect;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnDestroy();
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg void OnButton(UINT nId);
  DECLARE_MESSAGE_MAP()
};
