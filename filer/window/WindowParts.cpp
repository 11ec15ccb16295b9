// The main window's parts as the command groups reach them through the
// interfaces of commands/WindowParts.h: each a thin door onto a list, a view
// or a bar the window owns.
#include <commctrl.h>

#include "window/MainFilerDlg.h"
#include "resource.h"

CFolderWatcher* CMainFilerDlg::RightPaneWatcher() { return FilerMode() == 2 ? &m_watcherRight : NULL; }

CString CMainFilerDlg::FolderListSelection() {
  CString strName;
  const int nSel = m_folderList.m_hWnd != NULL ? m_folderList.GetCurSel() : LB_ERR;
  if (nSel != LB_ERR) m_folderList.GetItemText(nSel, strName);
  return strName;
}

void CMainFilerDlg::ListedSubfolders(CStringArray& names) {
  // The folder list shows the path down to the current folder, then its
  // subfolders.
  for (int i = m_nFolderLevel + 1; m_folderList.m_hWnd != NULL && i < m_folderList.GetCount(); i++) {
    CString strName;
    m_folderList.GetItemText(i, strName);
    names.Add(strName);
  }
}

CListBox* CMainFilerDlg::SelectionListBox() {
  if (PanesShown()) return &ActivePane();
  return &m_fileList;
}

void CMainFilerDlg::ShowActivePanePath() {
  (m_leftPane.IsActive() ? m_leftPane : m_rightPane).ShowPathLine(m_strCurFolder);
}

void CMainFilerDlg::ShowStatusText(int nPart, LPCTSTR lpszText) {
  if (m_statusBar.m_hWnd != NULL) m_statusBar.SendMessage(SB_SETTEXT, nPart, reinterpret_cast<LPARAM>(lpszText));
}

void CMainFilerDlg::ClearInfoText() {
  if (m_infoPane.m_hWnd != NULL) m_infoPane.SetDlgItemText(IDC_INFO_TEXT, "");
}

namespace {

// The parts a memory release shuts, in a fixed order.
void ReleaseParts(CMainFilerDlg& dlg, CWnd* parts[IToolWindow::kReleaseParts]) {
  parts[0] = &dlg.m_windowBar;
  parts[1] = &dlg.m_folderBar;
  parts[2] = &dlg.m_viewBar;
  parts[3] = &dlg.m_infoPane;
  parts[4] = &dlg.m_infoLine;
}

}  // namespace

void CMainFilerDlg::ShutPartsForRelease(BOOL wasEnabled[kReleaseParts]) {
  CWnd* parts[kReleaseParts];
  ReleaseParts(*this, parts);
  for (int i = 0; i < kReleaseParts; i++)
    if (parts[i]->m_hWnd != NULL) wasEnabled[i] = !parts[i]->EnableWindow(FALSE);
  m_pMemFreeButton = &m_toolPanel.m_buttons[4];  // the panel's memory button, which counts in the tray
}

void CMainFilerDlg::ReopenPartsAfterRelease(const BOOL wasEnabled[kReleaseParts]) {
  CWnd* parts[kReleaseParts];
  ReleaseParts(*this, parts);
  for (int i = 0; i < kReleaseParts; i++)
    if (parts[i]->m_hWnd != NULL) parts[i]->EnableWindow(wasEnabled[i]);
}

void CMainFilerDlg::ShowMemoryStopBox(BOOL bShow) {
  if (bShow)
    m_memoryStop.Show(this);
  else if (m_memoryStop.m_hWnd != NULL)
    m_memoryStop.DestroyWindow();
}
