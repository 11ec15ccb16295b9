// The main window in the task tray: its icon added and taken away, the tool
// panel shown meanwhile, and what the icon's clicks do.
#include "window/FilerTray.h"

#include "ArchiveJob.h"
#include "window/FilerMenus.h"
#include "window/MainMessages.h"
#include "resource.h"
#include "UiText.h"

namespace {

const UINT kTrayTip = IDS_FILER_TRAY_TIP;

}  // namespace

void CFilerTray::FillTrayIcon() {
  m_trayIcon = NOTIFYICONDATA();
  m_trayIcon.cbSize = 488;
  m_trayIcon.hWnd = m_owner.m_hWnd;
  m_trayIcon.uID = 1;
  m_trayIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  m_trayIcon.uCallbackMessage = WM_TRAY_NOTIFY;
  m_trayIcon.hIcon = m_hIcon;
  lstrcpyn(m_trayIcon.szTip, UiTextPtr(kTrayTip), sizeof m_trayIcon.szTip);
}

BOOL CFilerTray::IsInTray() {
  CSingleLock lock(&m_meterLock, TRUE);
  return g_bInTray != 0;
}

void CFilerTray::GoToTray() {
  CSingleLock lock(&m_meterLock, TRUE);
  if (g_bInTray) return;
  FillTrayIcon();
  // A desktop without a tray is no fault the user could mend: nothing is said.
  // Without an icon the tool panel is the only way back; with neither the
  // window stays where the user can reach it.
  if (!m_pfnNotifyIcon(NIM_ADD, &m_trayIcon) && !m_bToolPanelAvailable) return;
  m_owner.ShowWindow(SW_HIDE);
  ShowToolPanel();
  g_bInTray = 1;
}

void CFilerTray::RestoreFromTray() {
  CSingleLock lock(&m_meterLock, TRUE);
  if (!g_bInTray) return;
  FillTrayIcon();
  m_pfnNotifyIcon(NIM_DELETE, &m_trayIcon);
  m_owner.ShowWindow(SW_SHOW);
  HideToolPanel();
  g_bInTray = 0;
  m_owner.SetForegroundWindow();
}

void CFilerTray::ShowToolPanel() {
  m_menus.TakeOutLauncherAddItem();
  if (m_toolPanel.m_hWnd != NULL) return;
  m_toolPanel.m_pMainMenu = &m_menus.m_mainMenu;
  m_toolPanel.m_pMeterLock = &m_meterLock;
  m_toolPanel.m_bOpacity = m_tools.IsWinNT();
  if (!m_toolPanel.Create(IDD_TOOLPANEL, &m_owner)) return;
  m_toolPanel.SetDlgCtrlID(IDD_TOOLPANEL);
  m_toolPanel.ShowWindow(SW_SHOWNOACTIVATE);
}

void CFilerTray::HideToolPanel() {
  m_menus.PutBackLauncherAddItem();
  if (m_toolPanel.m_hWnd != NULL) m_toolPanel.DestroyWindow();
}

void CFilerTray::OnIconMessage(LPARAM lParam) {
  if (m_bToolDialogOpen) return;
  if (lParam == WM_LBUTTONDOWN) {
    m_owner.SetForegroundWindow();
    RestoreFromTray();
  } else if (lParam == WM_RBUTTONUP) {
    m_owner.SetForegroundWindow();
  }
}

void CFilerTray::ShowMeter(const char* const* texts) {
  CSingleLock lock(&m_meterLock, TRUE);
  if (!g_bInTray || m_toolPanel.m_hWnd == NULL) return;
  m_toolPanel.SetDlgItemText(IDC_PANEL_MEMORYTEXT, CString(UiTextPtr(IDS_FILER_TRAY_MEMORY)) + texts[1]);
  m_toolPanel.SetDlgItemText(IDC_PANEL_CPU, CString("CPU ") + texts[6]);
}
