/*
 * Runs the extract options dialog: a destination combo box filled from a history list, three
 * checks exchanged with int members, and tooltips that follow the folder text. OnCommand checks
 * and reformats the typed folder before OK or Apply reaches its handler. Apply then copies the
 * checks into the settings record, records the output folder in the history and saves the section.
 * The single-extract dialog reuses this flow through the virtual caption, history, store and write
 * steps.
 */
#include "UnCompressDlg.h"

#include "BrineFarrowApp.h"
#include "DestinationList.h"
#include "FolderDialog.h"
#include "PathHistory.h"
#include "PathNames.h"
#include "resource.h"
#include "UiText.h"

BEGIN_MESSAGE_MAP(CUnCompressDlg, CDialog)
  ON_BN_CLICKED(IDC_SAME_PATH, OnSamePath)
  ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
  ON_BN_CLICKED(IDC_APPLY, OnApply)
  ON_CBN_EDITCHANGE(IDC_FOLDER, OnFolderEditChange)
  ON_CBN_SELCHANGE(IDC_FOLDER, OnFolderSelChange)
END_MESSAGE_MAP()

CUnCompressDlg::CUnCompressDlg(CWnd* pParent) : CUnCompressDlg(IDD, pParent) { m_bCentre = TRUE; }

// Auto-folder starts checked and the others unchecked. Only the public constructor sets m_bCentre,
// so the single-extract dialog, which comes through here, is not centred.
CUnCompressDlg::CUnCompressDlg(UINT nIDTemplate, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_bSamePath(0), m_bAutoFolder(1), m_bAfterOpen(0), m_nCount(0),
      m_bCentre(FALSE) {}

void CUnCompressDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_FOLDER, m_cbFolder);
  DDX_Check(pDX, IDC_SAME_PATH, m_bSamePath);
  DDX_Check(pDX, IDC_AUTO_FOLDER, m_bAutoFolder);
  DDX_Check(pDX, IDC_AFTER_OPEN, m_bAfterOpen);
}

BOOL CUnCompressDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The destination starts at the desktop whatever was used last; the last
  // destinations are in the list.
  m_strFolder = theApp.GetDesktopFolder();
  m_cbFolder.SetWindowText(m_strFolder);
  // The caller presets m_bSamePath before the dialog opens, and CDialog::OnInitDialog has already
  // put it into the check. While it is set, the folder box and Browse stay disabled, since output
  // then goes to m_strCurFolder.
  m_cbFolder.EnableWindow(!m_bSamePath);
  GetDlgItem(IDC_BROWSE)->EnableWindow(!m_bSamePath);
  SetWindowText(MakeCaption());
  FillDestinationList(m_cbFolder, History());

  m_tips.Create(this, FALSE);
  m_tips.Add(IDC_APPLY, UiText(IDS_UNCOMP_TIP_APPLY));
  m_tips.Add(IDOK, UiText(IDS_UNCOMP_TIP_OK));
  m_tips.Add(IDCANCEL, UiText(IDS_UNCOMP_TIP_CANCEL));
  m_tips.Add(IDC_AFTER_OPEN, UiText(IDS_UNCOMP_TIP_AFTER_OPEN));
  m_tips.Add(IDC_AUTO_FOLDER, UiText(IDS_UNCOMP_TIP_AUTO_FOLDER));
  // The same-path check's tip shows the folder that check extracts to.
  m_tips.Add(IDC_SAME_PATH, m_strCurFolder);
  m_tips.Add(IDC_FOLDER, m_strFolder);
  m_tips.Add(IDC_BROWSE, UiText(IDS_UNCOMP_TIP_BROWSE));

  if (m_bCentre) CenterWindow(CWnd::FromHandle(::GetDesktopWindow()));
  return TRUE;
}

CString CUnCompressDlg::MakeCaption() const {
  CString strCaption;
  strCaption.Format(IDS_UNCOMP_CAPTION, m_nCount);
  return strCaption;
}

HistoryList& CUnCompressDlg::History() const { return theApp.m_settings.m_UnCompPaths; }

void CUnCompressDlg::AddToHistory(const CString& strFolder) { theApp.m_settings.AddUnCompPath(strFolder); }

void CUnCompressDlg::StoreChecks() {
  CAppSettings& s = theApp.m_settings;
  s.m_bUnCompressSamePath = m_bSamePath;
  s.m_bUnCompressAutoFolder = m_bAutoFolder;
  s.m_bUnCompressAfterOpen = m_bAfterOpen;
}

void CUnCompressDlg::WriteChecks() {
  theApp.m_settings.Save(SettingSection::UnCompress);
}

BOOL CUnCompressDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT nID = LOWORD(wParam);
  // Only button clicks on OK and Apply are caught. Returning TRUE on empty text swallows the
  // command, so the dialog stays open and neither OnOK nor OnApply runs.
  if ((nID == IDOK || nID == IDC_APPLY) && HIWORD(wParam) == BN_CLICKED) {
    CString strText;
    m_cbFolder.GetWindowText(strText);
    if (strText.IsEmpty()) {
      MessageBox(UiText(IDS_UNCOMP_NO_FOLDER), NULL, MB_OK);
      return TRUE;
    }
    m_strFolder = AppendBackslash(strText);
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CUnCompressDlg::PreTranslateMessage(MSG* pMsg) {
  m_tips.Relay(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

void CUnCompressDlg::OnSamePath() {
  // The new state comes from the combo's enabled flag, not from the check, so the two must start
  // in step as OnInitDialog leaves them.
  const BOOL bEnable = !m_cbFolder.IsWindowEnabled();
  m_cbFolder.EnableWindow(bEnable);
  GetDlgItem(IDC_BROWSE)->EnableWindow(bEnable);
}

void CUnCompressDlg::OnBrowse() {
  // Exactly one of the two UpdateData(TRUE) calls runs, before or after the folder box, as the
  // virtual chooses.
  if (TakesChecksBeforeBrowse()) UpdateData(TRUE);
  // The box opens at the folder the user sees, typed or chosen.
  CString strShown;
  m_cbFolder.GetWindowText(strShown);
  CFolderDialog dlg(UiText(IDS_UNCOMP_BROWSE_TITLE), strShown.IsEmpty() ? m_strFolder : strShown, AfxGetMainWnd());
  if (dlg.Browse()) {
    m_strFolder = dlg.GetFolderPath();
    m_cbFolder.SetWindowText(m_strFolder);
    m_tips.Update(IDC_FOLDER, m_strFolder);
  }
  if (!TakesChecksBeforeBrowse()) UpdateData(TRUE);
  // This brings the dialog back in front once the folder box closes.
  SetForegroundWindow();
}

void CUnCompressDlg::OnApply() {
  // OnCommand has checked the destination and given it its backslash, the form
  // in which the runner stores it too, so the history holds each folder once.
  UpdateData(TRUE);
  StoreChecks();
  // With the same-path check set, the current folder is recorded and the combo text is ignored.
  const CString strOutput = m_bSamePath ? m_strCurFolder : m_strFolder;
  if (!IsInHistory(History(), strOutput)) AddToHistory(strOutput);

  // The list is refilled after the add so that a new folder shows at once.
  RefillDestinationList(m_cbFolder, History());
  WriteChecks();
}

void CUnCompressDlg::OnFolderEditChange() {
  CString strText;
  m_cbFolder.GetWindowText(strText);
  m_tips.Update(IDC_FOLDER, strText);
}

void CUnCompressDlg::OnFolderSelChange() {
  // GetCurSel gives -1 while the text is typed rather than picked; that case is handled by
  // OnFolderEditChange.
  if (m_cbFolder.GetCurSel() >= 0) m_tips.Update(IDC_FOLDER, SelectedDestination(m_cbFolder));
}
