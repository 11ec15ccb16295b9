// The menu bar: loaded, and the parts that follow the filer mode built (the
// Edit menu, the launcher's first entry and the Tools menu's file-processing
// popups, with the captions that name the configured formats).
#include "AppSettings.h"
#include "window/FilerMenus.h"
#include "resource.h"

#include <initializer_list>
#include "UiText.h"

namespace {

// One item for AppendItems; for a separator, pszText is not read.
struct MenuEntry {
  UINT nId;  // 0: a separator
  const char* pszText;
};

const int kNavHistoryPos = 5;  // under the view menu
// HistoryMenu picks this position when bOutput is set, and kNavHistoryPos otherwise.
const int kOutHistoryPos = 6;

// The four captions are given in the order AppendCompressPopup takes its ids: dialog, desktop,
// here, configured.
const UINT kCompressTexts[4] = {IDS_FILER_MENU_COMPRESS_ASK, IDS_FILER_MENU_COMPRESS_DESKTOP, IDS_FILER_MENU_COMPRESS_HERE,
                                IDS_FILER_MENU_COMPRESS_FIXED};

void AppendItems(CMenu& menu, std::initializer_list<MenuEntry> entries) {
  for (const MenuEntry& e : entries) {
    if (e.nId == 0)
      menu.AppendMenu(MF_SEPARATOR);
    else
      menu.AppendMenu(MF_STRING, e.nId, e.pszText);
  }
}

void AppendPopup(CMenu& menu, const char* pszText, std::initializer_list<MenuEntry> entries) {
  CMenu popup;
  popup.CreatePopupMenu();
  AppendItems(popup, entries);
  // Detach passes ownership of the new popup to menu, which destroys it along with itself.
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), pszText);
}

void AppendCompressPopup(CMenu& menu, const char* pszText, UINT nFirst, UINT nSecond, UINT nThird, UINT nFourth) {
  AppendPopup(menu, pszText,
              {{nFirst, UiTextPtr(kCompressTexts[0])},
               {nSecond, UiTextPtr(kCompressTexts[1])},
               {nThird, UiTextPtr(kCompressTexts[2])},
               {nFourth, UiTextPtr(kCompressTexts[3])}});
}

CString FormatCaption(const char* pszPrefix, int nType, std::initializer_list<const char*> names) {
  // nType counts from 1. For example, 3 with the names ZIP, LZH, CAB gives the prefix followed by
  // " [CAB]". Zero, a negative value, or a value past the end of the list gives empty text.
  if (nType < 1 || nType > static_cast<int>(names.size())) return CString();
  return CString(pszPrefix) + " [" + names.begin()[nType - 1] + "]";
}

void SetPopupText(CMenu& menu, int nPos, const CString& strText) {
  CMenu* pPopup = menu.GetSubMenu(nPos);
  if (pPopup == NULL) return;
  // The same HMENU goes back in with MF_POPUP, so only the caption changes and the popup keeps its
  // items.
  menu.ModifyMenu(nPos, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(pPopup->GetSafeHmenu()), strText);
}

}  // namespace

CString CFilerMenus::CompressCaption(FilerMode nMode) const {
  const CAppSettings& s = *m_pSettings;
  // A 7z mode of 1 names the format "7z", and any other value "ZIP<7z>". The one-pane list holds
  // 15 names and the other 9, so the same type number can name different formats in the two modes.
  const char* z7 = s.m_n7zMode == 1 ? "7z" : "ZIP<7z>";
  if (nMode == kOnePane)
    return FormatCaption(UiTextPtr(IDS_FILER_MENU_FILE_COMPRESS), s.m_nCompressType,
                         {"ZIP", "LZH", "CAB", "TGZ", "TBZ", "TAR", "GZ", "BZ2", "RAR", "GCA", z7, "B64", "UUE", "XXE",
                          "HQX"});
  return FormatCaption(UiTextPtr(IDS_FILER_MENU_COMPRESS), s.m_nItemCompressType,
                       {"ZIP", "LZH", "CAB", "TGZ", "TBZ", "TAR", "RAR", "GCA", z7});
}

CString CFilerMenus::FolderCompressCaption() const {
  const CAppSettings& s = *m_pSettings;
  return FormatCaption(UiTextPtr(IDS_FILER_MENU_FOLDER_COMPRESS), s.m_nFolderCompressType,
                       {"ZIP", "LZH", "CAB", "TGZ", "TBZ", "TAR", "RAR", "GCA", s.m_n7zMode == 1 ? "7z" : "ZIP<7z>"});
}

// NULL-like empty text for the plain caption: a preset out of range leaves
// the popup as the resource names it.
CString CFilerMenus::DivideCaption(BOOL* pbKeepPlain) const {
  const CAppSettings& s = *m_pSettings;
  *pbKeepPlain = FALSE;
  // Mode 1 names a preset chosen by m_nDivideFormatType. Any other mode formats the custom size
  // with its unit.
  if (s.m_nDivideSizeMode == 1) {
    const CString caption =
        FormatCaption(UiTextPtr(IDS_FILER_MENU_SPLIT), s.m_nDivideFormatType,
                      {"FD 640 KB", "FD 720 KB", "FD 1.25 MB", "FD 1.44 MB", "ZIP 100 MB", "MO 128 MB", "MO 230 MB",
                       "MO 640 MB", "CD-R 650 MB"});
    // Empty text here means the preset was out of range; the flag lets callers keep the existing
    // caption.
    if (caption.IsEmpty()) *pbKeepPlain = TRUE;
    return caption;
  }
  const char* units[] = {"Byte", "KB", "MB"};
  // A unit type outside 1 to 3 gives empty text. For example, type 2 with size 500 is formatted
  // with "KB".
  if (s.m_nDivideOwnType < 1 || s.m_nDivideOwnType > 3) return CString();
  CString caption;
  caption.Format(UiTextPtr(IDS_FILER_MENU_SPLIT_SIZE), s.m_nDivideOwnSize, units[s.m_nDivideOwnType - 1]);
  return caption;
}

void CFilerMenus::LoadMainMenu() {
  // The owner's menu bar shows m_mainMenu, and BuildMainMenu fills it afterwards.
  m_mainMenu.LoadMenu(IDR_MAIN_MENU);
  m_owner.SetMenu(&m_mainMenu);
}

void CFilerMenus::BuildMainMenu(FilerMode nMode) {
  // BuildCommandMenus runs before BuildLauncherMenu. The launcher's first item comes from
  // InsertLauncherAddItem, and the launcher rebuild removes only its own id range.
  SetMenuImages();
  BuildBookmarkMenu();
  BuildCommandMenus(nMode);
  BuildLauncherMenu();
  SetViewMenuState();
  BuildUrlMenu();
}

void CFilerMenus::InsertLauncherAddItem(CMenu& launcher) {
  // In one-pane mode the register popup is loaded afresh and its handle is inserted directly. The
  // launcher menu therefore shares that popup with m_registerMenu rather than owning a copy.
  if (m_nMode == kOnePane) {
    m_registerMenu.DestroyMenu();
    m_registerMenu.LoadMenu(IDR_REGISTER_MENU);
    CMenu* pAdd = m_registerMenu.GetSubMenu(0);
    if (pAdd != NULL)
      launcher.InsertMenu(0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(pAdd->GetSafeHmenu()),
                          UiTextPtr(IDS_FILER_MENU_LAUNCHER_ADD));
  } else {
    // In two-pane mode a plain command item takes the popup's place.
    launcher.InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_LAUNCHER_ADDPANE, UiTextPtr(IDS_FILER_MENU_LAUNCHER_ADD_ASK));
  }
}

void CFilerMenus::BuildCommandMenus(FilerMode nMode) {
  CMenu* pEdit = m_mainMenu.GetSubMenu(kEditMenu);
  CMenu* pLauncher = m_mainMenu.GetSubMenu(kLauncherMenu);
  CMenu* pTools = m_mainMenu.GetSubMenu(kToolsMenu);
  if (pEdit == NULL || pLauncher == NULL || pTools == NULL) return;

  if (!m_bMenusBuilt) {
    // On the first build, only position 0 of Edit is removed, and the flag marks the menus as
    // built.
    pEdit->DeleteMenu(0, MF_BYPOSITION);
    m_bMenusBuilt = 1;
  } else {
    // Every build appends nine items to Edit in either mode. Four are common; one-pane mode adds
    // the cut, copy, paste, separator and copy-names items, and two-pane mode adds five plain
    // items. Later builds remove those nine from the top.
    for (int i = 0; i < 9; i++) pEdit->DeleteMenu(0, MF_BYPOSITION);
    // The register popup belongs to the register menu: it is taken out of
    // the launcher menu, never destroyed with it.
    pLauncher->RemoveMenu(0, MF_BYPOSITION);
    while (static_cast<int>(pTools->GetMenuItemCount()) > 2) pTools->DeleteMenu(2, MF_BYPOSITION);
    // In one-pane mode InsertLauncherAddItem reloads the register menu itself, while two-pane mode
    // does not use it.
    if (nMode == kTwoPanes) m_registerMenu.DestroyMenu();
  }

  AppendItems(*pEdit, {{ID_EDIT_SELECTALL, UiTextPtr(IDS_FILER_MENU_SELECT_ALL)},
                       {ID_EDIT_INVERTSELECTION, UiTextPtr(IDS_FILER_MENU_INVERT_SELECTION)},
                       {ID_EDIT_SELECTSAMETYPE, UiTextPtr(IDS_FILER_MENU_SELECT_SAME_TYPE)},
                       {0, NULL}});
  if (nMode == kOnePane) {
    AppendPopup(*pEdit, UiTextPtr(IDS_FILER_MENU_CUT), {{ID_EDIT_CUTFILES, UiTextPtr(IDS_FILER_MENU_SELECTED_FILES)}, {ID_EDIT_CUTFOLDER, UiTextPtr(IDS_FILER_MENU_SELECTED_FOLDER)}});
    AppendPopup(*pEdit, UiTextPtr(IDS_FILER_MENU_COPY), {{ID_EDIT_COPYFILES, UiTextPtr(IDS_FILER_MENU_SELECTED_FILES)}, {ID_EDIT_COPYFOLDER, UiTextPtr(IDS_FILER_MENU_SELECTED_FOLDER)}});
    AppendItems(*pEdit, {{ID_EDIT_PASTE, UiTextPtr(IDS_FILER_MENU_PASTE)}, {0, NULL}});
    AppendPopup(*pEdit, UiTextPtr(IDS_FILER_MENU_COPY_NAMES),
                {{ID_EDIT_COPYFILENAMES, UiTextPtr(IDS_FILER_MENU_SELECTED_FILES)}, {ID_EDIT_COPYFOLDERFILENAMES, UiTextPtr(IDS_FILER_MENU_SELECTED_FOLDER)}});
  } else {
    AppendItems(*pEdit, {{ID_EDIT_PANECUT, UiTextPtr(IDS_FILER_MENU_CUT)},
                         {ID_EDIT_PANECOPY, UiTextPtr(IDS_FILER_MENU_COPY)},
                         {ID_EDIT_PASTE, UiTextPtr(IDS_FILER_MENU_PASTE)},
                         {0, NULL},
                         {ID_EDIT_PANECOPYNAMES, UiTextPtr(IDS_FILER_MENU_COPY_NAMES)}});
  }

  // Set before InsertLauncherAddItem, which chooses its item by m_nMode.
  m_nMode = nMode;
  InsertLauncherAddItem(*pLauncher);

  if (nMode == kOnePane) {
    AppendCompressPopup(*pTools, UiTextPtr(IDS_FILER_MENU_FILE_COMPRESS), ID_COMPRESS_FILES_DIALOG, ID_COMPRESS_FILES_DESKTOP,
                        ID_COMPRESS_FILES_HERE, ID_COMPRESS_FILES_CONFIGURED);
    AppendPopup(*pTools, UiTextPtr(IDS_FILER_MENU_SPLIT),
                {{ID_SPLIT_DIALOG, UiTextPtr(IDS_FILER_MENU_SPLIT_ASK)}, {ID_SPLIT_DESKTOP, UiTextPtr(IDS_FILER_MENU_SPLIT_DESKTOP)},
                 {ID_SPLIT_HERE, UiTextPtr(IDS_FILER_MENU_SPLIT_HERE)}, {ID_SPLIT_CONFIGURED, UiTextPtr(IDS_FILER_MENU_SPLIT_FIXED)}});
    AppendPopup(*pTools, UiTextPtr(IDS_FILER_MENU_HASH_FILES_TAGGED), {{ID_CRC_FILES16, "CRC16(&S)"}, {ID_CRC_FILES32, "CRC32(&L)"}});
    AppendItems(*pTools, {{0, NULL}});
    AppendCompressPopup(*pTools, UiTextPtr(IDS_FILER_MENU_FOLDER_COMPRESS), ID_COMPRESS_FOLDER_DIALOG, ID_COMPRESS_FOLDER_DESKTOP,
                        ID_COMPRESS_FOLDER_HERE, ID_COMPRESS_FOLDER_CONFIGURED);
    AppendPopup(*pTools, UiTextPtr(IDS_FILER_MENU_HASH_FOLDER_TAGGED), {{ID_CRC_FOLDER16, "CRC16(&S)"}, {ID_CRC_FOLDER32, "CRC32(&L)"}});
  } else {
    AppendCompressPopup(*pTools, UiTextPtr(IDS_FILER_MENU_COMPRESS), ID_COMPRESS_PANE_DIALOG, ID_COMPRESS_PANE_DESKTOP, ID_COMPRESS_PANE_HERE,
                        ID_COMPRESS_PANE_CONFIGURED);
    AppendPopup(*pTools, UiTextPtr(IDS_FILER_MENU_SPLIT),
                {{ID_SPLIT_PANE_DIALOG, UiTextPtr(IDS_FILER_MENU_SPLIT_ASK)}, {ID_SPLIT_PANE_DESKTOP, UiTextPtr(IDS_FILER_MENU_SPLIT_DESKTOP)},
                 {ID_SPLIT_PANE_HERE, UiTextPtr(IDS_FILER_MENU_SPLIT_HERE)}, {ID_SPLIT_PANE_CONFIGURED, UiTextPtr(IDS_FILER_MENU_SPLIT_FIXED)}});
    AppendPopup(*pTools, UiTextPtr(IDS_FILER_MENU_HASH_FILES), {{ID_CRC_PANE16, "CRC16(&S)"}, {ID_CRC_PANE32, "CRC32(&L)"}});
  }

  // Positions follow the append order after the two fixed items: compress at 2 and split at 3. In
  // one-pane mode, folder compress is at 6, after the file CRC popup and a separator.
  SetPopupText(*pTools, 2, CompressCaption(nMode));
  BOOL bKeepPlain = FALSE;
  const CString strDivide = DivideCaption(&bKeepPlain);
  // When the preset is out of range, the split popup keeps the caption it was appended with.
  if (!bKeepPlain) SetPopupText(*pTools, 3, strDivide);
  if (nMode == kOnePane) SetPopupText(*pTools, 6, FolderCompressCaption());
  // The bar is redrawn only once the owner window exists.
  if (m_owner.m_hWnd != NULL) m_owner.DrawMenuBar();
}

void CFilerMenus::TakeOutLauncherAddItem() {
  CMenu* pLauncher = m_mainMenu.GetSubMenu(kLauncherMenu);
  // RemoveMenu takes the item out without destroying its popup, so the register popup lasts until
  // m_registerMenu itself is destroyed in one-pane mode.
  if (pLauncher != NULL) pLauncher->RemoveMenu(0, MF_BYPOSITION);
  if (m_nMode == kOnePane) m_registerMenu.DestroyMenu();
}

void CFilerMenus::PutBackLauncherAddItem() {
  CMenu* pLauncher = m_mainMenu.GetSubMenu(kLauncherMenu);
  // Restores the item that TakeOutLauncherAddItem removed, reloading the register menu in one-pane
  // mode.
  if (pLauncher != NULL) InsertLauncherAddItem(*pLauncher);
}

CMenu* CFilerMenus::HistoryMenu(BOOL bOutput) {
  // Returns NULL until LoadMainMenu has loaded the bar.
  if (m_mainMenu.GetSafeHmenu() == NULL) return NULL;
  CMenu* pView = m_mainMenu.GetSubMenu(kViewMenu);
  return pView != NULL ? pView->GetSubMenu(bOutput ? kOutHistoryPos : kNavHistoryPos) : NULL;
}
