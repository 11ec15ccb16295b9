// The menus' own state, shared by the item calls (menu.cpp), layout and
// drawing (menu_draw.cpp), the menu loop (menu_track.cpp) and the menu bar
// (menu_bar.cpp). Private to platform/user.
//
// Menus have one lock of their own, never held while a message is sent:
// the loop and the drawing work on copies of a menu's items (MenuView), so
// an owner may change its menus from any handler.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "win/gdi.h"
#include "win/menu.h"
#include "win/uidraw.h"

namespace bfwin::menu {

struct Item {
  UINT type = MFT_STRING;  // MFT_ bits
  UINT state = 0;          // MFS_ bits
  UINT id = 0;
  HMENU submenu = nullptr;
  HBITMAP checked = nullptr;    // MIIM_CHECKMARKS
  HBITMAP unchecked = nullptr;
  HBITMAP typeBitmap = nullptr;  // the picture of an MFT_BITMAP item
  HBITMAP itemBitmap = nullptr;  // MIIM_BITMAP: shown beside the text
  ULONG_PTR data = 0;
  std::string text;
  // What WM_MEASUREITEM answered for an owner-drawn item, asked once.
  bool measured = false;
  SIZE measuredSize{0, 0};

  bool IsSeparator() const { return (type & MFT_SEPARATOR) != 0; }
  bool IsOwnerDraw() const { return (type & MFT_OWNERDRAW) != 0; }
  bool IsPopup() const { return submenu != nullptr; }
  // Grey items and disabled ones cannot be chosen; only grey ones look it.
  bool CanChoose() const { return !IsSeparator() && !(state & MFS_GRAYED); }
  bool LooksGray() const { return (state & MF_GRAYED) != 0; }
};

// A copy of a menu's items to lay out, draw and track without the lock.
struct MenuView {
  HMENU handle = nullptr;
  uint64_t version = 0;  // changes with every change to the menu's items
  std::vector<Item> items;
};

// False with ERROR_INVALID_MENU_HANDLE when the menu is gone.
bool SnapshotMenu(HMENU menu, MenuView* out);
// Keeps an owner-drawn item's size unless the menu changed meanwhile.
void StoreMeasuredSize(const MenuView& view, size_t pos, SIZE size);

// The lowercased mnemonic of an item's text ('&' before it; "&&" is a plain
// '&'), or 0.
int MnemonicOf(const std::string& text);
// The flags of WM_MENUSELECT and GetMenuState for an item (without
// MF_HILITE and the count of a popup).
UINT ItemFlags(const Item& item);

// ---------------------------------------------------------------------------
// Layout and drawing (menu_draw.cpp)

// A popup menu's items in its window's coordinates.
struct PopupLayout {
  SIZE size{0, 0};
  std::vector<RECT> rects;
  std::vector<int> accelX;  // where each item's accelerator text starts
};
// Asks `owner` for the sizes of owner-drawn items not yet measured (the view
// keeps them), then places the items in columns.
PopupLayout LayoutPopup(HWND owner, MenuView& view);

// A menu bar's items relative to the bar's top left corner.
struct BarLayout {
  int height = 0;
  std::vector<RECT> rects;
};
BarLayout LayoutBar(HWND owner, MenuView& view, int width);

// How a menu bar item shows: plain, raised under the keyboard's highlight,
// or pressed while its popup is open.
enum class BarLook { Plain, Hot, Open };

void DrawPopupFrame(HDC hdc, SIZE size);
void DrawPopupItem(HDC hdc, HWND owner, const MenuView& view, size_t pos, const PopupLayout& layout,
                   bool selected, UINT action);
void DrawBarItem(HDC hdc, HWND owner, const MenuView& view, size_t pos, const RECT& rc, BarLook look,
                 UINT action);

// ---------------------------------------------------------------------------
// The menu bar (menu_bar.cpp)

// The bar of `hwnd` (a top-level window with a menu) in screen coordinates,
// and its laid out items; false when the window shows no bar.
bool BarOnScreen(HWND hwnd, MenuView* view, RECT* bar, BarLayout* layout);
// The bar item the menu loop highlights (-1: none) and how; redraws what changed.
void SetBarHighlight(HWND hwnd, int pos, BarLook look);
// Installs the frame's menu bar handlers (once per process).
void InstallBarHandlers();
// Enables the window menu's items for the window's state before it shows.
void PrepareSystemMenu(HWND hwnd, HMENU menu);
// Whether the window's close box and Alt+F4 act: not for a class without a
// close box, nor while the window's system menu has its close item greyed.
bool CloseAllowed(HWND hwnd);

// ---------------------------------------------------------------------------
// The menu loop (menu_track.cpp)

// Runs the loop for a window's menu bar: SC_MOUSEMENU with the screen point
// of the press, or SC_KEYMENU with the character (0 for Alt or F10 alone).
void TrackBar(HWND hwnd, WPARAM command, LPARAM lParam);
// The screen rectangle of an item of a popup shown by some thread's loop.
bool OpenPopupItemRect(HMENU menu, UINT pos, RECT* out);
// Ends the calling thread's menu loop if `owner` owns it (DefWindowProc's
// WM_CANCELMODE); false when there is none.
bool EndMenuOwnedBy(HWND owner);
// Nobody is to choose from a menu any more (EndOpenQuestions): the loops of
// every thread end as by Escape, and a menu opened after that closes at once,
// until SetInteractive is called again (a presenter starts or stops).
void EndOpenMenus();
void AllowMenusAgain();

}  // namespace bfwin::menu
