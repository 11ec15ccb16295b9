// The parts of the main menu that follow the filer style: the Edit menu, the
// launcher's first entry and the Tools menu's file-processing popups, with the
// captions that name the configured formats.
#include "AppSettings.h"
#include "window/MainFilerDlg.h"
#include "resource.h"

#include <initializer_list>

namespace {

// One menu item as AppendItems adds it; an entry with nId 0 becomes a separator and its text is
// ignored.
struct MenuEntry {
  UINT nId;  // 0: a separator
  const char* pszText;
};

// The four item texts shared by every compress popup, in the order of the four command IDs that
// AppendCompressPopup receives.
const char* const kCompressTexts[4] = {"設定→圧縮(&S)...", "ﾃﾞｽｸﾄｯﾌﾟに圧縮(&D)", "ここに圧縮(&T)", "設定先に圧縮(&C)"};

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
  // Detach hands the popup's handle to the parent menu, so the temporary CMenu does not destroy it
  // when it goes out of scope.
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), pszText);
}

void AppendCompressPopup(CMenu& menu, const char* pszText, UINT nFirst, UINT nSecond, UINT nThird, UINT nFourth) {
  AppendPopup(menu, pszText,
              {{nFirst, kCompressTexts[0]}, {nSecond, kCompressTexts[1]}, {nThird, kCompressTexts[2]},
               {nFourth, kCompressTexts[3]}});
}

// nType is 1-based: with the names ZIP, LZH, CAB a type of 2 gives the prefix followed by "
// [LZH]"; 0 or a type past the list gives an empty caption.
CString FormatCaption(const char* pszPrefix, int nType, std::initializer_list<const char*> names) {
  if (nType < 1 || nType > static_cast<int>(names.size())) return CString();
  return CString(pszPrefix) + " [" + names.begin()[nType - 1] + "]";
}

void SetPopupText(CMenu& menu, int nPos, const CString& strText) {
  CMenu* pPopup = menu.GetSubMenu(nPos);
  if (pPopup == NULL) return;
  // Modifying by position with the same submenu handle keeps the popup attached and changes only
  // its text.
  menu.ModifyMenu(nPos, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(pPopup->GetSafeHmenu()), strText);
}

}  // namespace

CString CMainFilerDlg::CompressCaption(short nMode) const {
  const CAppSettings& s = *m_pSettings;
  const char* z7 = s.m_n7zMode == 1 ? "7z" : "ZIP<7z>";
  // Mode 1 chooses from fifteen formats by m_nCompressType, other modes from nine by
  // m_nItemCompressType; the 7z entry's name follows m_n7zMode.
  if (nMode == 1)
    return FormatCaption("ﾌｧｲﾙ圧縮(&A)", s.m_nCompressType,
                         {"ZIP", "LZH", "CAB", "TGZ", "TBZ", "TAR", "GZ", "BZ2", "RAR", "GCA", z7, "B64", "UUE", "XXE",
                          "HQX"});
  return FormatCaption("圧縮(&A)", s.m_nItemCompressType,
                       {"ZIP", "LZH", "CAB", "TGZ", "TBZ", "TAR", "RAR", "GCA", z7});
}

CString CMainFilerDlg::FolderCompressCaption() const {
  const CAppSettings& s = *m_pSettings;
  return FormatCaption("ﾌｫﾙﾀﾞ圧縮(&B)", s.m_nFolderCompressType,
                       {"ZIP", "LZH", "CAB", "TGZ", "TBZ", "TAR", "RAR", "GCA", s.m_n7zMode == 1 ? "7z" : "ZIP<7z>"});
}

// NULL-like empty text for the plain caption: a preset out of range leaves
// the popup as the resource names it.
CString CMainFilerDlg::SplitCaption(BOOL* pbKeepPlain) const {
  const CAppSettings& s = *m_pSettings;
  *pbKeepPlain = FALSE;
  if (s.m_nDivideSizeMode == 1) {
    const CString caption =
        FormatCaption("分割(&P)", s.m_nDivideFormatType,
                      {"FD 640 KB", "FD 720 KB", "FD 1.25 MB", "FD 1.44 MB", "ZIP 100 MB", "MO 128 MB", "MO 230 MB",
                       "MO 640 MB", "CD-R 650 MB"});
    // Only an out-of-range preset sets the flag; the caller then leaves the split popup's text
    // untouched.
    if (caption.IsEmpty()) *pbKeepPlain = TRUE;
    return caption;
  }
  const char* units[] = {"Byte", "KB", "MB"};
  // In the own-size mode m_nDivideOwnType picks the unit, 1 to 3 for Byte, KB and MB; a size of
  // 100 with type 2 gives " [100 KB]" after the prefix.
  if (s.m_nDivideOwnType < 1 || s.m_nDivideOwnType > 3) return CString();
  CString caption;
  caption.Format("分割(&P) [%d %s]", s.m_nDivideOwnSize, units[s.m_nDivideOwnType - 1]);
  return caption;
}

void CMainFilerDlg::InsertLauncherAddItem(CMenu& launcher) {
  if (FilerMode() == 1) {
    // The register menu is destroyed and loaded again, so its first popup is a fresh copy that the
    // launcher shows at position 0.
    m_registerMenu.DestroyMenu();
    m_registerMenu.LoadMenu(IDR_REGISTER_MENU);
    CMenu* pAdd = m_registerMenu.GetSubMenu(0);
    if (pAdd != NULL)
      launcher.InsertMenu(0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(pAdd->GetSafeHmenu()),
                          "ﾗﾝﾁｬｰの追加(&A)");
  } else {
    // Outside mode 1 the first launcher entry is a plain command instead of a popup.
    launcher.InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_LAUNCHER_ADDPANE, "ﾗﾝﾁｬｰの追加(&A)...");
  }
}

void CMainFilerDlg::BuildCommandMenus(short nMode) {
  CMenu* pEdit = m_mainMenu.GetSubMenu(kEditMenu);
  CMenu* pLauncher = m_mainMenu.GetSubMenu(kLauncherMenu);
  CMenu* pTools = m_mainMenu.GetSubMenu(kToolsMenu);
  if (pEdit == NULL || pLauncher == NULL || pTools == NULL) return;

  // On the first build only the Edit menu's first item is removed; m_bMenusBuilt then marks that
  // built items are present.
  if (!m_bMenusBuilt) {
    pEdit->DeleteMenu(0, MF_BYPOSITION);
    m_bMenusBuilt = 1;
  } else {
    // Nine items are deleted because each mode appends nine to the Edit menu: mode 1 three items,
    // a separator, two popups, paste, a separator and a popup; other modes three items, a
    // separator and five more.
    for (int i = 0; i < 9; i++) pEdit->DeleteMenu(0, MF_BYPOSITION);
    // The register popup belongs to the register menu: it is taken out of
    // the launcher menu, never destroyed with it.
    pLauncher->RemoveMenu(0, MF_BYPOSITION);
    while (static_cast<int>(pTools->GetMenuItemCount()) > 2) pTools->DeleteMenu(2, MF_BYPOSITION);
    // In mode 2 the register menu is destroyed; a rebuild in mode 1 loads it again in
    // InsertLauncherAddItem.
    if (nMode == 2) m_registerMenu.DestroyMenu();
  }

  AppendItems(*pEdit, {{ID_EDIT_SELECTALL, "全て選択(&A)"},
                       {ID_EDIT_INVERTSELECTION, "選択の切り替え(&I)"},
                       {ID_EDIT_SELECTSAMETYPE, "同一形式選択(&S)"},
                       {0, NULL}});
  if (nMode == 1) {
    AppendPopup(*pEdit, "切り取り(&T)", {{ID_EDIT_CUTFILES, "選択ﾌｧｲﾙ(&F)"}, {ID_EDIT_CUTFOLDER, "選択ﾌｫﾙﾀﾞ(&D)"}});
    AppendPopup(*pEdit, "ｺﾋﾟｰ(&C)", {{ID_EDIT_COPYFILES, "選択ﾌｧｲﾙ(&F)"}, {ID_EDIT_COPYFOLDER, "選択ﾌｫﾙﾀﾞ(&D)"}});
    AppendItems(*pEdit, {{ID_EDIT_PASTE, "貼り付け(&P)"}, {0, NULL}});
    AppendPopup(*pEdit, "ﾌｧｲﾙ名ｺﾋﾟｰ(&F)",
                {{ID_EDIT_COPYFILENAMES, "選択ﾌｧｲﾙ(&F)"}, {ID_EDIT_COPYFOLDERFILENAMES, "選択ﾌｫﾙﾀﾞ(&D)"}});
  } else {
    AppendItems(*pEdit, {{ID_EDIT_PANECUT, "切り取り(&T)"},
                         {ID_EDIT_PANECOPY, "ｺﾋﾟｰ(&C)"},
                         {ID_EDIT_PASTE, "貼り付け(&P)"},
                         {0, NULL},
                         {ID_EDIT_PANECOPYNAMES, "ﾌｧｲﾙ名ｺﾋﾟｰ(&F)"}});
  }

  // Stored before InsertLauncherAddItem runs, which chooses its item by FilerMode().
  m_nFilerMode = nMode;
  InsertLauncherAddItem(*pLauncher);

  // Mode 1 appends compress, split and hash at positions 2 to 4, a separator at 5 and the folder
  // compress and folder hash popups at 6 and 7; other modes append positions 2 to 4 only.
  if (nMode == 1) {
    AppendCompressPopup(*pTools, "ﾌｧｲﾙ圧縮(&A)", ID_COMPRESS_FILES_DIALOG, ID_COMPRESS_FILES_DESKTOP,
                        ID_COMPRESS_FILES_HERE, ID_COMPRESS_FILES_CONFIGURED);
    AppendPopup(*pTools, "分割(&P)",
                {{ID_SPLIT_DIALOG, "設定→分割(&S)..."}, {ID_SPLIT_DESKTOP, "ﾃﾞｽｸﾄｯﾌﾟに分割(&D)"},
                 {ID_SPLIT_HERE, "ここに分割(&T)"}, {ID_SPLIT_CONFIGURED, "設定先に分割(&C)"}});
    AppendPopup(*pTools, "ﾊｯｼｭ算出(&F) [ﾌｧｲﾙ]", {{ID_CRC_FILES16, "CRC16(&S)"}, {ID_CRC_FILES32, "CRC32(&L)"}});
    AppendItems(*pTools, {{0, NULL}});
    AppendCompressPopup(*pTools, "ﾌｫﾙﾀﾞ圧縮(&B)", ID_COMPRESS_FOLDER_DIALOG, ID_COMPRESS_FOLDER_DESKTOP,
                        ID_COMPRESS_FOLDER_HERE, ID_COMPRESS_FOLDER_CONFIGURED);
    AppendPopup(*pTools, "ﾊｯｼｭ算出(&D) [ﾌｫﾙﾀﾞ]", {{ID_CRC_FOLDER16, "CRC16(&S)"}, {ID_CRC_FOLDER32, "CRC32(&L)"}});
  } else {
    AppendCompressPopup(*pTools, "圧縮(&A)", ID_COMPRESS_PANE_DIALOG, ID_COMPRESS_PANE_DESKTOP, ID_COMPRESS_PANE_HERE,
                        ID_COMPRESS_PANE_CONFIGURED);
    AppendPopup(*pTools, "分割(&P)",
                {{ID_SPLIT_PANE_DIALOG, "設定→分割(&S)..."}, {ID_SPLIT_PANE_DESKTOP, "ﾃﾞｽｸﾄｯﾌﾟに分割(&D)"},
                 {ID_SPLIT_PANE_HERE, "ここに分割(&T)"}, {ID_SPLIT_PANE_CONFIGURED, "設定先に分割(&C)"}});
    AppendPopup(*pTools, "ﾊｯｼｭ算出(&F)", {{ID_CRC_PANE16, "CRC16(&S)"}, {ID_CRC_PANE32, "CRC32(&L)"}});
  }

  // The captions are set by position, which relies on the order above: compress at 2, split at 3
  // and, in mode 1, folder compress at 6.
  SetPopupText(*pTools, 2, CompressCaption(nMode));
  BOOL bKeepPlain = FALSE;
  const CString strSplit = SplitCaption(&bKeepPlain);
  if (!bKeepPlain) SetPopupText(*pTools, 3, strSplit);
  if (nMode == 1) SetPopupText(*pTools, 6, FolderCompressCaption());
  if (m_hWnd != NULL) DrawMenuBar();
}
