// The main window in the task tray, the window procedure that hears the tray
// icon, and the meter's figures in the information pane.
#include <shellapi.h>

#include "ArchiveJob.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "resource.h"
#include "UiText.h"

namespace {

const UINT kTrayTip = IDS_FILER_TRAY_TIP;

}  // namespace

// Built afresh on each call, so adding and deleting send the same window and ID 1, which is how
// the system matches the icon to remove; the tip is cut to fit szTip.
void CMainFilerDlg::FillTrayIcon() {
  m_trayIcon = NOTIFYICONDATA();
  m_trayIcon.cbSize = 488;
  m_trayIcon.hWnd = m_hWnd;
  m_trayIcon.uID = 1;
  m_trayIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  m_trayIcon.uCallbackMessage = WM_TRAY_NOTIFY;
  m_trayIcon.hIcon = ProgramIcon();
  lstrcpyn(m_trayIcon.szTip, UiTextPtr(kTrayTip), sizeof m_trayIcon.szTip);
}

// g_bInTray is read under m_csMeter, the lock every tray change and meter handler takes.
BOOL CMainFilerDlg::IsInTray() {
  CSingleLock lock(&m_csMeter, TRUE);
  return g_bInTray != 0;
}

void CMainFilerDlg::GoToTray() {
  CSingleLock lock(&m_csMeter, TRUE);
  if (g_bInTray) return;
  FillTrayIcon();
  // A desktop without a tray is no fault the user could mend: nothing is said.
  // Without an icon the tool panel is the only way back; with neither the
  // window stays where the user can reach it.
  if (!m_pfnNotifyIcon(NIM_ADD, &m_trayIcon) && !m_bToolPanelAvailable) return;
  // The flag is set only once the window is hidden and the panel shown, so a return above leaves
  // it 0.
  ShowWindow(SW_HIDE);
  ShowToolPanel();
  g_bInTray = 1;
}

void CMainFilerDlg::RestoreFromTray() {
  CSingleLock lock(&m_csMeter, TRUE);
  if (!g_bInTray) return;
  FillTrayIcon();
  // FillTrayIcon supplies the same window and ID that NIM_ADD used, so the right icon is removed.
  m_pfnNotifyIcon(NIM_DELETE, &m_trayIcon);
  ShowWindow(SW_SHOW);
  HideToolPanel();
  g_bInTray = 0;
  SetForegroundWindow();
}

void CMainFilerDlg::ShowToolPanel() {
  // The launcher menu loses its "add" entry while the window is away.
  CMenu* pLauncher = m_mainMenu.GetSubMenu(kLauncherMenu);
  // Position 0 is taken to be the add entry; HideToolPanel inserts it again.
  if (pLauncher != NULL) pLauncher->RemoveMenu(0, MF_BYPOSITION);
  if (FilerMode() == 1) m_registerMenu.DestroyMenu();
  // The menu changes above run even when the panel already exists; the panel is made only once.
  if (m_toolPanel.m_hWnd != NULL) return;
  m_toolPanel.m_pMainMenu = &m_mainMenu;
  m_toolPanel.m_pMeterLock = &m_csMeter;
  // The panel is given the main menu, the meter lock and, on NT only, its opacity before it is
  // created.
  m_toolPanel.m_bOpacity = m_bWinNT;
  if (!m_toolPanel.Create(IDD_TOOLPANEL, this)) return;
  m_toolPanel.SetDlgCtrlID(IDD_TOOLPANEL);
  m_toolPanel.ShowWindow(SW_SHOWNOACTIVATE);
}

void CMainFilerDlg::HideToolPanel() {
  CMenu* pLauncher = m_mainMenu.GetSubMenu(kLauncherMenu);
  if (pLauncher != NULL) InsertLauncherAddItem(*pLauncher);
  if (m_toolPanel.m_hWnd != NULL) m_toolPanel.DestroyWindow();
}

LRESULT CMainFilerDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_VKEYTOITEM && m_bIdentifying) {
    const UINT key = LOWORD(wParam);
    // While identifying, arrow keys return -2, which tells the list box the key is handled and it
    // takes no further action.
    if (key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN) return -2;
  }
  // Tray clicks are ignored while a tool dialog is open; a left click brings the window back, a
  // right release only brings it forward. The message still goes on to the handlers below.
  if (message == WM_TRAY_NOTIFY && !m_bToolDialogOpen) {
    if (lParam == WM_LBUTTONDOWN) {
      SetForegroundWindow();
      RestoreFromTray();
    } else if (lParam == WM_RBUTTONUP) {
      SetForegroundWindow();
    }
  }
  LRESULT lResult = 0;
  // The view pane, then the layout, may take the message and set its result; anything neither
  // takes goes to CDialog.
  if (m_viewPane.OnPaneMessage(message, wParam, lParam, &lResult)) return lResult;
  if (m_layout.OnLayoutMessage(message, wParam, lParam, &lResult)) return lResult;
  return CDialog::WindowProc(message, wParam, lParam);
}

LRESULT CMainFilerDlg::OnTrayNotify(WPARAM, LPARAM) { return 0; }

LRESULT CMainFilerDlg::OnGotoTray(WPARAM, LPARAM) {
  GoToTray();
  return 0;
}

LRESULT CMainFilerDlg::OnMeterUpdate(WPARAM wParam, LPARAM) {
  CSingleLock lock(&m_csMeter, TRUE);
  // Skipped while in the tray, while the information pane is busy, or with no data.
  if (g_bInTray || !m_bInfoPaneFree || wParam == 0) return 0;
  // wParam points to at least seven strings; the order they are shown in differs from their order
  // in the array.
  const char* const* texts = reinterpret_cast<const char* const*>(wParam);
  UpdateAllData(TRUE);
  const struct {
    UINT id;
    const char* text;
  } fields[] = {{IDC_INFO_TITLE, m_szOsName},   {IDC_INFO_FORMAT, m_szCpuClock}, {IDC_INFO_DATE, texts[0]},
                {IDC_INFO_SIZE, texts[2]},      {IDC_INFO_DETAIL1, texts[4]},    {IDC_INFO_DETAIL2, texts[6]},
                {IDC_INFO_DETAIL3, texts[1]},   {IDC_INFO_DETAIL4, texts[3]},    {IDC_INFO_DETAIL5, texts[5]}};
  for (const auto& f : fields) *m_infoPane.Field(f.id) = f.text;
  UpdateAllData(FALSE);
  return 0;
}

LRESULT CMainFilerDlg::OnMeterTrayUpdate(WPARAM wParam, LPARAM) {
  CSingleLock lock(&m_csMeter, TRUE);
  // Used only while in the tray and the tool panel exists; texts[1] and texts[6] are the same
  // strings OnMeterUpdate puts into DETAIL3 and DETAIL2.
  if (!g_bInTray || wParam == 0 || m_toolPanel.m_hWnd == NULL) return 0;
  const char* const* texts = reinterpret_cast<const char* const*>(wParam);
  m_toolPanel.SetDlgItemText(IDC_PANEL_MEMORYTEXT, CString(UiTextPtr(IDS_FILER_TRAY_MEMORY)) + texts[1]);
  m_toolPanel.SetDlgItemText(IDC_PANEL_CPU, CString("CPU ") + texts[6]);
  return 0;
}
