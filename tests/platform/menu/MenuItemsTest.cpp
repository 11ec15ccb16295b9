// Menu objects and their items: states and what the calls give back,
// positions and commands, texts, item information and menus loaded from
// the compiled resources.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "menutest_resource.h"
#include "win/gdi.h"
#include "win/menu.h"
#include "win/resource.h"
#include "win/sysmetrics.h"

namespace {

// The ids of a menu's items in order (-1 for a popup item).
std::vector<int> Ids(HMENU menu) {
  std::vector<int> ids;
  // A separator gives 0, as in the resource test.
  for (int i = 0; i < GetMenuItemCount(menu); ++i) ids.push_back(static_cast<int>(GetMenuItemID(menu, i)));
  return ids;
}

std::string Text(HMENU menu, UINT item, UINT flags) {
  char buf[256];
  // A missing item gives 0, so the result is an empty string.
  int n = GetMenuString(menu, item, buf, sizeof(buf), flags);
  return std::string(buf, n);
}

// A popup with 1 "A" checked, 2 "B" grey, 3 "C" and 4 "D" disabled.
HMENU StateMenu() {
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING | MF_CHECKED, 1, "A");
  AppendMenu(m, MF_STRING | MF_GRAYED, 2, "B");
  AppendMenu(m, MF_STRING, 3, "C");
  AppendMenu(m, MF_STRING | MF_DISABLED, 4, "D");
  return m;
}

struct StateCase {
  // For each case: the call returns the item's previous state, item is then read back by command,
  // and stateAfter is the whole state it should have.
  const char* name;
  std::function<DWORD(HMENU)> call;
  DWORD returned;
  UINT item;       // by command
  UINT stateAfter;
};

TEST(MenuItems, StateCallsGiveThePreviousStateAndChangeOnlyTheirOwnBits) {
  // The value the calls return when the item is not found.
  const DWORD none = static_cast<DWORD>(-1);
  // A call returns only its own kind of bit: enabling returns MF_ENABLED (0) for a checked item,
  // and unchecking does not report grey, so a grey and checked item can change one without the
  // other.
  const StateCase cases[] = {
      {"uncheck a checked item", [](HMENU m) { return CheckMenuItem(m, 1, MF_UNCHECKED); }, MF_CHECKED, 1, 0},
      {"check an unchecked item", [](HMENU m) { return CheckMenuItem(m, 3, MF_CHECKED); }, MF_UNCHECKED, 3, MF_CHECKED},
      {"check a grey item by position",
       [](HMENU m) { return CheckMenuItem(m, 1, MF_BYPOSITION | MF_CHECKED); }, MF_UNCHECKED, 2,
       MF_GRAYED | MF_CHECKED},
      {"enable a grey item", [](HMENU m) { return static_cast<DWORD>(EnableMenuItem(m, 2, MF_ENABLED)); }, MF_GRAYED,
       2, 0},
      {"grey a checked item", [](HMENU m) { return static_cast<DWORD>(EnableMenuItem(m, 1, MF_GRAYED)); }, MF_ENABLED,
       1, MF_GRAYED | MF_CHECKED},
      {"enable a disabled item", [](HMENU m) { return static_cast<DWORD>(EnableMenuItem(m, 4, MF_ENABLED)); },
       MF_DISABLED, 4, 0},
      {"disable by position", [](HMENU m) { return static_cast<DWORD>(EnableMenuItem(m, 2, MF_BYPOSITION | MF_DISABLED)); },
       MF_ENABLED, 3, MF_DISABLED},
      {"check a missing item", [](HMENU m) { return CheckMenuItem(m, 99, MF_CHECKED); }, none, 3, 0},
      {"enable a missing item", [](HMENU m) { return static_cast<DWORD>(EnableMenuItem(m, 4, MF_BYPOSITION)); }, none,
       3, 0},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    HMENU m = StateMenu();
    EXPECT_EQ(c.returned, c.call(m));
    EXPECT_EQ(c.stateAfter, GetMenuState(m, c.item, MF_BYCOMMAND));
    DestroyMenu(m);
  }
}

TEST(MenuItems, ByCommandFindsItemsInSubmenusAndInsertsBesideThem) {
  HMENU bar = CreateMenu(), file = CreatePopupMenu(), recent = CreatePopupMenu();
  AppendMenu(recent, MF_STRING, 20, "one");
  AppendMenu(recent, MF_STRING, 21, "two");
  AppendMenu(file, MF_STRING, 10, "Open");
  AppendMenu(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "Recent");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "File");

  // A command id is searched through the submenus: 21 is found two levels down, in recent.
  EXPECT_EQ(static_cast<DWORD>(MF_UNCHECKED), CheckMenuItem(bar, 21, MF_CHECKED));
  EXPECT_EQ(static_cast<UINT>(MF_CHECKED), GetMenuState(recent, 1, MF_BYPOSITION));
  EXPECT_EQ("two", Text(bar, 21, MF_BYCOMMAND));

  // Before item 21, inside the submenu that holds it.
  ASSERT_TRUE(InsertMenu(bar, 21, MF_BYCOMMAND | MF_STRING, 22, "between"));
  EXPECT_EQ((std::vector<int>{20, 22, 21}), Ids(recent));
  // ModifyMenu replaces the item whole: id, text and state.
  ASSERT_TRUE(ModifyMenu(bar, 20, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 23, "renamed"));
  EXPECT_EQ((std::vector<int>{23, 22, 21}), Ids(recent));
  EXPECT_EQ("renamed", Text(recent, 0, MF_BYPOSITION));
  EXPECT_EQ(static_cast<UINT>(MF_GRAYED), GetMenuState(recent, 23, MF_BYCOMMAND));
  ASSERT_TRUE(DeleteMenu(bar, 22, MF_BYCOMMAND));
  EXPECT_EQ((std::vector<int>{23, 21}), Ids(recent));

  EXPECT_FALSE(InsertMenu(bar, 99, MF_BYCOMMAND | MF_STRING, 24, "nowhere"));
  // A failed lookup by command sets ERROR_MENU_ITEM_NOT_FOUND.
  EXPECT_EQ(static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND), GetLastError());
  DestroyMenu(bar);
}

TEST(MenuItems, InsertAndRemoveByPositionKeepTheOrder) {
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 1, "one");
  AppendMenu(m, MF_STRING, 3, "three");
  // The steps go [1,3] to [1,2,3], to [0,1,2,3] after inserting at 0, to [0,1,2,3,5] with -1
  // appending, then the separator (id 0) is appended at the end.
  InsertMenu(m, 1, MF_BYPOSITION | MF_STRING, 2, "two");
  InsertMenu(m, 0, MF_BYPOSITION | MF_STRING, 0, "zero");
  InsertMenu(m, static_cast<UINT>(-1), MF_BYPOSITION | MF_STRING, 5, "five");
  InsertMenu(m, 99, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);  // past the end appends
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 5, 0}), Ids(m));
  EXPECT_EQ(static_cast<UINT>(MF_SEPARATOR), GetMenuState(m, 5, MF_BYPOSITION));

  // Removing position 0 drops id 0, and deleting command 3 leaves [1,2,5,0].
  ASSERT_TRUE(RemoveMenu(m, 0, MF_BYPOSITION));
  ASSERT_TRUE(DeleteMenu(m, 3, MF_BYCOMMAND));
  EXPECT_EQ((std::vector<int>{1, 2, 5, 0}), Ids(m));
  // Only four items are left (positions 0 to 3), so position 4 fails, as does deleting id 3 a
  // second time.
  EXPECT_FALSE(RemoveMenu(m, 4, MF_BYPOSITION));
  EXPECT_FALSE(DeleteMenu(m, 3, MF_BYCOMMAND));
  EXPECT_EQ(4, GetMenuItemCount(m));
  DestroyMenu(m);
}

TEST(MenuItems, RemoveKeepsTheSubmenuWhileDeleteAndDestroyTakeItAlong) {
  HMENU m = CreatePopupMenu(), a = CreatePopupMenu(), b = CreatePopupMenu(), inner = CreatePopupMenu();
  AppendMenu(b, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), "inner");
  AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(a), "a");
  AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(b), "b");

  // RemoveMenu only unhooks the submenu, which stays a valid menu the caller must destroy.
  ASSERT_TRUE(RemoveMenu(m, 0, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(a));
  // After the remove, b is at position 0; DeleteMenu destroys it along with the menu nested inside
  // it.
  ASSERT_TRUE(DeleteMenu(m, 0, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(b));
  EXPECT_FALSE(IsMenu(inner));

  AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(a), "a again");
  // Destroying a menu destroys every submenu still hooked into it, including a, which was hooked
  // in again.
  ASSERT_TRUE(DestroyMenu(m));
  EXPECT_FALSE(IsMenu(a));
  // Handles are not given out again, so the old ones stay invalid.
  HMENU fresh = CreateMenu();
  EXPECT_NE(fresh, m);
  // Calls on a stale handle fail and report ERROR_INVALID_MENU_HANDLE, with a count of -1.
  EXPECT_FALSE(DestroyMenu(m));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE), GetLastError());
  EXPECT_EQ(-1, GetMenuItemCount(m));
  EXPECT_FALSE(AppendMenu(m, MF_STRING, 1, "x"));
  DestroyMenu(fresh);
}

TEST(MenuItems, ModifyMenuReplacesTheItemAndDestroysAReplacedSubmenu) {
  HMENU m = CreatePopupMenu(), old = CreatePopupMenu(), other = CreatePopupMenu();
  AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(old), "old");
  ASSERT_TRUE(ModifyMenu(m, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(other), "other"));
  // The submenu being replaced is destroyed, not handed back to the caller.
  EXPECT_FALSE(IsMenu(old));
  EXPECT_EQ(other, GetSubMenu(m, 0));
  EXPECT_EQ("other", Text(m, 0, MF_BYPOSITION));
  // A submenu handle that is no menu is refused.
  EXPECT_FALSE(AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(old), "gone"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE), GetLastError());
  DestroyMenu(m);
}

TEST(MenuItems, PopupItemsGiveNoIdAndTheirStateCarriesTheItemCount) {
  HMENU m = CreatePopupMenu(), sub = CreatePopupMenu();
  AppendMenu(sub, MF_STRING, 1, "x");
  AppendMenu(sub, MF_STRING, 2, "y");
  AppendMenu(sub, MF_STRING, 3, "z");
  // The popup is grey, so its state must carry the item count and the grey flag together.
  AppendMenu(m, MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(sub), "sub");
  AppendMenu(m, MF_STRING, 7, "plain");
  EXPECT_EQ(static_cast<UINT>(-1), GetMenuItemID(m, 0));
  EXPECT_EQ(7u, GetMenuItemID(m, 1));
  // Position 2 does not exist; it gives -1 like a popup item does.
  EXPECT_EQ(static_cast<UINT>(-1), GetMenuItemID(m, 2));
  EXPECT_EQ(sub, GetSubMenu(m, 0));
  EXPECT_EQ(nullptr, GetSubMenu(m, 1));
  // The high byte holds the submenu's item count: 3 << 8 for three items, under the popup and grey
  // flags.
  EXPECT_EQ(static_cast<UINT>((3 << 8) | MF_POPUP | MF_GRAYED), GetMenuState(m, 0, MF_BYPOSITION));
  EXPECT_EQ(static_cast<UINT>(-1), GetMenuState(m, 5, MF_BYPOSITION));
  DestroyMenu(m);
}

TEST(MenuItems, OwnerDrawnAndBitmapItemsTakeTheTextPointerAsTheirDataAndStringItemsWithoutTextSeparate) {
  HMENU m = CreatePopupMenu();
  // For owner-drawn and bitmap items, the pointer passed in as text is not read; its value is kept
  // and read back exactly.
  AppendMenu(m, MF_OWNERDRAW, 5, reinterpret_cast<LPCSTR>(0x1234));
  AppendMenu(m, MF_BITMAP, 6, reinterpret_cast<LPCSTR>(0x5678));
  AppendMenu(m, MF_STRING, 7, nullptr);
  MENUITEMINFO mii{};
  mii.cbSize = sizeof(mii);
  mii.fMask = MIIM_DATA | MIIM_FTYPE;
  ASSERT_TRUE(GetMenuItemInfo(m, 5, FALSE, &mii));
  EXPECT_EQ(0x1234u, mii.dwItemData);
  EXPECT_EQ(static_cast<UINT>(MFT_OWNERDRAW), mii.fType);
  // An owner-drawn item has no text of its own.
  EXPECT_EQ(0, GetMenuString(m, 5, nullptr, 0, MF_BYCOMMAND));
  mii.fMask = MIIM_TYPE;
  mii.dwTypeData = nullptr;
  ASSERT_TRUE(GetMenuItemInfo(m, 6, FALSE, &mii));
  EXPECT_EQ(static_cast<UINT>(MFT_BITMAP), mii.fType);
  // With MIIM_TYPE, a bitmap item reports its bitmap in dwTypeData.
  EXPECT_EQ(reinterpret_cast<LPSTR>(0x5678), mii.dwTypeData);
  // A string item with no text is taken as a separator.
  EXPECT_EQ(static_cast<UINT>(MF_SEPARATOR), GetMenuState(m, 7, MF_BYCOMMAND));
  DestroyMenu(m);
}

struct StringCase {
  int cchMax;
  const char* expected;
  int returned;
};

TEST(MenuItems, GetMenuStringCopiesWholeCharactersAndGivesTheLengthWithoutABuffer) {
  HMENU m = CreatePopupMenu();
  // Four katakana of 3 bytes each, "(&F)", a tab and "Ctrl+F" come to 23 bytes.
  const char* text = "ﾌｧｲﾙ(&F)\tCtrl+F";  // half-width katakana are three bytes each
  AppendMenu(m, MF_STRING, 1, text);
  EXPECT_EQ(static_cast<int>(strlen(text)), GetMenuString(m, 1, nullptr, 0, MF_BYCOMMAND));
  // cchMax counts the terminator: 7 leaves room for 6 bytes, which hold two characters; 6 leaves 5
  // bytes, so the second character would be cut and is left out whole.
  const StringCase cases[] = {
      {100, text, static_cast<int>(strlen(text))},
      {7, "ﾌｧ", 6},   // room for six bytes
      {6, "ﾌ", 3},    // a cut character is left out whole
      {1, "", 0},
      {0, "", 0},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.cchMax);
    char buf[100] = "untouched";
    EXPECT_EQ(c.returned, GetMenuString(m, 0, buf, c.cchMax, MF_BYPOSITION));
    // With no room at all, the buffer is not checked; only the returned 0 is.
    if (c.cchMax > 0) {
      EXPECT_STREQ(c.expected, buf);
    }
  }
  // No item with id 2 exists, so the length is 0.
  EXPECT_EQ(0, GetMenuString(m, 2, nullptr, 0, MF_BYCOMMAND));
  DestroyMenu(m);
}

TEST(MenuItems, MenuItemInfoSetsAndReadsBackEachPart) {
  HMENU m = CreatePopupMenu(), sub = CreatePopupMenu();
  HBITMAP check = CreateBitmap(13, 13, 1, 1, nullptr), pic = CreateBitmap(16, 16, 1, 32, nullptr);
  MENUITEMINFO in{};
  in.cbSize = sizeof(in);
  in.fMask = MIIM_ID | MIIM_STRING | MIIM_FTYPE | MIIM_STATE | MIIM_DATA | MIIM_CHECKMARKS | MIIM_BITMAP;
  in.wID = 42;
  in.dwTypeData = const_cast<LPSTR>("開く(&O)");
  in.fType = MFT_RADIOCHECK | MFT_MENUBREAK;
  in.fState = MFS_CHECKED | MFS_DEFAULT;
  in.dwItemData = 99;
  in.hbmpChecked = check;
  in.hbmpItem = pic;
  ASSERT_TRUE(InsertMenuItem(m, 0, TRUE, &in));

  char buf[64];
  MENUITEMINFO out{};
  out.cbSize = sizeof(out);
  out.fMask = in.fMask | MIIM_SUBMENU;
  out.dwTypeData = buf;
  out.cch = sizeof(buf);
  ASSERT_TRUE(GetMenuItemInfo(m, 42, FALSE, &out));
  EXPECT_EQ(42u, out.wID);
  EXPECT_STREQ("開く(&O)", buf);
  // cch comes back as the text length without its terminator.
  EXPECT_EQ(strlen("開く(&O)"), out.cch);
  EXPECT_EQ(static_cast<UINT>(MFT_RADIOCHECK | MFT_MENUBREAK), out.fType);
  EXPECT_EQ(static_cast<UINT>(MFS_CHECKED | MFS_DEFAULT), out.fState);
  EXPECT_EQ(99u, out.dwItemData);
  EXPECT_EQ(check, out.hbmpChecked);
  EXPECT_EQ(nullptr, out.hbmpUnchecked);
  EXPECT_EQ(pic, out.hbmpItem);
  EXPECT_EQ(nullptr, out.hSubMenu);

  // Only the parts the mask names change; a submenu makes it a popup item.
  MENUITEMINFO set{};
  set.cbSize = sizeof(set);
  set.fMask = MIIM_SUBMENU | MIIM_STATE;
  set.hSubMenu = sub;
  set.fState = MFS_GRAYED;
  ASSERT_TRUE(SetMenuItemInfo(m, 0, TRUE, &set));
  // Setting a submenu makes the item a popup, while its text stays as it was.
  EXPECT_EQ(sub, GetSubMenu(m, 0));
  EXPECT_EQ("開く(&O)", Text(m, 0, MF_BYPOSITION));
  // The state is replaced, not merged, so the check is gone; MFS_GRAYED reads as both grey and
  // disabled, and the menu break from the type stays. Masking with 0xFF leaves out the higher
  // bits, such as the default flag and the popup's item count.
  EXPECT_EQ(static_cast<UINT>(MF_GRAYED | MF_DISABLED | MF_POPUP | MF_MENUBREAK), GetMenuState(m, 0, MF_BYPOSITION) & 0xFF);

  // The length alone, without a buffer; a wrong size is refused.
  out.fMask = MIIM_STRING;
  out.dwTypeData = nullptr;
  out.cch = 0;
  // With a null buffer, GetMenuItemInfo reports the text length in cch.
  ASSERT_TRUE(GetMenuItemInfo(m, 0, TRUE, &out));
  EXPECT_EQ(strlen("開く(&O)"), out.cch);
  // A cbSize other than the size of the structure is refused with ERROR_INVALID_PARAMETER.
  out.cbSize = 8;
  EXPECT_FALSE(GetMenuItemInfo(m, 0, TRUE, &out));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  DestroyMenu(m);
  DeleteObject(check);
  DeleteObject(pic);
}

TEST(MenuItems, TypeInfoIsTheOldFormOfTypeAndText) {
  HMENU m = CreatePopupMenu();
  MENUITEMINFO mii{};
  mii.cbSize = sizeof(mii);
  mii.fMask = MIIM_TYPE | MIIM_ID;
  mii.fType = MFT_STRING;
  mii.wID = 3;
  mii.dwTypeData = const_cast<LPSTR>("text");
  ASSERT_TRUE(InsertMenuItem(m, 0, TRUE, &mii));
  EXPECT_EQ("text", Text(m, 3, MF_BYCOMMAND));
  mii.fMask = MIIM_TYPE;
  mii.fType = MFT_SEPARATOR;
  // MIIM_TYPE sets type and text together, so switching to a separator drops the text.
  ASSERT_TRUE(SetMenuItemInfo(m, 3, FALSE, &mii));
  EXPECT_EQ("", Text(m, 3, MF_BYCOMMAND));
  EXPECT_EQ(static_cast<UINT>(MF_SEPARATOR), GetMenuState(m, 3, MF_BYCOMMAND));
  DestroyMenu(m);
}

TEST(MenuItems, RadioItemsCheckOneOfTheGroupAndClearTheRest) {
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING | MF_CHECKED, 10, "outside");
  AppendMenu(m, MF_STRING | MF_CHECKED, 11, "a");
  AppendMenu(m, MF_STRING, 12, "b");
  AppendMenu(m, MF_STRING, 13, "c");
  // By command, the range runs from id 11 to id 13; 12 gets the check and a radio mark, and the
  // others in the range are unchecked.
  ASSERT_TRUE(CheckMenuRadioItem(m, 11, 13, 12, MF_BYCOMMAND));
  auto radio = [&](UINT pos) {
    MENUITEMINFO mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE | MIIM_STATE;
    GetMenuItemInfo(m, pos, TRUE, &mii);
    // True only when the item has both the radio mark and the check.
    return (mii.fType & MFT_RADIOCHECK) && (mii.fState & MFS_CHECKED);
  };
  EXPECT_FALSE(radio(1));
  EXPECT_TRUE(radio(2));
  EXPECT_FALSE(radio(3));
  EXPECT_EQ(static_cast<UINT>(MF_CHECKED), GetMenuState(m, 10, MF_BYCOMMAND));  // not in the group

  // By position, 1 to 3 covers ids 11 to 13, and position 3 is id 13.
  ASSERT_TRUE(CheckMenuRadioItem(m, 1, 3, 3, MF_BYPOSITION));
  EXPECT_FALSE(radio(2));
  EXPECT_TRUE(radio(3));
  // Clearing a radio check also clears the check state.
  EXPECT_EQ(0u, GetMenuState(m, 12, MF_BYCOMMAND));
  // A range that runs to an id that does not exist fails.
  EXPECT_FALSE(CheckMenuRadioItem(m, 11, 99, 12, MF_BYCOMMAND));
  DestroyMenu(m);
}

TEST(MenuItems, OneDefaultItemPerMenu) {
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 1, "a");
  AppendMenu(m, MF_STRING, 2, "b");
  ASSERT_TRUE(SetMenuDefaultItem(m, 1, FALSE));
  // By position, 1 is the second item; the default moves to it, and the first loses it.
  ASSERT_TRUE(SetMenuDefaultItem(m, 1, TRUE));
  EXPECT_EQ(0u, GetMenuState(m, 1, MF_BYCOMMAND));
  EXPECT_EQ(static_cast<UINT>(MF_DEFAULT), GetMenuState(m, 2, MF_BYCOMMAND));
  // -1 leaves the menu with no default item.
  ASSERT_TRUE(SetMenuDefaultItem(m, static_cast<UINT>(-1), FALSE));
  EXPECT_EQ(0u, GetMenuState(m, 2, MF_BYCOMMAND));
  // Id 9 does not exist, so this fails.
  EXPECT_FALSE(SetMenuDefaultItem(m, 9, FALSE));
  DestroyMenu(m);
}

TEST(MenuItems, CheckMarkDimensionsAreTheSystemMetrics) {
  LONG d = GetMenuCheckMarkDimensions();
  // The low word is the width and the high word is the height.
  EXPECT_EQ(GetSystemMetrics(SM_CXMENUCHECK), LOWORD(d));
  EXPECT_EQ(GetSystemMetrics(SM_CYMENUCHECK), HIWORD(d));
}

TEST(MenuResource, LoadMenuBuildsABarWithThePopupsStatesAndTextsOfTheScript) {
  HMENU bar = LoadMenu(nullptr, MAKEINTRESOURCE(IDR_BAR));
  ASSERT_NE(nullptr, bar);
  ASSERT_EQ(3, GetMenuItemCount(bar));
  EXPECT_EQ("ﾌｧｲﾙ(&F)", Text(bar, 0, MF_BYPOSITION));
  HMENU file = GetSubMenu(bar, 0), view = GetSubMenu(bar, 1);
  ASSERT_NE(nullptr, file);
  ASSERT_NE(nullptr, view);
  // The 0 in the middle is the separator between New and Exit.
  EXPECT_EQ((std::vector<int>{ID_NEW, 0, ID_EXIT}), Ids(file));
  EXPECT_EQ("新規(&N)\tCtrl+N", Text(bar, ID_NEW, MF_BYCOMMAND));
  EXPECT_EQ(static_cast<UINT>(MF_SEPARATOR), GetMenuState(file, 1, MF_BYPOSITION));
  EXPECT_EQ(static_cast<UINT>(MF_GRAYED), GetMenuState(bar, ID_EXIT, MF_BYCOMMAND));
  EXPECT_EQ(static_cast<UINT>(MF_CHECKED), GetMenuState(bar, ID_LUNA, MF_BYCOMMAND));
  EXPECT_EQ("Classic(&C)", Text(bar, ID_CLASSIC, MF_BYCOMMAND));
  EXPECT_EQ(static_cast<UINT>(MF_HELP), GetMenuState(bar, ID_HELP, MF_BYCOMMAND));
  ASSERT_TRUE(DestroyMenu(bar));
  // Destroying the loaded bar also destroys its popups.
  EXPECT_FALSE(IsMenu(file));

  // A resource id that does not exist gives null.
  EXPECT_EQ(nullptr, LoadMenu(nullptr, MAKEINTRESOURCE(999)));
}

TEST(MenuResource, ExtendedMenusKeepPopupIdsTypesAndStates) {
  HRSRC res = FindResource(nullptr, MAKEINTRESOURCE(IDR_EXTENDED), RT_MENU);
  ASSERT_NE(nullptr, res);
  // The raw template bytes are taken from the resource, so LoadMenuIndirect reads them itself.
  const void* bytes = LockResource(LoadResource(nullptr, res));
  HMENU bar = LoadMenuIndirect(static_cast<const MENUTEMPLATE*>(bytes));
  ASSERT_NE(nullptr, bar);
  MENUITEMINFO mii{};
  mii.cbSize = sizeof(mii);
  mii.fMask = MIIM_ID | MIIM_SUBMENU;
  ASSERT_TRUE(GetMenuItemInfo(bar, 0, TRUE, &mii));
  // In an extended template, a popup item keeps its own id, unlike the -1 that GetMenuItemID
  // gives.
  EXPECT_EQ(static_cast<UINT>(ID_EDIT_POPUP), mii.wID);
  HMENU edit = mii.hSubMenu;
  ASSERT_NE(nullptr, edit);
  EXPECT_EQ(static_cast<UINT>(MF_DEFAULT), GetMenuState(edit, ID_UNDO, MF_BYCOMMAND));
  EXPECT_EQ(static_cast<UINT>(MF_SEPARATOR), GetMenuState(edit, 1, MF_BYPOSITION));
  mii.fMask = MIIM_FTYPE | MIIM_STATE;
  ASSERT_TRUE(GetMenuItemInfo(edit, ID_RADIO, FALSE, &mii));
  EXPECT_EQ(static_cast<UINT>(MFT_RADIOCHECK), mii.fType);
  EXPECT_EQ(static_cast<UINT>(MFS_CHECKED), mii.fState);
  DestroyMenu(bar);

  const char junk[] = "not a menu template";
  // Bytes that are not a menu template are refused with null.
  EXPECT_EQ(nullptr, LoadMenuIndirect(reinterpret_cast<const MENUTEMPLATE*>(junk)));
}

}  // namespace
