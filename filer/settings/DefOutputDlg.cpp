/*
 * Holds the default output folders for six operations, one row each of the kRows table, which
 * links a combo, its browse button, the page's folder string, a count member, the settings
 * record's history and two message texts. RowOf finds a row by either of its control IDs, and
 * Combo finds the combo member by ID. OnInitDialog fills each combo from its history and shows the
 * preset folder. Typing, choosing an entry or browsing keeps the folder string and the combo's tip
 * in step. The settings dialog calls CheckBeforeSettingsOK, which refuses OK while any folder is
 * empty.
 */
#include "settings/DefOutputDlg.h"

#include "BrineFarrowApp.h"
#include "DestinationList.h"
#include "FolderDialog.h"
#include "settings/SettingsPageLists.h"
#include "UiText.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CDefOutputDlg, CDialog)

BEGIN_MESSAGE_MAP(CDefOutputDlg, CDialog)
  ON_COMMAND_RANGE(IDC_DEF_COMPRESS_BROWSE, IDC_DEF_ITEM_BROWSE, OnBrowse)
  ON_CONTROL_RANGE(CBN_EDITCHANGE, IDC_DEF_COMPRESS, IDC_DEF_ITEM, OnDestEditChange)
  ON_CONTROL_RANGE(CBN_SELCHANGE, IDC_DEF_COMPRESS, IDC_DEF_ITEM, OnDestSelChange)
END_MESSAGE_MAP()

const CDefOutputDlg::Row CDefOutputDlg::kRows[ROW_COUNT] = {
    {IDC_DEF_UNCOMPRESS, IDC_DEF_UNCOMPRESS_BROWSE, &CDefOutputDlg::m_strUnCompress,
     &CDefOutputDlg::m_nUnCompDefPathCount, &CAppSettings::m_UnCompDefPaths, IDS_FILER_EXTRACT_DEST_BROWSE,
     IDS_FILER_EXTRACT_DEST_EMPTY},
    {IDC_DEF_UNIT, IDC_DEF_UNIT_BROWSE, &CDefOutputDlg::m_strUnUnitCompress, &CDefOutputDlg::m_nUnitUnCompDefPathCount,
     &CAppSettings::m_UnitUnCompDefPaths, IDS_FILER_EXTRACT_DEST_BROWSE, IDS_FILER_DEFOUT_UNIT_EMPTY},
    {IDC_DEF_COMPRESS, IDC_DEF_COMPRESS_BROWSE, &CDefOutputDlg::m_strCompress, &CDefOutputDlg::m_nCompDefPathCount,
     &CAppSettings::m_CompDefPaths, IDS_FILER_COMPRESS_DEST_BROWSE, IDS_FILER_DEFOUT_FILE_EMPTY},
    {IDC_DEF_FOLDER, IDC_DEF_FOLDER_BROWSE, &CDefOutputDlg::m_strFolderCompress,
     &CDefOutputDlg::m_nFolderCompDefPathCount, &CAppSettings::m_FolderCompDefPaths, IDS_FILER_COMPRESS_DEST_BROWSE,
     IDS_FILER_DEFOUT_FOLDER_EMPTY},
    {IDC_DEF_ITEM, IDC_DEF_ITEM_BROWSE, &CDefOutputDlg::m_strItemCompress, &CDefOutputDlg::m_nItemCompDefPathCount,
     &CAppSettings::m_ItemCompDefPaths, IDS_FILER_COMPRESS_DEST_BROWSE, IDS_FILER_DEFOUT_ITEM_EMPTY},
    {IDC_DEF_DIVIDE, IDC_DEF_DIVIDE_BROWSE, &CDefOutputDlg::m_strDivide, &CDefOutputDlg::m_nDivideDefPathCount,
     &CAppSettings::m_DivideDefPaths, IDS_FILER_DEFOUT_SPLIT_BROWSE, IDS_FILER_DEFOUT_SPLIT_EMPTY},
};

namespace {

// The order in which the page fills its combos and adds their tips.
const int kFillOrder[] = {IDC_DEF_COMPRESS, IDC_DEF_FOLDER, IDC_DEF_ITEM,
                          IDC_DEF_UNCOMPRESS, IDC_DEF_UNIT, IDC_DEF_DIVIDE};

}  // namespace

CDefOutputDlg::CDefOutputDlg() : CDialog(IDD) {}

// Any ID not listed, including IDC_DEF_COMPRESS, gives m_cmbCompress.
CComboBox& CDefOutputDlg::Combo(int nID) {
  switch (nID) {
    case IDC_DEF_ITEM: return m_cmbItemCompress;
    case IDC_DEF_FOLDER: return m_cmbFolderCompress;
    case IDC_DEF_UNIT: return m_cmbUnUnitCompress;
    case IDC_DEF_UNCOMPRESS: return m_cmbUnCompress;
    case IDC_DEF_DIVIDE: return m_cmbDivide;
    default: return m_cmbCompress;
  }
}

// Matches either the combo or the browse button, so both kinds of notification find the same row;
// other IDs give NULL.
const CDefOutputDlg::Row* CDefOutputDlg::RowOf(UINT nID) const {
  for (const Row& row : kRows)
    if (static_cast<UINT>(row.nCombo) == nID || static_cast<UINT>(row.nBrowse) == nID) return &row;
  return NULL;
}

void CDefOutputDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_DEF_ITEM, m_cmbItemCompress);
  DDX_Control(pDX, IDC_DEF_FOLDER, m_cmbFolderCompress);
  DDX_Control(pDX, IDC_DEF_UNIT, m_cmbUnUnitCompress);
  DDX_Control(pDX, IDC_DEF_UNCOMPRESS, m_cmbUnCompress);
  DDX_Control(pDX, IDC_DEF_DIVIDE, m_cmbDivide);
  DDX_Control(pDX, IDC_DEF_COMPRESS, m_cmbCompress);
}

BOOL CDefOutputDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const CAppSettings& s = theApp.m_settings;
  for (int nID : kFillOrder) {
    // Each ID in kFillOrder has a row, so the dereference has a target.
    const Row& row = *RowOf(nID);
    // The history comes from the settings record, but the count comes from the page's preset
    // member.
    FillHistoryCombo(Combo(nID), s.*row.pHistory, this->*row.pCount);
    Combo(nID).SetWindowText(this->*row.pFolder);
  }
  m_tooltip.Create(this, FALSE);
  for (int nID : kFillOrder) m_tooltip.Add(nID, ComboText(Combo(nID)));
  for (int nID : kFillOrder) m_tooltip.Add(RowOf(nID)->nBrowse, UiTextPtr(IDS_FILER_TIP_BROWSE_FOLDER));
  return TRUE;
}

BOOL CDefOutputDlg::PreTranslateMessage(MSG* pMsg) {
  // Keys the settings page forwards are consumed here; the rest go to the tooltip and the dialog.
  if (ForwardSettingsPageKey(this, pMsg)) return TRUE;
  m_tooltip.Relay(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL CDefOutputDlg::CheckBeforeSettingsOK() {
  for (const Row& row : kRows) {
    // Rows are checked in table order; the first empty folder shows its own message and stops the
    // check.
    if (!(this->*row.pFolder).IsEmpty()) continue;
    AfxMessageBox(row.nEmptyMessage, MB_OK);
    return FALSE;
  }
  return TRUE;
}

void CDefOutputDlg::OnBrowse(UINT nID) {
  const Row* pRow = RowOf(nID);
  if (pRow == NULL) return;
  CString& strFolder = this->*pRow->pFolder;
  CComboBox& combo = Combo(pRow->nCombo);
  CFolderDialog dlg(UiText(pRow->nBrowseTitle), strFolder, AfxGetMainWnd());
  // On cancel the folder and combo stay as they were, but the tip is still refreshed.
  if (dlg.Browse()) {
    strFolder = dlg.GetFolderPath();
    combo.SetWindowText(strFolder);
  }
  m_tooltip.Update(pRow->nCombo, ComboText(combo));
}

void CDefOutputDlg::OnDestEditChange(UINT nID) {
  const Row* pRow = RowOf(nID);
  if (pRow == NULL) return;
  // Each keystroke copies the combo's text into the folder, so the member never lags the field.
  this->*pRow->pFolder = ComboText(Combo(pRow->nCombo));
  m_tooltip.Update(pRow->nCombo, this->*pRow->pFolder);
}

void CDefOutputDlg::OnDestSelChange(UINT nID) {
  const Row* pRow = RowOf(nID);
  // A change with no selected entry is ignored.
  if (pRow == NULL || Combo(pRow->nCombo).GetCurSel() < 0) return;
  // Takes the folder from the selected entry through SelectedDestination, not from the combo's
  // edit text.
  this->*pRow->pFolder = SelectedDestination(Combo(pRow->nCombo));
  m_tooltip.Update(pRow->nCombo, this->*pRow->pFolder);
}
