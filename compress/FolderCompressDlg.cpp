/*
 * The dialog fills in the hooks of CCompressDlgBase for compressing the current folder. Each mode
 * makes one archive per subfolder and shows a per-folder label instead of a name. The caption
 * counts folders, files and the total. Settings go to the FolderCompress section, and the
 * same-path folder is the parent of the current folder. A protected constructor lets a derived
 * dialog reuse all of this with its own template.
 */
#include "FolderCompressDlg.h"

#include "BrineFarrowApp.h"
#include "CompressFormats.h"
#include "resource.h"
#include "UiText.h"

namespace {

enum { MENU_POSITION = 6 };

}  // namespace

BEGIN_MESSAGE_MAP(CFolderCompressDlg, CCompressDlgBase)
END_MESSAGE_MAP()

CFolderCompressDlg::CFolderCompressDlg(CWnd* pParent) : CFolderCompressDlg(IDD, pParent) {}

// The template id is a parameter, so a derived dialog can load its own template with the same
// format count.
CFolderCompressDlg::CFolderCompressDlg(UINT nIDTemplate, CWnd* pParent)
    : CCompressDlgBase(nIDTemplate, FOLDER_FORMAT_COUNT, pParent), m_nFileCount(0), m_nFolderCount(0) {}

void CFolderCompressDlg::DoDataExchange(CDataExchange* pDX) {
  CCompressDlgBase::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_EACH_MODE, m_bEachMode);
}

// The prefix comes first, then the folder count, the file count and the total count, in that
// order.
CString CFolderCompressDlg::CountCaption(LPCTSTR lpszPrefix) const {
  CString strCaption;
  strCaption.Format(IDS_FOLDERCOMP_COUNT_CAPTION, lpszPrefix, m_nFolderCount, m_nFileCount,
                    m_nCount);
  return strCaption;
}

CString CFolderCompressDlg::MakeCaption() const { return CountCaption(UiText(IDS_FOLDERCOMP_CAPTION)); }

HistoryList& CFolderCompressDlg::History() const { return theApp.m_settings.m_FolderCompPaths; }

void CFolderCompressDlg::AddToHistory(const CString& strFolder) { theApp.m_settings.AddFolderCompPath(strFolder); }

// Taking the parent puts the archive beside the folder being compressed.
CString CFolderCompressDlg::SamePathFolder() const { return CurrentFolderParent(); }

void CFolderCompressDlg::AddOwnTips() {
  m_tips.Add(IDC_OPTION, UiText(IDS_COMP_TIP_OPTION));
  m_tips.Add(IDCANCEL, UiText(IDS_COMP_TIP_CLOSE_UNSAVED));
  m_tips.Add(IDC_EACH_MODE, UiText(IDS_FOLDERCOMP_TIP_EACH_MODE));
}

// The name edit starts disabled only when each mode was stored as on.
BOOL CFolderCompressDlg::DisablesNameAtStart() const { return m_bEachMode; }

BOOL CFolderCompressDlg::ChecksName() const { return !IsEachModeChecked(); }

void CFolderCompressDlg::OnFormatChange() {
  const int nType = SelectedType();
  // The folder base name is kept whole and the extension appended. In each mode the edit keeps its
  // per-folder label.
  if (!IsEachModeChecked()) SetArchiveName(m_strBaseName + Extension(nType));
  UpdateFormatControls(nType);
}

void CFolderCompressDlg::UpdateFormatControls(int nType) {
  GetDlgItem(IDC_NON_COMPRESS)->EnableWindow(nType >= kFolderZip && nType <= kFolderCab);
}

void CFolderCompressDlg::OnEachMode() {
  // Once each mode is checked, only the label is shown, so no name needs to follow the format.
  if (IsEachModeChecked()) {
    ShowPerItemName(UiText(IDS_FOLDERCOMP_PER_FOLDER_NAME));
    return;
  }
  m_edName.EnableWindow(TRUE);
  OnFormatChange();
}

void CFolderCompressDlg::StoreSettings() {
  CAppSettings& s = theApp.m_settings;
  s.m_nFolderCompressType = static_cast<FolderFormat>(m_nType);
  s.m_bFolderCompressSamePath = m_bSamePath;
  s.m_bFolderCompressEachMode = m_bEachMode;
  s.m_bFolderCompressAfterOpen = m_bAfterOpen;
  s.m_bFolderCompressNonCompress = m_bNonCompress;
}

void CFolderCompressDlg::WriteSettings() {
  theApp.m_settings.Save(SettingSection::FolderCompress);
}

void CFolderCompressDlg::UpdateMenuCaption() {
  // The caption is updated whatever the pane layout.
  SetToolMenuCaption(MENU_POSITION, UiText(IDS_FOLDERCOMP_MENU) + MenuTag(m_nType) + "]");
}
