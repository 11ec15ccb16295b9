/*
 * A dialog for editing a list of named command templates, either the 7z list or the zip list in
 * the settings as m_bZip picks. The two constructors below choose a table of preset buttons;
 * clicking one fills the name, command and hint fields, and Add appends the name and command as a
 * row of the list view. OK copies the rows, in their order, into a new array that replaces the
 * settings' list and saves it. Tips follow the name and command fields as they change.
 */
#include "CommandTemplateDlg.h"

#include <commctrl.h>

#include <vector>

#include "AppSettings.h"
#include "ListFile.h"
#include "ListRows.h"
#include "../res/resource.h"
#include "UiText.h"

namespace {

// Each entry gives, in the order the dialog reads them, the button's control ID, the text for the
// name field, the command text, the hint shown with it and the string ID of its tip.
const CommandButton k7zButtons[] = {
    {IDC_CMDTPL_LZMA, "LZMA()", "a -m0=LZMA:d=:mf=bt4:fb=", ":d=[1-28]:mf=[Finder]:fb=[5-255]",
     IDS_CMDTPL_TIP_LZMA},
    {IDC_CMDTPL_PPMD, "PPMd()", "a -m0=PPMd:o=:mem=", ":o=[2-32]:mem=[11-31]", IDS_CMDTPL_TIP_PPMD},
    {IDC_CMDTPL_BCJ, "BCJ()", "a -m0=BCJ -m1=LZMA:d=", ":d=[1-28]", IDS_CMDTPL_TIP_BCJ},
    {IDC_CMDTPL_BCJ2, "BCJ2()", "a -m0=BCJ2 -m1=LZMA:d -m2=LZMA:d -m3=LZMA:d -mb0:1 -mb0s1:2 -mb0s2:3",
     ":d[1-28] > :d[1-28] = :d[1-28]", IDS_CMDTPL_TIP_BCJ2},
    {IDC_CMDTPL_DEFLATE, "Deflate()", "a -m0=Deflate", "", IDS_CMDTPL_TIP_DEFLATE},
    {IDC_CMDTPL_BZIP2, "BZip2()", "a -m0=BZip2", "", IDS_CMDTPL_TIP_BZIP2},
    {IDC_CMDTPL_COPY, "Copy()", "a -m0=Copy", "", IDS_CMDTPL_TIP_COPY},
};

// Shares control IDs with the 7z table; each dialog searches only its own table.
const CommandButton kZipButtons[] = {
    {IDC_CMDTPL_DEFLATE, "Deflate()", "a -tzip -mm=Deflate -mfb= -mpass=", "-mfb=[3-255] -mpass=[1-4]",
     IDS_CMDTPL_TIP_DEFLATE},
    {IDC_CMDTPL_DEFLATE64, "Deflate64()", "a -tzip -mm=Deflate64 -mfb= -mpass=", "-mfb=[3-255] -mpass=[1-4]",
     IDS_CMDTPL_TIP_DEFLATE64},
    {IDC_CMDTPL_BZIP2, "BZip2()", "a -tzip -mm=BZip2 -mfb= -mpass=", "-mfb=[3-255] -mpass=[1-4]",
     IDS_CMDTPL_TIP_BZIP2},
    {IDC_CMDTPL_COPY, "Copy()", "a -tzip -mm=Copy -mfb= -mpass=", "-mfb=[3-255] -mpass=[1-4]",
     IDS_CMDTPL_TIP_COPY},
};

const UINT kNeedName = IDS_CMDTPL_NEED_NAME;
const UINT kNeedBoth = IDS_CMDTPL_NEED_BOTH;
const UINT kNeedCommand = IDS_CMDTPL_NEED_COMMAND;

}  // namespace

// The preset buttons have no entries here: OnCommand finds them in the table.
BEGIN_MESSAGE_MAP(CCommandTemplateDlg, CDialog)
  ON_BN_CLICKED(IDC_CMDTPL_ADD, OnAdd)
  ON_BN_CLICKED(IDC_CMDTPL_DELETE, OnDelete)
  ON_BN_CLICKED(IDC_CMDTPL_UP, OnMoveUp)
  ON_BN_CLICKED(IDC_CMDTPL_DOWN, OnMoveDown)
  ON_EN_CHANGE(IDC_CMDTPL_NAME, OnEditChange)
  ON_EN_CHANGE(IDC_CMDTPL_COMMAND, OnEditChange)
END_MESSAGE_MAP()

CCommandTemplateDlg::CCommandTemplateDlg(UINT nIDTemplate, const CommandButton* pButtons, int nButtons,
                                         CAppSettings* pSettings, BOOL bZip, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_pButtons(pButtons), m_nButtons(nButtons), m_pSettings(pSettings), m_bZip(bZip) {}

CAdd7zCommandDlg::CAdd7zCommandDlg(CAppSettings* pSettings, CWnd* pParent)
    : CCommandTemplateDlg(IDD, k7zButtons, static_cast<int>(std::size(k7zButtons)), pSettings, FALSE, pParent) {}

CAddZipCommandDlg::CAddZipCommandDlg(CAppSettings* pSettings, CWnd* pParent)
    : CCommandTemplateDlg(IDD, kZipButtons, static_cast<int>(std::size(kZipButtons)), pSettings, TRUE, pParent) {}

void CCommandTemplateDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_CMDTPL_NAME, m_strName);
  DDX_Text(pDX, IDC_CMDTPL_COMMAND, m_strCommand);
  DDX_Text(pDX, IDC_CMDTPL_HINT, m_strHint);
}

BOOL CCommandTemplateDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_CMDTPL_LIST, this);
  SendDlgItemMessage(IDC_CMDTPL_LIST, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  SendDlgItemMessage(IDC_CMDTPL_LIST, LVM_DELETEALLITEMS);
  CRect rect;
  GetDlgItem(IDC_CMDTPL_LIST)->GetClientRect(&rect);
  // The mode column takes a quarter of the list's width and the command three quarters: 400 pixels
  // give 100 and 300.
  const struct {
    UINT nTitle;
    int nWidth;
    int nFormat;
  } columns[] = {{IDS_CMDTPL_COLUMN_MODE, rect.Width() * 5 / 20, LVCFMT_CENTER},
                 {IDS_CMDTPL_COLUMN_COMMAND, rect.Width() * 15 / 20, LVCFMT_LEFT}};
  for (int i = 0; i < 2; ++i) {
    const CString strTitle = UiText(columns[i].nTitle);
    LVCOLUMN column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = columns[i].nFormat;
    column.cx = columns[i].nWidth;
    column.pszText = const_cast<LPSTR>(static_cast<LPCTSTR>(strTitle));
    column.iSubItem = i;
    SendDlgItemMessage(IDC_CMDTPL_LIST, LVM_INSERTCOLUMN, i, reinterpret_cast<LPARAM>(&column));
  }
  // A null list is taken as empty, which is what OnOK stores when it saves no rows.
  const CommandTemplate* pList = m_bZip ? m_pSettings->m_pZipCommands : m_pSettings->m_p7zCommands;
  const int nCount = m_bZip ? m_pSettings->m_nZipCommandCount : m_pSettings->m_n7zCommandCount;
  for (int i = 0; pList && i < nCount; ++i) AddRow(i, pList[i].strName, pList[i].strCommand);

  m_tips.Create(this, FALSE);
  for (int i = 0; i < m_nButtons; ++i) m_tips.Add(m_pButtons[i].nID, UiText(m_pButtons[i].nTip));
  // The name and command tips start empty; OnEditChange gives them the fields' text.
  m_tips.Add(IDC_CMDTPL_NAME, "");
  m_tips.Add(IDC_CMDTPL_COMMAND, "");
  m_tips.Add(IDC_CMDTPL_ADD, UiText(IDS_CMDTPL_TIP_ADD));
  m_tips.Add(IDC_CMDTPL_DELETE, UiText(IDS_CMDTPL_TIP_DELETE));
  m_tips.Add(IDC_CMDTPL_UP, UiText(IDS_CMDTPL_TIP_UP));
  m_tips.Add(IDC_CMDTPL_DOWN, UiText(IDS_CMDTPL_TIP_DOWN));
  m_tips.Add(IDOK, UiText(IDS_COMP_TIP_SAVE_AND_CLOSE));
  m_tips.Add(IDCANCEL, UiText(IDS_COMP_TIP_CLOSE_UNSAVED));
  return TRUE;
}

BOOL CCommandTemplateDlg::PreTranslateMessage(MSG* pMsg) {
  m_tips.Relay(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

// A click on any control whose ID is in the button table goes to OnTemplateButton and counts as
// handled; everything else, Add and the other mapped buttons included, goes through CDialog.
BOOL CCommandTemplateDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    for (int i = 0; i < m_nButtons; ++i) {
      if (m_pButtons[i].nID == static_cast<int>(LOWORD(wParam))) {
        OnTemplateButton(m_pButtons[i]);
        return TRUE;
      }
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CCommandTemplateDlg::OnTemplateButton(const CommandButton& button) {
  // Overwrites all three fields with the preset, then calls OnEditChange itself so that the tips
  // show the new text.
  UpdateData(TRUE);
  m_strName = button.pszName;
  m_strCommand = button.pszCommand;
  m_strHint = button.pszHint;
  UpdateData(FALSE);
  OnEditChange();
}

void CCommandTemplateDlg::OnEditChange() {
  CString strText;
  GetDlgItemText(IDC_CMDTPL_NAME, strText);
  m_tips.Update(IDC_CMDTPL_NAME, strText);
  GetDlgItemText(IDC_CMDTPL_COMMAND, strText);
  m_tips.Update(IDC_CMDTPL_COMMAND, strText);
}

// Inserts the name at nRow and sets the command as subitem 1 of the row the list view reports,
// which may differ from nRow; OnAdd passes the row count, putting the row at the end.
int CCommandTemplateDlg::AddRow(int nRow, const CString& strName, const CString& strCommand) {
  LVITEM item = {};
  item.mask = LVIF_TEXT;
  item.iItem = nRow;
  item.pszText = const_cast<LPSTR>(static_cast<LPCTSTR>(strName));
  const int nAt = static_cast<int>(SendDlgItemMessage(IDC_CMDTPL_LIST, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
  LVITEM sub = {};
  sub.iSubItem = 1;
  sub.pszText = const_cast<LPSTR>(static_cast<LPCTSTR>(strCommand));
  SendDlgItemMessage(IDC_CMDTPL_LIST, LVM_SETITEMTEXT, nAt, reinterpret_cast<LPARAM>(&sub));
  return nAt;
}

// Text longer than the 4096-character buffer, less its terminator, comes back cut short.
CString CCommandTemplateDlg::RowText(int nRow, int nColumn) {
  std::vector<char> buffer(4096);
  LVITEM item = {};
  item.iSubItem = nColumn;
  item.pszText = buffer.data();
  item.cchTextMax = static_cast<int>(buffer.size());
  SendDlgItemMessage(IDC_CMDTPL_LIST, LVM_GETITEMTEXT, nRow, reinterpret_cast<LPARAM>(&item));
  return CString(buffer.data());
}

void CCommandTemplateDlg::OnAdd() {
  CString strName, strCommand;
  GetDlgItemText(IDC_CMDTPL_NAME, strName);
  GetDlgItemText(IDC_CMDTPL_COMMAND, strCommand);
  // Nothing checks for a name already in the list, so duplicates are kept.
  if (strName.IsEmpty() && strCommand.IsEmpty()) {
    AfxMessageBox(kNeedBoth, MB_OK);
  } else if (strName.IsEmpty()) {
    AfxMessageBox(kNeedName, MB_OK);
  } else if (strCommand.IsEmpty()) {
    AfxMessageBox(kNeedCommand, MB_OK);
  } else {
    AddRow(static_cast<int>(SendDlgItemMessage(IDC_CMDTPL_LIST, LVM_GETITEMCOUNT)), strName, strCommand);
  }
}

// Delete, Up and Down work on m_list, which OnInitDialog attached to the list control; the order
// they leave is the order OnOK saves.
void CCommandTemplateDlg::OnDelete() { ListDeleteSelected(m_list); }

void CCommandTemplateDlg::OnMoveUp() { ListMoveUp(m_list); }

void CCommandTemplateDlg::OnMoveDown() { ListMoveDown(m_list); }

void CCommandTemplateDlg::OnOK() {
  const int nCount = static_cast<int>(SendDlgItemMessage(IDC_CMDTPL_LIST, LVM_GETITEMCOUNT));
  CommandTemplate* pList = nCount > 0 ? new CommandTemplate[nCount] : NULL;
  for (int i = 0; i < nCount; ++i) {
    pList[i].strName = RowText(i, 0);
    pList[i].strCommand = RowText(i, 1);
  }
  // References, so the assignments below replace the settings' own pointer and count; the old
  // array goes with delete[], matching the new[] above. With no rows the list becomes null with
  // count 0.
  CommandTemplate*& pOld = m_bZip ? m_pSettings->m_pZipCommands : m_pSettings->m_p7zCommands;
  int& nOldCount = m_bZip ? m_pSettings->m_nZipCommandCount : m_pSettings->m_n7zCommandCount;
  delete[] pOld;
  pOld = pList;
  nOldCount = nCount;
  if (m_bZip)
    m_pSettings->SaveZipCommandList();
  else
    m_pSettings->Save7zCommandList();
  CDialog::OnOK();
}
