/*
 * Fills the shared list dialog with the launcher entries, one row per entry with its title, a kind
 * word and its path. On OK it writes the rows back to the settings in their shown order and saves
 * them; Cancel leaves the settings as they were.
 */
#include "LauncherEditDlg.h"

#include <commctrl.h>

#include <vector>

#include "AppSettings.h"
#include "OwnedArray.h"
#include "UiText.h"
#include "resource.h"

namespace {

const char kFileKind[] = "file";
const char kFolderKind[] = "dir";
// The room a cell leaves around its text.
const int kCellPadding = 14;

}  // namespace

CLauncherEditDlg::CLauncherEditDlg(CAppSettings* pSettings, CImageList* pLauncherIcons, CWnd* pParent)
    : CListEditDlg(IDD, pLauncherIcons, pParent), m_pSettings(pSettings) {}

BOOL CLauncherEditDlg::OnInitDialog() {
  CListEditDlg::OnInitDialog();
  CenterWindow(GetDesktopWindow());
  // The shares add to twenty: on a list 400 pixels wide the columns start at 80, 20 and 300.
  const Column columns[] = {{UiTextPtr(IDS_LIST_COLUMN_NAME), 4}, {"", 1}, {UiTextPtr(IDS_LIST_COLUMN_PATH), 15}};
  AddColumns(columns, 3);
  // The kind column's share is narrow: it is widened to show its word whole,
  // at the path column's cost.
  const int nKindWidth = static_cast<int>(m_list.SendMessage(LVM_GETSTRINGWIDTHA, 0,
                                                             reinterpret_cast<LPARAM>(kFileKind))) + kCellPadding;
  const int nExtra = nKindWidth - m_list.GetColumnWidth(1);
  // Say the word measures 30: the kind cell wants 44, which is 24 more than its 20, so the path
  // column drops to 276; a column already wide enough is left as it is.
  if (nExtra > 0) {
    m_list.SendMessage(LVM_SETCOLUMNWIDTH, 1, nKindWidth);
    m_list.SendMessage(LVM_SETCOLUMNWIDTH, 2, m_list.GetColumnWidth(2) - nExtra);
  }
  for (int i = 0; i < m_pSettings->m_nLauncherCount; i++) {
    const LauncherEntry& entry = m_pSettings->m_pLaunchers[i];
    const CString texts[] = {entry.strTitle, entry.nAttribute == LAUNCHER_FILE ? kFileKind : kFolderKind,
                             entry.strPath};
    // The row's image is i, the entry's own icon, and it stays with the row when rows are moved.
    AppendRow(texts, 3, i);
  }
  SelectFirstRow();
  return TRUE;
}

void CLauncherEditDlg::OnOK() {
  std::vector<LauncherEntry> rows(static_cast<size_t>(RowCount()));
  for (size_t i = 0; i < rows.size(); i++) {
    const int nRow = static_cast<int>(i);
    rows[i].strTitle = RowText(nRow, 0);
    // Any text but the file word reads back as a folder, just as any attribute but a file is shown
    // with the folder word.
    rows[i].nAttribute = RowText(nRow, 1) == kFileKind ? LAUNCHER_FILE : LAUNCHER_FOLDER;
    rows[i].strPath = RowText(nRow, 2);
  }
  ReplaceElements(m_pSettings->m_pLaunchers, m_pSettings->m_nLauncherCount, rows);
  m_pSettings->SaveLauncherList();
  CDialog::OnOK();
}
