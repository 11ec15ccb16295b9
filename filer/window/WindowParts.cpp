// The main window's parts as the command groups reach them through the
// interfaces of commands/WindowParts.h: each a thin door onto a list, a view
// or a bar the window owns.
#include <commctrl.h>

#include "window/MainFilerDlg.h"
#include "resource.h"

CListBox* CMainFilerDlg::SelectionListBox() {
  if (PanesShown()) return &m_panes.ActivePane();
  return &m_panes.m_fileList;
}

void CMainFilerDlg::ShowStatusText(int nPart, LPCTSTR lpszText) {
  if (m_statusBar.m_hWnd != NULL) m_statusBar.SendMessage(SB_SETTEXT, nPart, reinterpret_cast<LPARAM>(lpszText));
}

void CMainFilerDlg::ShowKeptStatus(LPCTSTR lpszText) {
  if (lpszText != NULL) lstrcpyn(m_szStatus, lpszText, 260);
  ShowStatusText(1, m_szStatus);
}

void CMainFilerDlg::FreeInfoPane() {
  CSingleLock lock(&m_csMeter, TRUE);
  m_bInfoPaneFree = 1;
}

void CMainFilerDlg::SetLineTip(CWnd& line, LPCTSTR lpszText) {
  if (m_tooltip.m_hWnd == NULL || line.m_hWnd == NULL) return;
  TOOLINFO ti = {};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = m_hWnd;
  ti.uId = reinterpret_cast<UINT_PTR>(line.m_hWnd);
  m_tooltip.SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  ti.lpszText = const_cast<LPSTR>(lpszText);
  m_tooltip.SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void CMainFilerDlg::ClearInfoText() {
  if (m_infoPane.m_hWnd != NULL) m_infoPane.SetDlgItemText(IDC_INFO_TEXT, "");
}

void CMainFilerDlg::ShutPartsForRelease(BOOL wasEnabled[kReleaseParts]) {
  // The parts a memory release shuts, in the order ReopenPartsAfterRelease gives them back.
  CWnd* const parts[kReleaseParts] = {&m_windowBar, &m_folderBar, &m_viewBar, &m_infoPane, &m_infoLine};
  for (int i = 0; i < kReleaseParts; i++)
    if (parts[i]->m_hWnd != NULL) wasEnabled[i] = !parts[i]->EnableWindow(FALSE);
  m_pMemFreeButton = &m_tray.m_toolPanel.m_buttons[4];  // the panel's memory button, which counts in the tray
}

void CMainFilerDlg::ReopenPartsAfterRelease(const BOOL wasEnabled[kReleaseParts]) {
  CWnd* const parts[kReleaseParts] = {&m_windowBar, &m_folderBar, &m_viewBar, &m_infoPane, &m_infoLine};
  for (int i = 0; i < kReleaseParts; i++)
    if (parts[i]->m_hWnd != NULL) parts[i]->EnableWindow(wasEnabled[i]);
}

void CMainFilerDlg::ShowMemoryStopBox(BOOL bShow) {
  if (bShow)
    m_memoryStop.Show(this);
  else if (m_memoryStop.m_hWnd != NULL)
    m_memoryStop.DestroyWindow();
}
