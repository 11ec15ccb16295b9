/*
 * Carries the behaviour the compress dialogs share and leaves texts, history, settings and format
 * rules to virtual hooks that each dialog overrides. OnInitDialog checks the preset type, fills
 * the format list and the destination combo, and sets up the tips. A click on OK or Apply goes
 * through OnCommand first. OnCommand reads the type, folder and name, refuses unusable ones and
 * adds the folder's backslash, and only then is the click routed to CDialog's OK handling or to
 * OnApply. OnApply stores the settings, records the destination in the history, writes the INI
 * section and updates the tool menu caption.
 */
#include "CompressDlgBase.h"

#include "BrineFarrowApp.h"
#include "CompressFormats.h"
#include "DestinationList.h"
#include "FileCompressDlg.h"
#include "FolderDialog.h"
#include "PathHistory.h"
#include "PathNames.h"
#include "resource.h"
#include "UiText.h"

BEGIN_MESSAGE_MAP(CCompressDlgBase, CDialog)
  ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
  ON_BN_CLICKED(IDC_SAME_PATH, OnSamePathClicked)
  ON_BN_CLICKED(IDC_EACH_MODE, OnEachModeClicked)
  ON_BN_CLICKED(IDC_OPTION, OnCompressOption)
  ON_BN_CLICKED(IDC_APPLY, OnApply)
  ON_CBN_SELCHANGE(IDC_FORMAT, OnFormatChangeSelected)
  ON_EN_CHANGE(IDC_ARCHIVE_NAME, OnNameChange)
  ON_CBN_EDITCHANGE(IDC_FOLDER, OnFolderEditChange)
  ON_CBN_SELCHANGE(IDC_FOLDER, OnFolderSelChange)
END_MESSAGE_MAP()

CCompressDlgBase::CCompressDlgBase(UINT nIDTemplate, int nFormatCount, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_nType(1), m_nCount(0), m_bSamePath(0), m_bEachMode(0), m_bAutoFolder(0),
      m_bAfterOpen(0), m_bNonCompress(1), m_nFormatCount(nFormatCount) {}

// Only the three check boxes move through UpdateData; OnCommand and OnBrowse read the folder and
// name texts from their controls by hand.
void CCompressDlgBase::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_FOLDER, m_cbFolder);
  DDX_Control(pDX, IDC_ARCHIVE_NAME, m_edName);
  DDX_Control(pDX, IDC_FORMAT, m_cbFormat);
  DDX_Control(pDX, IDC_BROWSE, m_btnBrowse);
  DDX_Check(pDX, IDC_SAME_PATH, m_bSamePath);
  DDX_Check(pDX, IDC_AFTER_OPEN, m_bAfterOpen);
  DDX_Check(pDX, IDC_NON_COMPRESS, m_bNonCompress);
}

BOOL CCompressDlgBase::OnInitDialog() {
  CDialog::OnInitDialog();
  // A type from the INI file that the list does not have starts at its first entry.
  const CCompressFormats formats(theApp.m_settings, m_nFormatCount);
  if (!formats.IsValid(m_nType)) m_nType = 1;
  formats.Fill(m_cbFormat, m_nType);

  m_cbFolder.SetWindowText(theApp.GetDesktopFolder());
  // When same folder is checked the destination box is not used, so the combo and Browse start
  // disabled; OnSamePathClicked toggles them from then on.
  m_cbFolder.EnableWindow(!m_bSamePath);
  m_btnBrowse.EnableWindow(!m_bSamePath);

  m_edName.SetWindowText(m_strArchiveName);
  if (DisablesNameAtStart()) m_edName.EnableWindow(FALSE);
  UpdateFormatControls(m_nType);
  SetWindowText(MakeCaption());
  FillDestinationList(m_cbFolder, History());

  // The name and folder tips start as the texts shown. OnNameChange, OnFolderEditChange,
  // OnFolderSelChange and OnBrowse keep them current.
  m_tips.Create(this, FALSE);
  AddOwnTips();
  m_tips.Add(IDC_APPLY, UiText(IDS_COMP_TIP_APPLY));
  m_tips.Add(IDOK, UiText(IDS_COMP_TIP_OK));
  m_tips.Add(IDC_AFTER_OPEN, UiText(IDS_COMP_TIP_AFTER_OPEN));
  m_tips.Add(IDC_NON_COMPRESS, UiText(IDS_COMP_TIP_NON_COMPRESS));
  m_tips.Add(IDC_SAME_PATH, SamePathTip());
  m_tips.Add(IDC_FORMAT, UiText(IDS_COMP_TIP_FORMAT));
  CString strText;
  m_edName.GetWindowText(strText);
  m_tips.Add(IDC_ARCHIVE_NAME, strText);
  m_cbFolder.GetWindowText(strText);
  m_tips.Add(IDC_FOLDER, strText);
  m_tips.Add(IDC_BROWSE, UiText(IDS_COMP_TIP_BROWSE));

  CenterWindow(CWnd::FromHandle(::GetDesktopWindow()));
  return TRUE;
}

CString CCompressDlgBase::SamePathFolder() const { return m_strCurFolder; }

CString CCompressDlgBase::SamePathTip() const { return CurrentFolderParent(); }

CString CCompressDlgBase::CurrentFolderParent() const {
  return FolderCompressSameFolder(m_strCurFolder);
}

// A dialog whose template has no IDC_EACH_MODE gets FALSE instead of a check state.
BOOL CCompressDlgBase::IsEachModeChecked() const {
  const CWnd* pEach = GetDlgItem(IDC_EACH_MODE);
  return pEach && IsDlgButtonChecked(IDC_EACH_MODE) == BST_CHECKED;
}

CString CCompressDlgBase::Extension(int nType) const {
  return CCompressFormats(theApp.m_settings, m_nFormatCount).Extension(nType);
}

CString CCompressDlgBase::MenuTag(int nType) const {
  return CCompressFormats(theApp.m_settings, m_nFormatCount).MenuTag(nType);
}

void CCompressDlgBase::ShowPerItemName(LPCTSTR lpszText) {
  m_edName.EnableWindow(FALSE);
  m_edName.SetWindowText(lpszText);
}

void CCompressDlgBase::SetArchiveName(const CString& strName) {
  m_strArchiveName = strName;
  m_edName.SetWindowText(m_strArchiveName);
}

BOOL CCompressDlgBase::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT nID = LOWORD(wParam);
  if ((nID == IDOK || nID == IDC_APPLY) && HIWORD(wParam) == BN_CLICKED) {
    // With nothing selected GetCurSel gives -1, so SelectedType gives 0, IsValid refuses it and
    // the name message is shown.
    m_nType = static_cast<short>(SelectedType());
    m_cbFolder.GetWindowText(m_strFolder);
    m_edName.GetWindowText(m_strArchiveName);
    if (m_strFolder.IsEmpty()) {
      MessageBox(UiText(IDS_COMP_NO_FOLDER), NULL, MB_OK);
      // Returning TRUE swallows the click, so the dialog stays open and neither the OK handling
      // nor OnApply runs.
      return TRUE;
    }
    m_strFolder = AppendBackslash(m_strFolder);
    // The type is checked even when the name is not: the runner stores it.
    const CCompressFormats formats(theApp.m_settings, m_nFormatCount);
    // A SetExtension result of -1 counts as an unusable name.
    if (!formats.IsValid(m_nType) ||
        (ChecksName() && SetExtension(m_strArchiveName, formats.Extension(m_nType)) == -1)) {
      MessageBox(UiText(IDS_COMP_NO_NAME), NULL, MB_OK);
      return TRUE;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CCompressDlgBase::PreTranslateMessage(MSG* pMsg) {
  m_tips.Relay(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

void CCompressDlgBase::OnSamePathClicked() {
  // The controls flip from their own enabled state, not from the check. The two stay in step
  // because both start from m_bSamePath.
  const BOOL bEnable = !m_cbFolder.IsWindowEnabled();
  m_cbFolder.EnableWindow(bEnable);
  m_btnBrowse.EnableWindow(bEnable);
}

void CCompressDlgBase::OnEachModeClicked() { OnEachMode(); }

void CCompressDlgBase::OnFormatChangeSelected() { OnFormatChange(); }

void CCompressDlgBase::OnBrowse() {
  UpdateData(TRUE);
  // The box opens at the folder the user sees, typed or chosen.
  CString strShown;
  m_cbFolder.GetWindowText(strShown);
  if (!strShown.IsEmpty()) m_strFolder = strShown;
  CFolderDialog dlg(UiText(IDS_COMP_BROWSE_TITLE), m_strFolder, AfxGetMainWnd());
  if (dlg.Browse()) {
    m_strFolder = dlg.GetFolderPath();
    m_cbFolder.SetWindowText(m_strFolder);
    m_tips.Update(IDC_FOLDER, m_strFolder);
  }
  // The folder box gets the main window as its parent, so the dialog brings itself back to the
  // front afterwards.
  SetForegroundWindow();
}

// Only the file compress dialog offers the text encoders, so only it shows their page.
void CCompressDlgBase::OnCompressOption() {
  // m_lpszTemplateName holds the id the constructor got, in MAKEINTRESOURCE form, so comparing the
  // pointers compares the ids.
  ShowCompressOptionSheet(this, m_lpszTemplateName == MAKEINTRESOURCE(CFileCompressDlg::IDD));
}

void CCompressDlgBase::RebuildFormatList() {
  // The selection is read before the labels are rebuilt, so the refilled list selects the same
  // entry again.
  m_nType = static_cast<short>(SelectedType());
  OnFormatChange();
  CCompressFormats(theApp.m_settings, m_nFormatCount).Fill(m_cbFormat, m_nType);
}

void CCompressDlgBase::OnApply() {
  // OnCommand has checked the destination and given it its backslash, the form
  // in which the runner stores it too, so the history holds each folder once.
  m_nType = static_cast<short>(SelectedType());
  // UpdateData(TRUE) pulls the check boxes into the members that StoreSettings copies;
  // UpdateData(FALSE) then shows the stored values.
  UpdateData(TRUE);
  StoreSettings();
  UpdateData(FALSE);

  // With same folder checked the output is SamePathFolder, by default the filer's current folder;
  // a folder is added only if the history does not have it yet.
  const CString strOutput = m_bSamePath ? SamePathFolder() : m_strFolder;
  if (!IsInHistory(History(), strOutput)) AddToHistory(strOutput);

  RefillDestinationList(m_cbFolder, History());

  WriteSettings();
  UpdateMenuCaption();
}

void CCompressDlgBase::OnNameChange() {
  CString strText;
  m_edName.GetWindowText(strText);
  m_tips.Update(IDC_ARCHIVE_NAME, strText);
}

void CCompressDlgBase::OnFolderEditChange() {
  CString strText;
  m_cbFolder.GetWindowText(strText);
  m_tips.Update(IDC_FOLDER, strText);
}

void CCompressDlgBase::OnFolderSelChange() {
  // While the user types, GetCurSel is -1 and the edit handler keeps the tip current instead.
  if (m_cbFolder.GetCurSel() >= 0) m_tips.Update(IDC_FOLDER, SelectedDestination(m_cbFolder));
}
