/*
 * Runs the drag-and-drop settings page. OnInitDialog fills the format list and both destination
 * combos from the owner's preset members and history counts, and it sets the mode radio buttons by
 * hand because m_nMode has no data exchange. While the page is open, the edit and selection
 * handlers copy each destination combo's text into its member and its tooltip at once, so the
 * members are current before the settings dialog's OK runs DoDataExchange. The mode buttons enable
 * or disable the whole process group through one list of control IDs. The option sheet calls
 * RebuildFormatList after its OK to relabel the format list.
 */
#include "settings/DragAndDropDlg.h"

#include "BrineFarrowApp.h"
#include "DestinationList.h"
#include "FolderDialog.h"
#include "settings/SettingsPageLists.h"
#include "UiText.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CDragAndDropDlg, CDialog)

BEGIN_MESSAGE_MAP(CDragAndDropDlg, CDialog)
  ON_BN_CLICKED(IDC_DAD_MODE_PROCESS, OnModeExtractCompress)
  ON_BN_CLICKED(IDC_DAD_MODE_SELECT, OnModeSelectAndStart)
  ON_BN_CLICKED(IDC_DAD_EXTRACT_BROWSE, OnBrowseExtractDest)
  ON_BN_CLICKED(IDC_DAD_SAME_PATH, OnSamePath)
  ON_BN_CLICKED(IDC_DAD_SAME_PATH_COMPRESS, OnSamePathCompress)
  ON_BN_CLICKED(IDC_DAD_OPTION, OnCompressOption)
  ON_BN_CLICKED(IDC_DAD_COMPRESS_BROWSE, OnBrowseCompressDest)
  ON_CBN_SELCHANGE(IDC_DAD_FORMAT, OnFormatSelChange)
  ON_CBN_EDITCHANGE(IDC_DAD_COMPRESS_DEST, OnCompressDestEditChange)
  ON_CBN_EDITCHANGE(IDC_DAD_EXTRACT_DEST, OnExtractDestEditChange)
  ON_CBN_SELCHANGE(IDC_DAD_EXTRACT_DEST, OnExtractDestSelChange)
  ON_CBN_SELCHANGE(IDC_DAD_COMPRESS_DEST, OnCompressDestSelChange)
END_MESSAGE_MAP()

namespace {

// Everything Mode 2 (start and select) leaves without meaning.
const int kProcessControls[] = {
    IDC_DAD_EXTRACT_GROUP,       IDC_DAD_EXTRACT_LABEL,      IDC_DAD_SAME_PATH,        IDC_DAD_AUTO_FOLDER,
    IDC_DAD_AFTER_OPEN,          IDC_DAD_EXTRACT_DEST,       IDC_DAD_EXTRACT_BROWSE,   IDC_DAD_COMPRESS_GROUP,
    IDC_DAD_COMPRESS_LABEL,      IDC_DAD_SAME_PATH_COMPRESS, IDC_DAD_AFTER_OPEN_COMPRESS, IDC_DAD_NON_COMPRESS,
    IDC_DAD_FORMAT,              IDC_DAD_OPTION,             IDC_DAD_COMPRESS_DEST,    IDC_DAD_COMPRESS_BROWSE};

}  // namespace

CDragAndDropDlg::CDragAndDropDlg() : CDialog(IDD) {}

// Labels are indexed by compress type minus one. Types 1 to 6 always have plain labels; types 7 to
// 9 show the format label only when that archiver's flag is set, and a UI text otherwise. The
// ninth entry depends on the 7z mode: with m_n7zMode 1 and m_b7z set it reads "7z(*.7z)", and with
// any other mode and m_b7z set it reads "ZIP[7z](*.zip)".
void CDragAndDropDlg::BuildFormatLabels(const CAppSettings& s, CString labels[FORMAT_COUNT]) {
  const char* const plain[] = {"ZIP(*.zip)",       "LZH(*.lzh)", "CAB(*.cab)", "TGZ(*.tar.gz)",
                               "TBZ(*.tar.bz2)",   "TAR(*.tar)"};
  for (int i = 0; i < 6; i++) labels[i] = plain[i];
  labels[6] = s.m_bWinRAR ? "RAR(*.rar)" : UiTextPtr(IDS_FILER_FORMAT_RAR_UNSET);
  labels[7] = s.m_bGcac ? "GCA(*.gca)" : UiTextPtr(IDS_FILER_FORMAT_GCA_UNSET);
  if (s.m_n7zMode == 1)
    labels[8] = s.m_b7z ? "7z(*.7z)" : UiTextPtr(IDS_FILER_FORMAT_7Z_UNSET);
  else
    labels[8] = s.m_b7z ? "ZIP[7z](*.zip)" : UiTextPtr(IDS_FILER_FORMAT_ZIP7Z_UNSET);
}

// m_nMode, m_nCompressType and the two destination strings are not exchanged here. The radio
// buttons are set in OnInitDialog, the type follows OnFormatSelChange, and the strings follow the
// combo handlers.
void CDragAndDropDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_DAD_FORMAT, m_cmbFormat);
  DDX_Control(pDX, IDC_DAD_COMPRESS_DEST, m_cmbCompressDest);
  DDX_Control(pDX, IDC_DAD_EXTRACT_DEST, m_cmbExtractDest);
  DDX_Check(pDX, IDC_DAD_SAME_PATH, m_bSamePath);
  DDX_Check(pDX, IDC_DAD_AFTER_OPEN, m_bAfterOpen);
  DDX_Check(pDX, IDC_DAD_AUTO_FOLDER, m_bAutoFolder);
  DDX_Check(pDX, IDC_DAD_AFTER_OPEN_COMPRESS, m_bAfterOpenCompress);
  DDX_Check(pDX, IDC_DAD_SAME_PATH_COMPRESS, m_bSamePathCompress);
  DDX_Check(pDX, IDC_DAD_NON_COMPRESS, m_bNonCompress);
}

// Type 1 selects index 0 and type 9 selects index 8. A type of 0 gives SetCurSel(-1), which leaves
// the list with no selection.
void CDragAndDropDlg::FillFormatList() {
  CString labels[FORMAT_COUNT];
  BuildFormatLabels(theApp.m_settings, labels);
  m_cmbFormat.ResetContent();
  for (const CString& strLabel : labels) m_cmbFormat.AddString(strLabel);
  m_cmbFormat.SetCurSel(m_nCompressType - 1);
}

BOOL CDragAndDropDlg::OnInitDialog() {
  // The base call runs the data exchange that attaches the combos, so it must come before
  // FillFormatList and the combo calls below.
  CDialog::OnInitDialog();
  FillFormatList();
  CheckDlgButton(IDC_DAD_MODE_PROCESS, m_nMode == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_DAD_MODE_SELECT, m_nMode == 2 ? BST_CHECKED : BST_UNCHECKED);

  const CAppSettings& s = theApp.m_settings;
  // The destination combo and its browse button start disabled when the preset same-folder box is
  // ticked.
  m_cmbExtractDest.EnableWindow(!m_bSamePath);
  GetDlgItem(IDC_DAD_EXTRACT_BROWSE)->EnableWindow(!m_bSamePath);
  FillHistoryCombo(m_cmbExtractDest, s.m_UnCompDADPaths, m_nUnCompDADPathCount);
  // The text is set after filling because ResetContent also clears a drop-down combo's edit text.
  m_cmbExtractDest.SetWindowText(m_strMakeFolder);

  GetDlgItem(IDC_DAD_COMPRESS_BROWSE)->EnableWindow(!m_bSamePathCompress);
  m_cmbCompressDest.EnableWindow(!m_bSamePathCompress);
  FillHistoryCombo(m_cmbCompressDest, s.m_CompDADPaths, m_nCompDADPathCount);
  m_cmbCompressDest.SetWindowText(m_strMakeFolderCompress);

  // The destination tips start with the preset folders, and the handlers update them as the text
  // changes.
  m_tooltip.Create(this, FALSE);
  m_tooltip.Add(IDC_DAD_MODE_PROCESS, UiTextPtr(IDS_FILER_TIP_DAD_PROCESS));
  m_tooltip.Add(IDC_DAD_MODE_SELECT, UiTextPtr(IDS_FILER_TIP_DAD_SELECT));
  m_tooltip.Add(IDC_DAD_EXTRACT_DEST, m_strMakeFolder);
  m_tooltip.Add(IDC_DAD_EXTRACT_BROWSE, UiTextPtr(IDS_FILER_TIP_BROWSE_FOLDER));
  m_tooltip.Add(IDC_DAD_SAME_PATH, UiTextPtr(IDS_FILER_TIP_DAD_SAME_PATH));
  m_tooltip.Add(IDC_DAD_AUTO_FOLDER, UiTextPtr(IDS_FILER_TIP_DAD_AUTO_FOLDER));
  m_tooltip.Add(IDC_DAD_AFTER_OPEN, UiTextPtr(IDS_FILER_TIP_DAD_AFTER_EXTRACT_OPEN));
  m_tooltip.Add(IDC_DAD_COMPRESS_DEST, m_strMakeFolderCompress);
  m_tooltip.Add(IDC_DAD_COMPRESS_BROWSE, UiTextPtr(IDS_FILER_TIP_BROWSE_FOLDER));
  m_tooltip.Add(IDC_DAD_SAME_PATH_COMPRESS, UiTextPtr(IDS_FILER_TIP_DAD_SAME_PATH_COMPRESS));
  m_tooltip.Add(IDC_DAD_AFTER_OPEN_COMPRESS, UiTextPtr(IDS_FILER_TIP_DAD_AFTER_COMPRESS_OPEN));
  m_tooltip.Add(IDC_DAD_NON_COMPRESS, UiTextPtr(IDS_FILER_TIP_DAD_NON_COMPRESS));
  m_tooltip.Add(IDC_DAD_FORMAT, UiTextPtr(IDS_FILER_TIP_DAD_FORMAT));
  m_tooltip.Add(IDC_DAD_OPTION, UiTextPtr(IDS_FILER_TIP_DAD_OPTION));

  // This runs last so that mode 2 disables the controls enabled above.
  if (m_nMode == 2) EnableModeControls(FALSE);
  return TRUE;
}

void CDragAndDropDlg::EnableModeControls(BOOL bEnable) {
  // Every ID in kProcessControls must name a control of the template, because GetDlgItem's result
  // is used without a check.
  for (int nID : kProcessControls) GetDlgItem(nID)->EnableWindow(bEnable);
}

BOOL CDragAndDropDlg::PreTranslateMessage(MSG* pMsg) {
  // A message that ForwardSettingsPageKey takes is neither relayed to the tooltip nor passed to
  // the base class.
  if (ForwardSettingsPageKey(this, pMsg)) return TRUE;
  m_tooltip.Relay(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

// Returning FALSE stops the settings dialog's OK and makes it show this page. The strings checked
// are the members the combo handlers keep in step, so text typed into a combo already counts.
BOOL CDragAndDropDlg::CheckBeforeSettingsOK() {
  // Checked in every mode and also with the same-folder box ticked: the keys are
  // saved whatever the mode.
  if (m_strMakeFolder.IsEmpty()) {
    AfxMessageBox(UiTextPtr(IDS_FILER_EXTRACT_DEST_EMPTY), MB_OK);
    return FALSE;
  }
  if (m_strMakeFolderCompress.IsEmpty()) {
    AfxMessageBox(UiTextPtr(IDS_FILER_COMPRESS_DEST_EMPTY), MB_OK);
    return FALSE;
  }
  return TRUE;
}

void CDragAndDropDlg::OnModeExtractCompress() {
  m_nMode = 1;
  for (int nID : {IDC_DAD_EXTRACT_GROUP, IDC_DAD_EXTRACT_LABEL, IDC_DAD_SAME_PATH, IDC_DAD_AUTO_FOLDER,
                  IDC_DAD_AFTER_OPEN})
    GetDlgItem(nID)->EnableWindow(TRUE);
  // The destination combo follows the box's live check state, not m_bSamePath, which changes only
  // at data exchange. For example, if the box was ticked after the page opened, the combo and
  // browse button stay disabled when mode 1 returns.
  const BOOL bExtractDest = IsDlgButtonChecked(IDC_DAD_SAME_PATH) != BST_CHECKED;
  m_cmbExtractDest.EnableWindow(bExtractDest);
  GetDlgItem(IDC_DAD_EXTRACT_BROWSE)->EnableWindow(bExtractDest);
  for (int nID : {IDC_DAD_COMPRESS_GROUP, IDC_DAD_COMPRESS_LABEL, IDC_DAD_SAME_PATH_COMPRESS,
                  IDC_DAD_AFTER_OPEN_COMPRESS, IDC_DAD_NON_COMPRESS, IDC_DAD_FORMAT, IDC_DAD_OPTION})
    GetDlgItem(nID)->EnableWindow(TRUE);
  const BOOL bCompressDest = IsDlgButtonChecked(IDC_DAD_SAME_PATH_COMPRESS) != BST_CHECKED;
  m_cmbCompressDest.EnableWindow(bCompressDest);
  GetDlgItem(IDC_DAD_COMPRESS_BROWSE)->EnableWindow(bCompressDest);
}

void CDragAndDropDlg::OnModeSelectAndStart() {
  m_nMode = 2;
  EnableModeControls(FALSE);
}

void CDragAndDropDlg::OnSamePath() {
  // This flips the combo's current enabled state instead of reading the box. It stays in step with
  // the box because OnInitDialog set both from m_bSamePath, and each click of the box runs this
  // once.
  const BOOL bEnable = !m_cmbExtractDest.IsWindowEnabled();
  m_cmbExtractDest.EnableWindow(bEnable);
  GetDlgItem(IDC_DAD_EXTRACT_BROWSE)->EnableWindow(bEnable);
}

void CDragAndDropDlg::OnSamePathCompress() {
  // Same toggle as OnSamePath, for the compress destination.
  const BOOL bEnable = !m_cmbCompressDest.IsWindowEnabled();
  GetDlgItem(IDC_DAD_COMPRESS_BROWSE)->EnableWindow(bEnable);
  m_cmbCompressDest.EnableWindow(bEnable);
}

void CDragAndDropDlg::OnBrowseExtractDest() {
  // The folder dialog starts at the current member. On cancel, the member and the combo keep their
  // text.
  CFolderDialog dlg(UiTextPtr(IDS_FILER_EXTRACT_DEST_BROWSE), m_strMakeFolder, AfxGetMainWnd());
  if (dlg.Browse()) {
    m_strMakeFolder = dlg.GetFolderPath();
    m_cmbExtractDest.SetWindowText(m_strMakeFolder);
  }
  // The tip is refreshed from the combo whether or not a folder was chosen.
  m_tooltip.Update(IDC_DAD_EXTRACT_DEST, ComboText(m_cmbExtractDest));
  // Puts this window back in the foreground once the folder dialog has closed.
  SetForegroundWindow();
}

void CDragAndDropDlg::OnBrowseCompressDest() {
  CFolderDialog dlg(UiTextPtr(IDS_FILER_COMPRESS_DEST_BROWSE), m_strMakeFolderCompress, AfxGetMainWnd());
  if (dlg.Browse()) {
    m_strMakeFolderCompress = dlg.GetFolderPath();
    m_cmbCompressDest.SetWindowText(m_strMakeFolderCompress);
  }
  m_tooltip.Update(IDC_DAD_COMPRESS_DEST, ComboText(m_cmbCompressDest));
  SetForegroundWindow();
}

// Index 0 becomes type 1. With no selection, GetCurSel returns CB_ERR (-1) and the type becomes 0.
void CDragAndDropDlg::OnFormatSelChange() { m_nCompressType = static_cast<short>(m_cmbFormat.GetCurSel() + 1); }

void CDragAndDropDlg::OnCompressOption() {
  // The sheet saves its own options at once on its OK, and then asks for the
  // list again.
  ShowCompressOptionSheet(this, FALSE);
}

void CDragAndDropDlg::RebuildFormatList() {
  // The selection is read before FillFormatList resets the list, so the same index is selected
  // again under the new labels.
  m_nCompressType = static_cast<short>(m_cmbFormat.GetCurSel() + 1);
  FillFormatList();
}

void CDragAndDropDlg::OnCompressDestEditChange() {
  // Each edit copies the typed text, so the member always matches the combo's edit text.
  m_strMakeFolderCompress = ComboText(m_cmbCompressDest);
  m_tooltip.Update(IDC_DAD_COMPRESS_DEST, m_strMakeFolderCompress);
}

void CDragAndDropDlg::OnExtractDestEditChange() {
  m_strMakeFolder = ComboText(m_cmbExtractDest);
  m_tooltip.Update(IDC_DAD_EXTRACT_DEST, m_strMakeFolder);
}

void CDragAndDropDlg::OnExtractDestSelChange() {
  // A selection change with no selected entry leaves the member as it is. The edit text is not yet
  // updated when CBN_SELCHANGE arrives, so ComboText is not used here.
  if (m_cmbExtractDest.GetCurSel() < 0) return;
  m_strMakeFolder = SelectedDestination(m_cmbExtractDest);
  m_tooltip.Update(IDC_DAD_EXTRACT_DEST, m_strMakeFolder);
}

void CDragAndDropDlg::OnCompressDestSelChange() {
  if (m_cmbCompressDest.GetCurSel() < 0) return;
  m_strMakeFolderCompress = SelectedDestination(m_cmbCompressDest);
  m_tooltip.Update(IDC_DAD_COMPRESS_DEST, m_strMakeFolderCompress);
}
