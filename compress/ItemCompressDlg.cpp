/*
 * The dialog compresses the active pane's selection. It reuses the count caption and the protected
 * constructor of the folder dialog, with its own template, history list, tips and ItemCompress
 * settings section. It has no each mode: the name is always checked and the name edit always
 * starts enabled. Only GCA with several items replaces the name with a per-item label, because
 * that archiver runs once per item.
 */
#include "ItemCompressDlg.h"

#include "BrineFarrowApp.h"
#include "CompressFormats.h"
#include "resource.h"
#include "UiText.h"

namespace {

enum { MENU_POSITION = 2 };

}  // namespace

BEGIN_MESSAGE_MAP(CItemCompressDlg, CFolderCompressDlg)
END_MESSAGE_MAP()

CItemCompressDlg::CItemCompressDlg(CWnd* pParent) : CFolderCompressDlg(IDD, pParent) {}

void CItemCompressDlg::DoDataExchange(CDataExchange* pDX) {
  // This calls the base class directly and skips the folder dialog's exchange, so each mode is not
  // exchanged; auto folder is exchanged instead.
  CCompressDlgBase::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_AUTO_FOLDER, m_bAutoFolder);
}

CString CItemCompressDlg::MakeCaption() const { return CountCaption(UiText(IDS_ITEMCOMP_CAPTION)); }

HistoryList& CItemCompressDlg::History() const { return theApp.m_settings.m_ItemCompPaths; }

void CItemCompressDlg::AddToHistory(const CString& strFolder) { theApp.m_settings.AddItemCompPath(strFolder); }

// The same-path folder is the current folder itself, not its parent.
CString CItemCompressDlg::SamePathFolder() const { return m_strCurFolder; }

void CItemCompressDlg::AddOwnTips() {
  m_tips.Add(IDC_OPTION, UiText(IDS_COMP_TIP_OPTION));
  m_tips.Add(IDCANCEL, UiText(IDS_COMP_TIP_CLOSE_UNSAVED));
  m_tips.Add(IDC_AUTO_FOLDER, UiText(IDS_COMP_TIP_AUTO_FOLDER));
}

// The base name is kept whole and only the extension is appended.
void CItemCompressDlg::UpdateArchiveName(int nType) { SetArchiveName(m_strBaseName + Extension(nType)); }

void CItemCompressDlg::OnFormatChange() {
  const int nType = SelectedType();
  // UpdateFormatControls sets the name again, or replaces it with the per-item label for GCA with
  // several items.
  UpdateArchiveName(nType);
  UpdateFormatControls(nType);
}

void CItemCompressDlg::UpdateFormatControls(int nType) {
  GetDlgItem(IDC_NON_COMPRESS)->EnableWindow(nType >= kFolderZip && nType <= kFolderCab);
  // Auto folder is disabled for GCA and 7z and enabled for every other format.
  GetDlgItem(IDC_AUTO_FOLDER)->EnableWindow(nType != kFolderGca && nType != kFolder7z);
  // The GCA archiver is run once per item.
  if (nType == kFolderGca && m_nCount != 1) {
    ShowPerItemName(UiText(IDS_ITEMCOMP_PER_ITEM_NAME));
  } else {
    // Leaving GCA, or having a single item, re-enables the edit and writes the name back over any
    // per-item label.
    m_edName.EnableWindow(TRUE);
    UpdateArchiveName(nType);
  }
}

void CItemCompressDlg::StoreSettings() {
  CAppSettings& s = theApp.m_settings;
  s.m_nItemCompressType = static_cast<FolderFormat>(m_nType);
  // The item dialog has no each mode, so only these five values are stored.
  s.m_bItemCompressSamePath = m_bSamePath;
  s.m_bItemCompressAutoFolder = m_bAutoFolder;
  s.m_bItemCompressAfterOpen = m_bAfterOpen;
  s.m_bItemCompressNonCompress = m_bNonCompress;
}

void CItemCompressDlg::WriteSettings() {
  theApp.m_settings.Save(SettingSection::ItemCompress);
}

void CItemCompressDlg::UpdateMenuCaption() {
  SetToolMenuCaption(MENU_POSITION, UiText(IDS_ITEMCOMP_MENU) + MenuTag(m_nType) + "]");
}
