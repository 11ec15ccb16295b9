// The main window in the task tray: the icon that brings it back, and the
// tool panel that stands in for it while it waits there.
#pragma once

#include <afxmt.h>
#include <afxwin.h>
#include <shellapi.h>

#include "ToolPanelDlg.h"
#include "commands/WindowParts.h"

class CFilerMenus;

class CFilerTray : public ITrayIcon {
public:
  // The window that goes to the tray, its menus (the panel offers the bar's,
  // and the launcher loses its add entry meanwhile), its tool side (whether
  // the panel may be translucent) and the meter's lock, which guards the
  // in-tray flag.
  CFilerTray(CWnd& owner, CFilerMenus& menus, IToolWindow& tools, CCriticalSection& meterLock)
      : m_owner(owner), m_menus(menus), m_tools(tools), m_meterLock(meterLock) {}
  CFilerTray(const CFilerTray&) = delete;
  CFilerTray& operator=(const CFilerTray&) = delete;

  void GoToTray();
  void RestoreFromTray();
  BOOL IsInTray();
  // The icon's mouse message: a left click brings the window back, a right
  // click asks only for the front; neither while a tool's dialog is open.
  void OnIconMessage(LPARAM lParam);
  // The meter's figures on the panel while the window is in the tray.
  void ShowMeter(const char* const* texts);
  void SetToolDialogOpen(BOOL bOpen) override { m_bToolDialogOpen = bOpen ? 1 : 0; }

  // The window's icon, which the tray shows.
  HICON m_hIcon = NULL;

  // The tray host: the shell's, or a test's.
  BOOL (*m_pfnNotifyIcon)(DWORD dwMessage, PNOTIFYICONDATA pData) = &::Shell_NotifyIcon;
  // Whether the tool panel offers a way back to the window. It does not, so
  // a window whose tray icon could not be added stays on the screen.
  BOOL m_bToolPanelAvailable = FALSE;
  // Shown while the window waits in the tray.
  CToolPanelDlg m_toolPanel;
  // A tool command's dialog is open: the tray icon's clicks wait for it.
  BYTE m_bToolDialogOpen = 0;

private:
  void FillTrayIcon();
  void ShowToolPanel();
  void HideToolPanel();

  CWnd& m_owner;
  CFilerMenus& m_menus;
  IToolWindow& m_tools;
  CCriticalSection& m_meterLock;
  NOTIFYICONDATA m_trayIcon = {};
};
