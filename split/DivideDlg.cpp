/*
 * Shows the split options dialog and keeps its controls, tooltips and the main menu's split entry
 * in step with them. OnInitDialog fills the three combo boxes from 1-based member values, sets the
 * enabled states and adds one tip per control. Click handlers and change handlers then adjust the
 * enabled states and tip texts as the user edits. OK and Apply both go through OnCommand and
 * TakeValues. OK then ends the dialog, while Apply writes the values into theApp.m_settings, saves
 * them, adds the output folder to the history and renames the menu entry.
 */
#include "DivideDlg.h"

#include <commctrl.h>

#include <cstring>

#include "BrineFarrowApp.h"
#include "FolderDialog.h"
#include "PathNames.h"
#include "UiText.h"
#include "resource.h"

namespace {

// These bounds are shared by the spin control's range and the DDV check; the "1-1024" tip repeats
// them as text.
const int kMinOwnSize = 1;
const int kMaxOwnSize = 1024;

// The main menu's popup of the compress, split and hash entries, and the split
// entry's place in it.
const int kMenuSubmenu = 5;
const int kMenuDivideEntry = 3;

// The list labels have a blank before the unit; the menu captions have none.
const LPCTSTR kPresetLabels[] = {"FD 640 KB", "FD 720 KB", "FD 1.25 MB", "FD 1.44 MB", "ZIP 100 MB",
                                 "MO 128 MB", "MO 230 MB", "MO 640 MB", "CD-R 650 MB"};
// Kept in the same order as kPresetLabels, because GetMenuCaption indexes both by nFormatType - 1
// and its bound of 9 assumes nine entries.
const LPCTSTR kPresetMenuTags[] = {"FD 640KB", "FD 720KB", "FD 1.25MB", "FD 1.44MB", "ZIP 100MB",
                                   "MO 128MB", "MO 230MB", "MO 640MB", "CD-R 650MB"};
// The order gives m_nOwnType its meaning: 1 is Byte, 2 is KB and 3 is MB.
const LPCTSTR kUnits[] = {"Byte", "KB", "MB"};

// N is taken from the array, so nValue is checked against the real count. For kUnits, a value of 3
// selects index 2 ("MB"), while 0 or 7 selects index 0.
template <size_t N>
void FillChoices(CWnd* pCombo, const LPCTSTR (&texts)[N], int nValue) {
  for (LPCTSTR lpszText : texts) pCombo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszText));
  // A value an edited INI file put out of range shows the first choice.
  const int nIndex = nValue >= 1 && nValue <= static_cast<int>(N) ? nValue - 1 : 0;
  pCombo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nIndex));
}

// Turns the 0-based selection back into the 1-based value the members hold: index 4 gives 5, and
// no selection (CB_ERR) gives 1.
short SelectionOf(CWnd* pCombo) {
  const LRESULT nIndex = pCombo->SendMessage(CB_GETCURSEL);
  return static_cast<short>(nIndex == CB_ERR ? 1 : nIndex + 1);
}

}  // namespace

// OK and Apply have no entry here, because OnCommand takes their clicks before the map is
// searched.
BEGIN_MESSAGE_MAP(CDivideDlg, CDialog)
  ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
  ON_BN_CLICKED(IDC_DIVIDE_FORMAT_RADIO, OnFormatRadio)
  ON_BN_CLICKED(IDC_DIVIDE_SIZE_RADIO, OnSizeRadio)
  ON_BN_CLICKED(IDC_SAME_PATH, OnSamePath)
  ON_CBN_SELCHANGE(IDC_DIVIDE_REC_TYPE, OnRecTypeChange)
  ON_CBN_EDITCHANGE(IDC_FOLDER, OnFolderEditChange)
  ON_CBN_SELCHANGE(IDC_FOLDER, OnFolderSelChange)
  ON_EN_CHANGE(IDC_DIVIDE_NAME, OnNameChange)
END_MESSAGE_MAP()

CDivideDlg::CDivideDlg() : CDialog(IDD, NULL) {}

// It is static, so the menu caption can be built from stored settings without a dialog. An
// out-of-range preset falls back to the first tag and an out-of-range unit falls back to MB. For
// example, mode 2, unit 3 and size 20 format 20 with "MB".
CString CDivideDlg::GetMenuCaption(short nSizeMode, short nFormatType, short nOwnType, int nOwnSize) {
  CString strCaption;
  if (nSizeMode == 1) {
    const int nIndex = nFormatType >= 1 && nFormatType <= 9 ? nFormatType - 1 : 0;
    strCaption.Format(IDS_SPLIT_MENU_PRESET, kPresetMenuTags[nIndex]);
  } else {
    const int nUnit = nOwnType >= 1 && nOwnType <= 3 ? nOwnType - 1 : 2;
    strCaption.Format(IDS_SPLIT_MENU_OWN_SIZE, nOwnSize, kUnits[nUnit]);
  }
  return strCaption;
}

void CDivideDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // The combo box selections are not exchanged here: TakeValues and OnRecTypeChange read them
  // directly.
  DDX_Text(pDX, IDC_FOLDER, m_strFolder);
  DDX_Text(pDX, IDC_DIVIDE_NAME, m_strName);
  DDX_Check(pDX, IDC_SAME_PATH, m_bSamePath);
  DDX_Check(pDX, IDC_AUTO_FOLDER, m_bAutoFolder);
  DDX_Check(pDX, IDC_AFTER_OPEN, m_bAfterOpen);
  // A piece size of 0, or one too large to count, never leaves the dialog: the
  // framework refuses a number out of range or one that does not fit.
  DDX_Text(pDX, IDC_DIVIDE_OWN_SIZE, m_nOwnSize);
  DDV_MinMaxInt(pDX, m_nOwnSize, kMinOwnSize, kMaxOwnSize);
}

// This is set before the base OnInitDialog, whose UpdateData(FALSE) pushes it into the folder box,
// so the desktop folder replaces any folder preset in m_strFolder.
BOOL CDivideDlg::OnInitDialog() {
  m_strFolder = theApp.GetDesktopFolder();
  CDialog::OnInitDialog();

  FillChoices(GetDlgItem(IDC_DIVIDE_FORMAT), kPresetLabels, m_nFormatType);
  FillChoices(GetDlgItem(IDC_DIVIDE_OWN_TYPE), kUnits, m_nOwnType);
  // The order matches m_nRecType: 1 is the join program and 2 is the batch file.
  const LPCTSTR restoreKinds[] = {UiTextPtr(IDS_SPLIT_RESTORE_PROGRAM), UiTextPtr(IDS_SPLIT_RESTORE_BATCH)};
  FillChoices(GetDlgItem(IDC_DIVIDE_REC_TYPE), restoreKinds, m_nRecType);
  // For UDM_SETRANGE32, wParam is the lower bound and lParam is the upper bound.
  GetDlgItem(IDC_DIVIDE_OWN_SPIN)->SendMessage(UDM_SETRANGE32, kMinOwnSize, kMaxOwnSize);

  CheckRadioButton(IDC_DIVIDE_FORMAT_RADIO, IDC_DIVIDE_SIZE_RADIO,
                   m_nSizeMode == 1 ? IDC_DIVIDE_FORMAT_RADIO : IDC_DIVIDE_SIZE_RADIO);
  EnableSizeControls();
  // This reads the check box that UpdateData has just set from m_bSamePath, so the folder box and
  // Browse start out disabled when the same-folder option is on.
  OnSamePath();
  // Several files are each split under their own name.
  GetDlgItem(IDC_DIVIDE_NAME)->EnableWindow(m_nFileCount == 1);

  CString strCaption;
  strCaption.Format(IDS_SPLIT_CAPTION, m_nFileCount);
  SetWindowText(strCaption);
  FillHistory();

  m_tips.Create(this, TRUE);
  m_tips.Add(IDC_DIVIDE_APPLY, UiText(IDS_SPLIT_TIP_APPLY));
  m_tips.Add(IDOK, UiText(IDS_SPLIT_TIP_OK));
  m_tips.Add(IDCANCEL, UiText(IDS_SPLIT_TIP_CANCEL));
  m_tips.Add(IDC_AFTER_OPEN, UiText(IDS_SPLIT_TIP_AFTER_OPEN));
  m_tips.Add(IDC_AUTO_FOLDER, UiText(IDS_SPLIT_TIP_AUTO_FOLDER));
  // The same-folder, name and folder tips show their current values; the change handlers below
  // keep the name and folder tips current.
  m_tips.Add(IDC_SAME_PATH, m_strCurFolder);
  m_tips.Add(IDC_DIVIDE_NAME, m_strName);
  m_tips.Add(IDC_FOLDER, m_strFolder);
  m_tips.Add(IDC_DIVIDE_OWN_SIZE, "1-1024");
  m_tips.Add(IDC_BROWSE, UiText(IDS_SPLIT_TIP_BROWSE));
  m_tips.Add(IDC_DIVIDE_REC_TYPE, UiText(IDS_SPLIT_TIP_RESTORE_KIND));
  m_tips.Add(IDC_DIVIDE_FORMAT_RADIO, UiText(IDS_SPLIT_TIP_FORMAT));
  m_tips.Add(IDC_DIVIDE_SIZE_RADIO, UiText(IDS_SPLIT_TIP_SIZE));

  CenterWindow(GetDesktopWindow());
  ShowWindow(SW_SHOW);
  return TRUE;
}

// CB_RESETCONTENT also clears the edit text, so the text is saved before the reset and put back
// after it. Entries are added from the last item of m_pItems back to the first.
void CDivideDlg::FillHistory() {
  CWnd* pCombo = GetDlgItem(IDC_FOLDER);
  CString strText;
  pCombo->GetWindowText(strText);
  pCombo->SendMessage(CB_RESETCONTENT);
  const HistoryList& history = theApp.m_settings.m_DividePaths;
  for (int i = history.m_nCount - 1; i >= 0; --i)
    pCombo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(history.m_pItems[i])));
  pCombo->SetWindowText(strText);
}

// Any mode other than 1 counts as own size, which matches the radio choice made in OnInitDialog.
void CDivideDlg::EnableSizeControls() {
  const BOOL bOwnSize = m_nSizeMode != 1;
  GetDlgItem(IDC_DIVIDE_OWN_TYPE)->EnableWindow(bOwnSize);
  GetDlgItem(IDC_DIVIDE_OWN_SIZE)->EnableWindow(bOwnSize);
  GetDlgItem(IDC_DIVIDE_FORMAT)->EnableWindow(!bOwnSize);
}

void CDivideDlg::OnFormatRadio() {
  if (m_nSizeMode == 1) return;
  m_nSizeMode = 1;
  EnableSizeControls();
}

void CDivideDlg::OnSizeRadio() {
  if (m_nSizeMode == 2) return;
  m_nSizeMode = 2;
  EnableSizeControls();
}

void CDivideDlg::OnSamePath() {
  const BOOL bOwnFolder = IsDlgButtonChecked(IDC_SAME_PATH) != BST_CHECKED;
  GetDlgItem(IDC_FOLDER)->EnableWindow(bOwnFolder);
  GetDlgItem(IDC_BROWSE)->EnableWindow(bOwnFolder);
}

// The restore kind is stored as soon as it changes; the size unit and preset are only read by
// TakeValues.
void CDivideDlg::OnRecTypeChange() { m_nRecType = SelectionOf(GetDlgItem(IDC_DIVIDE_REC_TYPE)); }

void CDivideDlg::OnFolderEditChange() {
  CString strText;
  GetDlgItemText(IDC_FOLDER, strText);
  m_tips.Update(IDC_FOLDER, strText);
}

void CDivideDlg::OnFolderSelChange() {
  // The edit takes the selected entry only after this notification.
  CWnd* pCombo = GetDlgItem(IDC_FOLDER);
  const LRESULT nIndex = pCombo->SendMessage(CB_GETCURSEL);
  CString strText;
  if (nIndex != CB_ERR) {
    char text[1100] = "";
    // The length excludes the terminator, so the text must be shorter than 1100 to fit. A longer
    // entry leaves the tip empty instead.
    if (pCombo->SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex)) < static_cast<LRESULT>(sizeof text)) {
      pCombo->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(text));
      strText = text;
    }
  }
  m_tips.Update(IDC_FOLDER, strText);
}

void CDivideDlg::OnNameChange() {
  CString strText;
  GetDlgItemText(IDC_DIVIDE_NAME, strText);
  m_tips.Update(IDC_DIVIDE_NAME, strText);
}

// Pulls in the typed folder so that the folder browser starts there.
void CDivideDlg::OnBrowse() {
  UpdateData(TRUE);
  CFolderDialog box(UiText(IDS_SPLIT_BROWSE_TITLE), m_strFolder, AfxGetMainWnd());
  if (box.Browse()) {
    m_strFolder = box.GetFolderPath();
    SetDlgItemText(IDC_FOLDER, m_strFolder);
    m_tips.Update(IDC_FOLDER, m_strFolder);
  }
  // Brings the dialog back to the front once the folder browser has closed.
  SetForegroundWindow();
}

// Handles OK and Apply clicks here so that CDialog's own OnOK never runs. Returning TRUE marks the
// command as handled, whether or not TakeValues accepted the values.
BOOL CDivideDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT nID = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED && (nID == IDOK || nID == IDC_DIVIDE_APPLY)) {
    if (!TakeValues()) return TRUE;
    if (nID == IDOK)
      EndDialog(IDOK);
    else
      OnApply();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// The empty folder and empty name checks come before UpdateData, so their messages show before any
// DDV message. UpdateData then checks the own size. The result of AppendBackslash replaces both
// the member and the box text. m_nRecType is not read here, because OnRecTypeChange has already
// stored it.
BOOL CDivideDlg::TakeValues() {
  m_nOwnType = SelectionOf(GetDlgItem(IDC_DIVIDE_OWN_TYPE));
  m_nFormatType = SelectionOf(GetDlgItem(IDC_DIVIDE_FORMAT));
  GetDlgItemText(IDC_FOLDER, m_strFolder);
  GetDlgItemText(IDC_DIVIDE_NAME, m_strName);
  if (m_strFolder.IsEmpty()) {
    MessageBox(UiText(IDS_SPLIT_NO_FOLDER), NULL, MB_OK);
    return FALSE;
  }
  if (m_strName.IsEmpty()) {
    MessageBox(UiText(IDS_SPLIT_NO_NAME), NULL, MB_OK);
    return FALSE;
  }
  if (!UpdateData(TRUE)) return FALSE;
  m_strFolder = AppendBackslash(m_strFolder);
  SetDlgItemText(IDC_FOLDER, m_strFolder);
  return TRUE;
}

void CDivideDlg::OnApply() {
  CAppSettings& settings = theApp.m_settings;
  settings.m_nDivideSizeMode = m_nSizeMode;
  settings.m_bDivideSamePath = m_bSamePath;
  settings.m_bDivideAutoFolder = m_bAutoFolder;
  settings.m_nDivideFormatType = m_nFormatType;
  settings.m_nDivideOwnType = m_nOwnType;
  settings.m_nDivideOwnSize = m_nOwnSize;
  settings.m_bDivideAfterOpen = m_bAfterOpen;
  settings.m_nDivideRecType = m_nRecType;
  // With the same-folder option on, the filer's current folder is the output folder, and that
  // folder is what goes into the history.
  const CString strOutput = m_bSamePath ? m_strCurFolder : m_strFolder;

  const HistoryList& history = settings.m_DividePaths;
  bool bKnown = false;
  // strcmp compares bytes exactly, so "C:\A\" and "c:\a\" count as two entries and both are
  // stored.
  for (int i = 0; i < history.m_nCount && !bKnown; ++i)
    bKnown = std::strcmp(history.m_pItems[i], strOutput) == 0;
  if (!bKnown) {
    settings.AddDividePath(strOutput);
    // The combo box is refilled only when the history changed.
    FillHistory();
  }

  settings.Save(SettingSection::Divide);
  RenameMenuEntry();
}

void CDivideDlg::RenameMenuEntry() {
  CWnd* pMainWnd = AfxGetMainWnd();
  // There is nothing to rename when there is no main window, or when this dialog is itself the
  // main window.
  if (!pMainWnd || pMainWnd == this) return;
  CMenu* pMenu = pMainWnd->GetMenu();
  CMenu* pSubMenu = pMenu ? pMenu->GetSubMenu(kMenuSubmenu) : NULL;
  if (!pSubMenu) return;
  const CString strCaption = GetMenuCaption(m_nSizeMode, m_nFormatType, m_nOwnType, m_nOwnSize);
  // Only the text changes: an owner-drawn entry stays owner-drawn.
  MENUITEMINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING;
  info.dwTypeData = const_cast<LPTSTR>(static_cast<LPCTSTR>(strCaption));
  // TRUE makes kMenuDivideEntry a position rather than a command ID, so the entry must stay fourth
  // in the fixed popup.
  pSubMenu->SetMenuItemInfo(kMenuDivideEntry, &info, TRUE);
}
