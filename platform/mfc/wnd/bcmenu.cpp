/*
 * Converts the text items of a Win32 menu tree into owner-drawn items and paints them in a classic
 * or a Luna look, chosen for every menu at once by g_drawMode. A root BCMenu owns one ItemData per
 * converted item, the icons keyed by command id, and wrapper objects for its submenus, and each
 * wrapper points back to the root. OwnerDrawAll stores each ItemData's address as the item's
 * dwItemData and registers it in g_items. MeasureItem and DrawItem use that value only when it is
 * still registered. Items become owner-drawn only after LoadMenu, InsertODMenu or OwnerDrawPopup
 * has walked them. DestroyMenu unregisters the items and frees the icons.
 */
#include "bcmenu.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "mfc/imagelist.h"
#include "win/sysmetrics.h"
#include "win/uidraw.h"

// One record per converted item, whose address the menu keeps as dwItemData. The root's items
// vector owns it. id is 0 for popup items, so they never get a picture or a radio mark.
struct BCMenu::ItemData {
  BCMenu* root = nullptr;
  HMENU menu = nullptr;  // the menu that holds the item
  std::string text;
  UINT id = 0;
  bool bar = false;
  bool separator = false;
  bool popup = false;
};

// A wrapper made for a submenu keeps root pointing at the menu that made it. Converted items are
// only ever pushed onto the root's items, so a wrapper's vector stays empty.
struct BCMenu::Impl {
  BCMenu* root = nullptr;  // this menu's root; itself for a root
  bool bar = false;        // a root loaded from the resources: its items are a bar's
  std::vector<std::unique_ptr<ItemData>> items;
  std::map<UINT, HICON> images;                 // roots only
  std::vector<std::unique_ptr<BCMenu>> wrappers;  // roots only: the submenus' objects
};

namespace {

// Read afresh on every measure and draw, so a change applies to whatever the system measures or
// paints next.
int g_drawMode = BCMenu::kDrawClassic;

// The live roots and the items they made, so that a message about some
// other owner-drawn item, or about one whose menu is gone, is left alone.
std::mutex g_lock;
std::set<BCMenu*> g_roots;
std::set<const BCMenu::ItemData*> g_items;

// Pixel width of the Luna picture column; text and separators start 8 pixels past it.
const int kLunaGutter = 24;
const int kClassicColumn = 22;
const int kImageSize = 16;

// The Luna palette, used only by DrawBarLuna and DrawPopupLuna.
const COLORREF kLunaBack = RGB(252, 252, 249);
const COLORREF kLunaGutterLight = RGB(250, 250, 246);
const COLORREF kLunaGutterDark = RGB(220, 217, 204);
const COLORREF kLunaSeparator = RGB(197, 194, 184);
const COLORREF kLunaHighlight = RGB(193, 210, 238);
const COLORREF kLunaFrame = RGB(49, 106, 197);
const COLORREF kLunaChecked = RGB(225, 230, 232);
const COLORREF kLunaOpenFrame = RGB(138, 134, 122);
const COLORREF kLunaGrayText = RGB(141, 141, 141);

// A stock object, so it is selected into DCs but never deleted.
HFONT MenuFont() { return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)); }

// Splits at the first tab, so "Open\tCtrl+O" gives label "Open" and accel "Ctrl+O"; with no tab,
// substr(0, npos) keeps the whole text and accel is empty.
void SplitText(const std::string& text, std::string* label, std::string* accel) {
  const size_t tab = text.find('\t');
  *label = text.substr(0, tab);
  *accel = tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

// DT_CALCRECT only measures. Empty text skips the call and yields 0x0, and MeasureItem tests that
// zero width to leave out the accelerator gap.
SIZE TextSize(HDC hdc, const std::string& text, UINT format) {
  RECT r{0, 0, 0, 0};
  if (!text.empty())
    ::DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | format);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

void Fill(HDC hdc, const RECT& rc, COLORREF color) {
  HBRUSH brush = ::CreateSolidBrush(color);
  ::FillRect(hdc, &rc, brush);
  ::DeleteObject(brush);
}

void Frame(HDC hdc, const RECT& rc, COLORREF color) {
  HBRUSH brush = ::CreateSolidBrush(color);
  ::FrameRect(hdc, &rc, brush);
  ::DeleteObject(brush);
}

// The old pen is put back before the new one is deleted, so the DC never holds a deleted pen.
void Line(HDC hdc, int x1, int y1, int x2, int y2, COLORREF color) {
  HPEN pen = ::CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = ::SelectObject(hdc, pen);
  ::MoveToEx(hdc, x1, y1, nullptr);
  ::LineTo(hdc, x2, y2);
  ::SelectObject(hdc, old);
  ::DeleteObject(pen);
}

// Empty text returns before the text colour is touched. DT_VCENTER only works together with
// DT_SINGLELINE.
void DrawLabel(HDC hdc, const std::string& text, RECT rc, UINT format, COLORREF color) {
  if (text.empty()) return;
  ::SetTextColor(hdc, color);
  ::DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &rc, format | DT_SINGLELINE | DT_VCENTER);
}

// The classic look of grey text: a white copy one pixel down and right under
// the shadow-coloured one.
void DrawEmbossed(HDC hdc, const std::string& text, RECT rc, UINT format) {
  RECT lower = rc;
  ::OffsetRect(&lower, 1, 1);
  DrawLabel(hdc, text, lower, format, ::GetSysColor(COLOR_3DHILIGHT));
  DrawLabel(hdc, text, rc, format, ::GetSysColor(COLOR_3DSHADOW));
}

// A check mark or a radio bullet centred in box, for items without a picture.
void DrawMark(HDC hdc, const RECT& box, bool radio, COLORREF color) {
  const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  if (radio) {
    HBRUSH brush = ::CreateSolidBrush(color);
    HPEN pen = ::CreatePen(PS_SOLID, 1, color);
    HGDIOBJ oldBrush = ::SelectObject(hdc, brush), oldPen = ::SelectObject(hdc, pen);
    ::Ellipse(hdc, cx - 3, cy - 3, cx + 3, cy + 3);
    ::SelectObject(hdc, oldBrush);
    ::SelectObject(hdc, oldPen);
    ::DeleteObject(brush);
    ::DeleteObject(pen);
    return;
  }
  // Three one-pixel strokes stacked d = 0..2 make a tick three pixels thick. For a centre at
  // (10,10), the first pass runs (6,9)-(9,12)-(15,6).
  for (int d = 0; d < 3; ++d) {
    Line(hdc, cx - 4, cy - 1 + d, cx - 1, cy + 2 + d, color);
    Line(hdc, cx - 1, cy + 2 + d, cx + 5, cy - 4 + d, color);
  }
}

// A grayed picture goes through DrawState with DSS_DISABLED. Otherwise it is drawn at 16x16 as it
// is.
void DrawPicture(HDC hdc, HICON icon, int x, int y, bool gray) {
  if (gray)
    ::DrawState(hdc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, x, y, kImageSize, kImageSize,
                DST_ICON | DSS_DISABLED);
  else
    ::DrawIconEx(hdc, x, y, icon, kImageSize, kImageSize, 0, nullptr, DI_NORMAL);
}

// Asks by command id (FALSE = not by position). Popup items carry id 0 and so are never radio.
bool IsRadio(HMENU menu, UINT id) {
  MENUITEMINFO mii{};
  mii.cbSize = sizeof(mii);
  mii.fMask = MIIM_FTYPE;
  return id != 0 && ::GetMenuItemInfo(menu, id, FALSE, &mii) && (mii.fType & MFT_RADIOCHECK);
}

// Everything DrawItem works out for one item, passed as a single value to whichever of the four
// painters is chosen.
struct ItemLook {
  HDC hdc;
  RECT rc;
  bool selected, hot, gray, checked, radio;
  HICON icon;
  std::string label, accel;
};

// The band is inset one pixel top and bottom. An open item gets a light fill with a dark frame. A
// hot item gets the highlight, but only when it is enabled.
void DrawBarLuna(const ItemLook& d) {
  Fill(d.hdc, d.rc, ::GetSysColor(COLOR_MENU));
  RECT r = d.rc;
  ::InflateRect(&r, 0, -1);
  if (d.selected) {
    Fill(d.hdc, r, kLunaGutterLight);
    Frame(d.hdc, r, kLunaOpenFrame);
  } else if (d.hot && !d.gray) {
    Fill(d.hdc, r, kLunaHighlight);
    Frame(d.hdc, r, kLunaFrame);
  }
  DrawLabel(d.hdc, d.label, d.rc, DT_CENTER, d.gray ? kLunaGrayText : ::GetSysColor(COLOR_MENUTEXT));
}

// A hot item is raised, and an open one is sunken with its label moved one pixel right and down so
// it looks pressed.
void DrawBarClassic(const ItemLook& d) {
  Fill(d.hdc, d.rc, ::GetSysColor(COLOR_MENU));
  RECT r = d.rc;
  if (d.hot) ::DrawEdge(d.hdc, &r, BDR_RAISEDINNER, BF_RECT);
  if (d.selected) {
    ::DrawEdge(d.hdc, &r, BDR_SUNKENOUTER, BF_RECT);
    ::OffsetRect(&r, 1, 1);
  }
  if (d.gray)
    DrawEmbossed(d.hdc, d.label, r, DT_CENTER);
  else
    DrawLabel(d.hdc, d.label, r, DT_CENTER, ::GetSysColor(COLOR_MENUTEXT));
}

// Room at the right of a popup item for the submenu arrow.
int ArrowColumn() { return ::GetSystemMetrics(SM_CXMENUCHECK) + 4; }

void DrawPopupLuna(const ItemLook& d, bool separator) {
  const RECT& rc = d.rc;
  Fill(d.hdc, rc, kLunaBack);
  // The picture column, shaded from light to dark.
  for (int x = 0; x < kLunaGutter; ++x) {
    // Column x is blended t/256 of the way from light to dark. x=12 gives t=128, halfway; the last
    // column, x=23, gives t=245, just short of the dark end.
    const int t = x * 256 / kLunaGutter;
    auto mix = [t](int a, int b) { return a + (b - a) * t / 256; };
    const COLORREF c = RGB(mix(GetRValue(kLunaGutterLight), GetRValue(kLunaGutterDark)),
                           mix(GetGValue(kLunaGutterLight), GetGValue(kLunaGutterDark)),
                           mix(GetBValue(kLunaGutterLight), GetBValue(kLunaGutterDark)));
    Line(d.hdc, rc.left + x, rc.top, rc.left + x, rc.bottom, c);
  }
  if (separator) {
    const int y = (rc.top + rc.bottom) / 2;
    // Starts where item text starts, past the gutter.
    Line(d.hdc, rc.left + kLunaGutter + 8, y, rc.right, y, kLunaSeparator);
    return;
  }
  // A grayed selected item gets only a frame in the separator colour, with no fill.
  if (d.selected) {
    RECT h = rc;
    ::InflateRect(&h, -1, 0);
    if (!d.gray) Fill(d.hdc, h, kLunaHighlight);
    Frame(d.hdc, h, d.gray ? kLunaSeparator : kLunaFrame);
  }
  // The picture is centred in the gutter, (24-16)/2 = 4 pixels from the left, and vertically in
  // the item.
  const int iconX = rc.left + (kLunaGutter - kImageSize) / 2, iconY = rc.top + (rc.bottom - rc.top - kImageSize) / 2;
  // The check box is two pixels larger than a picture on every side. The drawn mark appears only
  // when there is no picture, so a checked item with a picture shows the picture in the box.
  if (d.checked) {
    RECT box{iconX - 2, iconY - 2, iconX + kImageSize + 2, iconY + kImageSize + 2};
    Fill(d.hdc, box, d.selected ? kLunaHighlight : kLunaChecked);
    Frame(d.hdc, box, kLunaFrame);
    if (!d.icon) DrawMark(d.hdc, box, d.radio, d.gray ? kLunaGrayText : RGB(0, 0, 0));
  }
  if (d.icon) DrawPicture(d.hdc, d.icon, iconX, iconY, d.gray);
  const COLORREF text = d.gray ? kLunaGrayText : ::GetSysColor(COLOR_MENUTEXT);
  // Label and accelerator share one rectangle ending before the arrow column, the label
  // left-aligned and the accelerator right-aligned. DT_NOPREFIX shows an ampersand in the
  // accelerator as is.
  RECT t{rc.left + kLunaGutter + 8, rc.top, rc.right - ArrowColumn(), rc.bottom};
  DrawLabel(d.hdc, d.label, t, DT_LEFT, text);
  DrawLabel(d.hdc, d.accel, t, DT_RIGHT | DT_NOPREFIX, text);
  // The submenu arrow that follows takes this colour.
  ::SetTextColor(d.hdc, text);
}

void DrawPopupClassic(const ItemLook& d, bool separator) {
  const RECT& rc = d.rc;
  Fill(d.hdc, rc, ::GetSysColor(COLOR_MENU));
  if (separator) {
    // An etched line whose top edge lies one pixel above the middle.
    RECT line{rc.left + 1, (rc.top + rc.bottom) / 2 - 1, rc.right - 1, rc.bottom};
    ::DrawEdge(d.hdc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  // A picture stays on the menu colour under the highlight, raised instead.
  RECT column{rc.left, rc.top, rc.left + kClassicColumn, rc.bottom};
  if (d.selected) {
    RECT h = rc;
    if (d.icon) h.left = column.right + 1;
    Fill(d.hdc, h, ::GetSysColor(COLOR_HIGHLIGHT));
  }
  const int iconX = column.left + (kClassicColumn - kImageSize) / 2;
  const int iconY = rc.top + (rc.bottom - rc.top - kImageSize) / 2;
  RECT frame{iconX - 2, iconY - 2, iconX + kImageSize + 2, iconY + kImageSize + 2};
  if (d.checked) {
    // A selected item without a picture leaves the highlight showing in the box; otherwise the box
    // gets the light 3D fill.
    if (!d.selected || d.icon) Fill(d.hdc, frame, ::GetSysColor(COLOR_3DLIGHT));
    ::DrawEdge(d.hdc, &frame, BDR_SUNKENOUTER, BF_RECT);
    if (!d.icon)
      DrawMark(d.hdc, frame, d.radio, ::GetSysColor(d.gray ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
  } else if (d.icon && d.selected && !d.gray) {
    ::DrawEdge(d.hdc, &frame, BDR_RAISEDINNER, BF_RECT);
  }
  if (d.icon) DrawPicture(d.hdc, d.icon, iconX, iconY, d.gray);
  RECT t{column.right + 4, rc.top, rc.right - ArrowColumn(), rc.bottom};
  COLORREF text = ::GetSysColor(d.selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  // A grayed item that is not selected is embossed, and the arrow then takes the shadow colour. A
  // grayed selected item is drawn flat in the gray text colour over the highlight.
  if (d.gray && !d.selected) {
    DrawEmbossed(d.hdc, d.label, t, DT_LEFT);
    DrawEmbossed(d.hdc, d.accel, t, DT_RIGHT | DT_NOPREFIX);
    text = ::GetSysColor(COLOR_3DSHADOW);
  } else {
    if (d.gray) text = ::GetSysColor(COLOR_GRAYTEXT);
    DrawLabel(d.hdc, d.label, t, DT_LEFT, text);
    DrawLabel(d.hdc, d.accel, t, DT_RIGHT | DT_NOPREFIX, text);
  }
  ::SetTextColor(d.hdc, text);
}

// Whether hWanted is hMenu or one of its submenus, at any depth.
bool Holds(HMENU hMenu, HMENU hWanted, int depth = 0) {
  // Checked before the null test, so two null handles count as a match. The search does not
  // descend past depth 17, so more deeply nested submenus give false.
  if (hMenu == hWanted) return true;
  if (!hMenu || depth > 16) return false;
  const int n = ::GetMenuItemCount(hMenu);
  for (int i = 0; i < n; ++i)
    if (HMENU sub = ::GetSubMenu(hMenu, i); sub && Holds(sub, hWanted, depth + 1)) return true;
  return false;
}

// The value is only compared by address against g_items before anyone dereferences it, so 0,
// another component's item data or a destroyed item gives null.
const BCMenu::ItemData* LiveItem(ULONG_PTR data) {
  const auto* item = reinterpret_cast<const BCMenu::ItemData*>(data);
  std::lock_guard<std::mutex> lock(g_lock);
  return item && g_items.count(item) ? item : nullptr;
}

// The item's text as its menu holds it now: a caption changed through the
// menu calls (SetMenuItemInfo, as the dialogs that rename an entry do) is
// drawn, not the text the item had when the kit took it over.
std::string CurrentText(const BCMenu::ItemData& item) {
  // A handle that is no longer a menu yields no items, so the text stored in the record is used.
  // Otherwise the items are scanned by position for the one whose data is this record.
  const int n = item.menu && ::IsMenu(item.menu) ? ::GetMenuItemCount(item.menu) : 0;
  for (int i = 0; i < n; ++i) {
    char text[1040] = {};
    MENUITEMINFO mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_DATA | MIIM_STRING;
    mii.dwTypeData = text;
    mii.cch = sizeof text;
    if (::GetMenuItemInfo(item.menu, static_cast<UINT>(i), TRUE, &mii) &&
        mii.dwItemData == reinterpret_cast<ULONG_PTR>(&item))
      return text;
  }
  return item.text;
}

}  // namespace

// Any value other than kDrawLuna selects the classic look.
void BCMenu::SetMenuDrawMode(int nMode) { g_drawMode = nMode == kDrawLuna ? kDrawLuna : kDrawClassic; }

int BCMenu::GetMenuDrawMode() { return g_drawMode; }

// Every object starts as its own root; OwnerDrawAll repoints the ones it makes for submenus.
BCMenu::BCMenu() : m_pImpl(new Impl) { m_pImpl->root = this; }

BCMenu::~BCMenu() {
  // Runs first so the registrations are gone before Impl is freed.
  DestroyMenu();
  delete m_pImpl;
}

BCMenu* BCMenu::Root() { return m_pImpl->root; }

BOOL BCMenu::HoldsMenu(HMENU hMenu) const { return m_hMenu && hMenu && Holds(m_hMenu, hMenu); }

BOOL BCMenu::LoadMenu(LPCTSTR lpszResourceName) {
  if (!CMenu::LoadMenu(lpszResourceName)) return FALSE;
  // Only a menu loaded here has its top level drawn as a bar.
  m_pImpl->bar = true;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    g_roots.insert(this);
  }
  // The whole tree is converted at once, with the top level as bar items.
  OwnerDrawAll(m_hMenu, true);
  return TRUE;
}

BOOL BCMenu::DestroyMenu() {
  Impl& impl = *m_pImpl;
  // Only a root holds registered items, so only a root unregisters. Once unregistered, any later
  // message carrying these addresses is ignored before the records are freed below.
  if (impl.root == this) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_roots.erase(this);
    for (const auto& item : impl.items) g_items.erase(item.get());
  }
  impl.items.clear();
  impl.bar = false;
  // The submenus go with the menu itself; their objects only let go.
  for (auto& wrapper : impl.wrappers) wrapper->Detach();
  impl.wrappers.clear();
  // The root owns the extracted icons, so they are destroyed along with the menu.
  for (auto& image : impl.images) ::DestroyIcon(image.second);
  impl.images.clear();
  return CMenu::DestroyMenu();
}

// Safe to call again on the same menu: items already owner-drawn are skipped, and a submenu that
// already has a permanent object gets no second wrapper.
void BCMenu::OwnerDrawAll(HMENU hMenu, bool bBar) {
  BCMenu* root = Root();
  Impl& rootImpl = *root->m_pImpl;
  // A root with no menu has nothing to convert. A wrapper called on its own handle still goes
  // ahead.
  if (root == this && root->m_hMenu == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    // Re-inserting is harmless because g_roots is a set. This registers a root built through
    // InsertODMenu without LoadMenu.
    g_roots.insert(root);
  }
  // Objects of submenus that were destroyed meanwhile are let go.
  auto& wrappers = rootImpl.wrappers;
  // Pruned before the walk below, which may add new wrappers.
  for (auto it = wrappers.begin(); it != wrappers.end();) {
    if (!::IsMenu((*it)->m_hMenu)) {
      (*it)->Detach();
      it = wrappers.erase(it);
    } else {
      ++it;
    }
  }
  const int n = ::GetMenuItemCount(hMenu);
  for (int i = 0; i < n; ++i) {
    char text[1040] = {};
    MENUITEMINFO mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_DATA | MIIM_ID | MIIM_SUBMENU;
    mii.dwTypeData = text;
    mii.cch = sizeof text;
    // An item that cannot be read is left as it is.
    if (!::GetMenuItemInfo(hMenu, static_cast<UINT>(i), TRUE, &mii)) continue;
    if (mii.hSubMenu) {
      // Submenus are handled before the item's own type test, so a popup that is already
      // owner-drawn still has its contents converted.
      if (!CMenu::FromHandlePermanent(mii.hSubMenu)) {
        auto wrapper = std::make_unique<BCMenu>();
        wrapper->m_pImpl->root = root;
        wrapper->Attach(mii.hSubMenu);
        wrappers.push_back(std::move(wrapper));
      }
      OwnerDrawAll(mii.hSubMenu, false);
    }
    if (mii.fType & MFT_OWNERDRAW) continue;  // ours already, or someone else's
    if (mii.fType & MFT_BITMAP) continue;
    auto item = std::make_unique<ItemData>();
    item->root = root;
    item->menu = hMenu;
    item->text = text;
    // A popup item's wID is its submenu, not a command, so it is stored as 0.
    item->id = mii.hSubMenu ? 0 : mii.wID;
    item->bar = bBar;
    item->separator = (mii.fType & MFT_SEPARATOR) != 0;
    item->popup = mii.hSubMenu != nullptr;
    MENUITEMINFO set{};
    set.cbSize = sizeof(set);
    set.fMask = MIIM_FTYPE | MIIM_DATA;
    set.fType = mii.fType | MFT_OWNERDRAW;
    set.dwItemData = reinterpret_cast<ULONG_PTR>(item.get());
    // On failure the record is freed unregistered when item goes out of scope, and the item stays
    // as it was.
    if (!::SetMenuItemInfo(hMenu, static_cast<UINT>(i), TRUE, &set)) continue;
    {
      std::lock_guard<std::mutex> lock(g_lock);
      g_items.insert(item.get());
    }
    rootImpl.items.push_back(std::move(item));
  }
}

// The roots are copied under the lock and walked without it, because OwnerDrawAll takes g_lock
// itself and std::mutex does not allow locking twice. The first root whose tree holds the popup
// converts it. FALSE means no live root holds it.
BOOL BCMenu::OwnerDrawPopup(HMENU hPopup) {
  std::vector<BCMenu*> roots;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    roots.assign(g_roots.begin(), g_roots.end());
  }
  for (BCMenu* root : roots) {
    if (!root->HoldsMenu(hPopup)) continue;
    root->OwnerDrawAll(hPopup, hPopup == root->m_hMenu && root->m_pImpl->bar);
    return TRUE;
  }
  return FALSE;
}

BOOL BCMenu::IsMenuItem(ULONG_PTR itemData) { return LiveItem(itemData) != nullptr; }

BOOL BCMenu::AppendODMenu(LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, CImageList* pImages, int nImage) {
  // Position -1 by position makes InsertMenu append at the end.
  return InsertODMenu(static_cast<UINT>(-1), lpszText, nFlags | MF_BYPOSITION, nID, pImages, nImage);
}

BOOL BCMenu::InsertODMenu(UINT nPosition, LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, CImageList* pImages,
                          int nImage) {
  if (!m_hMenu) return FALSE;
  // MF_OWNERDRAW is removed so the item goes in as a plain string that OwnerDrawAll then converts
  // and registers. A null text is inserted as an empty string.
  const UINT type = nFlags & ~(MF_OWNERDRAW | MF_BYPOSITION);
  if (!::InsertMenu(m_hMenu, nPosition, type | (nFlags & MF_BYPOSITION), nID, lpszText ? lpszText : "")) return FALSE;
  // For a popup, nID is a menu handle, so no picture is attached to it.
  if (pImages && !(nFlags & MF_POPUP)) ModifyODMenu(static_cast<UINT>(nID), pImages, nImage);
  OwnerDrawAll(m_hMenu, Root() == this && m_pImpl->bar);
  return TRUE;
}

BCMenu* BCMenu::AppendODPopupMenu(LPCTSTR lpszText) {
  // If the append fails, the new menu is destroyed here because nothing else holds it.
  HMENU hPopup = ::CreatePopupMenu();
  if (!hPopup) return nullptr;
  if (!AppendODMenu(lpszText, MF_POPUP, reinterpret_cast<UINT_PTR>(hPopup))) {
    ::DestroyMenu(hPopup);
    return nullptr;
  }
  // The object OwnerDrawAll attached to the new handle during the append.
  return static_cast<BCMenu*>(CMenu::FromHandlePermanent(hPopup));
}

BOOL BCMenu::ModifyODMenu(UINT nID, CImageList* pImages, int nImage) {
  // Pictures are kept on the root by command id, so the same id anywhere in the tree shares one
  // picture.
  auto& images = Root()->m_pImpl->images;
  auto found = images.find(nID);
  if (found != images.end()) {
    ::DestroyIcon(found->second);
    images.erase(found);
  }
  // A null list or a negative index only removes the old picture and still succeeds. A failed
  // extraction returns FALSE with the old picture already gone.
  if (!pImages || nImage < 0) return TRUE;
  HICON icon = pImages->ExtractIcon(nImage);
  if (!icon) return FALSE;
  images[nID] = icon;
  return TRUE;
}

BOOL BCMenu::SetMenuText(UINT nItem, LPCTSTR lpszText, UINT nFlags) {
  MENUITEMINFO mii{};
  mii.cbSize = sizeof(mii);
  mii.fMask = MIIM_DATA;
  // dwItemData is read first so the matching record can be updated once the caption changes.
  if (!::GetMenuItemInfo(m_hMenu, nItem, (nFlags & MF_BYPOSITION) != 0, &mii)) return FALSE;
  // The same struct is reused with only MIIM_STRING set, so the item data it read is not written
  // back.
  mii.fMask = MIIM_STRING;
  mii.dwTypeData = const_cast<LPSTR>(lpszText ? lpszText : "");
  if (!::SetMenuItemInfo(m_hMenu, nItem, (nFlags & MF_BYPOSITION) != 0, &mii)) return FALSE;
  // Keeps a registered record's stored text in step. Unregistered data is left alone.
  if (const ItemData* item = LiveItem(mii.dwItemData)) const_cast<ItemData*>(item)->text = mii.dwTypeData;
  return TRUE;
}

BOOL BCMenu::GetMenuText(UINT nItem, CString& strText, UINT nFlags) const {
  strText.Empty();
  // GetMenuState returns -1 for no such item, which gives FALSE and an empty string.
  if (::GetMenuState(m_hMenu, nItem, nFlags) == static_cast<UINT>(-1)) return FALSE;
  CMenu::GetMenuString(nItem, strText, nFlags);
  return TRUE;
}

void BCMenu::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  const ItemData* item = LiveItem(lpMeasureItemStruct->itemData);
  if (!item) return;
  const bool luna = g_drawMode == kDrawLuna;
  // A memory DC compatible with the screen, so the text can be measured in the menu font without a
  // window.
  HDC hdc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(hdc, MenuFont());
  std::string label, accel;
  SplitText(CurrentText(*item), &label, &accel);
  const SIZE labelSize = TextSize(hdc, label, 0), accelSize = TextSize(hdc, accel, DT_NOPREFIX);
  ::SelectObject(hdc, old);
  ::DeleteDC(hdc);
  // A bar item is its label plus 12 pixels wide and as tall as the system menu bar.
  if (item->bar) {
    lpMeasureItemStruct->itemWidth = static_cast<UINT>(labelSize.cx + 12);
    lpMeasureItemStruct->itemHeight = static_cast<UINT>(::GetSystemMetrics(SM_CYMENU));
    return;
  }
  if (item->separator) {
    lpMeasureItemStruct->itemWidth = 1;
    lpMeasureItemStruct->itemHeight = luna ? 5 : 8;
    return;
  }
  const int column = luna ? kLunaGutter + 8 : kClassicColumn + 4;
  // For Luna, a 60-pixel label, a 40-pixel accelerator and a 15-pixel check width give 32+60+64+19
  // = 175, which is reported as 175-14 = 161.
  const int width = column + labelSize.cx + (accelSize.cx ? 24 + accelSize.cx : 0) + ArrowColumn();
  // The menu adds the check mark's room to what is measured.
  lpMeasureItemStruct->itemWidth =
      static_cast<UINT>(std::max(1, width - (::GetSystemMetrics(SM_CXMENUCHECK) - 1)));
  // A label 13 pixels high gives 19, so the minimum of 22 (Luna) or 20 (classic) applies.
  lpMeasureItemStruct->itemHeight = static_cast<UINT>(std::max<int>(labelSize.cy + 6, luna ? 22 : 20));
}

void BCMenu::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  const ItemData* item = LiveItem(lpDrawItemStruct->itemData);
  if (!item) return;
  // For a menu item, hwndItem carries the menu handle.
  const HMENU menu = reinterpret_cast<HMENU>(lpDrawItemStruct->hwndItem);
  ItemLook d{};
  d.hdc = lpDrawItemStruct->hDC;
  d.rc = lpDrawItemStruct->rcItem;
  const UINT state = lpDrawItemStruct->itemState;
  d.selected = (state & ODS_SELECTED) != 0;
  d.hot = (state & ODS_HOTLIGHT) != 0;
  d.gray = (state & (ODS_GRAYED | ODS_DISABLED)) != 0;
  d.checked = (state & ODS_CHECKED) != 0;
  d.radio = d.checked && IsRadio(menu, item->id);
  // Only a command item with a nonzero id can have a picture, looked up on its root.
  if (!item->popup && item->id != 0) {
    const auto& images = item->root->m_pImpl->images;
    auto found = images.find(item->id);
    if (found != images.end()) d.icon = found->second;
  }
  SplitText(CurrentText(*item), &d.label, &d.accel);
  const int saved = ::SaveDC(d.hdc);
  ::SelectObject(d.hdc, MenuFont());
  ::SetBkMode(d.hdc, TRANSPARENT);
  const bool luna = g_drawMode == kDrawLuna;
  // Bar separators fall through to the popup painters.
  if (item->bar && !item->separator)
    luna ? DrawBarLuna(d) : DrawBarClassic(d);
  else
    luna ? DrawPopupLuna(d, item->separator) : DrawPopupClassic(d, item->separator);
  // RestoreDC would undo the colour the painter left for the submenu arrow, so the colour is read
  // first and set again afterwards.
  const COLORREF arrow = ::GetTextColor(d.hdc);
  ::RestoreDC(d.hdc, saved);
  ::SetTextColor(d.hdc, arrow);
}
