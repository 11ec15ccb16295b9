// The main window's menus: the menu bar built for the filer mode and marked
// from the settings, the items of the bookmark, launcher and URL lists with
// their pictures, the lists' context menus with the send-to targets they offer,
// and the status bar's help for the highlighted command.
#pragma once

#include <afxcmn.h>
#include <afxcoll.h>
#include <afxwin.h>
#include <bcmenu.h>

#include "commands/WindowParts.h"
#include "panes/FilerMode.h"

class CAppSettings;

// What the selection adds to the file list's context menu: its archives'
// extract popup and its CRC lists' check item, each under its label.
struct SelectionMenuItems {
  BOOL bArchives = FALSE;
  CString strExtractLabel;
  BOOL bCrcLists = FALSE;
  CString strCrcCheckLabel;
};

class CFilerMenus : public ICommandMenus {
public:
  // The window the menus belong to and whose commands they send, the images
  // their items show, and the window's settings record.
  CFilerMenus(CWnd& owner, CImageList& images, CImageList& folderIcons, CAppSettings* const& pSettings)
      : m_owner(owner), m_images(images), m_folderIcons(folderIcons), m_pSettings(pSettings) {}
  CFilerMenus(const CFilerMenus&) = delete;
  CFilerMenus& operator=(const CFilerMenus&) = delete;

  // The positions of the menu bar's menus.
  enum { kEditMenu = 1, kViewMenu = 2, kBookmarkMenu = 3, kLauncherMenu = 4, kToolsMenu = 5, kOtherMenu = 7 };

  // ---- The menu bar ----
  // Loaded and given to the window.
  void LoadMainMenu();
  // Everything the bar shows at start-up for filer mode nMode, once the
  // images are made.
  void BuildMainMenu(FilerMode nMode);
  // The Edit menu, the launcher's first entry and the Tools menu's popups
  // for filer mode nMode.
  void BuildCommandMenus(FilerMode nMode);
  CString CompressCaption(FilerMode nMode) const;
  CString FolderCompressCaption() const;
  CString DivideCaption(BOOL* pbKeepPlain) const;
  // The launcher menu's first entry for the filer mode: the register popup
  // (one pane) or the plain add item (two panes).
  void InsertLauncherAddItem(CMenu& launcher);
  // The launcher menu loses its "add" entry while the window is in the tray,
  // and gets it back.
  void TakeOutLauncherAddItem();
  void PutBackLauncherAddItem();
  // The main menu's pictures, which belong to command ids; the context
  // menu's after each load.
  void SetMenuImages();
  void SetContextMenuImages();
  // Each open-with program's icon beside its item, ids from nFirstId on.
  void SetOpenWithImages(UINT nFirstId);
  // The bookmarks, launcher entries and URL shortcuts as items of their
  // menus, ids from their range's first on; a build replaces the items of
  // the one before, so each runs again when its list changed.
  void BuildBookmarkMenu() override;
  void BuildLauncherMenu() override;
  void BuildUrlMenu() override;
  CMenu* UrlMenu();
  // The View menu's marks and its attribute items, from the settings.
  void SetViewMenuState();
  // The attribute submenu's last item for the two flags: clear both when
  // both are set, check both when both are clear, none when they differ.
  void SetBothAttributesItem() override;
  void CheckMainMenuItem(UINT nId, UINT nCheck) override { m_mainMenu.CheckMenuItem(nId, nCheck); }
  void CheckMainMenuRadioItem(UINT nFirst, UINT nLast, UINT nItem, UINT nFlags) override {
    m_mainMenu.CheckMenuRadioItem(nFirst, nLast, nItem, nFlags);
  }
  // The visited-folders (bOutput FALSE) or output-folders submenu under the
  // View menu; NULL before the bar is loaded.
  CMenu* HistoryMenu(BOOL bOutput) override;
  CImageList& MainImages() override { return m_images; }
  CImageList& FolderIcons() override { return m_folderIcons; }
  CImageList& LauncherIcons() override { return m_launcherIcons; }
  // An owner-drawn item of the context menu or of the bar measured; FALSE for
  // an item the menu kit did not draw.
  BOOL MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);

  BCMenu m_mainMenu;
  // Holds the one-pane filer's launcher register popup.
  CMenu m_registerMenu;
  CImageList m_launcherIcons;

  // ---- Context menus and status help ----
  void BuildSendToList();
  const CStringArray& SendToPaths() const override { return m_sendToPaths; }
  // The context menu of a list, built from menu 140; NULL for a window
  // without one. Valid until the next build.
  CMenu* BuildContextMenu(UINT nCtrlId, const SelectionMenuItems& selection);
  // The menu of the list pWnd at point (from the keyboard: at the list's top
  // left), its commands sent to the window.
  void TrackContextMenu(CWnd* pWnd, CPoint point, const SelectionMenuItems& selection);
  // The status bar's help for a highlighted command; empty for none.
  CString MenuHelpText(UINT nItemID);

  CStringArray m_sendToPaths;
  BCMenu m_contextMenu;

private:
  CWnd& m_owner;
  CImageList& m_images;       // the main 16 x 16 images
  CImageList& m_folderIcons;  // closed and open folder
  CAppSettings* const& m_pSettings;
  // The filer mode the command menus were last built for.
  FilerMode m_nMode = kOnePane;
  BYTE m_bMenusBuilt = 0;
  // The popups of the context menu being shown, for the help of their items.
  CMenu* m_pFileMenu = NULL;
  CMenu* m_pFolderMenu = NULL;
  CMenu* m_pArchiveMenu = NULL;
};
