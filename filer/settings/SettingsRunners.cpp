// The settings record's option-dialog runners: each builds its dialog on the
// stack, presets it from the settings, and on OK stores the choices, hands back
// the output folder (and name) of the coming job, extends the history and writes
// its section. They live above the core because the dialogs do.
#include "settings/SettingsRunners.h"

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
  // Returns 0 when there is no main window or it has no control nID, so the count never comes from
  // a message sent to a missing control.
  CWnd* pMain = AfxGetMainWnd();
  if (pMain == NULL || pMain->GetDlgItem(nID) == NULL) return 0;
  return static_cast<int>(pMain->SendDlgItemMessage(nID, LB_GETCOUNT, 0, 0));
}

// Counts the folder list's entries below the selection. With 10 entries and entry 3 selected it
// gives 6; with no selection, LB_GETCURSEL returns LB_ERR (-1) and all 10 are counted.
int FolderListEntriesAfterSelection() {
  CWnd* pMain = AfxGetMainWnd();
  if (pMain == NULL || pMain->GetDlgItem(IDC_FOLDERLIST) == NULL) return 0;
  const int nCount = static_cast<int>(pMain->SendDlgItemMessage(IDC_FOLDERLIST, LB_GETCOUNT, 0, 0));
  const int nSel = static_cast<int>(pMain->SendDlgItemMessage(IDC_FOLDERLIST, LB_GETCURSEL, 0, 0));
  return nSel >= 0 && nSel < nCount ? nCount - nSel - 1 : nCount;
}

// The archive's name for the folder formats: the name with its dots kept.
CString FolderFormatName(const CAppSettings& s, const CString& strName, short nType) {
  // An empty extension for nType gives an empty name. The whole name is kept, so a folder named
  // v1.2 keeps v1.2 before the extension, whereas RunCompressDialog may strip a file's extension.
  const CString strExt = CCompressFormats(s, FOLDER_FORMAT_COUNT).Extension(nType);
  return strExt.IsEmpty() ? CString() : strName + strExt;
}

// Builds the prefix, a space, and then the format's menu tag in brackets.
CString FolderCompressCaption(const CAppSettings& s, LPCTSTR lpszPrefix, short nType) {
  return CString(lpszPrefix) + " [" + CCompressFormats(s, FOLDER_FORMAT_COUNT).MenuTag(nType) + "]";
}

}  // namespace

// Every runner follows one order: preset from the settings, run the dialog, and on any result
// other than IDOK return it with the settings and output untouched.
INT_PTR RunUnCompressDialog(CAppSettings& s, const CString& strCurFolder, int nArchiveCount, JobOutput& output) {
  CUnCompressDlg dlg;
  dlg.m_strCurFolder = strCurFolder;
  dlg.m_bSamePath = s.m_bUnCompressSamePath;
  dlg.m_bAutoFolder = s.m_bUnCompressAutoFolder;
  dlg.m_bAfterOpen = s.m_bUnCompressAfterOpen;
  dlg.m_nCount = nArchiveCount;
  const INT_PTR nResult = dlg.DoModal();
  if (nResult != IDOK) return nResult;
  s.m_bUnCompressSamePath = dlg.m_bSamePath;
  s.m_bUnCompressAutoFolder = dlg.m_bAutoFolder;
  s.m_bUnCompressAfterOpen = dlg.m_bAfterOpen;
  // The stored same-folder flag decides the folder: ticked means the current folder, otherwise the
  // folder the dialog returned.
  output.strFolder = s.m_bUnCompressSamePath ? strCurFolder : dlg.m_strFolder;
  // The folder joins the history only when no entry holds exactly the same text. The section is
  // saved after that.
  AddIfNew(s, s.m_UnCompPaths, output.strFolder, &CAppSettings::AddUnCompPath);
  s.Save(SettingSection::UnCompress);
  return nResult;
}

INT_PTR RunUnitUnCompressDialog(CAppSettings& s, const CString& strCurFolder, int nEntryCount, JobOutput& output,
                                BOOL bKeepsFolders) {
  CUnitUnCompressDlg dlg;
  dlg.m_strCurFolder = strCurFolder;
  // bKeepsFolders comes from the caller, not from the settings, and it is not stored back.
  dlg.m_bKeepsFolders = bKeepsFolders;
  dlg.m_bSamePath = s.m_bUnitUnCompressSamePath;
  dlg.m_bAutoFolder = s.m_bUnitUnCompressAutoFolder;
  dlg.m_bNotFolder = s.m_bUnitUnCompressNotFolder;
  dlg.m_bAfterOpen = s.m_bUnitUnCompressAfterOpen;
  dlg.m_nCount = nEntryCount;
  const INT_PTR nResult = dlg.DoModal();
  if (nResult != IDOK) return nResult;
  s.m_bUnitUnCompressSamePath = dlg.m_bSamePath;
  s.m_bUnitUnCompressAutoFolder = dlg.m_bAutoFolder;
  s.m_bUnitUnCompressNotFolder = dlg.m_bNotFolder;
  s.m_bUnitUnCompressAfterOpen = dlg.m_bAfterOpen;
  output.strFolder = s.m_bUnitUnCompressSamePath ? strCurFolder : dlg.m_strFolder;
  AddIfNew(s, s.m_UnitUnCompPaths, output.strFolder, &CAppSettings::AddUnitUnCompPath);
  s.Save(SettingSection::UnitUnCompress);
  return nResult;
}

INT_PTR RunCompressDialog(CAppSettings& s, const CString& strCurFolder, CString strFirstName, int nItemCount,
                          JobOutput& output) {
  CFileCompressDlg dlg;
  dlg.m_strCurFolder = strCurFolder;
  dlg.m_strBaseName = strFirstName;
  dlg.m_nCount = nItemCount;
  dlg.m_nType = s.m_nCompressType;
  dlg.m_bSamePath = s.m_bCompressSamePath;
  dlg.m_bEachMode = s.m_bCompressEachMode;
  dlg.m_bAutoFolder = s.m_bCompressAutoFolder;
  dlg.m_bAfterOpen = s.m_bCompressAfterOpen;
  dlg.m_bNonCompress = s.m_bCompressNonCompress;
  // Several items in each mode get a fixed per-file text as the name. Otherwise the name comes
  // from the first item and the format's extension.
  if (nItemCount > 1 && s.m_bCompressEachMode) {
    dlg.m_strArchiveName = UiTextPtr(IDS_FILER_PER_FILE_NAME);
  } else {
    const CString strExt = CCompressFormats(s, FILE_FORMAT_COUNT).Extension(s.m_nCompressType);
    // A format for which KeepsWholeName holds appends the extension to the full name. Any other
    // format drops the first name's extension first, so report.txt becomes report plus the
    // extension. With an empty extension and no whole-name format, the dialog keeps its own name.
    if (KeepsWholeName(s.m_nCompressType))
      dlg.m_strArchiveName = strFirstName + strExt;
    else if (!strExt.IsEmpty())
      dlg.m_strArchiveName = RemoveExtension(strFirstName) + strExt;
  }
  const INT_PTR nResult = dlg.DoModal();
  if (nResult != IDOK) return nResult;
  // The dialog's index is cast back to the setting's enum.
  s.m_nCompressType = static_cast<CompressFormat>(dlg.m_nType);
  s.m_bCompressSamePath = dlg.m_bSamePath;
  s.m_bCompressEachMode = dlg.m_bEachMode;
  s.m_bCompressAutoFolder = dlg.m_bAutoFolder;
  s.m_bCompressAfterOpen = dlg.m_bAfterOpen;
  s.m_bCompressNonCompress = dlg.m_bNonCompress;
  // The name is empty for several items in each mode. A single item gets the dialog's name even in
  // each mode.
  output.strName = nItemCount > 1 && s.m_bCompressEachMode ? CString() : dlg.m_strArchiveName;
  output.strFolder = s.m_bCompressSamePath ? strCurFolder : dlg.m_strFolder;
  AddIfNew(s, s.m_CompPaths, output.strFolder, &CAppSettings::AddCompPath);
  s.Save(SettingSection::Compress);
  // The two-pane filer shows its own compress entry at that place.
  if (!MainWindowShowsTwoPanes())
    SetToolMenuCaption(kFileCompressEntry,
                       UiTextPtr(IDS_FILER_MENU_FILE_COMPRESS_TAGGED) + CCompressFormats(s, FILE_FORMAT_COUNT).MenuTag(s.m_nCompressType) + "]");
  return nResult;
}

INT_PTR RunFolderCompressDialog(CAppSettings& s, const CString& strCurFolder, CString strFolderName, int nItemCount,
                                JobOutput& output) {
  CFolderCompressDlg dlg;
  dlg.m_strCurFolder = strCurFolder;
  dlg.m_strBaseName = strFolderName;
  dlg.m_nCount = nItemCount;
  // Both counts come from the main window's lists, not from the caller. The folder count is the
  // number of entries below the selected folder.
  dlg.m_nFileCount = MainListCount(IDC_FILELIST);
  dlg.m_nFolderCount = FolderListEntriesAfterSelection();
  dlg.m_nType = s.m_nFolderCompressType;
  dlg.m_bSamePath = s.m_bFolderCompressSamePath;
  dlg.m_bEachMode = s.m_bFolderCompressEachMode;
  dlg.m_bAfterOpen = s.m_bFolderCompressAfterOpen;
  dlg.m_bNonCompress = s.m_bFolderCompressNonCompress;
  // In each mode the name is the per-folder text, whatever the item count.
  dlg.m_strArchiveName = s.m_bFolderCompressEachMode ? CString(UiTextPtr(IDS_FILER_PER_FOLDER_NAME))
                                                     : FolderFormatName(s, strFolderName, s.m_nFolderCompressType);
  const INT_PTR nResult = dlg.DoModal();
  if (nResult != IDOK) return nResult;
  s.m_nFolderCompressType = static_cast<FolderFormat>(dlg.m_nType);
  s.m_bFolderCompressSamePath = dlg.m_bSamePath;
  s.m_bFolderCompressEachMode = dlg.m_bEachMode;
  s.m_bFolderCompressAfterOpen = dlg.m_bAfterOpen;
  s.m_bFolderCompressNonCompress = dlg.m_bNonCompress;
  // The name is empty when each mode is on and the count is anything but 1, including 0. A single
  // folder hands back the dialog's name.
  output.strName = nItemCount != 1 && s.m_bFolderCompressEachMode ? CString() : dlg.m_strArchiveName;
  output.strFolder =
      s.m_bFolderCompressSamePath ? FolderCompressSameFolder(strCurFolder) : dlg.m_strFolder;
  AddIfNew(s, s.m_FolderCompPaths, output.strFolder, &CAppSettings::AddFolderCompPath);
  s.Save(SettingSection::FolderCompress);
  SetToolMenuCaption(kFolderCompressEntry, FolderCompressCaption(s, UiTextPtr(IDS_FILER_MENU_FOLDER_COMPRESS), s.m_nFolderCompressType));
  return nResult;
}

INT_PTR RunItemCompressDialog(CAppSettings& s, const CString& strCurFolder, CString strFirstName, int nItemCount,
                              int nFileCount, int nFolderCount, JobOutput& output) {
  CItemCompressDlg dlg;
  dlg.m_strCurFolder = strCurFolder;
  dlg.m_strBaseName = strFirstName;
  dlg.m_nCount = nItemCount;
  dlg.m_nFileCount = nFileCount;
  dlg.m_nFolderCount = nFolderCount;
  dlg.m_nType = s.m_nItemCompressType;
  dlg.m_bSamePath = s.m_bItemCompressSamePath;
  dlg.m_bAutoFolder = s.m_bItemCompressAutoFolder;
  dlg.m_bAfterOpen = s.m_bItemCompressAfterOpen;
  dlg.m_bNonCompress = s.m_bItemCompressNonCompress;
  // There is no per-item text here: the name starts as the first item's whole name plus the
  // format's extension, and it is handed back as the dialog left it.
  dlg.m_strArchiveName = FolderFormatName(s, strFirstName, s.m_nItemCompressType);
  const INT_PTR nResult = dlg.DoModal();
  if (nResult != IDOK) return nResult;
  s.m_nItemCompressType = static_cast<FolderFormat>(dlg.m_nType);
  s.m_bItemCompressSamePath = dlg.m_bSamePath;
  s.m_bItemCompressAutoFolder = dlg.m_bAutoFolder;
  s.m_bItemCompressAfterOpen = dlg.m_bAfterOpen;
  s.m_bItemCompressNonCompress = dlg.m_bNonCompress;
  output.strName = dlg.m_strArchiveName;
  output.strFolder = s.m_bItemCompressSamePath ? strCurFolder : dlg.m_strFolder;
  AddIfNew(s, s.m_ItemCompPaths, output.strFolder, &CAppSettings::AddItemCompPath);
  s.Save(SettingSection::ItemCompress);
  SetToolMenuCaption(kItemCompressEntry, FolderCompressCaption(s, UiTextPtr(IDS_FILER_MENU_COMPRESS), s.m_nItemCompressType));
  return nResult;
}

INT_PTR RunDivideDialog(CAppSettings& s, const CString& strCurFolder, CString strFirstName, int nFileCount,
                        DivideRequest& request) {
  CDivideDlg dlg;
  dlg.m_strCurFolder = strCurFolder;
  dlg.m_bSamePath = s.m_bDivideSamePath;
  dlg.m_bAutoFolder = s.m_bDivideAutoFolder;
  dlg.m_nSizeMode = s.m_nDivideSizeMode;
  dlg.m_nFormatType = s.m_nDivideFormatType;
  dlg.m_nOwnType = s.m_nDivideOwnType;
  dlg.m_nOwnSize = s.m_nDivideOwnSize;
  dlg.m_bAfterOpen = s.m_bDivideAfterOpen;
  dlg.m_nRecType = static_cast<short>(s.m_nDivideRecType);
  dlg.m_nFileCount = nFileCount;
  // One file starts from its name without the extension. Several files share a fixed string-table
  // text, and their output name is handed back empty.
  dlg.m_strName = nFileCount == 1 ? RemoveExtension(strFirstName) : UiText(IDS_SPLIT_SAME_NAMES);
  const INT_PTR nResult = dlg.DoModal();
  if (nResult != IDOK) return nResult;
  s.m_bDivideSamePath = dlg.m_bSamePath;
  s.m_bDivideAutoFolder = dlg.m_bAutoFolder;
  s.m_nDivideSizeMode = dlg.m_nSizeMode;
  s.m_nDivideFormatType = dlg.m_nFormatType;
  s.m_nDivideOwnType = dlg.m_nOwnType;
  s.m_nDivideOwnSize = dlg.m_nOwnSize;
  s.m_bDivideAfterOpen = dlg.m_bAfterOpen;
  s.m_nDivideRecType = dlg.m_nRecType;
  // The options are built after the dialog's values are stored, so the request carries the choices
  // just made.
  request.options = DivideOptionsOf(s);
  request.strOutputName = nFileCount == 1 ? dlg.m_strName : CString();
  request.strOutputFolder = s.m_bDivideSamePath ? strCurFolder : dlg.m_strFolder;
  AddIfNew(s, s.m_DividePaths, request.strOutputFolder, &CAppSettings::AddDividePath);
  s.Save(SettingSection::Divide);
  // The divide entry's caption is rebuilt from the four stored size and format values.
  SetToolMenuCaption(kDivideEntry, CDivideDlg::GetMenuCaption(s.m_nDivideSizeMode, s.m_nDivideFormatType,
                                                             s.m_nDivideOwnType, s.m_nDivideOwnSize));
  return nResult;
}

namespace {

// The switch dialogs: the index preset from and stored into one setting.
INT_PTR RunSwitchDialog(CNetworkCommandDlg& dlg, CAppSettings& s, short CAppSettings::*pMode) {
  // The stored index presets the dialog; only OK writes it back and saves it through the member
  // pointer.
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
  // The caller gets the typed host in every case. The history takes it only when IsHostName
  // accepts it and it is not there yet.
  if (pHost != NULL) *pHost = dlg.m_strHost;
  if (CNetworkCommandDlg::IsHostName(dlg.m_strHost)) AddIfNew(s, list, dlg.m_strHost, pfnAdd);
}

}  // namespace

INT_PTR RunNetStatDialog(CAppSettings& s) {
  CNetStatDlg dlg;
  return RunSwitchDialog(dlg, s, &CAppSettings::m_nNetStatMode);
}

INT_PTR RunIpConfigDialog(CAppSettings& s) {
  CIpConfigDlg dlg;
  return RunSwitchDialog(dlg, s, &CAppSettings::m_nIpConfigMode);
}

INT_PTR RunPingDialog(CAppSettings& s, CString* pHost) {
  CPingDlg dlg;
  const INT_PTR nResult = RunSwitchDialog(dlg, s, &CAppSettings::m_nPingMode);
  // The host is taken only on OK, after RunSwitchDialog has already saved the mode.
  if (nResult == IDOK) TakeHost(s, dlg, s.m_PingAddresses, &CAppSettings::AddPingAddress, pHost);
  return nResult;
}

INT_PTR RunTraceRtDialog(CAppSettings& s, CString* pHost) {
  CTraceRtDlg dlg;
  const INT_PTR nResult = RunSwitchDialog(dlg, s, &CAppSettings::m_nTraceRtMode);
  if (nResult == IDOK) TakeHost(s, dlg, s.m_TraceRtAddresses, &CAppSettings::AddTraceRtAddress, pHost);
  return nResult;
}

INT_PTR RunNSLookUpDialog(CAppSettings& s, CString* pHost) {
  CNSLookUpDlg dlg;
  // This dialog has no switch setting, so nothing is preset and only the host is taken.
  const INT_PTR nResult = dlg.DoModal();
  if (nResult == IDOK) TakeHost(s, dlg, s.m_NSLookUpAddresses, &CAppSettings::AddNSLookUpAddress, pHost);
  return nResult;
}

INT_PTR RunExtendedSettingsSheet(CAppSettings& s) {
  CPropertySheet sheet(UiTextPtr(IDS_FILER_SETTINGS_EXTENDED_CAPTION));
  CConfigCompress archivers;
  CConfigEditor editor;
  // The Help flags are cleared on the sheet and on both pages before DoModal, so neither shows
  // help.
  sheet.m_psh.dwFlags &= ~PSH_HASHELP;
  archivers.m_psp.dwFlags &= ~PSP_HASHELP;
  editor.m_psp.dwFlags &= ~PSP_HASHELP;
  // Both pages are preset from the settings before they join the sheet. The open-with arrays hold
  // OPEN_WITH_COUNT entries on both sides.
  archivers.LoadSettings(s);
  editor.m_bDeleteNotePad = s.m_bDeleteNotePad;
  for (int i = 0; i < OPEN_WITH_COUNT; i++) {
    editor.m_strPath[i] = s.m_strOpenFile[i];
    editor.m_strName[i] = s.m_strOpenFileTitle[i];
    editor.m_bProgramSet[i] = s.m_bOpenFile[i];
  }
  sheet.AddPage(&archivers);
  sheet.AddPage(&editor);
  const INT_PTR nResult = sheet.DoModal();
  if (nResult != IDOK) return nResult;

  // The archiver page is stored and saved before the editor page's values are copied back.
  archivers.StoreSettings(s);
  s.Save(SettingSection::ExCompress);
  s.SaveArchiverList();
  s.m_bDeleteNotePad = editor.m_bDeleteNotePad;
  for (int i = 0; i < OPEN_WITH_COUNT; i++) {
    s.m_strOpenFile[i] = editor.m_strPath[i];
    s.m_strOpenFileTitle[i] = editor.m_strName[i];
    s.m_bOpenFile[i] = editor.m_bProgramSet[i];
  }
  // The open-with flags and list get their own writes after the ExOpen section.
  s.Save(SettingSection::ExOpen);
  s.SaveOpenWithFlags();
  s.SaveOpenFileList();
  return nResult;
}

INT_PTR RunPopupMenuSheet(CAppSettings& s) {
  CPropertySheet sheet(UiTextPtr(IDS_FILER_POPUP_MENUS_CAPTION));
  CConfigToolFile filePage;
  CConfigToolFolder folderPage;
  CConfigToolItem itemPage;
  sheet.m_psh.dwFlags &= ~PSH_HASHELP;
  // Each page loses its Help flag before it is added. Nothing is preset here.
  for (CPropertyPage* pPage : {static_cast<CPropertyPage*>(&filePage), static_cast<CPropertyPage*>(&folderPage),
                               static_cast<CPropertyPage*>(&itemPage)}) {
    pPage->m_psp.dwFlags &= ~PSP_HASHELP;
    sheet.AddPage(pPage);
  }
  // The tool pages store their own choices.
  return sheet.DoModal();
}
