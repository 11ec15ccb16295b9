// The View menu's options: each flips its setting, writes it at once and
// keeps the menu's mark in step; the attribute filters list the folder again
// and a new menu style starts the program again, since menus are drawn in
// the style read at start-up.
#include <shellapi.h>

#include "AppSettings.h"
#include "commands/ViewCommands.h"
#include "resource.h"
#include "UiText.h"

namespace {

UINT CheckFlag(BOOL bOn) { return MF_BYCOMMAND | (bOn ? MF_CHECKED : MF_UNCHECKED); }

}  // namespace

BEGIN_MESSAGE_MAP(CViewCommands, CCommandGroup)
ON_COMMAND(ID_VIEW_FOREGROUND, OnViewForeground)
ON_COMMAND(ID_VIEW_TASKTRAY, OnViewTaskTray)
ON_COMMAND(ID_VIEW_HIDESYSTEM, OnViewHideSystem)
ON_COMMAND(ID_VIEW_HIDEHIDDEN, OnViewHideHidden)
ON_COMMAND(ID_VIEW_CLEARBOTHATTRIBUTES, OnViewClearBothAttributes)
ON_COMMAND(ID_VIEW_CHECKBOTHATTRIBUTES, OnViewCheckBothAttributes)
ON_COMMAND(ID_MENUSTYLE_LUNA, OnMenuStyleLuna)
ON_COMMAND(ID_MENUSTYLE_CLASSIC, OnMenuStyleClassic)
END_MESSAGE_MAP()

void CViewCommands::SetAttributeFilters(BOOL bHideSystem, BOOL bHideHidden) {
  CAppSettings& s = *m_pSettings;
  // A flag read from the file as any non-zero number is written back as 1.
  s.m_bNotShowSystem = bHideSystem ? TRUE : FALSE;
  s.m_bNotShowHidden = bHideHidden ? TRUE : FALSE;
  m_menus.CheckMainMenuItem(ID_VIEW_HIDESYSTEM, CheckFlag(bHideSystem));
  m_menus.CheckMainMenuItem(ID_VIEW_HIDEHIDDEN, CheckFlag(bHideHidden));
  m_menus.SetBothAttributesItem();
  s.Save(&CAppSettings::m_bNotShowSystem);
  s.Save(&CAppSettings::m_bNotShowHidden);
  m_folder.LeaveZoomedView();
  if (m_folder.CheckCurrentFolder() != 0) return;
  m_folder.RefreshView();
  m_folder.ShowFolderDate("");
}

void CViewCommands::OnViewForeground() {
  CAppSettings& s = *m_pSettings;
  s.m_bForeGround = !s.m_bForeGround;
  m_menus.CheckMainMenuItem(ID_VIEW_FOREGROUND, CheckFlag(s.m_bForeGround));
  s.Save(&CAppSettings::m_bForeGround);
  m_owner.SetWindowPos(s.m_bForeGround ? &CWnd::wndTopMost : &CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CViewCommands::OnViewTaskTray() {
  CAppSettings& s = *m_pSettings;
  s.m_bTaskTray = !s.m_bTaskTray;
  m_menus.CheckMainMenuItem(ID_VIEW_TASKTRAY, CheckFlag(s.m_bTaskTray));
  s.Save(&CAppSettings::m_bTaskTray);
}

void CViewCommands::OnViewHideSystem() {
  SetAttributeFilters(!m_pSettings->m_bNotShowSystem, m_pSettings->m_bNotShowHidden);
}

void CViewCommands::OnViewHideHidden() {
  SetAttributeFilters(m_pSettings->m_bNotShowSystem, !m_pSettings->m_bNotShowHidden);
}

void CViewCommands::OnViewClearBothAttributes() { SetAttributeFilters(FALSE, FALSE); }

void CViewCommands::OnViewCheckBothAttributes() { SetAttributeFilters(TRUE, TRUE); }

void CViewCommands::OnMenuStyleLuna() { ChangeMenuStyle(1); }

void CViewCommands::OnMenuStyleClassic() { ChangeMenuStyle(2); }

void CViewCommands::ChangeMenuStyle(short nStyle) {
  CAppSettings& s = *m_pSettings;
  if (s.m_nMenuStyle == nStyle) return;
  m_menus.CheckMainMenuRadioItem(ID_MENUSTYLE_LUNA, ID_MENUSTYLE_CLASSIC,
                                nStyle == 1 ? ID_MENUSTYLE_LUNA : ID_MENUSTYLE_CLASSIC, MF_BYCOMMAND);
  s.m_nMenuStyle = nStyle;
  s.Save(&CAppSettings::m_nMenuStyle);
  CString strProgram = m_strRestartProgram;
  if (strProgram.IsEmpty()) {
    char szPath[1040] = "";
    ::GetModuleFileName(NULL, szPath, sizeof szPath);
    strProgram = szPath;
  }
  // This instance closes only once the new one is on its way: a program
  // that cannot start again stays open, the new style kept for its next start.
  if (reinterpret_cast<INT_PTR>(::ShellExecute(m_owner.m_hWnd, "open", strProgram, NULL, NULL, SW_SHOW)) <= 32) {
    m_owner.MessageBox(UiTextPtr(IDS_FILER_MENU_STYLE_RESTART_FAILED), NULL,
               MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  m_owner.SendMessage(WM_CLOSE);
}
