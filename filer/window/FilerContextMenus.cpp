// The lists' context menus, built afresh from menu 140 at every right click,
// the send-to targets they offer, and the status bar's help for the
// highlighted command.
#include <algorithm>
#include <iterator>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "PathNames.h"
#include "window/FilerMenus.h"
#include "window/MenuHelpTexts.h"
#include "resource.h"
#include "UiText.h"

namespace {

// Positions of top-level popups in the context-menu resource. The first four are handed out whole
// by BuildContextMenu. The others serve only as templates, which CopyOfPopup copies into those
// four.
enum ContextPopup {
  kFilePopup = 1,
  kFolderPopup = 2,
  kArchivePopup = 3,
  kDrivePopup = 4,
  kExtractPopup = 5,
  kFileCompressPopup = 8,
  kFolderCompressPopup = 9,
  kFolderCrcPopup = 10,
  kFileCrcPopup = 11,
  kFileDividePopup = 12,
  kPaneCompressPopup = 13,
  kPaneCrcPopup = 14,
  kPaneDividePopup = 15,
};

// A copy of popup nPos of menu 140, to be inserted into another popup.
HMENU CopyOfPopup(CMenu& menu, int nPos) {
  // A missing source popup ends the loop at once, so the result is an empty popup rather than
  // NULL.
  CMenu* pSource = menu.GetSubMenu(nPos);
  CMenu copy;
  copy.CreatePopupMenu();
  for (UINT i = 0; pSource != NULL && i < pSource->GetMenuItemCount(); i++) {
    CString text;
    pSource->GetMenuString(i, text, MF_BYPOSITION);
    // An id of 0 marks a separator in the source. Every other item is copied as a plain string
    // with its own command id, so the copy raises the same commands as the template.
    const UINT id = pSource->GetMenuItemID(static_cast<int>(i));
    if (id == 0)
      copy.AppendMenu(MF_SEPARATOR);
    else
      copy.AppendMenu(MF_STRING, id, text);
  }
  // Detach hands the HMENU to the caller, so the local CMenu does not destroy it on leaving. Once
  // it is inserted into another popup, it is destroyed along with that popup.
  return copy.Detach();
}

void InsertPopup(CMenu& into, UINT nPos, HMENU hPopup, const CString& strText) {
  // With MF_POPUP the id argument carries the popup's handle, which is why the HMENU goes through
  // the id parameter.
  into.InsertMenu(nPos, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(hPopup), strText);
}

// The send-to targets into a "送る(&N)" popup, the placeholder then going.
void AddSendToTargets(CMenu* pSendTo, const CStringArray& paths, UINT nFirstId) {
  // With no targets the placeholder item stays in the popup.
  if (pSendTo == NULL || paths.GetSize() == 0) return;
  for (int i = 0; i < paths.GetSize(); i++) {
    CString name = GetFileName(paths[i]);
    name = RemoveExtension(name);
    // Each target goes in at position i, ahead of the placeholder, with id nFirstId + i so the id
    // maps back to paths[i]. For example, three shortcuts take positions 0 to 2 and push the
    // placeholder to 3.
    pSendTo->InsertMenu(static_cast<UINT>(i), MF_BYPOSITION | MF_STRING, nFirstId + static_cast<UINT>(i), name);
  }
  // After the loop the placeholder sits at position GetSize(), right after the inserted targets.
  pSendTo->RemoveMenu(static_cast<UINT>(paths.GetSize()), MF_BYPOSITION);
}

// The configured open-with programs, then the chooser, into an "開く(&O)" popup.
void AddOpenWith(CMenu* pOpen, const CAppSettings& s, UINT nFirstId, UINT nChooserId) {
  if (pOpen == NULL) return;
  // When the setting asks for it, the item at position 1 of the resource's open popup is dropped
  // before the programs are added.
  if (s.m_bDeleteNotePad) pOpen->RemoveMenu(1, MF_BYPOSITION);
  // The id is nFirstId + k even when earlier programs are disabled, so the ids can have gaps.
  // SetOpenWithImages uses the same k-based numbering.
  for (int k = 0; k < OPEN_WITH_COUNT; k++)
    if (s.m_bOpenFile[k]) pOpen->AppendMenu(MF_STRING, nFirstId + static_cast<UINT>(k), s.m_strOpenFileTitle[k]);
  pOpen->AppendMenu(MF_SEPARATOR);
  pOpen->AppendMenu(MF_STRING, nChooserId, UiTextPtr(IDS_FILER_MENU_OPEN_CHOOSER));
}

}  // namespace

void CFilerMenus::BuildSendToList() {
  // The list is rebuilt from scratch, so a shortcut deleted from the folder drops out of the list.
  m_sendToPaths.RemoveAll();
  const CString strFolder = theApp.GetSendToFolder();
  WIN32_FIND_DATA fd;
  // The folder string is joined straight to the pattern, so it is expected to end with a path
  // separator.
  HANDLE hFind = ::FindFirstFile(strFolder + "*.*", &fd);
  if (hFind == INVALID_HANDLE_VALUE) return;
  do {
    const CString name = fd.cFileName;
    // Only names longer than four characters that end in ".LNK", in any case, are kept. They are
    // stored as full paths in the order the search returns them.
    if (name.GetLength() > 4 && name.Right(4).CompareNoCase(".LNK") == 0) m_sendToPaths.Add(strFolder + name);
  } while (::FindNextFile(hFind, &fd));
  ::FindClose(hFind);
}

CMenu* CFilerMenus::BuildContextMenu(UINT nCtrlId, const SelectionMenuItems& selection) {
  // The previous build is destroyed first, so only one context menu exists at a time; MeasureItem
  // relies on its presence to tell context menus from the main menu.
  m_contextMenu.DestroyMenu();
  if (!m_contextMenu.LoadMenu(IDR_CONTEXT_MENU)) return NULL;
  // Pictures are attached right after loading, before any popup is copied or any item added.
  SetContextMenuImages();
  const CAppSettings& s = *m_pSettings;
  CMenu* pMenu = NULL;
  switch (nCtrlId) {
    case IDC_FILELIST:
    case IDC_LEFTPANE:
    case IDC_RIGHTPANE: {
      pMenu = m_contextMenu.GetSubMenu(kFilePopup);
      // The two pane lists share the file popup but take their tool order, popups and captions
      // from the pane settings.
      const BOOL bPanes = nCtrlId != IDC_FILELIST;
      AddOpenWith(pMenu->GetSubMenu(0), s, ID_CTX_OPENWITH_FIRST, ID_CTX_FILE_OPENCHOOSER);
      SetOpenWithImages(ID_CTX_OPENWITH_FIRST);
      // Send-to is filled while it still sits at position 2; the tool popups inserted below push
      // it down.
      AddSendToTargets(pMenu->GetSubMenu(2), m_sendToPaths, ID_SENDTO_FILE_FIRST);
      const ToolOrder* pTools = bPanes ? s.m_pItemTools : s.m_pFileTools;
      const int nTools = bPanes ? s.m_nItemToolCount : s.m_nFileToolCount;
      // nPos starts where the send-to popup sits, so the tool popups go in above it in their
      // configured order.
      UINT nPos = 2;
      for (int i = 0; i < nTools; i++) {
        // Tool entries with nMode 1 are skipped, and the default case passes over tool numbers
        // other than 0 to 2.
        if (pTools[i].nMode == 1) continue;
        int popup = -1;
        CString label;
        BOOL bKeepPlain = FALSE;
        switch (pTools[i].nNo) {
          case 0:
            popup = bPanes ? kPaneCompressPopup : kFileCompressPopup;
            label = CompressCaption(bPanes ? kTwoPanes : kOnePane);
            break;
          case 1:
            popup = bPanes ? kPaneCrcPopup : kFileCrcPopup;
            label = UiTextPtr(IDS_FILER_MENU_HASH_FILES);
            break;
          case 2:
            popup = bPanes ? kPaneDividePopup : kFileDividePopup;
            label = DivideCaption(&bKeepPlain);
            // When the preset is out of range, the plain split caption replaces the empty label.
            if (bKeepPlain) label = UiTextPtr(IDS_FILER_MENU_SPLIT);
            break;
          default:
            continue;
        }
        // The separator is added once, before the first tool. That tool then goes in at the same
        // position and pushes the separator below it. With two tools, the popups end up at 2 and 3
        // and the separator at 4.
        if (nPos == 2) pMenu->InsertMenu(2, MF_BYPOSITION | MF_SEPARATOR);
        InsertPopup(*pMenu, nPos++, CopyOfPopup(m_contextMenu, popup), label);
      }
      BOOL bExtract = FALSE;
      // The extract popup and its separator go to the very top. Inserting the separator at 0 and
      // then the popup at 0 leaves the popup first and the separator under it.
      if (selection.bArchives) {
        pMenu->InsertMenu(0, MF_BYPOSITION | MF_SEPARATOR);
        InsertPopup(*pMenu, 0, CopyOfPopup(m_contextMenu, kExtractPopup), selection.strExtractLabel);
        bExtract = TRUE;
      }
      if (selection.bCrcLists) {
        // When the extract popup is present, the CRC check item goes right under it at 1 and
        // shares its separator. Otherwise it gets its own separator, inserted in the same two
        // steps.
        if (bExtract) {
          pMenu->InsertMenu(1, MF_BYPOSITION | MF_STRING, ID_CTX_CRC_CHECK, selection.strCrcCheckLabel);
        } else {
          pMenu->InsertMenu(0, MF_BYPOSITION | MF_SEPARATOR);
          pMenu->InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_CTX_CRC_CHECK, selection.strCrcCheckLabel);
        }
      }
      // Kept so that MenuHelpText can read the labels of the open-with and send-to items while the
      // menu is tracked; TrackContextMenu clears it afterwards.
      m_pFileMenu = pMenu;
      break;
    }
    case IDC_FOLDERLIST: {
      pMenu = m_contextMenu.GetSubMenu(kFolderPopup);
      AddSendToTargets(pMenu->GetSubMenu(2), m_sendToPaths, ID_SENDTO_FOLDER_FIRST);
      UINT nPos = 2;
      for (int i = 0; i < s.m_nFolderToolCount; i++) {
        const ToolOrder& t = s.m_pFolderTools[i];
        if (t.nMode == 1 || (t.nNo != 0 && t.nNo != 1)) continue;
        if (nPos == 2) pMenu->InsertMenu(2, MF_BYPOSITION | MF_SEPARATOR);
        if (t.nNo == 0)
          InsertPopup(*pMenu, nPos++, CopyOfPopup(m_contextMenu, kFolderCompressPopup), FolderCompressCaption());
        else
          InsertPopup(*pMenu, nPos++, CopyOfPopup(m_contextMenu, kFolderCrcPopup), UiTextPtr(IDS_FILER_MENU_HASH_FOLDER));
      }
      m_pFolderMenu = pMenu;
      break;
    }
    case IDC_ARCHIVELISTBOX:
    case IDC_ARCHIVELISTVIEW:
      pMenu = m_contextMenu.GetSubMenu(kArchivePopup);
      AddOpenWith(pMenu->GetSubMenu(0), s, ID_CTX_ENTRY_OPENWITH_FIRST, ID_CTX_ENTRY_OPENCHOOSER);
      SetOpenWithImages(ID_CTX_ENTRY_OPENWITH_FIRST);
      m_pArchiveMenu = pMenu;
      break;
    case IDC_DRIVELIST:
      pMenu = m_contextMenu.GetSubMenu(kDrivePopup);
      break;
    default:
      // Other controls get no menu, and the loaded resource is freed at once.
      m_contextMenu.DestroyMenu();
      return NULL;
  }
  return pMenu;
}

void CFilerMenus::TrackContextMenu(CWnd* pWnd, CPoint point, const SelectionMenuItems& selection) {
  if (pWnd == NULL) return;
  // From the keyboard the menu opens at the top left of the list.
  if (point.x == -1 && point.y == -1) {
    CRect rc;
    // The window rectangle is in screen coordinates, the same frame TrackPopupMenu takes its point
    // in.
    pWnd->GetWindowRect(&rc);
    point = rc.TopLeft();
  }
  // The control id picks the popup, so a window whose id is not listed gets no menu.
  CMenu* pMenu = BuildContextMenu(static_cast<UINT>(pWnd->GetDlgCtrlID()), selection);
  if (pMenu == NULL) return;
  // TrackPopupMenu returns only after the menu has closed; the chosen command is sent to m_owner.
  pMenu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, &m_owner);
  // The popup pointers are cleared before the menu is destroyed, so MenuHelpText does not read
  // labels from a destroyed menu.
  m_pFileMenu = m_pFolderMenu = m_pArchiveMenu = NULL;
  m_contextMenu.DestroyMenu();
}

CString CFilerMenus::MenuHelpText(UINT nItemID) {
  // Reads an item's label by command id; a NULL menu gives empty text.
  auto itemText = [](CMenu* pMenu, UINT nId) {
    CString text;
    if (pMenu != NULL) pMenu->GetMenuString(nId, text, MF_BYCOMMAND);
    return text;
  };
  CString text;
  const MenuHelp* pEnd = kMenuHelp + std::size(kMenuHelp);
  const MenuHelp* pFound =
      std::lower_bound(kMenuHelp, pEnd, nItemID, [](const MenuHelp& h, UINT id) { return h.nId < id; });
  if (pFound != pEnd && pFound->nId == nItemID) text = UiText(pFound->nTextId);
  // The dynamic ranges below are tested after the table and overwrite its text. Each builds its
  // help from the item's own label placed between a head string and a tail string.
  if (nItemID >= ID_CTX_OPENWITH_FIRST && nItemID < ID_CTX_OPENWITH_FIRST + 3)
    text = UiTextPtr(IDS_FILER_HELP_SELECTED_FILE_HEAD) + itemText(m_pFileMenu, nItemID) + UiTextPtr(IDS_FILER_HELP_OPEN_WITH_TAIL);
  if (nItemID >= ID_CTX_ENTRY_OPENWITH_FIRST && nItemID < ID_CTX_ENTRY_OPENWITH_FIRST + 3)
    text = UiTextPtr(IDS_FILER_HELP_SELECTED_FILE_HEAD) + itemText(m_pArchiveMenu, nItemID) + UiTextPtr(IDS_FILER_HELP_OPEN_WITH_TAIL);
  // The send-to ranges are as long as the current shortcut list, matching the ids AddSendToTargets
  // gave out.
  const UINT nSendTo = static_cast<UINT>(m_sendToPaths.GetSize());
  const CAppSettings& s = *m_pSettings;
  if (nItemID >= ID_SENDTO_FILE_FIRST && nItemID < ID_SENDTO_FILE_FIRST + nSendTo)
    text = UiTextPtr(IDS_FILER_HELP_SELECTED_FILE_HEAD) + itemText(m_pFileMenu, nItemID) + UiTextPtr(IDS_FILER_HELP_SEND_TO_TAIL);
  if (nItemID >= ID_SENDTO_FOLDER_FIRST && nItemID < ID_SENDTO_FOLDER_FIRST + nSendTo)
    text = UiTextPtr(IDS_FILER_HELP_SELECTED_FOLDER_HEAD) + itemText(m_pFolderMenu, nItemID) + UiTextPtr(IDS_FILER_HELP_SEND_TO_TAIL);
  if (nItemID >= ID_BOOKMARK_FIRST && nItemID < ID_BOOKMARK_FIRST + static_cast<UINT>(s.m_nBookmarkCount))
    text = itemText(m_mainMenu.GetSubMenu(3), nItemID) + UiTextPtr(IDS_FILER_HELP_GO_FOLDER_TAIL);
  // The tail depends on the entry's nAttribute: 1 takes the launch tail, any other value the open
  // tail. The entry is found by nItemID - ID_LAUNCHER_FIRST, the same offset BuildLauncherMenu
  // used.
  if (nItemID >= ID_LAUNCHER_FIRST && nItemID < ID_LAUNCHER_FIRST + static_cast<UINT>(s.m_nLauncherCount))
    text = itemText(m_mainMenu.GetSubMenu(kLauncherMenu), nItemID) +
           (s.m_pLaunchers[nItemID - ID_LAUNCHER_FIRST].nAttribute == 1 ? UiTextPtr(IDS_FILER_HELP_LAUNCH_TAIL) : UiTextPtr(IDS_FILER_HELP_OPEN_TAIL));
  if (nItemID >= ID_URLJUMP_FIRST && nItemID < ID_URLJUMP_FIRST + static_cast<UINT>(s.m_nUrlCount))
    text = itemText(m_mainMenu.GetSubMenu(7), nItemID) + UiTextPtr(IDS_FILER_HELP_OPEN_TAIL);
  // The text is empty when the id matches neither the table nor any range.
  return text;
}
