// The View menu's options: each flips its setting, writes it at once and
// keeps the menu's mark in step; the attribute filters list the folder again
// and a new menu style starts the program again, since menus are drawn in
// the style read at start-up.
#include "AppSettings.h"
#include "window/MainFilerDlg.h"
#include "SettingsProfile.h"

namespace {

enum { kAttributesPos = 2, kBothItemPos = 2 };

UINT CheckFlag(BOOL bOn) { return MF_BYCOMMAND | (bOn ? MF_CHECKED : MF_UNCHECKED); }

}  // namespace

void CMainFilerDlg::SetBothAttributesItem() {
  CMenu* pView = m_mainMenu.GetSubMenu(kViewMenu);
  CMenu* pAttributes = pView != NULL ? pView->GetSubMenu(kAttributesPos) : NULL;
  if (pAttributes == NULL) return;
  while (static_cast<int>(pAttributes->GetMenuItemCount()) > kBothItemPos)
    pAttributes->DeleteMenu(kBothItemPos, MF_BYPOSITION);
  const CAppSettings& s = *m_pSettings;
  // Both hidden offers to clear both, neither to check both.
  if (s.m_bNotShowSystem != s.m_bNotShowHidden) return;
  const UINT nId = s.m_bNotShowSystem ? ID_VIEW_CLEARBOTHATTRIBUTES : ID_VIEW_CHECKBOTHATTRIBUTES;
  pAttributes->AppendMenu(MF_SEPARATOR);
  pAttributes->AppendMenu(MF_STRING, nId, s.m_bNotShowSystem ? "両属性ﾌﾗｸﾞのｸﾘｱ(&B)" : "両属性ﾌﾗｸﾞのﾁｪｯｸ(&B)");
  if (m_imageList.GetSafeHandle() != NULL) m_mainMenu.ModifyODMenu(nId, &m_imageList, s.m_bNotShowSystem ? 70 : 71);
}

void CMainFilerDlg::SetAttributeFilters(BOOL bHideSystem, BOOL bHideHidden) {
  CAppSettings& s = *m_pSettings;
  s.m_bNotShowSystem = bHideSystem;
  s.m_bNotShowHidden = bHideHidden;
  m_mainMenu.CheckMenuItem(ID_VIEW_HIDESYSTEM, CheckFlag(bHideSystem));
  m_mainMenu.CheckMenuItem(ID_VIEW_HIDEHIDDEN, CheckFlag(bHideHidden));
  SetBothAttributesItem();
  WriteProfileNumber("View", "NotShowSystem", bHideSystem ? 1 : 0);
  WriteProfileNumber("View", "NotShowHidden", bHideHidden ? 1 : 0);
  LeaveZoomedView();
  if (CheckCurrentFolder() != 0) return;
  RefreshView();
  ShowFolderDate("");
}

void CMainFilerDlg::OnViewForeground() {
  CAppSettings& s = *m_pSettings;
  s.m_bForeGround = !s.m_bForeGround;
  m_mainMenu.CheckMenuItem(ID_VIEW_FOREGROUND, CheckFlag(s.m_bForeGround));
  WriteProfileNumber("View", "ForeGround", s.m_bForeGround ? 1 : 0);
  SetWindowPos(s.m_bForeGround ? &wndTopMost : &wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CMainFilerDlg::OnViewTaskTray() {
  CAppSettings& s = *m_pSettings;
  s.m_bTaskTray = !s.m_bTaskTray;
  m_mainMenu.CheckMenuItem(ID_VIEW_TASKTRAY, CheckFlag(s.m_bTaskTray));
  WriteProfileNumber("View", "TaskTray", s.m_bTaskTray ? 1 : 0);
}

void CMainFilerDlg::OnViewHideSystem() {
  SetAttributeFilters(!m_pSettings->m_bNotShowSystem, m_pSettings->m_bNotShowHidden);
}

void CMainFilerDlg::OnViewHideHidden() {
  SetAttributeFilters(m_pSettings->m_bNotShowSystem, !m_pSettings->m_bNotShowHidden);
}

void CMainFilerDlg::OnViewClearBothAttributes() { SetAttributeFilters(FALSE, FALSE); }

void CMainFilerDlg::OnViewCheckBothAttributes() { SetAttributeFilters(TRUE, TRUE); }

void CMainFilerDlg::OnMenuStyleLuna() { ChangeMenuStyle(1); }

void CMainFilerDlg::OnMenuStyleClassic() { ChangeMenuStyle(2); }

void CMainFilerDlg::ChangeMenuStyle(short nStyle) {
  CAppSettings& s = *m_pSettings;
  if (s.m_nMenuStyle == nStyle) return;
  m_mainMenu.CheckMenuRadioItem(ID_MENUSTYLE_LUNA, ID_MENUSTYLE_CLASSIC,
                                nStyle == 1 ? ID_MENUSTYLE_LUNA : ID_MENUSTYLE_CLASSIC, MF_BYCOMMAND);
  s.m_nMenuStyle = nStyle;
  WriteProfileNumber("Style", "MenuStyle", nStyle);
  CString strProgram = m_strRestartProgram;
  if (strProgram.IsEmpty()) {
    char szPath[1040] = "";
    ::GetModuleFileName(NULL, szPath, sizeof szPath);
    strProgram = szPath;
  }
  // This instance closes only once the new one is on its way: a program
  // that cannot start again stays open, the new style kept for its next start.
  if (reinterpret_cast<INT_PTR>(::ShellExecute(m_hWnd, "open", strProgram, NULL, NULL, SW_SHOW)) <= 32) {
    MessageBox("再起動に失敗しました。新しいﾒﾆｭｰｽﾀｲﾙは次回の起動から有効になります。", NULL,
               MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  SendMessage(WM_CLOSE);
}
