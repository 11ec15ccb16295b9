/*
 * Edits the folder setting of the temp page. The combo is filled from the history in the app's
 * settings and preset with m_strMakeTempPath. Each edit, history pick or browse writes the chosen
 * text back into m_strMakeTempPath and into the combo's tooltip. The system-folder box greys out
 * the combo and the browse button; only its tick goes through DDX, while the folder text is kept
 * by the handlers. CheckBeforeSettingsOK refuses an empty folder before the settings dialog takes
 * the values back.
 */
#include "settings/TempFolderDlg.h"

#include "BrineFarrowApp.h"
#include "DestinationList.h"
#include "FolderDialog.h"
#include "settings/SettingsPageLists.h"
#include "UiText.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CTempFolderDlg, CDialog)

BEGIN_MESSAGE_MAP(CTempFolderDlg, CDialog)
  ON_BN_CLICKED(IDC_TEMP_USE_SYSTEM, OnUseSystemTemp)
  ON_BN_CLICKED(IDC_TEMP_BROWSE, OnBrowse)
  ON_CBN_EDITCHANGE(IDC_TEMP_FOLDER, OnFolderEditChange)
  ON_CBN_SELCHANGE(IDC_TEMP_FOLDER, OnFolderSelChange)
END_MESSAGE_MAP()

CTempFolderDlg::CTempFolderDlg() : CDialog(IDD) {}

void CTempFolderDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TEMP_FOLDER, m_cmbFolder);
  DDX_Check(pDX, IDC_TEMP_USE_SYSTEM, m_bTempPathOS);
}

BOOL CTempFolderDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // CDialog::OnInitDialog has already run DDX, so the preset m_bTempPathOS is on the check box and
  // the combo's enabled state is set to match it.
  m_cmbFolder.EnableWindow(!m_bTempPathOS);
  GetDlgItem(IDC_TEMP_BROWSE)->EnableWindow(!m_bTempPathOS);
  FillHistoryCombo(m_cmbFolder, theApp.m_settings.m_TempPaths, m_nTempPathCount);
  m_cmbFolder.SetWindowText(m_strMakeTempPath);

  // Hovering the box shows which folder it stands for.
  char szTemp[1040] = "";
  char szLong[1040] = "";
  ::GetTempPath(sizeof szTemp, szTemp);
  // If the long form cannot be had, the tooltip shows the path exactly as GetTempPath returned it.
  if (::GetLongPathName(szTemp, szLong, sizeof szLong) == 0) lstrcpyn(szLong, szTemp, sizeof szLong);
  m_tooltip.Create(this, FALSE);
  m_tooltip.Add(IDC_TEMP_USE_SYSTEM, szLong);
  m_tooltip.Add(IDC_TEMP_FOLDER, ComboText(m_cmbFolder));
  m_tooltip.Add(IDC_TEMP_BROWSE, UiTextPtr(IDS_FILER_TIP_BROWSE_FOLDER));
  return TRUE;
}

BOOL CTempFolderDlg::PreTranslateMessage(MSG* pMsg) {
  if (ForwardSettingsPageKey(this, pMsg)) return TRUE;
  m_tooltip.Relay(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL CTempFolderDlg::CheckBeforeSettingsOK() {
  // Also with the system folder chosen: the text is saved either way.
  if (!m_strMakeTempPath.IsEmpty()) return TRUE;
  AfxMessageBox(UiTextPtr(IDS_FILER_TEMP_FOLDER_EMPTY), MB_OK);
  return FALSE;
}

void CTempFolderDlg::OnUseSystemTemp() {
  // This toggles from the combo's current enabled state rather than reading the check. It relies
  // on the two staying in step from OnInitDialog on.
  const BOOL bEnable = !m_cmbFolder.IsWindowEnabled();
  m_cmbFolder.EnableWindow(bEnable);
  GetDlgItem(IDC_TEMP_BROWSE)->EnableWindow(bEnable);
}

void CTempFolderDlg::OnBrowse() {
  CFolderDialog dlg(UiTextPtr(IDS_FILER_TEMP_FOLDER_BROWSE), m_strMakeTempPath, AfxGetMainWnd());
  if (dlg.Browse()) {
    m_strMakeTempPath = dlg.GetFolderPath();
    m_cmbFolder.SetWindowText(m_strMakeTempPath);
  }
  m_tooltip.Update(IDC_TEMP_FOLDER, ComboText(m_cmbFolder));
  // The page is brought to the front again after the folder browser closes.
  SetForegroundWindow();
}

void CTempFolderDlg::OnFolderEditChange() {
  m_strMakeTempPath = ComboText(m_cmbFolder);
  m_tooltip.Update(IDC_TEMP_FOLDER, m_strMakeTempPath);
}

void CTempFolderDlg::OnFolderSelChange() {
  // When no item is chosen, the typed text stays the setting.
  if (m_cmbFolder.GetCurSel() < 0) return;
  m_strMakeTempPath = SelectedDestination(m_cmbFolder);
  m_tooltip.Update(IDC_TEMP_FOLDER, m_strMakeTempPath);
}
