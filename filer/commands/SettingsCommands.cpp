/*
 * The basic settings run as a modeless property sheet. Its pages are copied from the shared
 * CAppSettings when it opens and copied back only when it closes with wParam 1. The sheet and its
 * page pointers live in members from OnBasicSettings until ForgetPages, and a non-null
 * m_pSettingsDlg means a sheet is open. OnSettingsClosed takes 1 to save and then close, or 2 to
 * close alone, while CloseSettingsDialog drops a sheet without saving. The extended settings are a
 * separate sheet, run to its end by RunExtendedSettingsSheet.
 */
#include "AppSettings.h"
#include "PathNames.h"
#include "settings/BaseFilterDlg.h"
#include "BrineFarrowApp.h"
#include "settings/SettingsPageLists.h"
#include "settings/DefOutputDlg.h"
#include "settings/DragAndDropDlg.h"
#include "EtcSettingDlg.h"
#include "commands/SettingsCommands.h"
#include "window/MainMessages.h"
#include "NonCompressDlg.h"
#include "settings/SettingsDlg.h"
#include "settings/SortDlg.h"
#include "settings/TempFolderDlg.h"
#include "UnCompressOptDlg.h"
#include "settings/SettingsRunners.h"
#include "resource.h"
#include "UiText.h"

BEGIN_MESSAGE_MAP(CSettingsCommands, CCommandGroup)
ON_COMMAND(ID_SETTINGS_BASIC, OnBasicSettings)
ON_COMMAND(ID_SETTINGS_EXTENDED, OnExtendedSettings)
END_MESSAGE_MAP()

CSettingsCommands::~CSettingsCommands() { delete m_pSettingsDlg; }

void CSettingsCommands::OnBasicSettings() {
  // Only one at a time; the open one is left as the user placed it.
  if (m_pSettingsDlg != NULL) return;
  CAppSettings& s = *m_pSettings;
  m_pSettingsDlg = new CSettingsDlg(&m_owner);

  m_pDragAndDropPage = static_cast<CDragAndDropDlg*>(
      m_pSettingsDlg->AddPage(RUNTIME_CLASS(CDragAndDropDlg), UiTextPtr(IDS_FILER_PAGE_DRAG_AND_DROP), CDragAndDropDlg::IDD, NULL));
  // Each page is filled from the settings before the sheet is created, so it starts with the
  // stored values. The counts come from the m_nCount of the matching history lists.
  CDragAndDropDlg& dad = *m_pDragAndDropPage;
  dad.m_nUnCompDADPathCount = s.m_UnCompDADPaths.m_nCount;
  dad.m_strMakeFolder = s.m_strDragAndDropMakeFolder;
  dad.m_nMode = s.m_nDragAndDropMode;
  dad.m_nCompDADPathCount = s.m_CompDADPaths.m_nCount;
  dad.m_nCompressType = s.m_nDragAndDropCompressType;
  dad.m_strMakeFolderCompress = s.m_strDragAndDropMakeFolderCompress;
  dad.m_bSamePath = s.m_bDragAndDropSamePath;
  dad.m_bAfterOpen = s.m_bDragAndDropAfterOpen;
  dad.m_bAutoFolder = s.m_bDragAndDropAutoFolder;
  dad.m_bAfterOpenCompress = s.m_bDragAndDropAfterOpenCompress;
  dad.m_bSamePathCompress = s.m_bDragAndDropSamePathCompress;
  dad.m_bNonCompress = s.m_bDragAndDropNonCompress;

  m_pFilterPage = static_cast<CBaseFilterDlg*>(
      m_pSettingsDlg->AddPage(RUNTIME_CLASS(CBaseFilterDlg), UiTextPtr(IDS_FILER_PAGE_FILE_FILTER), CBaseFilterDlg::IDD, NULL));
  m_pFilterPage->LoadSettings(s);
  // The filter page draws with the main menus' image list.
  m_pFilterPage->m_pImageList = &m_menus.MainImages();

  m_pSortPage = static_cast<CSortDlg*>(
      m_pSettingsDlg->AddPage(RUNTIME_CLASS(CSortDlg), UiTextPtr(IDS_FILER_PAGE_FILE_SORT), CSortDlg::IDD, NULL));
  m_pSortPage->LoadSettings(s);

  m_pEtcSettingPage = static_cast<CEtcSettingDlg*>(
      m_pSettingsDlg->AddPage(RUNTIME_CLASS(CEtcSettingDlg), UiTextPtr(IDS_FILER_PAGE_FILE_READING), CEtcSettingDlg::IDD, NULL));
  m_pEtcSettingPage->LoadSettings(s);

  m_pUnCompressOptPage = static_cast<CUnCompressOptDlg*>(
      m_pSettingsDlg->AddPage(RUNTIME_CLASS(CUnCompressOptDlg), UiTextPtr(IDS_FILER_PAGE_EXTRACT_DETAIL), CUnCompressOptDlg::IDD, NULL));
  CUnCompressOptDlg& unc = *m_pUnCompressOptPage;
  unc.m_bOneFolderCheck = s.m_bOneFolderCheck;
  unc.m_bOneFile = s.m_bOneFile;
  unc.m_bOneFolder = s.m_bOneFolder;
  unc.m_bTailDegit = s.m_bTailDegit;
  unc.m_bTailChar = s.m_bTailChar;
  unc.m_strDeleteChar = s.m_strDeleteChar;
  unc.m_bMultiCommon = s.m_bMultiCommon;

  m_pNonCompressPage = static_cast<CNonCompressDlg*>(
      m_pSettingsDlg->AddPage(RUNTIME_CLASS(CNonCompressDlg), UiTextPtr(IDS_FILER_PAGE_COMPRESS_DETAIL), CNonCompressDlg::IDD, NULL));
  m_pNonCompressPage->m_strList = s.m_strNonCompressList;

  m_pDefOutputPage = static_cast<CDefOutputDlg*>(
      m_pSettingsDlg->AddPage(RUNTIME_CLASS(CDefOutputDlg), UiTextPtr(IDS_FILER_PAGE_FIXED_DESTINATIONS), CDefOutputDlg::IDD, NULL));
  CDefOutputDlg& def = *m_pDefOutputPage;
  def.m_nFolderCompDefPathCount = s.m_FolderCompDefPaths.m_nCount;
  def.m_nItemCompDefPathCount = s.m_ItemCompDefPaths.m_nCount;
  def.m_nCompDefPathCount = s.m_CompDefPaths.m_nCount;
  def.m_nUnCompDefPathCount = s.m_UnCompDefPaths.m_nCount;
  def.m_nUnitUnCompDefPathCount = s.m_UnitUnCompDefPaths.m_nCount;
  def.m_nDivideDefPathCount = s.m_DivideDefPaths.m_nCount;
  def.m_strFolderCompress = s.m_strDefFolderCompressPath;
  def.m_strItemCompress = s.m_strDefItemCompressPath;
  def.m_strUnCompress = s.m_strDefUnCompressPath;
  def.m_strUnUnitCompress = s.m_strDefUnitUnCompressPath;
  def.m_strCompress = s.m_strDefCompressPath;
  def.m_strDivide = s.m_strDefDividePath;

  m_pTempFolderPage = static_cast<CTempFolderDlg*>(
      m_pSettingsDlg->AddPage(RUNTIME_CLASS(CTempFolderDlg), UiTextPtr(IDS_FILER_PAGE_TEMP_FOLDER), CTempFolderDlg::IDD, NULL));
  m_pTempFolderPage->m_nTempPathCount = s.m_TempPaths.m_nCount;
  m_pTempFolderPage->m_strMakeTempPath = s.m_strMakeTempPath;
  m_pTempFolderPage->m_bTempPathOS = s.m_bTempPathOS;

  m_pSettingsDlg->SetTitle(UiTextPtr(IDS_FILER_SETTINGS_BASIC_CAPTION));
  m_pSettingsDlg->SetLogoText("");
  // Create makes the sheet modeless, so this returns at once and the sheet stays open beside the
  // main window.
  m_pSettingsDlg->Create();
  // A job started before the dialog opened still reads the settings.
  if (!m_owner.IsWindowEnabled()) m_pSettingsDlg->EnableWindow(FALSE);
}

void CSettingsCommands::OnExtendedSettings() { RunExtendedSettingsSheet(*m_pSettings); }

LRESULT CSettingsCommands::OnSettingsClosed(WPARAM wParam) {
  // -1 tells the caller there was no sheet. A wParam other than 1 or 2 leaves the sheet open and
  // returns 0.
  if (m_pSettingsDlg == NULL) return -1;
  if (wParam != 1 && wParam != 2) return 0;
  // Saving has to come first, while the page pointers still reach the edited values; ForgetPages
  // deletes the sheet and clears those pointers.
  if (wParam == 1) SaveSettingsPages();
  m_pSettingsDlg->DestroyWindow();
  ForgetPages();
  return 0;
}

void CSettingsCommands::EnableSettingsDialog(BOOL bEnable) {
  // The window check keeps a sheet that is allocated but has no window from being enabled or
  // disabled.
  if (m_pSettingsDlg != NULL && m_pSettingsDlg->GetSafeHwnd() != NULL) m_pSettingsDlg->EnableWindow(bEnable);
}

void CSettingsCommands::CloseSettingsDialog() {
  if (m_pSettingsDlg == NULL) return;
  // Unlike OnSettingsClosed, this saves nothing. A sheet whose window is already gone is only
  // deleted.
  if (m_pSettingsDlg->m_hWnd != NULL) m_pSettingsDlg->DestroyWindow();
  ForgetPages();
}

void CSettingsCommands::ForgetPages() {
  // After this every page pointer is NULL, which SaveSettingsPages tests page by page, and a new
  // OnBasicSettings may open a sheet again.
  delete m_pSettingsDlg;
  m_pSettingsDlg = NULL;
  m_pDragAndDropPage = NULL;
  m_pFilterPage = NULL;
  m_pSortPage = NULL;
  m_pUnCompressOptPage = NULL;
  m_pNonCompressPage = NULL;
  m_pDefOutputPage = NULL;
  m_pEtcSettingPage = NULL;
  m_pTempFolderPage = NULL;
}

void CSettingsCommands::SaveSettingsPages() {
  CAppSettings& s = *m_pSettings;

  // Each block runs only for a page the sheet was given, and copies that page's values back before
  // saving its own section.
  if (CDragAndDropDlg* pPage = m_pDragAndDropPage) {
    // The folders typed on the page get their trailing backslash on the page as well, so the page
    // and the settings hold the same text.
    pPage->m_strMakeFolder = AppendBackslash(pPage->m_strMakeFolder);
    pPage->m_strMakeFolderCompress = AppendBackslash(pPage->m_strMakeFolderCompress);
    s.m_nDragAndDropMode = pPage->m_nMode;
    s.m_bDragAndDropAfterOpen = pPage->m_bAfterOpen;
    s.m_bDragAndDropSamePath = pPage->m_bSamePath;
    s.m_bDragAndDropAutoFolder = pPage->m_bAutoFolder;
    s.m_strDragAndDropMakeFolder = pPage->m_strMakeFolder;
    s.m_bDragAndDropAfterOpenCompress = pPage->m_bAfterOpenCompress;
    s.m_bDragAndDropSamePathCompress = pPage->m_bSamePathCompress;
    s.m_bDragAndDropNonCompress = pPage->m_bNonCompress;
    // The page keeps the compress type as a plain number, which is cast back to FolderFormat here.
    s.m_nDragAndDropCompressType = static_cast<FolderFormat>(pPage->m_nCompressType);
    s.m_strDragAndDropMakeFolderCompress = pPage->m_strMakeFolderCompress;
    // A make-folder is passed to AddIfNew for its history list only while the same-path option is
    // off, that is, while the folder is actually used.
    if (!s.m_bDragAndDropSamePath) AddIfNew(s, s.m_UnCompDADPaths, s.m_strDragAndDropMakeFolder, &CAppSettings::AddUnCompDADPath);
    if (!s.m_bDragAndDropSamePathCompress)
      AddIfNew(s, s.m_CompDADPaths, s.m_strDragAndDropMakeFolderCompress, &CAppSettings::AddCompDADPath);
    // Sections new to the file follow in this order.
    s.SaveHistoryCount(s.m_UnCompDADPaths);
    s.Save(SettingSection::DragAndDrop);
    s.SaveHistoryCount(s.m_CompDADPaths);
  }

  if (m_pFilterPage != NULL) m_pFilterPage->SaveSettings(s);
  if (m_pSortPage != NULL) m_pSortPage->SaveSettings(s);

  if (CUnCompressOptDlg* pPage = m_pUnCompressOptPage) {
    s.m_bOneFolderCheck = pPage->m_bOneFolderCheck;
    s.m_bOneFile = pPage->m_bOneFile;
    s.m_bOneFolder = pPage->m_bOneFolder;
    s.m_bTailDegit = pPage->m_bTailDegit;
    s.m_bTailChar = pPage->m_bTailChar;
    s.m_strDeleteChar = pPage->m_strDeleteChar;
    s.m_bMultiCommon = pPage->m_bMultiCommon;
    s.Save(SettingSection::UnCompressOption);
  }

  if (CNonCompressDlg* pPage = m_pNonCompressPage) {
    s.m_strNonCompressList = pPage->m_strList;
    s.SaveNonCompressList();
  }

  if (CDefOutputDlg* pPage = m_pDefOutputPage) {
    // kRows holds a member pointer to each folder field of the page, so every destination gets its
    // trailing backslash in one loop.
    for (const CDefOutputDlg::Row& row : CDefOutputDlg::kRows)
      pPage->*row.pFolder = AppendBackslash(pPage->*row.pFolder);
    s.m_strDefCompressPath = pPage->m_strCompress;
    s.m_strDefFolderCompressPath = pPage->m_strFolderCompress;
    s.m_strDefItemCompressPath = pPage->m_strItemCompress;
    s.m_strDefUnCompressPath = pPage->m_strUnCompress;
    s.m_strDefUnitUnCompressPath = pPage->m_strUnUnitCompress;
    s.m_strDefDividePath = pPage->m_strDivide;
    // Each destination is offered to its own history list through AddIfNew, together with the
    // matching CAppSettings adder.
    AddIfNew(s, s.m_CompDefPaths, s.m_strDefCompressPath, &CAppSettings::AddCompDefPath);
    AddIfNew(s, s.m_FolderCompDefPaths, s.m_strDefFolderCompressPath, &CAppSettings::AddFolderCompDefPath);
    AddIfNew(s, s.m_ItemCompDefPaths, s.m_strDefItemCompressPath, &CAppSettings::AddItemCompDefPath);
    AddIfNew(s, s.m_UnCompDefPaths, s.m_strDefUnCompressPath, &CAppSettings::AddUnCompDefPath);
    AddIfNew(s, s.m_UnitUnCompDefPaths, s.m_strDefUnitUnCompressPath, &CAppSettings::AddUnitUnCompDefPath);
    AddIfNew(s, s.m_DivideDefPaths, s.m_strDefDividePath, &CAppSettings::AddDivideDefPath);
    s.Save(SettingSection::DefaultPath);
    // The history counts are saved after the section, one call per list.
    for (const HistoryList* pList : {&s.m_UnCompDefPaths, &s.m_UnitUnCompDefPaths, &s.m_CompDefPaths,
                                     &s.m_FolderCompDefPaths, &s.m_ItemCompDefPaths, &s.m_DivideDefPaths})
      s.SaveHistoryCount(*pList);
  }

  if (m_pEtcSettingPage != NULL) m_pEtcSettingPage->SaveSettings(s);

  if (CTempFolderDlg* pPage = m_pTempFolderPage) {
    pPage->m_strMakeTempPath = AppendBackslash(pPage->m_strMakeTempPath);
    s.m_strMakeTempPath = pPage->m_strMakeTempPath;
    s.m_bTempPathOS = pPage->m_bTempPathOS;
    // The chosen temp folder is offered to its history only when the system's temp folder is not
    // used.
    if (!s.m_bTempPathOS) AddIfNew(s, s.m_TempPaths, s.m_strMakeTempPath, &CAppSettings::AddTempPath);
    s.SaveHistoryCount(s.m_TempPaths);
    s.Save(SettingSection::TempPath);
    // Once the new temp settings are saved, the work folder is placed again from them.
    m_workFolder.PlaceWorkFolder();
  }
}
