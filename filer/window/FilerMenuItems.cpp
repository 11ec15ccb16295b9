// The pictures beside the menu items, which belong to command ids (the main
// menu's are given once at start-up, a context menu's each time it is
// built), and the menu items of the bookmark, launcher and URL lists, each
// list in its own id range.
#include <shellapi.h>

#include <algorithm>
#include <iterator>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "DefaultPrograms.h"
#include "window/FilerMenus.h"
#include "resource.h"
#include "UiText.h"

namespace {

// Pictures not of the main image list.
enum : int { kOpenFolder = -1, kClosedFolder = -2, kDocument = -3 };

// Pairs a command id with the picture ModifyODMenu gives it. SetImages reads nImage either as an
// index or as one of the negative constants.
struct MenuImage {
  UINT nId;
  int nImage;  // in the main image list, or one of the above
};

// The file-processing items, in the Tools menu and the context menus alike.
const MenuImage kToolImages[] = {
    {ID_COMPRESS_FILES_DIALOG, 117},  {ID_COMPRESS_FOLDER_DIALOG, 117},  {ID_COMPRESS_PANE_DIALOG, 117},
    {ID_SPLIT_DIALOG, 117},           {ID_SPLIT_PANE_DIALOG, 117},       {ID_COMPRESS_FILES_DESKTOP, 84},
    {ID_COMPRESS_FOLDER_DESKTOP, 84}, {ID_COMPRESS_PANE_DESKTOP, 84},    {ID_SPLIT_DESKTOP, 84},
    {ID_SPLIT_PANE_DESKTOP, 84},      {ID_COMPRESS_FILES_HERE, 60},      {ID_COMPRESS_FOLDER_HERE, 60},
    {ID_COMPRESS_PANE_HERE, 60},      {ID_SPLIT_HERE, 60},               {ID_SPLIT_PANE_HERE, 60},
    {ID_COMPRESS_FILES_CONFIGURED, 62}, {ID_COMPRESS_FOLDER_CONFIGURED, 62}, {ID_COMPRESS_PANE_CONFIGURED, 62},
    {ID_SPLIT_CONFIGURED, 62},        {ID_SPLIT_PANE_CONFIGURED, 62},    {ID_CRC_FILES16, 122},
    {ID_CRC_FOLDER16, 122},           {ID_CRC_PANE16, 122},              {ID_CRC_FILES32, 118},
    {ID_CRC_FOLDER32, 118},           {ID_CRC_PANE32, 118},
};

// Applied once to the main menu, by SetMenuImages.
const MenuImage kMainMenuImages[] = {
    // File
    {ID_FILE_NEWFILE, kDocument}, {ID_FILE_NEWFOLDER, kClosedFolder}, {ID_FILE_RUN, 116},
    {ID_FILE_EMPTYRECYCLEBIN, 88}, {ID_APP_EXIT_MAIN, 121},
    // Edit, for both filer modes
    {ID_EDIT_SELECTALL, 30}, {ID_EDIT_INVERTSELECTION, 26}, {ID_EDIT_SELECTSAMETYPE, 31}, {ID_EDIT_CUTFILES, 32},
    {ID_EDIT_CUTFOLDER, 33}, {ID_EDIT_COPYFILES, 34}, {ID_EDIT_COPYFOLDER, 35}, {ID_EDIT_PASTE, 38},
    {ID_EDIT_COPYFILENAMES, 36}, {ID_EDIT_COPYFOLDERFILENAMES, 37}, {ID_EDIT_PANECUT, 32}, {ID_EDIT_PANECOPY, 34},
    {ID_EDIT_PANECOPYNAMES, 36},
    // View
    {ID_VIEW_FOREGROUND, 69}, {ID_VIEW_TASKTRAY, 76}, {ID_VIEW_HIDESYSTEM, 72}, {ID_VIEW_HIDEHIDDEN, 73},
    {ID_MENUSTYLE_LUNA, 75}, {ID_MENUSTYLE_CLASSIC, 74}, {ID_VIEW_CLEARBOTHATTRIBUTES, 70},
    {ID_VIEW_CHECKBOTHATTRIBUTES, 71},
    // Bookmarks
    {ID_BOOKMARK_ADD, 94}, {ID_BOOKMARK_ORGANIZE, 117},
    // Launcher: its own items, the default programs and the default folders
    {ID_LAUNCHER_ADDFILE, 82}, {ID_LAUNCHER_ADDFOLDER, kOpenFolder}, {ID_LAUNCHER_ADDPANE, 82},
    {ID_LAUNCHER_ORGANIZE, 117}, {ID_LAUNCH_IEXPLORE, 104}, {ID_LAUNCH_OUTLOOK, 105}, {ID_LAUNCH_REGEDIT, 106},
    {ID_LAUNCH_NOTEPAD, 107}, {ID_LAUNCH_WORDPAD, 108}, {ID_LAUNCH_PAINT, 109}, {ID_LAUNCH_CALC, 110},
    {ID_LAUNCH_ADDRESSBOOK, 111}, {ID_LAUNCH_IMAGING, 112}, {ID_LAUNCH_EUDCEDIT, 113}, {ID_LAUNCH_SYNC, 114},
    {ID_LAUNCH_CONSOLE, 115}, {ID_FOLDER_DESKTOP, 84}, {ID_FOLDER_DESKTOPREAL, 84}, {ID_FOLDER_MYDOCUMENTS, 85},
    {ID_FOLDER_MYDOCUMENTSREAL, 85}, {ID_FOLDER_MYCOMPUTER, 86}, {ID_FOLDER_NETWORK, 87},
    {ID_FOLDER_RECYCLEBIN, 88}, {ID_FOLDER_CONTROLPANEL, 89}, {ID_FOLDER_PROGRAMS, 90},
    {ID_FOLDER_PROGRAMSREAL, 90}, {ID_FOLDER_WINDOWS, 101}, {ID_FOLDER_SYSTEM, 102}, {ID_FOLDER_FAVORITES, 94},
    {ID_FOLDER_SENDTO, 99}, {ID_FOLDER_STARTMENU, kClosedFolder}, {ID_FOLDER_TEMP, kClosedFolder},
    {ID_FOLDER_PRINTERS, 91}, {ID_FOLDER_NETCONNECTIONS, 92}, {ID_FOLDER_FONTS, 93},
    {ID_FOLDER_INTERNETCACHE, 95}, {ID_FOLDER_COOKIES, 96}, {ID_FOLDER_HISTORY, 97}, {ID_FOLDER_RECENT, 98},
    {ID_FOLDER_TASKS, 100},
    // Tools, Settings, Other
    {ID_TOOLS_POPUPMENUS, 117}, {ID_SETTINGS_BASIC, 117}, {ID_SETTINGS_EXTENDED, 117}, {ID_OTHER_HELP, 119},
    {ID_OTHER_ABOUT, 123}, {ID_OTHER_TASKMANAGER, 124}, {ID_URL_ORGANIZE, 117}, {ID_NET_NETSTAT, 82},
    {ID_NET_PING, 82}, {ID_NET_TRACERT, 82}, {ID_NET_IPCONFIG, 82}, {ID_NET_NSLOOKUP, 125},
    {ID_WINDOWS_CLOSEALL, 41}, {ID_WINDOWS_MINIMIZEALL, 42}, {ID_WINDOWS_RESTOREALL, 43},
    {ID_WINDOWS_CLOSESELECTED, 44}, {ID_WINDOWS_MINIMIZESELECTED, 45}, {ID_WINDOWS_RESTORESELECTED, 46},
};

// The context menus' own items.
const MenuImage kContextImages[] = {
    {32773, 117}, {32778, 117}, {32833, 84}, {32835, 84}, {32834, 60}, {32836, 60}, {32853, 62}, {32854, 62},
    {32799, 116}, {32820, 116}, {32822, 107}, {32824, 107}, {32803, 120}, {32829, 120}, {32791, 88},
    {32802, 88},  {32790, 63},  {32801, 63},  {32810, 57},  {32812, 57},  {32996, 57},  {32818, 30},
    {32819, 26},  {32828, 31},  {32823, kOpenFolder}, {32830, kOpenFolder}, {32915, 118}, {32916, 118},
    {ID_CTX_FILE_OPENCHOOSER, 118}, {ID_CTX_ENTRY_OPENCHOOSER, 118},
};

// The document and closed-folder pictures of the shell.
void LoadShellIcons(CImageList& icons) {
  // The list holds up to two icons. SetImages takes index 0 as the document picture and index 1 as
  // the closed folder.
  icons.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0);
  for (int index : {0, 3}) {
    HICON hSmall = NULL;
    // ExtractIconEx returns the number of icons it extracted, so 1 means the small icon was
    // obtained. The image list keeps its own copy, so the handle is destroyed right away.
    if (::ExtractIconEx(theApp.GetSystemFolder() + "shell32.dll", index, NULL, &hSmall, 1) == 1 && hSmall != NULL) {
      icons.Add(hSmall);
      ::DestroyIcon(hSmall);
    }
  }
}

void SetImages(BCMenu& menu, const MenuImage* pImages, size_t nCount, CImageList& main, CImageList& folders,
               CImageList& shell) {
  for (size_t i = 0; i < nCount; i++) {
    const MenuImage& m = pImages[i];
    // Negative values pick the folder list or the shell list at fixed indexes; any other value is
    // an index into the main list.
    switch (m.nImage) {
      case kOpenFolder:
        menu.ModifyODMenu(m.nId, &folders, 1);
        break;
      case kClosedFolder:
        menu.ModifyODMenu(m.nId, &shell, 1);
        break;
      case kDocument:
        menu.ModifyODMenu(m.nId, &shell, 0);
        break;
      default:
        menu.ModifyODMenu(m.nId, &main, m.nImage);
    }
  }
}

// The small picture of a program or document as the shell shows it: a
// Windows program's own icon, else the one of its type; NULL for a file
// that is not there.
HICON SmallIconOf(const CString& strPath, DWORD attributes) {
  HICON hIcon = NULL;
  // Directories skip ExtractIconEx and go straight to the shell's icon for their attributes. A
  // file with no icon of its own falls through to the same call.
  if (attributes != FILE_ATTRIBUTE_DIRECTORY && ::ExtractIconEx(strPath, 0, NULL, &hIcon, 1) == 1 && hIcon != NULL)
    return hIcon;
  SHFILEINFO info = {};
  // The caller owns the returned icon and must destroy it.
  if (::SHGetFileInfo(strPath, attributes, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON)) return info.hIcon;
  return NULL;
}

// Takes the items of an earlier build out of a range.
void RemoveRange(CMenu* pMenu, UINT nFirst) {
  // The walk runs from the last position down, so a deletion never shifts an item not yet visited.
  // For example, with items at 4 and 5 in the range, 5 is deleted before 4.
  for (int pos = static_cast<int>(pMenu->GetMenuItemCount()) - 1; pos >= 0; pos--) {
    const UINT id = pMenu->GetMenuItemID(pos);
    // Only ids in [nFirst, nFirst + ID_DYNAMIC_RANGE_SIZE) are removed, so the popup's fixed items
    // stay.
    if (id >= nFirst && id < nFirst + ID_DYNAMIC_RANGE_SIZE) pMenu->DeleteMenu(static_cast<UINT>(pos), MF_BYPOSITION);
  }
}

// A list longer than its range shows the entries the range holds.
int InRange(int nCount) { return std::clamp(nCount, 0, static_cast<int>(ID_DYNAMIC_RANGE_SIZE)); }

}  // namespace

void CFilerMenus::SetMenuImages() {
  CImageList shell;
  // The shell icons are loaded afresh on each call.
  LoadShellIcons(shell);
  SetImages(m_mainMenu, kMainMenuImages, std::size(kMainMenuImages), m_images, m_folderIcons, shell);
  SetImages(m_mainMenu, kToolImages, std::size(kToolImages), m_images, m_folderIcons, shell);
  // The memory-release ids are consecutive, and so are their pictures. Each id takes picture 47
  // plus its offset from ID_MEMORY_RELEASE10, so the third id gets 49.
  for (UINT id = ID_MEMORY_RELEASE10; id <= ID_MEMORY_RELEASE100; id++)
    m_mainMenu.ModifyODMenu(id, &m_images, 47 + static_cast<int>(id - ID_MEMORY_RELEASE10));
  // The imaging program is offered only where an image viewer stands for it.
  if (DefaultProgramArgv(ID_LAUNCH_IMAGING).empty()) m_mainMenu.DeleteMenu(ID_LAUNCH_IMAGING, MF_BYCOMMAND);
}

void CFilerMenus::SetContextMenuImages() {
  CImageList shell;
  LoadShellIcons(shell);
  // The tool pictures are set after the context menu's own ones, for the tool popups copied into
  // it.
  SetImages(m_contextMenu, kContextImages, std::size(kContextImages), m_images, m_folderIcons, shell);
  SetImages(m_contextMenu, kToolImages, std::size(kToolImages), m_images, m_folderIcons, shell);
}

void CFilerMenus::SetOpenWithImages(UINT nFirstId) {
  const CAppSettings& s = *m_pSettings;
  CImageList icons;
  // A fresh list is made for each build, with one slot for each enabled program.
  icons.Create(16, 16, ILC_COLOR32 | ILC_MASK, OPEN_WITH_COUNT, 0);
  for (int k = 0; k < OPEN_WITH_COUNT; k++) {
    if (!s.m_bOpenFile[k]) continue;
    // A program gone since it was chosen still shows as a program.
    HICON hIcon = SmallIconOf(s.m_strOpenFile[k], FILE_ATTRIBUTE_NORMAL);
    // ExtractIcon returns a new icon, so the fallback picture is destroyed after Add, just like an
    // extracted icon.
    if (hIcon == NULL) hIcon = m_images.ExtractIcon(82);
    const int nImage = icons.Add(hIcon);
    ::DestroyIcon(hIcon);
    // The id is nFirstId + k, matching AddOpenWith's numbering, and nImage is the slot that Add
    // returned.
    m_contextMenu.ModifyODMenu(nFirstId + static_cast<UINT>(k), &icons, nImage);
  }
}

CMenu* CFilerMenus::UrlMenu() {
  // The URL popup is found by its first item being ID_URL_ORGANIZE, not by a fixed position in the
  // Other menu.
  CMenu* pOther = m_mainMenu.GetSubMenu(kOtherMenu);
  for (UINT i = 0; pOther != NULL && i < pOther->GetMenuItemCount(); i++) {
    CMenu* pSub = pOther->GetSubMenu(static_cast<int>(i));
    if (pSub != NULL && pSub->GetMenuItemID(0) == ID_URL_ORGANIZE) return pSub;
  }
  return NULL;
}

void CFilerMenus::BuildBookmarkMenu() {
  CMenu* pMenu = m_mainMenu.GetSubMenu(kBookmarkMenu);
  if (pMenu == NULL) return;
  // Earlier bookmark items are removed by their id range, so the fixed items stay and a rebuild
  // adds no duplicates.
  RemoveRange(pMenu, ID_BOOKMARK_FIRST);
  const CAppSettings& s = *m_pSettings;
  // At most ID_DYNAMIC_RANGE_SIZE bookmarks are shown. The id ID_BOOKMARK_FIRST + i leads back to
  // m_pBookmarks[i].
  for (int i = 0; i < InRange(s.m_nBookmarkCount); i++) {
    const UINT id = ID_BOOKMARK_FIRST + static_cast<UINT>(i);
    pMenu->AppendMenu(MF_STRING, id, s.m_pBookmarks[i].strTitle);
    m_mainMenu.ModifyODMenu(id, &m_folderIcons, 0);
  }
  // Called after the items are appended, so the whole rebuilt popup goes to
  // BCMenu::OwnerDrawPopup.
  BCMenu::OwnerDrawPopup(pMenu->GetSafeHmenu());
}

void CFilerMenus::BuildLauncherMenu() {
  CMenu* pMenu = m_mainMenu.GetSubMenu(kLauncherMenu);
  if (pMenu == NULL) return;
  RemoveRange(pMenu, ID_LAUNCHER_FIRST);
  const CAppSettings& s = *m_pSettings;
  const int nCount = InRange(s.m_nLauncherCount);
  // Each entry's own picture: the program's or document's icon, or a folder's.
  m_launcherIcons.DeleteImageList();
  // Rebuilt on every call. std::max keeps the initial size at 1 or more when the list is empty.
  m_launcherIcons.Create(16, 16, ILC_COLOR32 | ILC_MASK, std::max(nCount, 1), 0);
  for (int i = 0; i < nCount; i++) {
    const LauncherEntry& entry = s.m_pLaunchers[i];
    // Entries of type LAUNCHER_FILE are looked up as normal files and any other type as a
    // directory.
    const DWORD attributes = entry.nAttribute == LAUNCHER_FILE ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_DIRECTORY;
    if (const HICON hOwn = SmallIconOf(entry.strPath, attributes)) {
      m_launcherIcons.Add(hOwn);
      ::DestroyIcon(hOwn);
    } else {
      // No icon of its own: a program's stand-in picture, or a folder's.
      const HICON hIcon =
          entry.nAttribute == LAUNCHER_FILE ? m_images.ExtractIcon(82) : m_folderIcons.ExtractIcon(0);
      m_launcherIcons.Add(hIcon);
      ::DestroyIcon(hIcon);
    }
    const UINT id = ID_LAUNCHER_FIRST + static_cast<UINT>(i);
    pMenu->AppendMenu(MF_STRING, id, entry.strTitle);
    // Either branch adds exactly one image for each entry, so image i belongs to entry i.
    m_mainMenu.ModifyODMenu(id, &m_launcherIcons, i);
  }
  BCMenu::OwnerDrawPopup(pMenu->GetSafeHmenu());
}

void CFilerMenus::BuildUrlMenu() {
  CMenu* pMenu = UrlMenu();
  if (pMenu == NULL) return;
  RemoveRange(pMenu, ID_URLJUMP_FIRST);
  const CAppSettings& s = *m_pSettings;
  for (int i = 0; i < InRange(s.m_nUrlCount); i++) {
    const UINT id = ID_URLJUMP_FIRST + static_cast<UINT>(i);
    pMenu->AppendMenu(MF_STRING, id, s.m_pUrls[i].strTitle);
    // All URL items share a single picture of the main list.
    m_mainMenu.ModifyODMenu(id, &m_images, 83);
  }
  BCMenu::OwnerDrawPopup(pMenu->GetSafeHmenu());
}

void CFilerMenus::SetViewMenuState() {
  const CAppSettings& s = *m_pSettings;
  // A menu style of 1 checks the first style item; any other value checks the classic one.
  m_mainMenu.CheckMenuRadioItem(ID_MENUSTYLE_LUNA, ID_MENUSTYLE_CLASSIC,
                                s.m_nMenuStyle == 1 ? ID_MENUSTYLE_LUNA : ID_MENUSTYLE_CLASSIC, MF_BYCOMMAND);
  const struct {
    UINT nId;
    BOOL bOn;
  } checks[] = {{ID_VIEW_FOREGROUND, s.m_bForeGround},
                {ID_VIEW_TASKTRAY, s.m_bTaskTray},
                {ID_VIEW_HIDESYSTEM, s.m_bNotShowSystem},
                {ID_VIEW_HIDEHIDDEN, s.m_bNotShowHidden}};
  // Each flag checks or clears its item according to whether the setting is non-zero.
  for (const auto& c : checks) m_mainMenu.CheckMenuItem(c.nId, MF_BYCOMMAND | (c.bOn ? MF_CHECKED : MF_UNCHECKED));
  // The combined attributes item depends on the two hide flags that were just applied.
  SetBothAttributesItem();
}

void CFilerMenus::SetBothAttributesItem() {
  // These are the position of the attributes popup in View and the number of fixed items it keeps
  // ahead of the optional combined item.
  enum { kAttributesPos = 2, kBothItemPos = 2 };
  CMenu* pView = m_mainMenu.GetSubMenu(kViewMenu);
  CMenu* pAttributes = pView != NULL ? pView->GetSubMenu(kAttributesPos) : NULL;
  if (pAttributes == NULL) return;
  // Everything from position 2 on is deleted, so the separator and item from the previous call are
  // gone before the state is checked again.
  while (static_cast<int>(pAttributes->GetMenuItemCount()) > kBothItemPos)
    pAttributes->DeleteMenu(kBothItemPos, MF_BYPOSITION);
  const CAppSettings& s = *m_pSettings;
  // Both hidden offers to clear both, neither to check both.
  if (s.m_bNotShowSystem != s.m_bNotShowHidden) return;
  // For example, with system and hidden files both hidden, the popup gets
  // ID_VIEW_CLEARBOTHATTRIBUTES with picture 70; with both shown, it gets the check-both item with
  // picture 71.
  const UINT nId = s.m_bNotShowSystem ? ID_VIEW_CLEARBOTHATTRIBUTES : ID_VIEW_CHECKBOTHATTRIBUTES;
  pAttributes->AppendMenu(MF_SEPARATOR);
  pAttributes->AppendMenu(MF_STRING, nId, s.m_bNotShowSystem ? UiTextPtr(IDS_FILER_MENU_CLEAR_BOTH_ATTRIBUTES) : UiTextPtr(IDS_FILER_MENU_CHECK_BOTH_ATTRIBUTES));
  // The picture is skipped while the main image list has not been created yet.
  if (m_images.GetSafeHandle() != NULL) m_mainMenu.ModifyODMenu(nId, &m_images, s.m_bNotShowSystem ? 70 : 71);
}

BOOL CFilerMenus::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  // Anything that is not a menu item, or not one drawn by BCMenu, returns FALSE and is left to the
  // caller. While a context menu exists, that menu measures the item; otherwise the main menu
  // does.
  if (lpMeasureItemStruct->CtlType != ODT_MENU || !BCMenu::IsMenuItem(lpMeasureItemStruct->itemData)) return FALSE;
  (m_contextMenu.GetSafeHmenu() != NULL ? m_contextMenu : m_mainMenu).MeasureItem(lpMeasureItemStruct);
  return TRUE;
}
