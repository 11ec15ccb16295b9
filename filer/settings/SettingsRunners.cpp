// The settings record's option-dialog runners: each builds its dialog on the
// stack, presets it from the settings, and on OK stores the choices, hands back
// the output folder (and name) of the coming job, extends the history and writes
// its section. They live above the core because the dialogs do.
#include <afxdlgs.h>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "PathNames.h"
#include "settings/SettingsPageLists.h"
#include "CompressFormats.h"
#include "ConfigCompress.h"
#include "settings/ConfigEditor.h"
#include "settings/ConfigTool.h"
#include "DivideDlg.h"
#include "DivideRequest.h"
#include "JobRequest.h"
#include "FileCompressDlg.h"
#include "FolderCompressDlg.h"
#include "ItemCompressDlg.h"
#include "NetworkDlgs.h"
#include "UnCompressDlg.h"
#include "UiText.h"
#include "UnitUnCompressDlg.h"
#include "resource.h"

namespace {

// Positions of the tool menu's entries the runners rename.
enum { kFileCompressEntry = 2, kItemCompressEntry = 2, kDivideEntry = 3, kFolderCompressEntry = 6 };

// Entries of a list control of the main window; 0 without one.
int MainListCount(int nID) {
  CWnd* pMain = AfxGetMainWnd();
  if (pMain == NULL || pMain->GetDlgItem(nID) == NULL) return 0;
  return static_cast<int>(pMain->SendDlgItemMessage(nID, LB_GETCOUNT, 0, 0));
}

int FolderListEntriesAfterSelection() {
  CWnd* pMain = AfxGetMainWnd();
  if (pMain == NULL || pMain->GetDlgItem(IDC_FOLDERLIST) == NULL) return 0;
  const int nCount = static_cast<int>(pMain->SendDlgItemMessage(IDC_FOLDERLIST, LB_GETCOUNT, 0, 0));
  const int nSel = static_cast<int>(pMain->SendDlgItemMessage(IDC_FOLDERLIST, LB_GETCURSEL, 0, 0));
  return nSel >= 0 && nSel < nCount ? nCount - nSel - 1 : nCount;
}

// The archive's name for the folder formats: the name with its dots kept.
CString FolderFormatName(const CAppSettings& s, const CString& strName, short nType) {
  const CString strExt = CCompressFormats(s, FOLDER_FORMAT_COUNT).Extension(nType);
  return strExt.IsEmpty() ? CString() : strName + strExt;
}

CString FolderCompressCaption(const CAppSettings& s, LPCTSTR lpszPrefix, short nType) {
  return CString(lpszPrefix) + " [" + CCompressFormats(s, FOLDER_FORMAT_COUNT).MenuTag(nType) + "]";
}

}  // namespace

INT_PTR CAppSettings::RunUnCompressDialog(const CString& strCurFolder, int nArchiveCount, JobOutput& output) {
  CUnCompressDlg dlg;
  dlg.m_strCurFolder = strCurFolder;
  dlg.m_bSamePath = m_bUnCompressSamePath;
  dlg.m_bAutoFolder = m_bUnCompressAutoFolder;
  dlg.m_bAfterOpen = m_bUnCompressAfterOpen;
  dlg.m_nCount = nArchiveCount;
  const INT_PTR nResult = dlg.DoModal();
  if (nResult != IDOK) return nResult;
  m_bUnCompressSamePath = dlg.m_bSamePath;
  m_bUnCompressAutoFolder = dlg.m_bAutoFolder;
  m_bUnCompressAfterOpen = dlg.m_bAfterOpen;
  output.strFolder = m_bUnCompressSamePath ? strCurFolder : dlg.m_strFolder;
  AddIfNew(*this, m_UnCompPaths, output.strFolder, &CAppSettings::AddUnCompPath);
  Save(SettingSection::UnCompress);
  return nResult;
}

INT_PTR CAppSettings::RunUnitUnCompressDialog(const CString& strCurFolder, int nEntryCount, JobOutput& output,
                                              BOOL bKeepsFolders) {
  CUnitUnCompressDlg dlg;
  dlg.m_strCurFolder = strCurFolder;
  dlg.m_bKeepsFolders = bKeepsFolders;
  dlg.m_bSamePath = m_bUnitUnCompressSamePath;
  dlg.m_bAutoFolder = m_bUnitUnCompressAutoFolder;
  dlg.m_bNotFolder = m_bUnitUnCompressNotFolder;
  dlg.m_bAfterOpen = m_bUnitUnCompressAfterOpen;
  dlg.m_nCount = nEntryCount;
  const INT_PTR nResult = dlg.DoModal();
  if (nResult != IDOK) return nResult;
  m_bUnitUnCompressSamePath = dlg.m_bSamePath;
  m_bUnitUnCompressAutoFolder = dlg.m_bAutoFolder;
  m_bUnitUnCompressNotFolder = dlg.m_bNotFolder;
  m_bUnitUnCompressAfterOpen = dlg.m_bAfterOpen;
  output.strFolder = m_bUnitUnCompressSamePath ? strCurFolder : dlg.m_strFolder;
  AddIfNew(*this, m_UnitUnCompPaths, output.strFolder, &CAppSettings::AddUnitUnCompPath);
  Save(SettingSection::UnitUnCompress);
  return nResult;
}

INT_PTR CAppSettings::RunCompressDialog(const CString& strCurFolder, CString strFirstName, int nItemCount,
                                        JobOutput& output) {
  CFileCompressDlg dlg;
  dlg.m_strCurFolder = strCurFolder;
  dlg.m_strBaseName = strFirstName;
  dlg.m_nCount = nItemCount;
  dlg.m_nType = m_nCompressType;
  dlg.m_bSamePath = m_bCompressSamePath;
  dlg.m_bEachMode = m_bCompressEachMode;
  dlg.m_bAutoFolder = m_bCompressAutoFolder;
  dlg.m_bAfterOpen = m_bCompressAfterOpen;
  dlg.m_bNonCompress = m_bCompressNonCompress;
  if (nItemCount > 1 && m_bCompressEachMode) {
    dlg.m_strArchiveName = UiTextPtr(IDS_FILER_PER_FILE_NAME);
  } else {
    const CString strExt = CCompressFormats(*this, FILE_FORMAT_COUNT).Extension(m_nCompressType);
    if (KeepsWholeName(m_nCompressType))
      dlg.m_strArchiveName = strFirstName + strExt;
    else if (!strExt.IsEmpty())
      dlg.m_strArchiveName = RemoveExtension(strFirstName) + strExt;
  }
  const INT_PTR nResult = dlg.DoModal();
  if (nResult != IDOK) return nResult;
  m_nCompressType = static_cast<CompressFormat>(dlg.m_nType);
  m_bCompressSamePath = dlg.m_bSamePath;
  m_bCompressEachMode = dlg.m_bEachMode;
  m_bCompressAutoFolder = dlg.m_bAutoFolder;
  m_bCompressAfterOpen = dlg.m_bAfterOpen;
  m_bCompressNonCompress = dlg.m_bNonCompress;
  output.strName = nItemCount > 1 && m_bCompressEachMode ? CString() : dlg.m_strArchiveName;
  output.strFolder = m_bCompressSamePath ? strCurFolder : dlg.m_strFolder;
  AddIfNew(*this, m_CompPaths, output.strFolder, &CAppSettings::AddCompPath);
  Save(SettingSection::Compress);
  // The two-pane filer shows its own compress entry at that place.
  if (!MainWindowShowsTwoPanes())
    SetToolMenuCaption(kFileCompressEntry,
                       UiTextPtr(IDS_FILER_MENU_FILE_COMPRESS_TAGGED) + CCompressFormats(*this, FILE_FORMAT_COUNT).MenuTag(m_nCompressType) + "]");
  return nResult;
}

INT_PTR CAppSettings::RunFolderCompressDialog(const CString& strCurFolder, CString strFolderName, int nItemCount,
                                              JobOutput& output) {
  CFolderCompressDlg dlg;
  dlg.m_strCurFolder = strCurFolder;
  dlg.m_strBaseName = strFolderName;
  dlg.m_nCount = nItemCount;
  dlg.m_nFileCount = MainListCount(IDC_FILELIST);
  dlg.m_nFolderCount = FolderListEntriesAfterSelection();
  dlg.m_nType = m_nFolderCompressType;
  dlg.m_bSamePath = m_bFolderCompressSamePath;
  dlg.m_bEachMode = m_bFolderCompressEachMode;
  dlg.m_bAfterOpen = m_bFolderCompressAfterOpen;
  dlg.m_bNonCompress = m_bFolderCompressNonCompress;
  dlg.m_strArchiveName = m_bFolderCompressEachMode ? CString(UiTextPtr(IDS_FILER_PER_FOLDER_NAME))
                                                    : FolderFormatName(*this, strFolderName, m_nFolderCompressType);
  const INT_PTR nResult = dlg.DoModal();
  if (nResult != IDOK) return nResult;
  m_nFolderCompressType = static_cast<FolderFormat>(dlg.m_nType);
  m_bFolderCompressSamePath = dlg.m_bSamePath;
  m_bFolderCompressEachMode = dlg.m_bEachMode;
  m_bFolderCompressAfterOpen = dlg.m_bAfterOpen;
  m_bFolderCompressNonCompress = dlg.m_bNonCompress;
  output.strName = nItemCount != 1 && m_bFolderCompressEachMode ? CString() : dlg.m_strArchiveName;
  output.strFolder =
      m_bFolderCompressSamePath ? FolderCompressSameFolder(strCurFolder) : dlg.m_strFolder;
  AddIfNew(*this, m_FolderCompPaths, output.strFolder, &CAppSettings::AddFolderCompPath);
  Save(SettingSection::FolderCompress);
  SetToolMenuCaption(kFolderCompressEntry, FolderCompressCaption(*this, UiTextPtr(IDS_FILER_MENU_FOLDER_COMPRESS), m_nFolderCompressType));
  return nResult;
}

INT_PTR CAppSettings::RunItemCompressDialog(const CString& strCurFolder, CString strFirstName, int nItemCount,
                                            int nFileCount, int nFolderCount, JobOutput& output) {
  CItemCompressDlg dlg;
  dlg.m_strCurFolder = strCurFolder;
  dlg.m_strBaseName = strFirstName;
  dlg.m_nCount = nItemCount;
  dlg.m_nFileCount = nFileCount;
  dlg.m_nFolderCount = nFolderCount;
  dlg.m_nType = m_nItemCompressType;
  dlg.m_bSamePath = m_bItemCompressSamePath;
  dlg.m_bAutoFolder = m_bItemCompressAutoFolder;
  dlg.m_bAfterOpen = m_bItemCompressAfterOpen;
  dlg.m_bNonCompress = m_bItemCompressNonCompress;
  dlg.m_strArchiveName = FolderFormatName(*this, strFirstName, m_nItemCompressType);
  const INT_PTR nResult = dlg.DoModal();
  if (nResult != IDOK) return nResult;
  m_nItemCompressType = static_cast<FolderFormat>(dlg.m_nType);
  m_bItemCompressSamePath = dlg.m_bSamePath;
  m_bItemCompressAutoFolder = dlg.m_bAutoFolder;
  m_bItemCompressAfterOpen = dlg.m_bAfterOpen;
  m_bItemCompressNonCompress = dlg.m_bNonCompress;
  output.strName = dlg.m_strArchiveName;
  output.strFolder = m_bItemCompressSamePath ? strCurFolder : dlg.m_strFolder;
  AddIfNew(*this, m_ItemCompPaths, output.strFolder, &CAppSettings::AddItemCompPath);
  Save(SettingSection::ItemCompress);
  SetToolMenuCaption(kItemCompressEntry, FolderCompressCaption(*this, UiTextPtr(IDS_FILER_MENU_COMPRESS), m_nItemCompressType));
  return nResult;
}

INT_PTR CAppSettings::RunDivideDialog(const CString& strCurFolder, CString strFirstName, int nFileCount,
                                      DivideRequest& request) {
  CDivideDlg dlg;
  dlg.m_strCurFolder = strCurFolder;
  dlg.m_bSamePath = m_bDivideSamePath;
  dlg.m_bAutoFolder = m_bDivideAutoFolder;
  dlg.m_nSizeMode = m_nDivideSizeMode;
  dlg.m_nFormatType = m_nDivideFormatType;
  dlg.m_nOwnType = m_nDivideOwnType;
  dlg.m_nOwnSize = m_nDivideOwnSize;
  dlg.m_bAfterOpen = m_bDivideAfterOpen;
  dlg.m_nRecType = static_cast<short>(m_nDivideRecType);
  dlg.m_nFileCount = nFileCount;
  dlg.m_strName = nFileCount == 1 ? RemoveExtension(strFirstName) : UiText(IDS_SPLIT_SAME_NAMES);
  const INT_PTR nResult = dlg.DoModal();
  if (nResult != IDOK) return nResult;
  m_bDivideSamePath = dlg.m_bSamePath;
  m_bDivideAutoFolder = dlg.m_bAutoFolder;
  m_nDivideSizeMode = dlg.m_nSizeMode;
  m_nDivideFormatType = dlg.m_nFormatType;
  m_nDivideOwnType = dlg.m_nOwnType;
  m_nDivideOwnSize = dlg.m_nOwnSize;
  m_bDivideAfterOpen = dlg.m_bAfterOpen;
  m_nDivideRecType = dlg.m_nRecType;
  request.options = DivideOptionsOf(*this);
  request.strOutputName = nFileCount == 1 ? dlg.m_strName : CString();
  request.strOutputFolder = m_bDivideSamePath ? strCurFolder : dlg.m_strFolder;
  AddIfNew(*this, m_DividePaths, request.strOutputFolder, &CAppSettings::AddDividePath);
  Save(SettingSection::Divide);
  SetToolMenuCaption(kDivideEntry, CDivideDlg::GetMenuCaption(m_nDivideSizeMode, m_nDivideFormatType,
                                                             m_nDivideOwnType, m_nDivideOwnSize));
  return nResult;
}

namespace {

// The switch dialogs: the index preset from and stored into one setting.
INT_PTR RunSwitchDialog(CNetworkCommandDlg& dlg, CAppSettings& s, short CAppSettings::*pMode) {
  dlg.m_nSwitch = s.*pMode;
  const INT_PTR nResult = dlg.DoModal();
  if (nResult != IDOK) return nResult;
  s.*pMode = dlg.m_nSwitch;
  s.Save(pMode);
  return nResult;
}

// The host for the tool, and into its history when it is a name or an address
// not there yet.
void TakeHost(CAppSettings& s, const CNetworkCommandDlg& dlg, const HistoryList& list,
              void (CAppSettings::*pfnAdd)(CString), CString* pHost) {
  if (pHost != NULL) *pHost = dlg.m_strHost;
  if (CNetworkCommandDlg::IsHostName(dlg.m_strHost)) AddIfNew(s, list, dlg.m_strHost, pfnAdd);
}

}  // namespace

INT_PTR CAppSettings::RunNetStatDialog() {
  CNetStatDlg dlg;
  return RunSwitchDialog(dlg, *this, &CAppSettings::m_nNetStatMode);
}

INT_PTR CAppSettings::RunIpConfigDialog() {
  CIpConfigDlg dlg;
  return RunSwitchDialog(dlg, *this, &CAppSettings::m_nIpConfigMode);
}

INT_PTR CAppSettings::RunPingDialog(CString* pHost) {
  CPingDlg dlg;
  const INT_PTR nResult = RunSwitchDialog(dlg, *this, &CAppSettings::m_nPingMode);
  if (nResult == IDOK) TakeHost(*this, dlg, m_PingAddresses, &CAppSettings::AddPingAddress, pHost);
  return nResult;
}

INT_PTR CAppSettings::RunTraceRtDialog(CString* pHost) {
  CTraceRtDlg dlg;
  const INT_PTR nResult = RunSwitchDialog(dlg, *this, &CAppSettings::m_nTraceRtMode);
  if (nResult == IDOK) TakeHost(*this, dlg, m_TraceRtAddresses, &CAppSettings::AddTraceRtAddress, pHost);
  return nResult;
}

INT_PTR CAppSettings::RunNSLookUpDialog(CString* pHost) {
  CNSLookUpDlg dlg;
  const INT_PTR nResult = dlg.DoModal();
  if (nResult == IDOK) TakeHost(*this, dlg, m_NSLookUpAddresses, &CAppSettings::AddNSLookUpAddress, pHost);
  return nResult;
}

INT_PTR CAppSettings::RunExtendedSettingsSheet() {
  CPropertySheet sheet(UiTextPtr(IDS_FILER_SETTINGS_EXTENDED_CAPTION));
  CConfigCompress archivers;
  CConfigEditor editor;
  sheet.m_psh.dwFlags &= ~PSH_HASHELP;
  archivers.m_psp.dwFlags &= ~PSP_HASHELP;
  editor.m_psp.dwFlags &= ~PSP_HASHELP;
  archivers.LoadSettings(*this);
  editor.m_bDeleteNotePad = m_bDeleteNotePad;
  for (int i = 0; i < OPEN_WITH_COUNT; i++) {
    editor.m_strPath[i] = m_strOpenFile[i];
    editor.m_strName[i] = m_strOpenFileTitle[i];
    editor.m_bProgramSet[i] = m_bOpenFile[i];
  }
  sheet.AddPage(&archivers);
  sheet.AddPage(&editor);
  const INT_PTR nResult = sheet.DoModal();
  if (nResult != IDOK) return nResult;

  archivers.StoreSettings(*this);
  Save(SettingSection::ExCompress);
  SaveArchiverList();
  m_bDeleteNotePad = editor.m_bDeleteNotePad;
  for (int i = 0; i < OPEN_WITH_COUNT; i++) {
    m_strOpenFile[i] = editor.m_strPath[i];
    m_strOpenFileTitle[i] = editor.m_strName[i];
    m_bOpenFile[i] = editor.m_bProgramSet[i];
  }
  Save(SettingSection::ExOpen);
  SaveOpenWithFlags();
  SaveOpenFileList();
  return nResult;
}

INT_PTR CAppSettings::RunPopupMenuSheet() {
  CPropertySheet sheet(UiTextPtr(IDS_FILER_POPUP_MENUS_CAPTION));
  CConfigToolFile filePage;
  CConfigToolFolder folderPage;
  CConfigToolItem itemPage;
  sheet.m_psh.dwFlags &= ~PSH_HASHELP;
  for (CPropertyPage* pPage : {static_cast<CPropertyPage*>(&filePage), static_cast<CPropertyPage*>(&folderPage),
                               static_cast<CPropertyPage*>(&itemPage)}) {
    pPage->m_psp.dwFlags &= ~PSP_HASHELP;
    sheet.AddPage(pPage);
  }
  // The tool pages store their own choices.
  return sheet.DoModal();
}
