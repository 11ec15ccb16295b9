// Menu objects and their items: creation and destruction, the item calls
// by position and by command, item information, states, texts, and menus
// loaded from resources.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "menu_private.h"
#include "win/restemplate.h"
#include "win/sysmetrics.h"

namespace bfwin::menu {
namespace {

struct Menu {
  std::vector<Item> items;
  uint64_t version = 0;
};

// Submenus nest; a menu put inside itself must not send a search round forever.
const int kMaxDepth = 32;

std::mutex& Mutex() {
  static std::mutex* m = new std::mutex;  // outlives static destructors
  return *m;
}

std::unordered_map<HMENU, std::unique_ptr<Menu>>& Menus() {
  static auto* menus = new std::unordered_map<HMENU, std::unique_ptr<Menu>>;
  return *menus;
}

uint64_t g_lastHandle = 0;   // guarded by Mutex()
uint64_t g_lastVersion = 0;  // the same

Menu* FindLocked(HMENU h, bool quiet = false) {
  auto it = Menus().find(h);
  if (it != Menus().end()) return it->second.get();
  if (!quiet) SetLastError(ERROR_INVALID_MENU_HANDLE);
  return nullptr;
}

void Changed(Menu* m) { m->version = ++g_lastVersion; }

HMENU NewMenu() {
  // Before any window can hold a menu, the frame learns to draw the bar.
  InstallBarHandlers();
  std::lock_guard<std::mutex> g(Mutex());
  HMENU h = reinterpret_cast<HMENU>(static_cast<uintptr_t>(0x10000 + 4 * ++g_lastHandle));
  auto m = std::make_unique<Menu>();
  Changed(m.get());
  Menus()[h] = std::move(m);
  return h;
}

void DestroyLocked(HMENU h, int depth) {
  auto it = Menus().find(h);
  if (it == Menus().end() || depth > kMaxDepth) return;
  std::unique_ptr<Menu> m = std::move(it->second);
  Menus().erase(it);
  for (const Item& item : m->items)
    if (item.submenu) DestroyLocked(item.submenu, depth + 1);
}

// Where an item lives: the menu that holds it and its position there.
struct Place {
  Menu* menu = nullptr;
  HMENU handle = nullptr;
  size_t pos = 0;
  Item& item() const { return menu->items[pos]; }
};

// As Windows searches by command: depth first, a submenu's items before
// the popup item that opens it.
bool FindCommandLocked(Menu* m, HMENU h, UINT id, Place* out, int depth) {
  if (depth > kMaxDepth) return false;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const Item& item = m->items[i];
    if (item.submenu) {
      if (Menu* sub = FindLocked(item.submenu, true))
        if (FindCommandLocked(sub, item.submenu, id, out, depth + 1)) return true;
    }
    if (item.id == id) {
      *out = Place{m, h, i};
      return true;
    }
  }
  return false;
}

// The item uItem names; false with the last error set.
bool LocateLocked(HMENU h, UINT uItem, bool byPosition, Place* out) {
  Menu* m = FindLocked(h);
  if (!m) return false;
  if (byPosition) {
    if (uItem >= m->items.size()) {
      SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
      return false;
    }
    *out = Place{m, h, uItem};
    return true;
  }
  if (FindCommandLocked(m, h, uItem, out, 0)) return true;
  SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
  return false;
}

// Where a new item goes: before the named item, or at the end for a
// position past the last (-1 included).
bool InsertPlaceLocked(HMENU h, UINT uItem, bool byPosition, Place* out) {
  if (byPosition) {
    Menu* m = FindLocked(h);
    if (!m) return false;
    *out = Place{m, h, std::min<size_t>(uItem, m->items.size())};
    return true;
  }
  return LocateLocked(h, uItem, false, out);
}

// An item from the old-style flags of AppendMenu, InsertMenu and ModifyMenu.
bool ItemFromFlags(UINT flags, UINT_PTR idNew, LPCSTR newItem, Item* item) {
  item->type = flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP);
  item->state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT | MF_HILITE);
  item->id = static_cast<UINT>(idNew);
  if (flags & MF_POPUP) {
    item->submenu = reinterpret_cast<HMENU>(idNew);
    if (!FindLocked(item->submenu)) return false;
  }
  if (item->type & MF_OWNERDRAW) {
    item->data = reinterpret_cast<ULONG_PTR>(newItem);
  } else if (item->type & MF_BITMAP) {
    item->typeBitmap = reinterpret_cast<HBITMAP>(const_cast<LPSTR>(newItem));
  } else if (!(item->type & MF_SEPARATOR)) {
    // As on Windows, a string item without a string is a separator.
    if (newItem)
      item->text = newItem;
    else
      item->type |= MF_SEPARATOR;
  }
  return true;
}

bool InfoSizeOk(const MENUITEMINFO* mii) {
  if (mii && mii->cbSize >= offsetof(MENUITEMINFO, hbmpItem)) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

bool ApplyInfo(const MENUITEMINFO& mii, Item* item) {
  UINT mask = mii.fMask;
  if (mii.cbSize < sizeof(MENUITEMINFO)) mask &= ~MIIM_BITMAP;
  if (mask & MIIM_SUBMENU) {
    if (mii.hSubMenu && !FindLocked(mii.hSubMenu)) return false;
    item->submenu = mii.hSubMenu;
  }
  if (mask & MIIM_TYPE) {
    // The old form: the type with the text, or with the bitmap of MFT_BITMAP.
    item->type = mii.fType;
    item->typeBitmap = nullptr;
    item->text.clear();
    if (mii.fType & MFT_BITMAP)
      item->typeBitmap = reinterpret_cast<HBITMAP>(mii.dwTypeData);
    else if (!(mii.fType & (MFT_SEPARATOR | MFT_OWNERDRAW)) && mii.dwTypeData)
      item->text = mii.dwTypeData;
  }
  if (mask & MIIM_FTYPE) item->type = mii.fType;
  if (mask & MIIM_STRING) item->text = mii.dwTypeData ? mii.dwTypeData : "";
  if (mask & MIIM_BITMAP) item->itemBitmap = mii.hbmpItem;
  if (mask & MIIM_STATE) item->state = mii.fState;
  if (mask & MIIM_ID) item->id = mii.wID;
  if (mask & MIIM_DATA) item->data = mii.dwItemData;
  if (mask & MIIM_CHECKMARKS) {
    item->checked = mii.hbmpChecked;
    item->unchecked = mii.hbmpUnchecked;
  }
  item->measured = false;
  return true;
}

// Copies at most max - 1 bytes without cutting a UTF-8 sequence; the bytes copied.
size_t CopyText(const std::string& text, LPSTR out, size_t max) {
  size_t n = std::min(text.size(), max - 1);
  while (n > 0 && n < text.size() && (static_cast<BYTE>(text[n]) & 0xC0) == 0x80) --n;
  memcpy(out, text.data(), n);
  out[n] = '\0';
  return n;
}

// An owner-drawn item has the text it was given with MIIM_STRING (none when
// made by the old-style calls, whose string is its data): its mnemonic works
// and its text can be read back, as on Windows.
bool HasText(const Item& item) { return !(item.type & (MFT_BITMAP | MFT_SEPARATOR)); }

void FillInfo(const Item& item, MENUITEMINFO* mii) {
  UINT mask = mii->fMask;
  if (mii->cbSize < sizeof(MENUITEMINFO)) mask &= ~MIIM_BITMAP;
  if (mask & (MIIM_TYPE | MIIM_FTYPE)) mii->fType = item.type;
  if (mask & (MIIM_TYPE | MIIM_STRING)) {
    if ((mask & MIIM_TYPE) && (item.type & MFT_BITMAP)) {
      mii->dwTypeData = reinterpret_cast<LPSTR>(item.typeBitmap);
      mii->cch = 0;
    } else {
      const std::string text = HasText(item) ? item.text : std::string();
      if (mii->dwTypeData && mii->cch > 0)
        mii->cch = static_cast<UINT>(CopyText(text, mii->dwTypeData, mii->cch));
      else
        mii->cch = static_cast<UINT>(text.size());
    }
  }
  if (mask & MIIM_BITMAP) mii->hbmpItem = item.itemBitmap;
  if (mask & MIIM_STATE) mii->fState = item.state;
  if (mask & MIIM_ID) mii->wID = item.id;
  if (mask & MIIM_SUBMENU) mii->hSubMenu = item.submenu;
  if (mask & MIIM_DATA) mii->dwItemData = item.data;
  if (mask & MIIM_CHECKMARKS) {
    mii->hbmpChecked = item.checked;
    mii->hbmpUnchecked = item.unchecked;
  }
}

// The items of a template, popups made as popup menus (destroyed again
// when anything in them fails).
bool AddTemplateItems(HMENU h, const std::vector<MenuItemTemplate>& items, bool extended) {
  for (const MenuItemTemplate& t : items) {
    MENUITEMINFO mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    mii.fType = t.type;
    mii.fState = t.state;
    mii.wID = t.id;
    mii.dwTypeData = const_cast<LPSTR>(t.text.c_str());
    // An old-style item without text or command is how a separator used to be written.
    if (!extended && !t.popup && t.id == 0 && t.text.empty()) mii.fType |= MFT_SEPARATOR;
    if (t.popup) {
      HMENU sub = CreatePopupMenu();
      if (!sub) return false;
      if (!AddTemplateItems(sub, t.items, extended)) {
        DestroyMenu(sub);
        return false;
      }
      mii.fMask |= MIIM_SUBMENU;
      mii.hSubMenu = sub;
      // Old-style popups have no id of their own; Windows gives them the handle's.
      if (!extended) mii.wID = static_cast<UINT>(reinterpret_cast<UINT_PTR>(sub));
    }
    if (!InsertMenuItem(h, static_cast<UINT>(-1), TRUE, &mii)) {
      if (mii.hSubMenu) DestroyMenu(mii.hSubMenu);
      return false;
    }
  }
  return true;
}

HMENU MenuFromTemplate(const MenuTemplate& tmpl) {
  HMENU h = CreateMenu();
  if (h && !AddTemplateItems(h, tmpl.items, tmpl.extended)) {
    DestroyMenu(h);
    return nullptr;
  }
  return h;
}

// Runs fn on the item uItem names, under the menus' lock; `failed` (with
// the last error set) when there is none.
template <class R, class F>
R OnItem(HMENU h, UINT uItem, bool byPosition, R failed, F fn) {
  std::lock_guard<std::mutex> g(Mutex());
  Place at;
  return LocateLocked(h, uItem, byPosition, &at) ? fn(at) : failed;
}

// Inserts the item `make` fills in at the place uItem names.
template <class F>
BOOL InsertMade(HMENU h, UINT uItem, bool byPosition, F make) {
  std::lock_guard<std::mutex> g(Mutex());
  Place at;
  Item item;
  if (!InsertPlaceLocked(h, uItem, byPosition, &at) || !make(&item)) return FALSE;
  at.menu->items.insert(at.menu->items.begin() + at.pos, std::move(item));
  Changed(at.menu);
  return TRUE;
}

// Takes an item out of its menu, destroying its submenu or not.
BOOL TakeOut(HMENU hMenu, UINT uPosition, UINT uFlags, bool destroySubmenu) {
  return OnItem(hMenu, uPosition, (uFlags & MF_BYPOSITION) != 0, FALSE, [&](Place& at) {
    HMENU sub = at.item().submenu;
    at.menu->items.erase(at.menu->items.begin() + at.pos);
    Changed(at.menu);
    if (destroySubmenu && sub) DestroyLocked(sub, 0);
    return TRUE;
  });
}

}  // namespace

bool SnapshotMenu(HMENU menu, MenuView* out) {
  std::lock_guard<std::mutex> g(Mutex());
  Menu* m = FindLocked(menu);
  if (!m) return false;
  out->handle = menu;
  out->version = m->version;
  out->items = m->items;
  return true;
}

void StoreMeasuredSize(const MenuView& view, size_t pos, SIZE size) {
  std::lock_guard<std::mutex> g(Mutex());
  Menu* m = FindLocked(view.handle, true);
  if (!m || m->version != view.version || pos >= m->items.size()) return;
  m->items[pos].measured = true;
  m->items[pos].measuredSize = size;
}

int MnemonicOf(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') {
      BYTE c = static_cast<BYTE>(text[i + 1]);
      return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
    }
    ++i;
  }
  return 0;
}

UINT ItemFlags(const Item& item) {
  UINT flags = (item.type & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP)) |
               (item.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT | MF_HILITE));
  if (item.submenu) flags |= MF_POPUP;
  return flags;
}

}  // namespace bfwin::menu

using namespace bfwin::menu;
using bfwin::MenuItemTemplate;
using bfwin::MenuTemplate;

HMENU CreateMenu() { return NewMenu(); }

HMENU CreatePopupMenu() { return NewMenu(); }

BOOL DestroyMenu(HMENU hMenu) {
  std::lock_guard<std::mutex> g(Mutex());
  if (!FindLocked(hMenu)) return FALSE;
  DestroyLocked(hMenu, 0);
  return TRUE;
}

BOOL IsMenu(HMENU hMenu) {
  std::lock_guard<std::mutex> g(Mutex());
  return FindLocked(hMenu, true) != nullptr;
}

BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  return InsertMade(hMenu, uPosition, (uFlags & MF_BYPOSITION) != 0,
                    [&](Item* item) { return ItemFromFlags(uFlags, uIDNewItem, lpNewItem, item); });
}

BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  return InsertMenu(hMenu, static_cast<UINT>(-1), uFlags | MF_BYPOSITION, uIDNewItem, lpNewItem);
}

BOOL ModifyMenu(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  return OnItem(hMnu, uPosition, (uFlags & MF_BYPOSITION) != 0, FALSE, [&](Place& at) {
    Item item;
    if (!ItemFromFlags(uFlags, uIDNewItem, lpNewItem, &item)) return FALSE;
    Item& old = at.item();
    item.checked = old.checked;
    item.unchecked = old.unchecked;
    item.itemBitmap = old.itemBitmap;
    HMENU replaced = (old.submenu && item.submenu && old.submenu != item.submenu) ? old.submenu : nullptr;
    old = std::move(item);
    Changed(at.menu);
    // Last, since a menu nested oddly may hold the menu `at` points into.
    if (replaced) DestroyLocked(replaced, 0);
    return TRUE;
  });
}

BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) { return TakeOut(hMenu, uPosition, uFlags, false); }

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) { return TakeOut(hMenu, uPosition, uFlags, true); }

BOOL InsertMenuItem(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFO lpmi) {
  if (!InfoSizeOk(lpmi)) return FALSE;
  return InsertMade(hmenu, item, fByPosition != FALSE, [&](Item* added) { return ApplyInfo(*lpmi, added); });
}

BOOL GetMenuItemInfo(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFO lpmii) {
  if (!InfoSizeOk(lpmii)) return FALSE;
  return OnItem(hmenu, item, fByPosition != FALSE, FALSE, [&](Place& at) {
    FillInfo(at.item(), lpmii);
    return TRUE;
  });
}

BOOL SetMenuItemInfo(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFO lpmii) {
  if (!InfoSizeOk(lpmii)) return FALSE;
  return OnItem(hmenu, item, fByPositon != FALSE, FALSE, [&](Place& at) {
    Item changed = at.item();
    if (!ApplyInfo(*lpmii, &changed)) return FALSE;
    at.item() = std::move(changed);
    Changed(at.menu);
    return TRUE;
  });
}

DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
  return OnItem(hMenu, uIDCheckItem, (uCheck & MF_BYPOSITION) != 0, static_cast<DWORD>(-1), [&](Place& at) {
    UINT& state = at.item().state;
    DWORD previous = state & MF_CHECKED;
    state = (state & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    Changed(at.menu);
    return previous;
  });
}

BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  return OnItem(hMenu, uIDEnableItem, (uEnable & MF_BYPOSITION) != 0, -1, [&](Place& at) {
    UINT& state = at.item().state;
    BOOL previous = static_cast<BOOL>(state & (MF_GRAYED | MF_DISABLED));
    state = (state & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    Changed(at.menu);
    return previous;
  });
}

BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags) {
  const bool byPosition = (flags & MF_BYPOSITION) != 0;
  return OnItem(hmenu, first, byPosition, FALSE, [&](Place& from) {
    // By command the group is the run from `first` to `last` in the menu that holds `first`.
    std::vector<Item>& items = from.menu->items;
    size_t to = from.pos;
    if (byPosition) {
      to = last;
    } else {
      while (to < items.size() && items[to].id != last) ++to;
    }
    if (to >= items.size() || to < from.pos) {
      SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
      return FALSE;
    }
    bool found = false;
    for (size_t i = from.pos; i <= to; ++i) {
      Item& item = items[i];
      if (item.IsSeparator()) continue;
      bool on = byPosition ? i == check : item.id == check;
      found = found || on;
      if (on) {
        item.type |= MFT_RADIOCHECK;
        item.state |= MFS_CHECKED;
      } else {
        item.type &= ~MFT_RADIOCHECK;
        item.state &= ~MFS_CHECKED;
      }
    }
    Changed(from.menu);
    return found ? TRUE : FALSE;
  });
}

BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos) {
  std::lock_guard<std::mutex> g(Mutex());
  Menu* m = FindLocked(hMenu);
  if (!m) return FALSE;
  // Only this menu's own items count, not its submenus'.
  size_t target = m->items.size();
  if (uItem != static_cast<UINT>(-1)) {
    for (size_t i = 0; i < m->items.size() && target == m->items.size(); ++i)
      if (fByPos ? i == uItem : (m->items[i].id == uItem && !m->items[i].submenu)) target = i;
    if (target == m->items.size()) {
      SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
      return FALSE;
    }
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (i == target)
      m->items[i].state |= MFS_DEFAULT;
    else
      m->items[i].state &= ~MFS_DEFAULT;
  }
  Changed(m);
  return TRUE;
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
  return OnItem(hMenu, static_cast<UINT>(nPos), true, HMENU(nullptr), [](Place& at) {
    HMENU sub = at.item().submenu;
    return sub && FindLocked(sub, true) ? sub : nullptr;
  });
}

int GetMenuItemCount(HMENU hMenu) {
  std::lock_guard<std::mutex> g(Mutex());
  Menu* m = FindLocked(hMenu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
  return OnItem(hMenu, static_cast<UINT>(nPos), true, static_cast<UINT>(-1),
                [](Place& at) { return at.item().submenu ? static_cast<UINT>(-1) : at.item().id; });
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  return OnItem(hMenu, uId, (uFlags & MF_BYPOSITION) != 0, static_cast<UINT>(-1), [](Place& at) {
    const Item& item = at.item();
    UINT flags = ItemFlags(item);
    if (!item.submenu) return flags;
    Menu* sub = FindLocked(item.submenu, true);
    if (!sub) return static_cast<UINT>(-1);
    return static_cast<UINT>(sub->items.size() << 8) | (flags & 0xFF);
  });
}

int GetMenuString(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags) {
  return OnItem(hMenu, uIDItem, (flags & MF_BYPOSITION) != 0, 0, [&](Place& at) {
    const std::string text = HasText(at.item()) ? at.item().text : std::string();
    if (!lpString) return static_cast<int>(text.size());
    if (cchMax <= 0) return 0;
    return static_cast<int>(CopyText(text, lpString, static_cast<size_t>(cchMax)));
  });
}

LONG GetMenuCheckMarkDimensions() {
  return MAKELONG(GetSystemMetrics(SM_CXMENUCHECK), GetSystemMetrics(SM_CYMENUCHECK));
}

HMENU LoadMenu(HINSTANCE hInstance, LPCSTR lpMenuName) {
  MenuTemplate tmpl;
  if (!bfwin::LoadMenuTemplate(hInstance, lpMenuName, &tmpl)) return nullptr;
  return MenuFromTemplate(tmpl);
}

HMENU LoadMenuIndirect(const MENUTEMPLATE* lpMenuTemplate) {
  MenuTemplate tmpl;
  size_t size = lpMenuTemplate ? bfwin::MenuTemplateSize(lpMenuTemplate) : 0;
  if (!size || !bfwin::ParseMenuTemplate(lpMenuTemplate, size, &tmpl)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return MenuFromTemplate(tmpl);
}
