// The view bar's ten filter boxes: which kinds of files the lists show.
#include <commctrl.h>

#include "BrineFarrowApp.h"
#include "panes/FileFilter.h"
#include "window/MainFilerDlg.h"
#include "SettingsProfile.h"

namespace {

// The settings record's copy of each flag, in flag order.
BOOL CAppSettings::* const kFilterFields[kFilterFlagCount] = {
    &CAppSettings::m_bAllMode,   &CAppSettings::m_bEncodeMode, &CAppSettings::m_bImageMode, &CAppSettings::m_bTextMode,
    &CAppSettings::m_bUserMode1, &CAppSettings::m_bUserMode2,  &CAppSettings::m_bUserMode3, &CAppSettings::m_bMovieMode,
    &CAppSettings::m_bMusicMode, &CAppSettings::m_bExeMode};

// The box is looked up by the flag's index in kFilterCheckIds; when the bar has no such button or
// its window is not made yet, nothing happens, and the caller's flag change still stands.
void SetFilterCheck(CViewBarDlg& bar, int nFlag, int nCheck) {
  CShadeButton* pBox = bar.Button(kFilterCheckIds[nFlag]);
  if (pBox != NULL && pBox->m_hWnd != NULL) pBox->SetCheck(nCheck);
}

}  // namespace

// kFilterFields and kFilterKeys are both indexed by flag, so flag i goes to the i-th settings
// field and the i-th profile key under "FileFilter".
void CMainFilerDlg::SaveFileFilter() {
  for (int i = 0; i < kFilterFlagCount; i++) {
    m_pSettings->*kFilterFields[i] = m_filterFlags[i];
    WriteProfileNumber("FileFilter", kFilterKeys[i], m_filterFlags[i]);
  }
}

void CMainFilerDlg::ListAfterFilterChange() {
  // Saved before the folder check, so the new filter is kept even when the current folder fails
  // the check (-1) and nothing is relisted.
  SaveFileFilter();
  if (CheckCurrentFolder() == -1) return;
  m_viewPane.ShowDriveList();
  Layout().RelistFiles();
  if (m_statusBar.m_hWnd != NULL)
    m_statusBar.SendMessage(SB_SETTEXT, 1, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(FilterStatusText(m_filterFlags))));
}

// Toggles one group flag and always clears the all flag. When no group flag is left set, the all
// flag comes back on: with only the image group on, a second image click clears it, bAnyGroup
// stays FALSE and everything is listed again.
LRESULT CMainFilerDlg::OnFilterGroup(int nFlag) {
  {
    CSingleLock lock(&m_csMeter, TRUE);
    m_bInfoPaneFree = 1;
  }
  ClearViewPane();
  ResetSortButtons();
  SetFilterCheck(m_viewBar, kFilterAll, 0);
  const BOOL bWasSet = m_filterFlags[nFlag] != 0;
  m_filterFlags[kFilterAll] = 0;
  m_filterFlags[nFlag] = bWasSet ? 0 : 1;
  // The box follows its flag whether a click or a message changed it.
  SetFilterCheck(m_viewBar, nFlag, m_filterFlags[nFlag]);
  BOOL bAnyGroup = FALSE;
  for (const FilterGroup& group : kFilterGroups) bAnyGroup |= m_filterFlags[group.nFlag] != 0;
  if (!bAnyGroup) {
    m_filterFlags[kFilterAll] = 1;
    SetFilterCheck(m_viewBar, kFilterAll, 1);
  }
  ListAfterFilterChange();
  return 0;
}

LRESULT CMainFilerDlg::OnFilterAll(WPARAM, LPARAM) {
  {
    CSingleLock lock(&m_csMeter, TRUE);
    m_bInfoPaneFree = 1;
  }
  ClearViewPane();
  ResetSortButtons();
  // A click on the checked box leaves it checked.
  SetFilterCheck(m_viewBar, kFilterAll, 1);
  // Every group flag and box is cleared, so afterwards only the all flag is set.
  for (const FilterGroup& group : kFilterGroups) {
    SetFilterCheck(m_viewBar, group.nFlag, 0);
    m_filterFlags[group.nFlag] = 0;
  }
  m_filterFlags[kFilterAll] = 1;
  ListAfterFilterChange();
  return 0;
}

// Each handler passes a flag index in kFilterFields order: 1 stores into the second field, 9 into
// the last.
LRESULT CMainFilerDlg::OnFilterArchive(WPARAM, LPARAM) { return OnFilterGroup(1); }
LRESULT CMainFilerDlg::OnFilterImage(WPARAM, LPARAM) { return OnFilterGroup(2); }
LRESULT CMainFilerDlg::OnFilterText(WPARAM, LPARAM) { return OnFilterGroup(3); }
LRESULT CMainFilerDlg::OnFilterUser1(WPARAM, LPARAM) { return OnFilterGroup(4); }
LRESULT CMainFilerDlg::OnFilterUser2(WPARAM, LPARAM) { return OnFilterGroup(5); }
LRESULT CMainFilerDlg::OnFilterUser3(WPARAM, LPARAM) { return OnFilterGroup(6); }
LRESULT CMainFilerDlg::OnFilterMovie(WPARAM, LPARAM) { return OnFilterGroup(7); }
LRESULT CMainFilerDlg::OnFilterMusic(WPARAM, LPARAM) { return OnFilterGroup(8); }
LRESULT CMainFilerDlg::OnFilterExe(WPARAM, LPARAM) { return OnFilterGroup(9); }
