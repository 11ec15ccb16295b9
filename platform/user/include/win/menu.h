// Menus: menu objects and their items, the menu bar of a top-level window,
// popup menus tracked in a modal loop of their own, owner-drawn items.
// Item texts are UTF-8 with '&' before a mnemonic and '\t' before the
// accelerator text.
#pragma once

#include "win/ownerdraw.h"
#include "win/user.h"

// ---------------------------------------------------------------------------
// Item flags
// ---------------------------------------------------------------------------

// The old-style flags of AppendMenu, InsertMenu, ModifyMenu and the state
// calls; the same bits as the MFT_ type and MFS_ state below.
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_SEPARATOR 0x00000800L
#define MF_POPUP 0x00000010L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_UNHILITE 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_SYSMENU 0x00002000L
#define MF_HELP 0x00004000L
#define MF_RIGHTJUSTIFY 0x00004000L
#define MF_MOUSESELECT 0x00008000L

#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200L
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTORDER 0x00002000L
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY

// MFS_GRAYED and MFS_DISABLED are both bits: grey items cannot be chosen.
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE MF_UNHILITE
#define MFS_DEFAULT MF_DEFAULT

// ---------------------------------------------------------------------------
// Menus and items
// ---------------------------------------------------------------------------

// A menu bar (CreateMenu) or popup menu (CreatePopupMenu). Handles are never
// reused, so a destroyed menu's handle stays invalid. Any thread may use any
// menu. DestroyMenu destroys the submenus too, as on Windows.
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);

// Items are named by position (MF_BYPOSITION) or by command identifier
// (MF_BYCOMMAND), which finds the item anywhere in the menu's submenus, as
// on Windows. For MF_POPUP uIDNewItem is the submenu; for MF_OWNERDRAW
// lpNewItem is the item data (and the item has no text, though one given
// later with MIIM_STRING serves its mnemonic and GetMenuString); for
// MF_BITMAP the HBITMAP. InsertMenu inserts
// before the named item (position -1 appends); by command, into the submenu
// that holds it. ModifyMenu replaces the item (a replaced submenu is
// destroyed when another takes its place). RemoveMenu keeps an item's
// submenu; DeleteMenu destroys it.
BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
BOOL ModifyMenu(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
#define AppendMenuA AppendMenu
#define InsertMenuA InsertMenu
#define ModifyMenuA ModifyMenu

#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100

typedef struct tagMENUITEMINFOA {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPSTR dwTypeData;
  UINT cch;
  HBITMAP hbmpItem;
} MENUITEMINFOA, *LPMENUITEMINFOA, MENUITEMINFO, *LPMENUITEMINFO;
typedef const MENUITEMINFO* LPCMENUITEMINFO;
typedef const MENUITEMINFOA* LPCMENUITEMINFOA;

// MIIM_TYPE is the old form of MIIM_FTYPE with MIIM_STRING (or, for
// MFT_BITMAP, the bitmap in dwTypeData). Reading text: dwTypeData gets at
// most cch - 1 bytes (never a cut UTF-8 sequence) and cch the text's length;
// with dwTypeData NULL only the length is given.
BOOL InsertMenuItem(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFO lpmi);
BOOL GetMenuItemInfo(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFO lpmii);
BOOL SetMenuItemInfo(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFO lpmii);
#define InsertMenuItemA InsertMenuItem
#define GetMenuItemInfoA GetMenuItemInfo
#define SetMenuItemInfoA SetMenuItemInfo

// The previous state (MF_CHECKED / MF_UNCHECKED; MF_ENABLED, MF_GRAYED,
// MF_DISABLED), or -1 when there is no such item.
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
// Checks `check` with a radio mark (MFT_RADIOCHECK) and takes check and
// radio mark off the other items from first to last (all in one menu).
BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags);
// The menu's one default item, drawn in bold; (UINT)-1 clears it.
BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos);

HMENU GetSubMenu(HMENU hMenu, int nPos);
int GetMenuItemCount(HMENU hMenu);
// (UINT)-1 for a popup item or no item.
UINT GetMenuItemID(HMENU hMenu, int nPos);
// Type and state flags; for a popup item the low byte holds its flags (with
// MF_POPUP) and the bits above it the submenu's item count, as on Windows.
// (UINT)-1 when there is no such item.
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
// Copies at most cchMax - 1 bytes of the text without cutting a UTF-8
// sequence and gives the bytes copied; with lpString NULL, the length.
int GetMenuString(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags);
#define GetMenuStringA GetMenuString

// Width in the low word, height in the high word.
LONG GetMenuCheckMarkDimensions();

// ---------------------------------------------------------------------------
// The menu bar and the window menu
// ---------------------------------------------------------------------------

// A top-level window's menu bar (FALSE for child windows). The old menu is
// not destroyed. DrawMenuBar lays the bar out again after its items changed.
BOOL SetMenu(HWND hWnd, HMENU hMenu);
HMENU GetMenu(HWND hWnd);
BOOL DrawMenuBar(HWND hWnd);

// The window menu (Alt+Space): a copy per window that the window may add
// items to, whose commands arrive as WM_SYSCOMMAND. bRevert drops the copy
// and gives NULL.
HMENU GetSystemMenu(HWND hWnd, BOOL bRevert);

// ---------------------------------------------------------------------------
// Menu resources
// ---------------------------------------------------------------------------

// A compiled menu resource as LockResource gives it (the resource runtime's
// layout, not Windows'), passed along and never looked into.
struct BfMenuTemplateBytes;
typedef BfMenuTemplateBytes MENUTEMPLATE;
typedef const MENUTEMPLATE* LPCMENUTEMPLATE;

// A menu bar holding the template's popups.
HMENU LoadMenu(HINSTANCE hInstance, LPCSTR lpMenuName);
HMENU LoadMenuIndirect(const MENUTEMPLATE* lpMenuTemplate);
#define LoadMenuA LoadMenu
#define LoadMenuIndirectA LoadMenuIndirect

// ---------------------------------------------------------------------------
// Popup menus
// ---------------------------------------------------------------------------

#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_HORIZONTAL 0x0000L
#define TPM_VERTICAL 0x0040L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

typedef struct tagTPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
} TPMPARAMS, *LPTPMPARAMS;

// Shows the menu at the screen point and runs the menu loop on the calling
// thread until the user chooses an item or cancels (Escape, a click outside
// the menus, which is not passed on, WM_CANCELMODE to a menu window, the
// owner disabled or destroyed, EndMenu). The owner gets WM_ENTERMENULOOP,
// WM_INITMENU, WM_INITMENUPOPUP before each popup shows, WM_MEASUREITEM
// and WM_DRAWITEM for owner-drawn items (a submenu's arrow is then drawn in
// the text colour the owner left; a bar item under the highlight is
// ODS_HOTLIGHT, one whose popup is open ODS_SELECTED), WM_MENUSELECT as the highlight
// moves (0xFFFF and NULL at the end), WM_MENUCHAR for a key no mnemonic
// takes, WM_UNINITMENUPOPUP, WM_EXITMENULOOP, and at last a posted
// WM_COMMAND with the chosen item's id. TPM_RETURNCMD gives the id (0 when
// cancelled) instead of the command; TPM_NONOTIFY sends no notifications.
// Otherwise TRUE once the menu has run. Fails with
// ERROR_POPUP_ALREADY_ACTIVE while the thread has a menu open.
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect);
// The menu is kept off lptpm->rcExclude (screen coordinates).
BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm);
// Cancels the calling thread's open menu.
BOOL EndMenu();

#define ERROR_POPUP_ALREADY_ACTIVE 1446L
#define ERROR_MENU_ITEM_NOT_FOUND 1456L

// Answers to WM_MENUCHAR (high word; the low word is an item position).
#define MNC_IGNORE 0
#define MNC_CLOSE 1
#define MNC_EXECUTE 2
#define MNC_SELECT 3

// A menu window (class "#32768") gives the menu it shows.
#define MN_GETHMENU 0x01E1

namespace bfwin {

// Where an item of an open popup menu, or of the menu bar of `hwnd`, is on
// the screen; FALSE when the menu is not shown. For tests and the presenter.
BOOL GetMenuItemScreenRect(HWND hwnd, HMENU hMenu, UINT uItem, LPRECT lprcItem);

}  // namespace bfwin
