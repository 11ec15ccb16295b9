/*
 * The dialog fills in the hooks of CCompressDlgBase for compressing the file list: a caption with
 * the file count, the history list, its own tips, the naming rule and which controls each format
 * enables. Its settings go to the Compress section. The archive name follows the selected format
 * unless each mode is on with more than one file; the name edit then shows a per-file label. With
 * a single file, each mode has no effect on naming.
 */
#include "FileCompressDlg.h"

#include "BrineFarrowApp.h"
#include "CompressFormats.h"
#include "PathNames.h"
#include "resource.h"
#include "UiText.h"

namespace {

enum { MENU_POSITION = 2 };

// This string id is for the per-file label shown in place of an archive name.
const UINT kPerFileName = IDS_FILECOMP_PER_FILE_NAME;

}  // namespace

BEGIN_MESSAGE_MAP(CFileCompressDlg, CCompressDlgBase)
END_MESSAGE_MAP()

CFileCompressDlg::CFileCompressDlg(CWnd* pParent) : CCompressDlgBase(IDD, FILE_FORMAT_COUNT, pParent) {}

void CFileCompressDlg::DoDataExchange(CDataExchange* pDX) {
  CCompressDlgBase::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_EACH_MODE, m_bEachMode);
  DDX_Check(pDX, IDC_AUTO_FOLDER, m_bAutoFolder);
}

CString CFileCompressDlg::MakeCaption() const {
  CString strCaption;
  strCaption.Format(IDS_FILECOMP_CAPTION, m_nCount);
  return strCaption;
}

HistoryList& CFileCompressDlg::History() const { return theApp.m_settings.m_CompPaths; }

void CFileCompressDlg::AddToHistory(const CString& strFolder) { theApp.m_settings.AddCompPath(strFolder); }

CString CFileCompressDlg::SamePathTip() const { return m_strCurFolder; }

void CFileCompressDlg::AddOwnTips() {
  m_tips.Add(IDC_OPTION, UiText(IDS_FILECOMP_TIP_OPTION));
  m_tips.Add(IDCANCEL, UiText(IDS_FILECOMP_TIP_CANCEL));
  m_tips.Add(IDC_AUTO_FOLDER, UiText(IDS_COMP_TIP_AUTO_FOLDER));
  m_tips.Add(IDC_EACH_MODE, UiText(IDS_FILECOMP_TIP_EACH_MODE));
}

// The name edit starts disabled only when several files are listed and each mode was stored as on.
BOOL CFileCompressDlg::DisablesNameAtStart() const { return m_nCount != 1 && m_bEachMode; }

BOOL CFileCompressDlg::ChecksName() const { return m_nCount == 1 || !IsEachModeChecked(); }

void CFileCompressDlg::UpdateArchiveName(int nType) {
  // With several files in each mode, the name edit holds the per-file label and is left alone.
  if (m_nCount != 1 && IsEachModeChecked()) return;
  // KeepsWholeName formats append the extension to the whole base name. Other formats pass the
  // base name through RemoveExtension first.
  if (KeepsWholeName(nType))
    SetArchiveName(m_strBaseName + Extension(nType));
  else
    SetArchiveName(RemoveExtension(m_strBaseName) + Extension(nType));
}

void CFileCompressDlg::UpdateFormatControls(int nType) {
  // GZ and BZ2 compress one file each, and the GCA archiver is run once per file.
  if (KeepsWholeName(nType) || nType == kFormatGca) {
    GetDlgItem(IDC_EACH_MODE)->EnableWindow(FALSE);
    if (m_nCount != 1) ShowPerItemName(UiText(kPerFileName));
  } else {
    GetDlgItem(IDC_EACH_MODE)->EnableWindow(TRUE);
    if (!IsEachModeChecked()) {
      m_edName.EnableWindow(TRUE);
      UpdateArchiveName(nType);
    }
  }
  // These range tests depend on the order of the format enumerators: non-compress covers
  // kFormatZip through kFormatCab inclusive.
  GetDlgItem(IDC_NON_COMPRESS)->EnableWindow(nType >= kFormatZip && nType <= kFormatCab);
  // The auto folder option covers kFormatZip through kFormatTar, plus RAR.
  GetDlgItem(IDC_AUTO_FOLDER)->EnableWindow((nType >= kFormatZip && nType <= kFormatTar) || nType == kFormatRar);
}

void CFileCompressDlg::OnFormatChange() {
  const int nType = SelectedType();
  UpdateArchiveName(nType);
  UpdateFormatControls(nType);
}

void CFileCompressDlg::OnEachMode() {
  if (IsEachModeChecked()) {
    if (m_nCount != 1) {
      ShowPerItemName(UiText(kPerFileName));
      return;
    }
  } else {
    m_edName.EnableWindow(TRUE);
  }
  // A single file with each mode checked reaches this call too, so it is named like one archive.
  OnFormatChange();
}

void CFileCompressDlg::StoreSettings() {
  CAppSettings& s = theApp.m_settings;
  s.m_nCompressType = static_cast<CompressFormat>(m_nType);
  s.m_bCompressSamePath = m_bSamePath;
  s.m_bCompressEachMode = m_bEachMode;
  s.m_bCompressAutoFolder = m_bAutoFolder;
  s.m_bCompressAfterOpen = m_bAfterOpen;
  s.m_bCompressNonCompress = m_bNonCompress;
}

void CFileCompressDlg::WriteSettings() {
  theApp.m_settings.Save(SettingSection::Compress);
}

void CFileCompressDlg::UpdateMenuCaption() {
  // When the main window shows two panes, the menu caption is left unchanged.
  if (MainWindowShowsTwoPanes()) return;
  SetToolMenuCaption(MENU_POSITION, UiText(IDS_FILECOMP_MENU) + MenuTag(m_nType) + "]");
}
