// BCMenu: menus whose items draw themselves, with a picture beside the text,
// in one of two looks for the whole process: Luna (a light menu with a
// shaded picture column and a framed highlight) or classic (the system's
// menu colours, pictures raised under the highlight).
//
// Items keep their text in the menu (GetMenuString and the mnemonics work as
// for plain items). Plain items that other code puts into a BCMenu's popups
// with the CMenu calls become owner-drawn when OwnerDrawPopup is called for
// the popup, which the owner window does before a popup shows
// (WM_INITMENUPOPUP). Pictures belong to command ids, so an id that comes
// and goes keeps its picture.
#pragma once

#include <afxwin.h>

class CImageList;

class BCMenu : public CMenu {
public:
  enum DrawMode { kDrawLuna = 1, kDrawClassic = 2 };
  // The look of every BCMenu drawn from now on.
  static void SetMenuDrawMode(int nMode);
  static int GetMenuDrawMode();

  BCMenu();
  ~BCMenu() override;
  BCMenu(const BCMenu&) = delete;
  BCMenu& operator=(const BCMenu&) = delete;

  // From the resources: the bar's items and every popup's become owner-drawn.
  BOOL LoadMenu(LPCTSTR lpszResourceName);
  BOOL LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCE(nIDResource)); }
  BOOL DestroyMenu();

  // Owner-drawn from the start, with image nImage of pImages (copied: the
  // list may go) as the picture of nID. nFlags as CMenu's (MF_POPUP with
  // the submenu as nID, MF_SEPARATOR, MF_BYPOSITION for the insert).
  BOOL AppendODMenu(LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, CImageList* pImages = NULL, int nImage = -1);
  BOOL InsertODMenu(UINT nPosition, LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, CImageList* pImages = NULL,
                    int nImage = -1);
  // A new popup appended under lpszText; it belongs to this menu.
  BCMenu* AppendODPopupMenu(LPCTSTR lpszText);
  // The picture of command nID anywhere in this menu; a NULL list takes it away.
  BOOL ModifyODMenu(UINT nID, CImageList* pImages, int nImage);
  // The text of an item (by position or command, as nFlags says).
  BOOL SetMenuText(UINT nItem, LPCTSTR lpszText, UINT nFlags = MF_BYPOSITION);
  BOOL GetMenuText(UINT nItem, CString& strText, UINT nFlags = MF_BYCOMMAND) const;

  // Makes the plain items of hPopup, a menu of some BCMenu, owner-drawn;
  // FALSE when no BCMenu holds it.
  static BOOL OwnerDrawPopup(HMENU hPopup);
  // Whether the item of a WM_MEASUREITEM or WM_DRAWITEM is a BCMenu's; any
  // BCMenu measures and draws it.
  static BOOL IsMenuItem(ULONG_PTR itemData);
  // Whether hMenu is this menu or lies below it.
  BOOL HoldsMenu(HMENU hMenu) const;

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

  struct ItemData;
  struct Impl;

private:
  void OwnerDrawAll(HMENU hMenu, bool bBar);
  BCMenu* Root();
  Impl* m_pImpl;
};
