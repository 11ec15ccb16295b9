// The view bar's ten filter boxes: which kinds of files the lists show.
#include <commctrl.h>

#include "BrineFarrowApp.h"
#include "panes/FileFilter.h"
#include "panes/FilerPanes.h"
#include "window/ButtonBars.h"

namespace {

// The settings record's copy of each flag, in flag order.
BOOL CAppSettings::* const kFilterFields[kFilterFlagCount] = {
    &CAppSettings::m_bAllMode,   &CAppSettings::m_bEncodeMode, &CAppSettings::m_bImageMode, &CAppSettings::m_bTextMode,
    &CAppSettings::m_bUserMode1, &CAppSettings::m_bUserMode2,  &CAppSettings::m_bUserMode3, &CAppSettings::m_bMovieMode,
    &CAppSettings::m_bMusicMode, &CAppSettings::m_bExeMode};

void SetFilterCheck(CViewBarDlg& bar, int nFlag, int nCheck) {
  CShadeButton* pBox = bar.Button(kFilterCheckIds[nFlag]);
  if (pBox != NULL && pBox->m_hWnd != NULL) pBox->SetCheck(nCheck);
}

}  // namespace

void CFilerPanes::SaveFileFilter() {
  for (int i = 0; i < kFilterFlagCount; i++) {
    m_pSettings->*kFilterFields[i] = m_filterFlags[i];
    m_pSettings->Save(kFilterFields[i]);
  }
}

void CFilerPanes::ListAfterFilterChange() {
  SaveFileFilter();
  if (CheckCurrentFolder() == -1) return;
  m_window.ShowDriveList();
  Layout().RelistFiles();
  m_window.ShowStatusText(1, FilterStatusText(m_filterFlags));
}

LRESULT CFilerPanes::OnFilterGroup(int nFlag) {
  m_window.FreeInfoPane();
  m_window.ClearViewPane();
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

LRESULT CFilerPanes::OnFilterAll(WPARAM, LPARAM) {
  m_window.FreeInfoPane();
  m_window.ClearViewPane();
  ResetSortButtons();
  // A click on the checked box leaves it checked.
  SetFilterCheck(m_viewBar, kFilterAll, 1);
  for (const FilterGroup& group : kFilterGroups) {
    SetFilterCheck(m_viewBar, group.nFlag, 0);
    m_filterFlags[group.nFlag] = 0;
  }
  m_filterFlags[kFilterAll] = 1;
  ListAfterFilterChange();
  return 0;
}
