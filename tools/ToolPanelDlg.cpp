/*
 * Builds a small panel with five shaded buttons, an optional opacity trackbar and a drag by the
 * mouse on its face. Each button opens a popup of the main window's menu beside itself. The chosen
 * command comes back through OnCommand, which sends list entries, and commands the dialog leaves
 * unhandled, to the parent window. OnInitDialog sets g_bInTray under the meter lock and OnDestroy
 * clears it, so the flag spans the panel's life.
 */
#include "ToolPanelDlg.h"

#include <commctrl.h>

#include <algorithm>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "BrineFarrowApp.h"
#include "UiText.h"
#include "bcmenu.h"
#include "resource.h"
#include "win/sysmetrics.h"

namespace {

struct PanelButton {
  UINT nId;
  UINT nTipID;
};

// Kept in step with m_buttons: entry i's control is bound to m_buttons[i], which gets entry i's
// tooltip.
const PanelButton kPanelButtons[CToolPanelDlg::kButtons] = {
    {IDC_PANEL_LAUNCHER, IDS_PANEL_TIP_LAUNCHER},
    {IDC_PANEL_URL, IDS_PANEL_TIP_URL},
    {IDC_PANEL_NETWORK, IDS_PANEL_TIP_NETWORK},
    {IDC_PANEL_WINDOWS, IDS_PANEL_TIP_WINDOWS},
    {IDC_PANEL_MEMORY, IDS_PANEL_TIP_MEMORY},
};

// Where the buttons' menus are in the main menu: the launcher menu, and the
// Other menu's popups from its third item on.
const int kLauncherMenu = 4;
const int kOtherMenu = 7;

// Both the trackbar's minimum and SetOpacity's lower clamp, in percent.
const int kMinOpacity = 30;

bool InRange(UINT id, UINT nFirst, int nCount) {
  // A count of 0 or less never matches, and counts above 1000 are capped. With first 5000 and 3
  // entries, ids 5000 to 5002 match.
  return nCount > 0 && id >= nFirst && id < nFirst + static_cast<UINT>(std::min(nCount, 1000));
}

}  // namespace

BEGIN_MESSAGE_MAP(CToolPanelDlg, CDialog)
ON_WM_DESTROY()
ON_WM_HSCROLL()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_INITMENUPOPUP()
ON_CONTROL_RANGE(BN_CLICKED, IDC_PANEL_LAUNCHER, IDC_PANEL_MEMORY, OnButton)
END_MESSAGE_MAP()

CToolPanelDlg::CToolPanelDlg() : CDialog(IDD, NULL) {}

void CToolPanelDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  for (int i = 0; i < kButtons; i++) DDX_Control(pDX, kPanelButtons[i].nId, m_buttons[i]);
  DDX_Control(pDX, IDC_PANEL_OPACITY, m_opacity);
}

BOOL CToolPanelDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (int i = 0; i < kButtons; i++) {
    m_buttons[i].SetShade(CShadeButton::kShadeBump, 8, 20, 5, RGB(0x37, 0x37, 0xFF));
    m_buttons[i].SetTooltipText(UiText(kPanelButtons[i].nTipID));
  }
  if (m_bOpacity) {
    m_opacity.SendMessage(TBM_SETRANGE, TRUE, MAKELPARAM(kMinOpacity, 100));
    m_opacity.SendMessage(TBM_SETPOS, TRUE, 50);
    SetOpacity(50);
  } else {
    m_opacity.EnableWindow(FALSE);
    m_opacity.ShowWindow(SW_HIDE);
  }
  {
    CSingleLock lock(m_pMeterLock, m_pMeterLock != NULL);
    g_bInTray = 1;
  }
  m_bDragging = FALSE;
  CRect rc;
  GetWindowRect(&rc);
  // At the top right corner, as a maximised window's right edge lies; that
  // edge is beyond the screen's here, and the panel stays whole on it.
  const int nRight = std::min(::GetSystemMetrics(SM_CXMAXIMIZED), ::GetSystemMetrics(SM_CXSCREEN));
  // A panel wider than that edge is placed at x 0. With an edge at 1920 and a 200-pixel panel, x
  // is 1720.
  SetWindowPos(NULL, std::max(0, nRight - rc.Width()), 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

void CToolPanelDlg::OnDestroy() {
  {
    CSingleLock lock(m_pMeterLock, m_pMeterLock != NULL);
    g_bInTray = 0;
  }
  CDialog::OnDestroy();
}

void CToolPanelDlg::SetOpacity(int nPercent) {
  if (nPercent < kMinOpacity) nPercent = kMinOpacity;
  if (nPercent > 100) nPercent = 100;
  // The layered style must be set first. Alpha is nPercent of 255, truncated, so 50 gives 127 and
  // 30 gives 76.
  ModifyStyleEx(0, WS_EX_LAYERED);
  ::SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(nPercent * 255 / 100), LWA_ALPHA);
}

void CToolPanelDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
  if (m_opacity.m_hWnd != NULL) SetOpacity(static_cast<int>(m_opacity.SendMessage(TBM_GETPOS)));
}

CMenu* CToolPanelDlg::ButtonMenu(UINT nButton) {
  if (m_pMainMenu == NULL) return NULL;
  if (nButton == IDC_PANEL_LAUNCHER) return m_pMainMenu->GetSubMenu(kLauncherMenu);
  CMenu* pOther = m_pMainMenu->GetSubMenu(kOtherMenu);
  if (pOther == NULL) return NULL;
  // The offset from IDC_PANEL_URL plus 2 picks the Other menu's popup, so the URL button opens
  // index 2.
  return pOther->GetSubMenu(static_cast<int>(nButton - IDC_PANEL_URL) + 2);
}

UINT CToolPanelDlg::PopupMenu(UINT nButton, UINT nExtraFlags) {
  CMenu* pMenu = ButtonMenu(nButton);
  CWnd* pButton = GetDlgItem(static_cast<int>(nButton));
  if (pMenu == NULL || pButton == NULL) return 0;
  CRect rc;
  pButton->GetWindowRect(&rc);
  // A button right of the middle gets a right-aligned menu anchored at its left edge, so the menu
  // opens leftwards. Other buttons open rightwards from their right edge.
  const BOOL bLeft = rc.CenterPoint().x > ::GetSystemMetrics(SM_CXMAXIMIZED) / 2;
  const UINT flags = TPM_RIGHTBUTTON | (bLeft ? TPM_RIGHTALIGN : TPM_LEFTALIGN) | nExtraFlags;
  return static_cast<UINT>(pMenu->TrackPopupMenu(flags, bLeft ? rc.left : rc.right, rc.top, this));
}

// Without TPM_RETURNCMD the choice arrives as WM_COMMAND to this dialog and goes through
// OnCommand.
void CToolPanelDlg::OnButton(UINT nId) { PopupMenu(nId); }

void CToolPanelDlg::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
  CDialog::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
  if (!bSysMenu && pPopupMenu != NULL) BCMenu::OwnerDrawPopup(pPopupMenu->GetSafeHmenu());
}

BOOL CToolPanelDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const CAppSettings& s = theApp.m_settings;
  CWnd* pMain = GetParent();
  // The lists' entries run in the main window; so do the menus' fixed
  // commands, which the framework passes on to the parent.
  if (pMain != NULL && HIWORD(wParam) == 0 &&
      (InRange(id, ID_URLJUMP_FIRST, s.m_nUrlCount) || InRange(id, ID_LAUNCHER_FIRST, s.m_nLauncherCount))) {
    pMain->SendMessage(WM_COMMAND, wParam, 0);
    return TRUE;
  }
  if (CDialog::OnCommand(wParam, lParam)) return TRUE;
  // lParam 0 keeps control notifications, whose lParam holds the control's window, from being
  // forwarded. The parent's answer becomes the result.
  if (pMain != NULL && HIWORD(wParam) == 0 && lParam == 0) return static_cast<BOOL>(pMain->SendMessage(WM_COMMAND, wParam, 0));
  return FALSE;
}

void CToolPanelDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  CDialog::OnLButtonDown(nFlags, point);
  m_bDragging = TRUE;
  m_grab = point;
  GetWindowRect(&m_lastRect);
  // m_grab is in client coordinates, and the capture keeps moves arriving while the pointer is
  // outside the panel.
  SetCapture();
}

void CToolPanelDlg::OnMouseMove(UINT nFlags, CPoint point) {
  CDialog::OnMouseMove(nFlags, point);
  if (!m_bDragging) return;
  CPoint screen = point;
  ClientToScreen(&screen);
  CRect client;
  GetClientRect(&client);
  ClientToScreen(&client);
  CRect window;
  GetWindowRect(&window);
  // The grab point stays under the pointer.
  const int x = screen.x - m_grab.x - (client.left - window.left);
  // With the pointer at screen x 500, the grab at client x 10 and the client area 3 pixels inside
  // the frame, the window's left is 487.
  const int y = screen.y - m_grab.y - (client.top - window.top);
  SetWindowPos(&wndTopMost, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  GetWindowRect(&m_lastRect);
}

void CToolPanelDlg::OnLButtonUp(UINT nFlags, CPoint point) {
  CDialog::OnLButtonUp(nFlags, point);
  if (!m_bDragging) return;
  m_bDragging = FALSE;
  ::ReleaseCapture();
}
