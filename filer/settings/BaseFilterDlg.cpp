/*
 * Lets the user keep one wildcard pattern string for each of nine filter categories and edit one
 * category at a time. The kCategories table ties each category number to its button, icon, tips,
 * the page's string member and the settings record's string member, and every category lookup goes
 * through it. LoadSettings and SaveSettings copy the nine strings and the shown category between
 * the page and the record. Clicking a category makes its string the shown list. Add, delete and
 * move edit the combo, then RebuildShownList writes the combo back into that string.
 */
#include "settings/BaseFilterDlg.h"

#include <afxcmn.h>

#include "AppSettings.h"
#include "PatternList.h"
#include "SettingsPageKey.h"
#include "UiText.h"
#include "resource.h"

namespace {

// One row of the category table; the two member pointers let one loop copy any category between
// page and record.
struct Category {
  int nButton;
  int nImage;  // in the main window's image list
  UINT nButtonTip;
  UINT nListTip;
  // The page's copy of this category's patterns, which ShownList returns.
  CString CBaseFilterDlg::*pPageList;
  CString CAppSettings::*pSettingsList;
};

// Category n is entry n - 1.
const Category kCategories[CBaseFilterDlg::CATEGORY_COUNT] = {
    {IDC_FILTER_ARCHIVE, 58, IDS_FILER_FILTER_ARCHIVE, IDS_FILER_FILTER_ARCHIVE_LIST, &CBaseFilterDlg::m_strEncodeFilter,
     &CAppSettings::m_strEncodeFilter},
    {IDC_FILTER_IMAGE, 79, IDS_FILER_FILTER_IMAGE, IDS_FILER_FILTER_IMAGE_LIST, &CBaseFilterDlg::m_strImageFilter,
     &CAppSettings::m_strImageFilter},
    {IDC_FILTER_MOVIE, 80, IDS_FILER_FILTER_MOVIE, IDS_FILER_FILTER_MOVIE_LIST, &CBaseFilterDlg::m_strMovieFilter,
     &CAppSettings::m_strMovieFilter},
    {IDC_FILTER_MUSIC, 81, IDS_FILER_FILTER_MUSIC, IDS_FILER_FILTER_MUSIC_LIST, &CBaseFilterDlg::m_strMusicFilter,
     &CAppSettings::m_strMusicFilter},
    {IDC_FILTER_TEXT, 59, IDS_FILER_FILTER_TEXT, IDS_FILER_FILTER_TEXT_LIST, &CBaseFilterDlg::m_strTextFilter,
     &CAppSettings::m_strTextFilter},
    {IDC_FILTER_EXE, 82, IDS_FILER_FILTER_EXE, IDS_FILER_FILTER_EXE_LIST, &CBaseFilterDlg::m_strExeFilter,
     &CAppSettings::m_strExeFilter},
    {IDC_FILTER_USER1, 9, IDS_FILER_FILTER_USER1, IDS_FILER_FILTER_USER1_LIST, &CBaseFilterDlg::m_strUser1Filter,
     &CAppSettings::m_strUser1Filter},
    {IDC_FILTER_USER2, 10, IDS_FILER_FILTER_USER2, IDS_FILER_FILTER_USER2_LIST, &CBaseFilterDlg::m_strUser2Filter,
     &CAppSettings::m_strUser2Filter},
    {IDC_FILTER_USER3, 11, IDS_FILER_FILTER_USER3, IDS_FILER_FILTER_USER3_LIST, &CBaseFilterDlg::m_strUser3Filter,
     &CAppSettings::m_strUser3Filter},
};

// Category numbers run 1 to CATEGORY_COUNT, so 0 or any larger value means no category is shown.
bool IsCategory(int nMode) { return nMode >= 1 && nMode <= CBaseFilterDlg::CATEGORY_COUNT; }

}  // namespace

IMPLEMENT_DYNCREATE(CBaseFilterDlg, CDialog)

BEGIN_MESSAGE_MAP(CBaseFilterDlg, CDialog)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_FILTER_ARCHIVE, IDC_FILTER_USER3, OnCategory)
  ON_BN_CLICKED(IDC_PATTERN_UP, OnMoveUp)
  ON_BN_CLICKED(IDC_PATTERN_DOWN, OnMoveDown)
  ON_BN_CLICKED(IDC_PATTERN_ADD, OnAddPattern)
  ON_BN_CLICKED(IDC_PATTERN_DELETE, OnDeletePattern)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CBaseFilterDlg::CBaseFilterDlg() : CDialog(IDD), m_hIcon{}, m_nFilterMode(0), m_pImageList(NULL) {}

void CBaseFilterDlg::LoadSettings(const CAppSettings& s) {
  m_nFilterMode = s.m_nFilterMode;
  // Copies all nine strings through the table's member pointers, so the table's order and the
  // members' declared order need not agree.
  for (const Category& c : kCategories) this->*c.pPageList = s.*c.pSettingsList;
}

void CBaseFilterDlg::SaveSettings(CAppSettings& s) const {
  s.m_nFilterMode = m_nFilterMode;
  for (const Category& c : kCategories) s.*c.pSettingsList = this->*c.pPageList;
  // Writes only the mode key, then the filter list, after all values are copied back.
  s.Save(&CAppSettings::m_nFilterMode);
  s.SaveFilterList();
}

void CBaseFilterDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // Binds the buttons in table order, so m_btnCategory[i] always belongs to kCategories[i].
  for (int i = 0; i < CATEGORY_COUNT; i++) DDX_Control(pDX, kCategories[i].nButton, m_btnCategory[i]);
  DDX_Control(pDX, IDC_PATTERN_LIST, m_cmbPatterns);
}

BOOL CBaseFilterDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (int i = 0; i < CATEGORY_COUNT; i++) {
    // Without an image list the buttons keep no icon, and m_hIcon stays all NULL for OnDestroy.
    if (m_pImageList == NULL) break;
    m_hIcon[i] = m_pImageList->ExtractIcon(kCategories[i].nImage);
    m_btnCategory[i].SetIcon(m_hIcon[i]);
  }
  // Checks only the shown category's button; with no category shown, none is checked.
  if (IsCategory(m_nFilterMode)) m_btnCategory[m_nFilterMode - 1].SetCheck(BST_CHECKED);
  m_cmbPatterns.LimitText(MAX_PATTERN);

  m_tooltip.Create(this, FALSE);
  for (const Category& c : kCategories) m_tooltip.Add(c.nButton, UiTextPtr(c.nButtonTip));
  // The list's tip starts empty; ShowCategoryList sets it for the shown category.
  m_tooltip.Add(IDC_PATTERN_LIST, "");
  m_tooltip.Add(IDC_PATTERN_ADD, UiTextPtr(IDS_FILER_TIP_ADD_ITEM));
  m_tooltip.Add(IDC_PATTERN_DELETE, UiTextPtr(IDS_FILER_TIP_DELETE_SELECTED));
  m_tooltip.Add(IDC_PATTERN_UP, UiTextPtr(IDS_FILER_TIP_MOVE_UP));
  m_tooltip.Add(IDC_PATTERN_DOWN, UiTextPtr(IDS_FILER_TIP_MOVE_DOWN));
  ShowCategoryList();
  return TRUE;
}

BOOL CBaseFilterDlg::PreTranslateMessage(MSG* pMsg) {
  // Enter in the pattern field is the settings dialog's OK, not an add.
  if (ForwardSettingsPageKey(this, pMsg)) return TRUE;
  // Passes each message to the tooltip control so the tips can appear.
  m_tooltip.Relay(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

CString* CBaseFilterDlg::ShownList() {
  // Mode 3, for example, picks entry 2 and returns &m_strMovieFilter; outside 1 to 9 it returns
  // NULL.
  return IsCategory(m_nFilterMode) ? &(this->*kCategories[m_nFilterMode - 1].pPageList) : NULL;
}

void CBaseFilterDlg::ShowCategoryList() {
  const CString* pList = ShownList();
  // With no category shown, both the tip and the pattern list are empty.
  m_tooltip.Update(IDC_PATTERN_LIST, pList ? UiTextPtr(kCategories[m_nFilterMode - 1].nListTip) : "");
  ShowPatterns(m_cmbPatterns, pList ? *pList : CString());
}

// Finds the category by searching the table for the clicked button's ID.
void CBaseFilterDlg::OnCategory(UINT nID) {
  int nMode = 0;
  for (int i = 0; i < CATEGORY_COUNT; i++)
    if (kCategories[i].nButton == static_cast<int>(nID)) nMode = i + 1;
  if (nMode == 0) return;
  // A click never releases the shown category: the buttons act as one radio group.
  m_btnCategory[nMode - 1].SetCheck(BST_CHECKED);
  // Clicking the shown category again changes nothing more.
  if (nMode == m_nFilterMode) return;
  // Unchecks every other button before the list is refilled.
  m_nFilterMode = static_cast<short>(nMode);
  for (int i = 0; i < CATEGORY_COUNT; i++)
    if (i != nMode - 1) m_btnCategory[i].SetCheck(BST_UNCHECKED);
  ShowCategoryList();
}

void CBaseFilterDlg::OnAddPattern() {
  CString* pList = ShownList();
  CString strText;
  m_cmbPatterns.GetWindowText(strText);
  // Does nothing when no category is shown or the field is empty.
  if (pList == NULL || strText.IsEmpty()) return;
  // A duplicate pattern is not stored twice; only the field is cleared.
  if (!IsNewPattern(m_cmbPatterns, strText)) {
    m_cmbPatterns.SetWindowText("");
    return;
  }
  *pList += strText + PATTERN_SEPARATOR;
  ShowCategoryList();
}

// The shown category becomes the list's entries in their order; the list is
// refilled with nSelect selected (none when -1).
void CBaseFilterDlg::RebuildShownList(int nSelect) {
  *ShownList() = PatternsOf(m_cmbPatterns);
  // Callers check ShownList() for NULL first, because this line dereferences it.
  ShowCategoryList();
  if (nSelect >= 0) m_cmbPatterns.SetCurSel(nSelect);
}

void CBaseFilterDlg::OnDeletePattern() {
  const int nSel = m_cmbPatterns.GetCurSel();
  if (ShownList() == NULL || nSel < 0) return;
  m_cmbPatterns.DeleteString(nSel);
  const int nCount = m_cmbPatterns.GetCount();
  // Keeps the selection in place: deleting index 2 of 3 leaves 2 entries and selects 1; deleting
  // the last entry selects nothing.
  RebuildShownList(nCount == 0 ? -1 : nSel < nCount ? nSel : nCount - 1);
}

void CBaseFilterDlg::SwapWithNeighbour(int nStep) {
  const int nSel = m_cmbPatterns.GetCurSel();
  const int nOther = nSel + nStep;
  // Nothing moves at either end: index 0 with step -1 gives -1 and returns.
  if (ShownList() == NULL || nSel < 0 || nOther < 0 || nOther >= m_cmbPatterns.GetCount()) return;
  CString strSel;
  m_cmbPatterns.GetLBText(nSel, strSel);
  m_cmbPatterns.DeleteString(nSel);
  // Deleting and reinserting at nOther swaps the two neighbours; the list then becomes the stored
  // string.
  m_cmbPatterns.InsertString(nOther, strSel);
  RebuildShownList(nOther);
}

void CBaseFilterDlg::OnMoveUp() { SwapWithNeighbour(-1); }

void CBaseFilterDlg::OnMoveDown() { SwapWithNeighbour(1); }

void CBaseFilterDlg::OnDestroy() {
  CDialog::OnDestroy();
  // Destroys the icons taken from the image list and sets them to NULL, so a second call destroys
  // nothing twice.
  for (HICON& hIcon : m_hIcon) {
    if (hIcon) ::DestroyIcon(hIcon);
    hIcon = NULL;
  }
}
