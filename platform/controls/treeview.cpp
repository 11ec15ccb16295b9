// The "SysTreeView32" control in the classic look: dotted lines, boxed
// +/- buttons, the selection filled with the highlight colour (grey when
// the control has lost the focus and keeps it shown).
//
// Items are linked to their parent and siblings, so inserting at either
// end of a sibling list and deleting cost the same however large the tree
// is. The rows shown (the items whose ancestors are all expanded) are
// worked out again only when something asks for them after a change, so
// filling a folder tree item by item stays linear.

#include <algorithm>
#include <strings.h>

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "ctlguard.h"
#include "win/ctl_scrollbar.h"
#include "win/ctl_treeview.h"
#include "win/text.h"

using namespace bfwin::ctl;

// An HTREEITEM points to its item.
struct HTREEITEM__ {
  // Links to the parent, first and last child and both siblings let TV_Link and TV_Unlink insert
  // or remove an item in constant time; a null parent means the sibling list is the control's own
  // firstRoot/lastRoot.
  HTREEITEM__* parent = nullptr;  // null for items at the root
  HTREEITEM__* first = nullptr;   // children
  HTREEITEM__* last = nullptr;
  HTREEITEM__* prev = nullptr;  // siblings
  HTREEITEM__* next = nullptr;
  std::string text;
  bool textCallback = false;  // LPSTR_TEXTCALLBACK: the parent gives it
  int image = 0;              // I_IMAGECALLBACK: the parent gives it
  int selImage = 0;
  // Non-zero counts as having children unless it is I_CHILDRENCALLBACK, in which case TV_Shown
  // asks the parent; real children in the list outrank this value either way.
  int children = 0;  // cChildren as the program gave it
  UINT state = 0;
  LPARAM lParam = 0;
  // Zero at the root, the parent's depth plus one otherwise, fixed at insertion; together with
  // indent and the root column it gives the item's left edge.
  int depth = 0;
  // Reset to -1 whenever the label text or the font changes; TV_LabelWidth and TV_Paint fill it in
  // lazily, and until then it counts as 0 in widths.
  int width = -1;         // the label's text width in pixels, once measured
  // Each layout stamps the items it reaches with the new generation, so an item hidden by a
  // collapse keeps an older value and its `row` is known to be stale without clearing every item.
  unsigned laidGen = 0;   // row is valid while this is the control's layout generation
  int row = 0;            // index among the rows shown
};

namespace {

using Item = HTREEITEM__;

// Per-window state shared by every handler below; it owns all items through `items`, and the rows,
// top row and scroll bars derived from the outline are only trusted while `dirty` is false.
struct TreeState : GuardedState {
  Item* firstRoot = nullptr;
  Item* lastRoot = nullptr;
  // Every live item and the only owner of them; handles from the program or a notification handler
  // are looked up here by TV_Valid before being touched, so a deleted handle is refused rather
  // than followed.
  std::unordered_set<Item*> items;
  Item* sel = nullptr;   // the caret, which is the selection
  Item* drop = nullptr;  // TVGN_DROPHILITE
  Item* top = nullptr;   // the item in the first row
  // Rebuilt by TV_Layout; indices match each laid item's `row`.
  std::vector<Item*> rows;  // the items shown, in order, as of the last layout
  // Bumped on every layout; compared with Item::laidGen.
  unsigned gen = 0;
  bool dirty = true;  // rows, top row and scroll bars need working out again
  // The index of `top` in `rows`; `top` is kept as an item so that a relayout can find the same
  // first row again after inserts above it.
  int topRow = 0;
  int xScroll = 0;
  // Grows during painting as labels are measured, and drives the horizontal scroll range.
  int contentWidth = 0;  // of the labels measured so far
  HIMAGELIST iml = nullptr;
  HFONT font = nullptr;
  // Placeholders until TV_Metrics runs on WM_CREATE.
  int textHeight = 13;
  int itemHeight = 16;
  int indent = 19;
  bool focused = false;
  // Set on WM_DESTROY so deleting the tree does not move the selection or send selection
  // notifications.
  bool destroying = false;
  std::string search;  // type-ahead
  // The message time of the last typed character, in milliseconds.
  DWORD searchTime = 0;
  // Wheel delta not yet worth a whole notch, so fine-grained wheels that send small deltas still
  // add up to scrolling.
  int wheelRest = 0;

  // Frees any items still in the set when the state goes away.
  ~TreeState() {
    for (Item* it : items) delete it;
  }
};

// Room on either side of a label's text, and between the image and the label.
const int kLabelPad = 2;
const int kIconGap = 1;
// The box spans 4 pixels either side of the centre plus the centre itself: 2 * 4 + 1 = 9.
const int kButtonHalf = 4;  // the +/- box is 9 pixels square
// The buffer a TVN_GETDISPINFO handler writes a label into.
const int kTextMax = 1024;
// A pause longer than this, in milliseconds, starts the type-ahead text over.
const DWORD kSearchDelay = 1000;
// Rows scrolled per wheel notch, and pixels per horizontal line step.
const int kWheelRows = 3;
const int kHScrollLine = 8;

// A set lookup, so a dangling or foreign handle is rejected without being dereferenced; the
// const_cast is only needed because the set holds non-const pointers.
bool TV_Valid(const TreeState* st, const Item* it) { return it && st->items.count(const_cast<Item*>(it)) != 0; }
DWORD TV_Style(const TreeState* st) { return StyleOf(st->hwnd); }
bool TV_Expanded(const Item* it) { return (it->state & TVIS_EXPANDED) != 0; }

RECT TV_Client(const TreeState* st) {
  RECT rc;
  GetClientRect(st->hwnd, &rc);
  return rc;
}
// Whole rows only: a client 100 pixels high with 16-pixel rows gives 6.
int TV_PerPage(const TreeState* st) { return std::max(0, static_cast<int>(TV_Client(st).bottom) / st->itemHeight); }

// Root items get a column of their own for lines and buttons with TVS_LINESATROOT.
int TV_RootColumns(const TreeState* st) {
  DWORD style = TV_Style(st);
  // Both the style and one of lines or buttons are needed; otherwise root items start at the left
  // edge and have no button column.
  return (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS)) ? 1 : 0;
}
int TV_LevelLeft(const TreeState* st, const Item* it) {
  // Example: indent 19, depth 2 and one root column, unscrolled, gives (2 + 1) * 19 = 57 pixels;
  // scrolling moves it left by xScroll.
  return (it->depth + TV_RootColumns(st)) * st->indent - st->xScroll;
}
SIZE TV_ImageSize(const TreeState* st) {
  int cx = 0, cy = 0;
  // Zero by zero when there is no image list, so no image column is reserved.
  if (st->iml) ImageList_GetIconSize(st->iml, &cx, &cy);
  return SIZE{cx, cy};
}

// ---------------------------------------------------------------------------
// The outline: siblings, shown items
// ---------------------------------------------------------------------------

Item*& TV_FirstOf(TreeState* st, Item* parent) { return parent ? parent->first : st->firstRoot; }
// Both return references so TV_Link and TV_Unlink can update the ends of either a child list or
// the root list through one path.
Item*& TV_LastOf(TreeState* st, Item* parent) { return parent ? parent->last : st->lastRoot; }

// Puts `it` after `prev`, or first when `prev` is null, fixing both neighbours and whichever list
// end it becomes; `it->parent` must already be set because it picks the list.
void TV_Link(TreeState* st, Item* it, Item* prev) {
  Item*& first = TV_FirstOf(st, it->parent);
  Item*& last = TV_LastOf(st, it->parent);
  it->prev = prev;
  it->next = prev ? prev->next : first;
  if (it->next) it->next->prev = it;
  else last = it;
  if (prev) prev->next = it;
  else first = it;
}

// The reverse of TV_Link; the item keeps its parent and children, only its sibling links are
// cleared.
void TV_Unlink(TreeState* st, Item* it) {
  if (it->prev) it->prev->next = it->next;
  else TV_FirstOf(st, it->parent) = it->next;
  if (it->next) it->next->prev = it->prev;
  else TV_LastOf(st, it->parent) = it->prev;
  it->prev = it->next = nullptr;
}

// True also when the item is the branch itself.
bool TV_IsWithin(const Item* it, const Item* branch) {
  for (; it; it = it->parent)
    if (it == branch) return true;
  return false;
}

// Shown: every ancestor expanded.
bool TV_IsShown(const Item* it) {
  // Walks up from the parent, so the item's own expanded state does not matter.
  for (const Item* p = it->parent; p; p = p->parent)
    if (!TV_Expanded(p)) return false;
  return true;
}

// Pre-order step among shown items: the first child when expanded, otherwise the next sibling of
// the item or of its nearest ancestor that has one; null after the last shown row.
Item* TV_NextShown(Item* it) {
  if (TV_Expanded(it) && it->first) return it->first;
  for (; it; it = it->parent)
    if (it->next) return it->next;
  return nullptr;
}

Item* TV_LastShownIn(Item* it) {
  while (it && TV_Expanded(it) && it->last) it = it->last;
  return it;
}

// The row above: the deepest shown descendant of the previous sibling, or the parent for a first
// child; null for the first root.
Item* TV_PrevShown(Item* it) { return it->prev ? TV_LastShownIn(it->prev) : it->parent; }

// ---------------------------------------------------------------------------
// Display information
// ---------------------------------------------------------------------------

struct TvShown {
  // What a row shows after callbacks are resolved.
  std::string text;
  int image = 0;
  int selImage = 0;
  bool hasChildren = false;
};

void TV_FillNotifyItem(TVITEMA* t, const Item* it) {
  t->mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  t->hItem = const_cast<Item*>(it);
  t->state = it ? it->state : 0;
  // Every state bit in the low word is reported to the parent.
  t->stateMask = 0xFFFF;
  t->lParam = it ? it->lParam : 0;
}

// What the item shows, asking the parent (TVN_GETDISPINFO) for the parts
// in `mask` that the item leaves to it. The parent may change the tree
// meanwhile: callers check `dead` and `dirty` afterwards.
TvShown TV_Shown(TreeState* st, Item* it, UINT mask) {
  TvShown d;
  d.text = it->text;
  d.image = it->image;
  d.selImage = it->selImage;
  // Real children always mean a button; otherwise the stored count decides, unless it is left to
  // the parent.
  d.hasChildren = it->first || (it->children != 0 && it->children != I_CHILDRENCALLBACK);
  UINT ask = 0;
  if ((mask & TVIF_TEXT) && it->textCallback) ask |= TVIF_TEXT;
  if ((mask & TVIF_IMAGE) && it->image == I_IMAGECALLBACK) ask |= TVIF_IMAGE;
  if ((mask & TVIF_SELECTEDIMAGE) && it->selImage == I_IMAGECALLBACK) ask |= TVIF_SELECTEDIMAGE;
  // The parent is only asked about children while the item has none of its own, since real
  // children already settle the answer.
  if ((mask & TVIF_CHILDREN) && it->children == I_CHILDRENCALLBACK && !it->first) ask |= TVIF_CHILDREN;
  // No callback parts in the mask means no notification and no chance for the parent to change the
  // tree.
  if (!ask) return d;
  // The parent writes into this stack buffer; the last byte is forced to zero afterwards in case a
  // handler fills it without terminating it.
  char buf[kTextMax];
  buf[0] = '\0';
  NMTVDISPINFOA nm{};
  nm.item.mask = ask;
  nm.item.hItem = it;
  nm.item.state = it->state;
  nm.item.lParam = it->lParam;
  nm.item.pszText = buf;
  nm.item.cchTextMax = kTextMax;
  nm.item.iImage = it->image;
  nm.item.iSelectedImage = it->selImage;
  nm.item.cChildren = it->children;
  SendNotify(st->hwnd, TVN_GETDISPINFO, &nm.hdr);
  buf[kTextMax - 1] = '\0';
  // A handler may point pszText at its own storage instead of filling the buffer; null reads as an
  // empty label.
  if (ask & TVIF_TEXT) d.text = nm.item.pszText ? nm.item.pszText : "";
  if (ask & TVIF_IMAGE) d.image = nm.item.iImage;
  if (ask & TVIF_SELECTEDIMAGE) d.selImage = nm.item.iSelectedImage;
  if (ask & TVIF_CHILDREN) d.hasChildren = nm.item.cChildren != 0;
  // TVIF_DI_SETITEM asks the control to keep the answers so the parent is not asked again; only
  // done while the control and the item still exist after the handler ran.
  if ((nm.item.mask & TVIF_DI_SETITEM) && !st->dead && TV_Valid(st, it)) {
    if (ask & TVIF_TEXT) {
      it->text = d.text;
      it->textCallback = false;
    }
    if (ask & TVIF_IMAGE) it->image = d.image;
    if (ask & TVIF_SELECTEDIMAGE) it->selImage = d.selImage;
    // Stored as 0 or 1, which also stops later questions about children.
    if (ask & TVIF_CHILDREN) it->children = d.hasChildren ? 1 : 0;
  }
  return d;
}

// Can send TVN_GETDISPINFO, so callers must check `dead` and TV_Valid afterwards.
bool TV_HasChildren(TreeState* st, Item* it) { return TV_Shown(st, it, TVIF_CHILDREN).hasChildren; }

// ---------------------------------------------------------------------------
// Layout and scrolling
// ---------------------------------------------------------------------------

void TV_Dirty(TreeState* st) {
  // Marks the derived rows stale and repaints everything; the layout itself waits until TV_Layout
  // is next called, which keeps many inserts in a row cheap.
  st->dirty = true;
  InvalidateRect(st->hwnd, nullptr, TRUE);
}

int TV_ImageSpace(const TreeState* st) {
  SIZE img = TV_ImageSize(st);
  // The image width plus the gap, e.g. 16 + 1 = 17, or nothing without an image list.
  return img.cx ? img.cx + kIconGap : 0;
}

// The right edge of the item's label in content coordinates, as far as it
// has been measured.
int TV_ContentRight(const TreeState* st, const Item* it) {
  // Adding xScroll back undoes the scroll in TV_LevelLeft. Example: left 38, image space 17, label
  // 40 wide: 38 + 17 + 40 + 2 * 2 = 99.
  return TV_LevelLeft(st, it) + st->xScroll + TV_ImageSpace(st) + std::max(it->width, 0) + 2 * kLabelPad;
}

void TV_UpdateScrollBars(TreeState* st) {
  DWORD style = TV_Style(st);
  // With TVS_NOSCROLL neither bar is set; TVS_NOHSCROLL below only skips the horizontal one.
  if (style & TVS_NOSCROLL) return;
  RECT rc = TV_Client(st);
  SCROLLINFO v{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  // Range 0..rows-1 with a page of whole rows, so the thumb cannot pass the point where the last
  // row fills the last line.
  v.nMax = std::max(0, static_cast<int>(st->rows.size()) - 1);
  v.nPage = static_cast<UINT>(std::max(1, TV_PerPage(st)));
  v.nPos = st->topRow;
  SetScrollInfo(st->hwnd, SB_VERT, &v, TRUE);
  if (style & TVS_NOHSCROLL) return;
  SCROLLINFO h{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  h.nMax = std::max(0, st->contentWidth - 1);
  // The horizontal page is the client width in pixels.
  h.nPage = static_cast<UINT>(std::max(1, static_cast<int>(rc.right)));
  h.nPos = st->xScroll;
  SetScrollInfo(st->hwnd, SB_HORZ, &h, TRUE);
}

void TV_ClampScroll(TreeState* st) {
  int n = static_cast<int>(st->rows.size());
  // The last row may end at the bottom, not higher: 10 rows with 6 per page allow a top row of at
  // most 4.
  int maxTop = std::max(0, n - TV_PerPage(st));
  st->topRow = std::clamp(st->topRow, 0, maxTop);
  // `top` follows the clamped index so both always name the same row.
  st->top = n ? st->rows[static_cast<size_t>(st->topRow)] : nullptr;
  int maxX = std::max(0, st->contentWidth - static_cast<int>(TV_Client(st).right));
  // Without horizontal scrolling the offset is held at zero.
  if (TV_Style(st) & TVS_NOHSCROLL) maxX = 0;
  st->xScroll = std::clamp(st->xScroll, 0, maxX);
}

// The rows shown, from the outline. The first row keeps its item; an item
// hidden by a collapse gives way to its nearest shown ancestor.
void TV_Layout(TreeState* st) {
  // Every reader of rows, topRow or row numbers calls this first; it does nothing while the layout
  // is current.
  if (!st->dirty) return;
  st->dirty = false;
  // A new generation makes every item's old row number stale at once.
  ++st->gen;
  st->rows.clear();
  st->contentWidth = 0;
  // Walking with TV_NextShown visits exactly the items whose ancestors are expanded, in display
  // order, so the cost is linear in shown rows.
  for (Item* it = st->firstRoot; it; it = TV_NextShown(it)) {
    it->laidGen = st->gen;
    it->row = static_cast<int>(st->rows.size());
    st->rows.push_back(it);
    st->contentWidth = std::max(st->contentWidth, TV_ContentRight(st, it));
  }
  Item* top = st->top;
  while (top && top->laidGen != st->gen) top = top->parent;
  st->topRow = top ? top->row : 0;
  TV_ClampScroll(st);
  TV_UpdateScrollBars(st);
}

// Lays out first; false when the item is not among the rows shown.
bool TV_Laid(TreeState* st, const Item* it) {
  TV_Layout(st);
  return it->laidGen == st->gen;
}

void TV_InvalidateItem(TreeState* st, const Item* it) {
  // Without a current row number the item's place is unknown, so everything is repainted.
  if (st->dirty || it->laidGen != st->gen) {
    InvalidateRect(st->hwnd, nullptr, TRUE);
    return;
  }
  RECT rc = TV_Client(st);
  // Example: row 12, top row 10, 16-pixel rows: pixels 32 to 48 are repainted.
  rc.top = (it->row - st->topRow) * st->itemHeight;
  rc.bottom = rc.top + st->itemHeight;
  InvalidateRect(st->hwnd, &rc, TRUE);
}

void TV_ScrollToRow(TreeState* st, int row) {
  TV_Layout(st);
  int old = st->topRow;
  st->topRow = row;
  TV_ClampScroll(st);
  // Nothing is repainted when clamping leaves the top row where it was.
  if (st->topRow == old) return;
  TV_UpdateScrollBars(st);
  InvalidateRect(st->hwnd, nullptr, TRUE);
}

void TV_ScrollToX(TreeState* st, int x) {
  TV_Layout(st);
  int old = st->xScroll;
  st->xScroll = x;
  TV_ClampScroll(st);
  if (st->xScroll == old) return;
  TV_UpdateScrollBars(st);
  InvalidateRect(st->hwnd, nullptr, TRUE);
}

void TV_VScroll(TreeState* st, WORD request) {
  TV_Layout(st);
  // A page is one row less than fits, so one row stays in view: 6 rows per page scroll by 5.
  int page = std::max(1, TV_PerPage(st) - 1);
  int row = st->topRow;
  switch (request) {
    case SB_LINEUP: --row; break;
    case SB_LINEDOWN: ++row; break;
    case SB_PAGEUP: row -= page; break;
    case SB_PAGEDOWN: row += page; break;
    case SB_TOP: row = 0; break;
    // One past the end; TV_ScrollToRow clamps it to the last full page.
    case SB_BOTTOM: row = static_cast<int>(st->rows.size()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
      GetScrollInfo(st->hwnd, SB_VERT, &si);
      // nTrackPos is the thumb's position while dragging, which SB_THUMBTRACK needs before the bar
      // itself moves.
      row = si.nTrackPos;
      break;
    }
    default: return;
  }
  TV_ScrollToRow(st, row);
}

void TV_HScroll(TreeState* st, WORD request) {
  TV_Layout(st);
  // A page is the client width less one line step.
  int page = std::max(1, static_cast<int>(TV_Client(st).right) - kHScrollLine);
  int x = st->xScroll;
  switch (request) {
    case SB_LINELEFT: x -= kHScrollLine; break;
    case SB_LINERIGHT: x += kHScrollLine; break;
    case SB_PAGELEFT: x -= page; break;
    case SB_PAGERIGHT: x += page; break;
    case SB_LEFT: x = 0; break;
    // Past the end on purpose; TV_ClampScroll brings it back to the widest label less the client
    // width.
    case SB_RIGHT: x = st->contentWidth; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
      GetScrollInfo(st->hwnd, SB_HORZ, &si);
      x = si.nTrackPos;
      break;
    }
    default: return;
  }
  TV_ScrollToX(st, x);
}

void TV_Wheel(TreeState* st, int delta) {
  st->wheelRest += delta;
  // Division truncates toward zero, so the rest keeps the delta's sign: two deltas of 60 make one
  // notch and 3 rows up; -120 gives -1 and 3 rows down.
  int notches = st->wheelRest / WHEEL_DELTA;
  if (!notches) return;
  st->wheelRest -= notches * WHEEL_DELTA;
  TV_Layout(st);
  TV_ScrollToRow(st, st->topRow - notches * kWheelRows);
}

// ---------------------------------------------------------------------------
// Geometry and hit testing
// ---------------------------------------------------------------------------

void TV_Metrics(TreeState* st) {
  TEXTMETRIC tm = ControlTextMetrics(st->hwnd, st->font);
  st->textHeight = tm.tmHeight;
  // Example: a 13-pixel font with 16-pixel images gives max(16, 18) = 18.
  int h = std::max(static_cast<int>(tm.tmHeight) + 3, static_cast<int>(TV_ImageSize(st).cy) + 2);
  // Even heights keep the dotted lines of neighbouring rows in step.
  if (!(TV_Style(st) & TVS_NONEVENHEIGHT)) h += h & 1;
  st->itemHeight = h;
  // A new font or image list invalidates every measured label width.
  for (Item* it : st->items) it->width = -1;
  TV_Dirty(st);
}

int TV_MeasureText(HDC hdc, const std::string& text) {
  SIZE sz{0, 0};
  GetTextExtentPoint32(hdc, text.c_str(), static_cast<int>(text.size()), &sz);
  return sz.cx;
}

// The label's text width, measured once. False when the parent changed the
// tree while it was asked for the text.
bool TV_LabelWidth(TreeState* st, Item* it, int* width) {
  // Measured once: the stored width is reused until the text or font changes.
  if (it->width < 0) {
    std::string text = TV_Shown(st, it, TVIF_TEXT).text;
    // Asking the parent for the text may delete the item or destroy the control, so nothing is
    // measured then.
    if (st->dead || !TV_Valid(st, it)) return false;
    HDC hdc = GetDC(st->hwnd);
    // The control's font must be in the DC or the width would not match what TV_Paint draws.
    HGDIOBJ old = SelectControlFont(hdc, st->font);
    it->width = TV_MeasureText(hdc, text);
    RestoreFont(hdc, old);
    ReleaseDC(st->hwnd, hdc);
  }
  *width = it->width;
  return true;
}

struct TvParts {
  // All rectangles are in client coordinates for the item's current row.
  RECT row;
  RECT button;  // the column of the item's line and button; empty at the root without TVS_LINESATROOT
  RECT icon;
  RECT label;
};

// Needs the item laid out and its width measured.
TvParts TV_PartsOf(const TreeState* st, const Item* it) {
  TvParts p;
  RECT rc = TV_Client(st);
  // Rows above the top row get negative offsets; callers only use this for laid items.
  int top = (it->row - st->topRow) * st->itemHeight;
  p.row = RECT{0, top, rc.right, top + st->itemHeight};
  int left = TV_LevelLeft(st, it);
  // A column exists for any child item, and for roots only when TV_RootColumns gives them one.
  bool column = it->depth + TV_RootColumns(st) > 0;
  // The button column is the indent just left of the item's level; without one an empty rectangle
  // at the level's left edge is used so hit tests skip it.
  p.button = column ? RECT{left - st->indent, top, left, top + st->itemHeight} : RECT{left, top, left, top};
  SIZE img = TV_ImageSize(st);
  p.icon = RECT{left, top, left + img.cx, top + st->itemHeight};
  int labelLeft = left + TV_ImageSpace(st);
  // The label rectangle has kLabelPad on both sides of the text.
  p.label = RECT{labelLeft, top, labelLeft + std::max(it->width, 0) + 2 * kLabelPad, top + st->itemHeight};
  return p;
}

// Half-open: the right or bottom edge is outside.
bool TV_InRange(int v, LONG lo, LONG hi) { return v >= lo && v < hi; }

HTREEITEM TV_HitTest(TreeState* st, TVHITTESTINFO* ht) {
  TV_Layout(st);
  RECT rc = TV_Client(st);
  POINT pt = ht->pt;
  ht->hItem = nullptr;
  ht->flags = 0;
  // Several of these can hold at once, e.g. above and to the left; any of them ends the test with
  // no item.
  if (pt.y < 0) ht->flags |= TVHT_ABOVE;
  if (pt.y >= rc.bottom) ht->flags |= TVHT_BELOW;
  if (pt.x < 0) ht->flags |= TVHT_TOLEFT;
  if (pt.x >= rc.right) ht->flags |= TVHT_TORIGHT;
  if (ht->flags) return nullptr;
  int row = st->topRow + pt.y / st->itemHeight;
  if (row >= static_cast<int>(st->rows.size())) {
    ht->flags = TVHT_NOWHERE;
    return nullptr;
  }
  Item* it = st->rows[static_cast<size_t>(row)];
  int width;
  // Measuring can ask the parent, which may change the tree; a dirty layout makes the row index
  // unreliable, so the point counts as nowhere.
  if (!TV_LabelWidth(st, it, &width) || st->dirty) {
    ht->flags = TVHT_NOWHERE;
    return nullptr;
  }
  TvParts p = TV_PartsOf(st, it);
  if (TV_InRange(pt.x, p.button.left, p.button.right)) {
    // Only an item that has, or is said to have, children shows a button there; otherwise the
    // column counts as indent.
    bool button = (TV_Style(st) & TVS_HASBUTTONS) && TV_HasChildren(st, it);
    if (st->dead || !TV_Valid(st, it)) return nullptr;
    ht->flags = button ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  } else if (pt.x < p.button.left) {
    ht->flags = TVHT_ONITEMINDENT;
  } else if (TV_InRange(pt.x, p.icon.left, p.icon.right)) {
    ht->flags = TVHT_ONITEMICON;
  } else if (TV_InRange(pt.x, p.label.left, p.label.right)) {
    ht->flags = TVHT_ONITEMLABEL;
  } else if (pt.x < p.label.left) {
    // Reached only between the image column and the label, i.e. the one-pixel image gap.
    ht->flags = TVHT_ONITEMICON;  // the gap between image and label
  } else {
    ht->flags = TVHT_ONITEMRIGHT;
  }
  ht->hItem = it;
  return it;
}

// ---------------------------------------------------------------------------
// Selection, expansion, visibility
// ---------------------------------------------------------------------------

LRESULT TV_NotifyTree(TreeState* st, UINT code, UINT action, const Item* oldItem, const Item* newItem) {
  // Returns the parent's answer, which TVN_SELCHANGING and TVN_ITEMEXPANDING read as a refusal
  // when non-zero.
  NMTREEVIEWA nm{};
  nm.action = action;
  TV_FillNotifyItem(&nm.itemOld, oldItem);
  TV_FillNotifyItem(&nm.itemNew, newItem);
  return SendNotify(st->hwnd, code, &nm.hdr);
}

// Selecting expands ancestors and collapsing moves the selection, so each needs the other.
bool TV_Expand(TreeState* st, Item* it, UINT action, bool byUser);
bool TV_Select(TreeState* st, Item* it, UINT action, bool force = false);

void TV_ScrollIntoView(TreeState* st, const Item* it) {
  if (!TV_Laid(st, it)) return;
  int per = std::max(1, TV_PerPage(st));
  // The smallest scroll: an item above the view becomes the first row, one below becomes the last;
  // row 20 with 6 per page gives top row 15.
  if (it->row < st->topRow) TV_ScrollToRow(st, it->row);
  else if (it->row >= st->topRow + per) TV_ScrollToRow(st, it->row - per + 1);
}

// Opens the collapsed ancestors, from the root down, as TVM_EXPAND would,
// then scrolls the item into view. False when it could not be shown.
bool TV_EnsureVisible(TreeState* st, Item* it) {
  // Gathered from the item upward, then expanded in reverse so each ancestor opens only once its
  // own parent is open.
  std::vector<Item*> closed;
  for (Item* p = it->parent; p; p = p->parent)
    if (!TV_Expanded(p)) closed.push_back(p);
  for (auto p = closed.rbegin(); p != closed.rend(); ++p) {
    if (!TV_Valid(st, *p)) return false;
    // byUser false tells the parent only on an item's first expansion; a refusal leaves the item
    // hidden and is caught below.
    TV_Expand(st, *p, TVE_EXPAND, false);
    if (st->dead) return false;
  }
  // Handlers run during the expansions may have deleted the item or left an ancestor closed.
  if (!TV_Valid(st, it) || !TV_IsShown(it)) return false;
  TV_ScrollIntoView(st, it);
  return true;
}

// The selection moves to `it` (null: no selection). The parent is asked
// first and may refuse unless `force`; then the item is brought into view
// and the parent told. False when refused or the control went away.
bool TV_Select(TreeState* st, Item* it, UINT action, bool force) {
  // Selecting the current item only scrolls it into view; no notifications are sent.
  if (it == st->sel) {
    if (it) TV_EnsureVisible(st, it);
    return !st->dead;
  }
  LRESULT refused = TV_NotifyTree(st, TVN_SELCHANGING, action, st->sel, it);
  // With `force` the parent's refusal is ignored, but the target must still exist after the
  // handler ran.
  if (st->dead || (refused && !force) || (it && !TV_Valid(st, it))) return false;
  Item* old = st->sel;
  if (old) {
    // The old item is cleared and repainted before the new one is set, so at most one item carries
    // TVIS_SELECTED.
    old->state &= ~TVIS_SELECTED;
    TV_InvalidateItem(st, old);
  }
  st->sel = it;
  if (it) {
    it->state |= TVIS_SELECTED;
    TV_EnsureVisible(st, it);
    if (st->dead) return false;
    if (TV_Valid(st, it)) TV_InvalidateItem(st, it);
  }
  // Handlers run while scrolling into view may have deleted the old item, so it is reported as
  // null then.
  TV_NotifyTree(st, TVN_SELCHANGED, action, TV_Valid(st, old) ? old : nullptr, st->sel);
  return !st->dead;
}

void TV_DeleteBranch(TreeState* st, Item* it, bool keepParentButton);

// The item opens or closes. The parent is asked before (and may refuse)
// and told after when the user does it, and when the program does it for
// the first time (TVIS_EXPANDEDONCE), as on Windows. True when the item
// ends in the asked state.
bool TV_Expand(TreeState* st, Item* it, UINT action, bool byUser) {
  // Masking with TVE_TOGGLE keeps only the expand, collapse or toggle bits and drops flags such as
  // TVE_COLLAPSERESET, which is read separately.
  UINT code = action & TVE_TOGGLE;
  bool reset = (action & TVE_COLLAPSERESET) != 0;
  bool open = TV_Expanded(it);
  // A toggle becomes a collapse or an expand according to the current state.
  if (code == TVE_TOGGLE) code = open ? TVE_COLLAPSE : TVE_EXPAND;
  if (code == TVE_EXPAND) {
    if (open) return true;
    // An item with no children, real or reported, cannot open.
    if (!TV_HasChildren(st, it)) return false;
    if (st->dead || !TV_Valid(st, it)) return false;
  } else if (code == TVE_COLLAPSE) {
    // Collapsing a closed item succeeds at once, unless a reset still has children to remove.
    if (!open && !reset) return true;
  } else {
    // Any other code, including no code at all, fails.
    return false;
  }
  // The program's own expansions are silent after the first one; the user's are always told.
  bool tell = byUser || !(it->state & TVIS_EXPANDEDONCE);
  if (tell) {
    LRESULT refused = TV_NotifyTree(st, TVN_ITEMEXPANDING, code, nullptr, it);
    if (st->dead || refused || !TV_Valid(st, it)) return false;
  }
  if (code == TVE_EXPAND) {
    // TVIS_EXPANDEDONCE makes later program expansions silent until a reset clears it.
    it->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    it->state &= ~TVIS_EXPANDED;
    // A selection hidden by the collapse moves to the collapsed item.
    if (st->sel && st->sel != it && TV_IsWithin(st->sel, it)) {
      // Forced so the parent cannot leave the selection on a hidden row.
      TV_Select(st, it, TVC_UNKNOWN, true);
      if (st->dead || !TV_Valid(st, it)) return false;
    }
    if (reset) {
      while (it->first && !st->dead) TV_DeleteBranch(st, it->first, true);
      if (st->dead || !TV_Valid(st, it)) return false;
      // Clearing it makes the next expansion ask the parent again, so it can refill the children.
      it->state &= ~TVIS_EXPANDEDONCE;
    }
  }
  TV_Dirty(st);
  // Sent only after the state and the layout mark are in place.
  if (tell) TV_NotifyTree(st, TVN_ITEMEXPANDED, code, nullptr, it);
  return !st->dead;
}

// Expands the item and everything below it, as the user's '*' does.
void TV_ExpandAll(TreeState* st, Item* it) {
  // Stops at items that cannot open, which also ends the recursion at leaves.
  if (!TV_Expand(st, it, TVE_EXPAND, true) || st->dead || !TV_Valid(st, it)) return;
  for (Item* c = it->first; c && !st->dead;) {
    // Taken before recursing, since handlers may change the list; if that sibling is then gone the
    // walk stops.
    Item* next = c->next;
    TV_ExpandAll(st, c);
    if (!TV_Valid(st, next)) break;
    c = next;
  }
}

// ---------------------------------------------------------------------------
// Inserting, changing and deleting items
// ---------------------------------------------------------------------------

void TV_Apply(Item* it, const TVITEMA& t) {
  if (t.mask & TVIF_TEXT) {
    // A callback label stores no text; any new text, callback or not, forgets the measured width.
    it->textCallback = t.pszText == LPSTR_TEXTCALLBACK;
    it->text = (!it->textCallback && t.pszText) ? t.pszText : "";
    it->width = -1;
  }
  if (t.mask & TVIF_IMAGE) it->image = t.iImage;
  if (t.mask & TVIF_SELECTEDIMAGE) it->selImage = t.iSelectedImage;
  if (t.mask & TVIF_CHILDREN) it->children = t.cChildren;
  if (t.mask & TVIF_PARAM) it->lParam = t.lParam;
  if (t.mask & TVIF_STATE) {
    // The selection belongs to the caret; TVM_SELECTITEM moves it.
    UINT mask = t.stateMask & ~(TVIS_SELECTED | TVIS_FOCUSED);
    it->state = (it->state & ~mask) | (t.state & mask);
  }
}

// The sibling after which `key` sorts, ignoring case; equal labels keep
// their insertion order. Appending in order costs one comparison.
Item* TV_SortedPlace(TreeState* st, Item* parent, const std::string& key) {
  Item* last = TV_LastOf(st, parent);
  // lstrcmpi at or below zero means the key sorts at or after the last label, so appending in
  // sorted order costs one comparison.
  if (!last || lstrcmpi(last->text.c_str(), key.c_str()) <= 0) return last;
  Item* prev = nullptr;
  // Stops at the first label that sorts above the key; equal labels are passed, so the new item
  // follows them. Labels "a", "c" and key "b" give "a".
  for (Item* s = TV_FirstOf(st, parent); s && lstrcmpi(s->text.c_str(), key.c_str()) <= 0; s = s->next) prev = s;
  return prev;
}

Item* TV_Insert(TreeState* st, const TVINSERTSTRUCTA* tvis) {
  if (!tvis) return nullptr;
  // Both null and TVI_ROOT mean a root item.
  Item* parent = (tvis->hParent == TVI_ROOT || !tvis->hParent) ? nullptr : tvis->hParent;
  if (parent && !TV_Valid(st, parent)) return nullptr;
  HTREEITEM after = tvis->hInsertAfter;
  // Any other value must be a live sibling under the same parent, or the insert fails.
  bool known = after == TVI_FIRST || after == TVI_LAST || after == TVI_SORT || !after;
  if (!known && (!TV_Valid(st, after) || after->parent != parent)) return nullptr;
  auto* it = new Item;
  // Applied before linking so TVI_SORT can compare its text; a callback label sorts as an empty
  // string.
  TV_Apply(it, tvis->item);
  it->parent = parent;
  it->depth = parent ? parent->depth + 1 : 0;
  Item* prev;
  if (after == TVI_FIRST) prev = nullptr;
  else if (after == TVI_LAST || !after) prev = TV_LastOf(st, parent);
  else if (after == TVI_SORT) prev = TV_SortedPlace(st, parent, it->text);
  else prev = after;
  TV_Link(st, it, prev);
  // From here the item belongs to the set and is freed by TV_DeleteBranch or the state's
  // destructor.
  st->items.insert(it);
  TV_Dirty(st);
  return it;
}

bool TV_SetItem(TreeState* st, const TVITEMA* t) {
  if (!t || !TV_Valid(st, t->hItem)) return false;
  TV_Apply(t->hItem, *t);
  // Any change may alter the label width or button, so the whole layout is marked.
  TV_Dirty(st);
  return true;
}

bool TV_GetItem(TreeState* st, TVITEMA* t) {
  if (!t || !TV_Valid(st, t->hItem)) return false;
  Item* it = t->hItem;
  // Callback parts are asked for here and may run handlers that delete the item.
  TvShown d = TV_Shown(st, it, t->mask);
  if (st->dead || !TV_Valid(st, it)) return false;
  if (t->mask & TVIF_TEXT) CopyTextOut(d.text, t->pszText, t->cchTextMax);
  if (t->mask & TVIF_IMAGE) t->iImage = d.image;
  if (t->mask & TVIF_SELECTEDIMAGE) t->iSelectedImage = d.selImage;
  if (t->mask & TVIF_CHILDREN) t->cChildren = d.hasChildren ? 1 : 0;
  if (t->mask & TVIF_PARAM) t->lParam = it->lParam;
  // Only the state bits the caller names in stateMask are returned.
  if (t->mask & TVIF_STATE) t->state = it->state & t->stateMask;
  return true;
}

// An item about to go leaves nothing pointing at it.
void TV_Forget(TreeState* st, Item* it) {
  if (st->sel == it) st->sel = nullptr;
  if (st->drop == it) st->drop = nullptr;
  // The first row moves to the row just above: the previous sibling's deepest shown descendant,
  // else the parent, else the next sibling.
  if (st->top == it) st->top = it->prev ? TV_LastShownIn(it->prev) : it->parent ? it->parent : it->next;
}

// Children before their parent, depth-first, so each item is told about before the item that holds
// it.
void TV_CollectChildrenFirst(Item* it, std::vector<Item*>& out) {
  for (Item* c = it->first; c; c = c->next) TV_CollectChildrenFirst(c, out);
  out.push_back(it);
}

// Deletes the item and its branch. A selection inside moves first to a
// neighbour (next sibling, previous sibling, parent), told as any change;
// then every item is told (TVN_DELETEITEM) while it is still in the tree,
// children before their parent. A parent left without children loses its
// button unless `keepParentButton` (a collapse that resets it).
void TV_DeleteBranch(TreeState* st, Item* it, bool keepParentButton) {
  // While the window is being destroyed the selection is not moved, so no selection notifications
  // are sent.
  if (!st->destroying && st->sel && TV_IsWithin(st->sel, it)) {
    // Next sibling first, then previous sibling, then the parent; null when the item was the only
    // root.
    Item* to = it->next ? it->next : it->prev ? it->prev : it->parent;
    TV_Select(st, to, TVC_UNKNOWN, true);
    // The selection handlers may already have deleted the branch.
    if (st->dead || !TV_Valid(st, it)) return;
  }
  std::vector<Item*> order;
  // The order is fixed before any notification; items that handlers delete meanwhile are skipped
  // below.
  TV_CollectChildrenFirst(it, order);
  for (Item* x : order) {
    if (!TV_Valid(st, x)) continue;
    // After the control died no more notifications are sent, but the items are still unlinked and
    // freed.
    if (!st->dead) {
      NMTREEVIEWA nm{};
      nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
      nm.itemOld.hItem = x;
      nm.itemOld.lParam = x->lParam;
      SendNotify(st->hwnd, TVN_DELETEITEM, &nm.hdr);
      // The handler may have deleted the item itself.
      if (!TV_Valid(st, x)) continue;
    }
    // A handler may have added children meanwhile; they go with it.
    while (x->first) TV_DeleteBranch(st, x->first, true);
    Item* parent = x->parent;
    TV_Forget(st, x);
    TV_Unlink(st, x);
    st->items.erase(x);
    delete x;
    // An emptied parent loses its button by having its child count cleared, except when the parent
    // is left to report it by callback.
    if (parent && !parent->first && !keepParentButton && parent->children != I_CHILDRENCALLBACK) parent->children = 0;
  }
  // One relayout for the whole branch rather than one per item.
  if (!st->dead) TV_Dirty(st);
}

void TV_DeleteAll(TreeState* st) {
  if (!st->destroying && st->sel) {
    TV_Select(st, nullptr, TVC_UNKNOWN, true);
    // Forced to null first so the parent sees one selection change instead of one per deleted
    // root.
    if (st->dead) return;  // the destruction took the items
  }
  while (st->firstRoot) TV_DeleteBranch(st, st->firstRoot, false);
}

HTREEITEM TV_GetNext(TreeState* st, UINT code, Item* it) {
  // Null, TVI_ROOT and unknown handles all count as no item.
  bool root = !it || it == TVI_ROOT;
  if (root || !TV_Valid(st, it)) it = nullptr;
  switch (code) {
    case TVGN_ROOT: return st->firstRoot;
    case TVGN_CARET: return st->sel;
    case TVGN_DROPHILITE: return st->drop;
    // The first row is only current after a layout.
    case TVGN_FIRSTVISIBLE: TV_Layout(st); return st->top;
    // Works on an empty tree too: TV_LastShownIn passes null through.
    case TVGN_LASTVISIBLE: return TV_LastShownIn(st->lastRoot);
    case TVGN_CHILD: return root ? st->firstRoot : it ? it->first : nullptr;
  }
  if (!it) return nullptr;
  switch (code) {
    case TVGN_NEXT: return it->next;
    case TVGN_PREVIOUS: return it->prev;
    case TVGN_PARENT: return it->parent;
    // Only defined for shown items; a hidden item has no neighbouring row.
    case TVGN_NEXTVISIBLE: return TV_IsShown(it) ? TV_NextShown(it) : nullptr;
    case TVGN_PREVIOUSVISIBLE: return TV_IsShown(it) ? TV_PrevShown(it) : nullptr;
  }
  return nullptr;
}

BOOL TV_SelectItem(TreeState* st, UINT code, Item* it) {
  // Null is allowed: it clears the selection or the drop highlight.
  if (it && !TV_Valid(st, it)) return FALSE;
  switch (code) {
    case TVGN_CARET:
      return TV_Select(st, it, TVC_UNKNOWN);
    case TVGN_DROPHILITE:
      // Both the old and the new drop target are repainted.
      if (st->drop) TV_InvalidateItem(st, st->drop);
      st->drop = it;
      if (it) TV_InvalidateItem(st, it);
      return TRUE;
    case TVGN_FIRSTVISIBLE:
      // Its ancestors are expanded first; the row is then made the top row, clamped to the last
      // full page.
      if (!it || !TV_EnsureVisible(st, it) || !TV_Laid(st, it)) return FALSE;
      TV_ScrollToRow(st, it->row);
      return TRUE;
  }
  return FALSE;
}

BOOL TV_GetItemRect(TreeState* st, BOOL labelOnly, RECT* rc) {
  if (!rc) return FALSE;
  Item* it;
  // TVM_GETITEMRECT passes the item handle in the first bytes of the rectangle; memcpy reads it
  // without casting the RECT to a pointer.
  std::memcpy(&it, rc, sizeof(it));
  if (!TV_Valid(st, it) || !TV_Laid(st, it)) return FALSE;
  int width;
  // Measuring may ask the parent and change the tree, so the item must still be laid out
  // afterwards.
  if (!TV_LabelWidth(st, it, &width) || !TV_Laid(st, it)) return FALSE;
  TvParts p = TV_PartsOf(st, it);
  *rc = labelOnly ? p.label : p.row;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

// Dotted lines as the classic look draws them: every other pixel, in step
// with the window so that lines of neighbouring rows join.
void TV_DotH(HDC hdc, int x0, int x1, int y, COLORREF c) {
  // Only pixels with an even x + y are set: at y 5, x 11 is drawn and x 10 is not, so vertical and
  // horizontal dots share one checkerboard and meet.
  for (int x = x0; x < x1; ++x)
    if (((x + y) & 1) == 0) SetPixelV(hdc, x, y, c);
}
void TV_DotV(HDC hdc, int x, int y0, int y1, COLORREF c) {
  for (int y = y0; y < y1; ++y)
    if (((x + y) & 1) == 0) SetPixelV(hdc, x, y, c);
}

void TV_DrawButton(HDC hdc, int cx, int cy, bool expanded) {
  // Filled with the window colour and framed in grey text colour.
  RECT box{cx - kButtonHalf, cy - kButtonHalf, cx + kButtonHalf + 1, cy + kButtonHalf + 1};
  FillRect(hdc, &box, GetSysColorBrush(COLOR_WINDOW));
  FrameRect(hdc, &box, GetSysColorBrush(COLOR_GRAYTEXT));
  COLORREF sign = GetSysColor(COLOR_WINDOWTEXT);
  // A 5-pixel minus; a collapsed item adds the vertical bar to make a plus.
  for (int x = cx - 2; x <= cx + 2; ++x) SetPixelV(hdc, x, cy, sign);
  if (!expanded)
    for (int y = cy - 2; y <= cy + 2; ++y) SetPixelV(hdc, cx, y, sign);
}

void TV_PaintRow(TreeState* st, HDC hdc, Item* it, const TvShown& d) {
  DWORD style = TV_Style(st);
  TvParts p = TV_PartsOf(st, it);
  int top = p.row.top, bottom = p.row.bottom;
  int cy = top + st->itemHeight / 2;
  COLORREF lineColour = GetSysColor(COLOR_GRAYTEXT);
  // No column means no lines and no button for this row.
  bool column = p.button.right > p.button.left;
  int cx = (p.button.left + p.button.right) / 2;
  if ((style & TVS_HASLINES) && column) {
    // The horizontal dotted line runs from the column's centre to the image.
    TV_DotH(hdc, cx, p.icon.left, cy, lineColour);
    // The first root has nothing above it, so its vertical line starts at the row's middle.
    bool veryFirst = !it->parent && !it->prev;
    // A last sibling's line stops just past the middle, forming an L; otherwise it runs on to the
    // next row.
    TV_DotV(hdc, cx, veryFirst ? cy : top, it->next ? bottom : cy + 1, lineColour);
    int off = TV_RootColumns(st);
    // Every ancestor with a later sibling has a vertical line passing through this row in its own
    // column.
    for (const Item* a = it->parent; a && a->depth + off > 0; a = a->parent) {
      if (!a->next) continue;
      // The centre of the ancestor's column: depth 0 with one root column and indent 19 gives 0 *
      // 19 + 9 = 9.
      int ax = (a->depth + off - 1) * st->indent + st->indent / 2 - st->xScroll;
      TV_DotV(hdc, ax, top, bottom, lineColour);
    }
  }
  if ((style & TVS_HASBUTTONS) && column && d.hasChildren) TV_DrawButton(hdc, cx, cy, TV_Expanded(it));

  // A drop highlight on another item takes the selection's look away, as in a drag.
  bool selected = it == st->sel && (!st->drop || st->drop == it);
  if (st->iml) {
    int image = selected ? d.selImage : d.image;
    SIZE img = TV_ImageSize(st);
    // The image is centred vertically; a negative index draws nothing.
    if (image >= 0) ImageList_Draw(st->iml, image, hdc, p.icon.left, top + (st->itemHeight - img.cy) / 2, ILD_TRANSPARENT);
  }

  bool enabled = IsWindowEnabled(st->hwnd) != FALSE;
  // The highlight colour needs the focus, except for the drop target.
  bool hilite = it == st->drop || (selected && st->focused);
  // Without focus the selection shows in the button face colour only with TVS_SHOWSELALWAYS.
  bool grey = selected && !hilite && (style & TVS_SHOWSELALWAYS);
  COLORREF text = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  if (hilite) {
    FillRect(hdc, &p.label, GetSysColorBrush(COLOR_HIGHLIGHT));
    text = GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else if (grey) {
    FillRect(hdc, &p.label, GetSysColorBrush(COLOR_BTNFACE));
    text = GetSysColor(COLOR_BTNTEXT);
  }
  SetTextColor(hdc, text);
  RECT tr = p.label;
  tr.left += kLabelPad;
  DrawText(hdc, d.text.c_str(), static_cast<int>(d.text.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  // The focus rectangle marks the caret only while the control has the focus.
  if (selected && st->focused) DrawFocusRect(hdc, &p.label);
}

void TV_Paint(TreeState* st, HDC hdc, const RECT& update) {
  TV_Layout(st);
  FillRect(hdc, &update, GetSysColorBrush(COLOR_WINDOW));
  HGDIOBJ oldFont = SelectControlFont(hdc, st->font);
  SetBkMode(hdc, TRANSPARENT);
  // Only rows that meet the update rectangle: pixels 20 to 60 with 16-pixel rows and top row 0
  // give rows 1 to 3.
  int first = st->topRow + std::max(0, static_cast<int>(update.top) / st->itemHeight);
  int last = st->topRow + std::max(0, static_cast<int>(update.bottom) - 1) / st->itemHeight;
  int widest = st->contentWidth;
  for (int r = first; r <= last && r < static_cast<int>(st->rows.size()); ++r) {
    Item* it = st->rows[static_cast<size_t>(r)];
    TvShown d = TV_Shown(st, it, TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN);
    // A handler that changed the tree also invalidated it, so the rest of this paint is dropped.
    if (st->dead || st->dirty) break;  // the parent changed the tree: a new paint follows
    // Measured with the paint DC, which already holds the control's font.
    if (it->width < 0) it->width = TV_MeasureText(hdc, d.text);
    widest = std::max(widest, TV_ContentRight(st, it));
    TV_PaintRow(st, hdc, it, d);
  }
  RestoreFont(hdc, oldFont);
  // Labels measured during this paint may widen the content, so the horizontal range is widened
  // too.
  if (!st->dead && !st->dirty && widest > st->contentWidth) {
    st->contentWidth = widest;
    TV_UpdateScrollBars(st);
  }
}

// ---------------------------------------------------------------------------
// Keyboard and mouse
// ---------------------------------------------------------------------------

bool TV_PrefixMatch(const std::string& text, const std::string& key) {
  // A case-insensitive comparison of the key's length only.
  return text.size() >= key.size() && strncasecmp(text.c_str(), key.c_str(), key.size()) == 0;
}

// Typing selects the next shown item whose label starts with what was
// typed; the same letter again steps on to the next such item.
void TV_TypeAhead(TreeState* st, char ch) {
  // Control characters such as backspace and enter do not search.
  if (static_cast<unsigned char>(ch) < 0x20) return;
  DWORD now = static_cast<DWORD>(GetMessageTime());
  // Unsigned subtraction stays right when the message time wraps around.
  if (now - st->searchTime > kSearchDelay) st->search.clear();
  st->searchTime = now;
  st->search += ch;
  TV_Layout(st);
  int n = static_cast<int>(st->rows.size());
  if (!n) return;
  // Typing the same letter over, e.g. "aaa", searches for "a" again from the next row instead of
  // for "aaa".
  bool repeat = st->search.size() > 1 && std::all_of(st->search.begin(), st->search.end(), [&](char c) {
                  return strncasecmp(&c, st->search.c_str(), 1) == 0;
                });
  std::string key = repeat ? st->search.substr(0, 1) : st->search;
  int cur = st->sel && TV_Laid(st, st->sel) ? st->sel->row : -1;
  // A new search or a repeat starts after the selection; a longer prefix starts at the selection
  // so it stays when it still matches.
  int start = (st->search.size() == 1 || repeat) ? cur + 1 : std::max(cur, 0);
  for (int k = 0; k < n; ++k) {
    // The search wraps from the last row back to the first.
    Item* it = st->rows[static_cast<size_t>((start + k) % n)];
    std::string text = TV_Shown(st, it, TVIF_TEXT).text;
    if (st->dead || st->dirty) return;
    if (TV_PrefixMatch(text, key)) {
      TV_Select(st, it, TVC_BYKEYBOARD);
      return;
    }
  }
}

void TV_KeyDown(TreeState* st, WPARAM vk, LPARAM flags) {
  NMTVKEYDOWN nm{};
  nm.wVKey = static_cast<WORD>(vk);
  nm.flags = static_cast<UINT>(flags);
  // The parent is told of every key first; its answer does not stop the control's own handling.
  SendNotify(st->hwnd, TVN_KEYDOWN, &nm.hdr);
  if (st->dead) return;
  TV_Layout(st);
  if (st->rows.empty()) return;
  Item* sel = st->sel;
  Item* to = nullptr;
  // With nothing selected, any navigation key selects the first row shown.
  if (!sel) {
    switch (vk) {
      case VK_UP: case VK_DOWN: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
      case VK_LEFT: case VK_RIGHT: case VK_BACK:
        TV_Select(st, st->top, TVC_BYKEYBOARD);
    }
    return;
  }
  int page = std::max(1, TV_PerPage(st) - 1);
  int last = static_cast<int>(st->rows.size()) - 1;
  switch (vk) {
    case VK_UP: to = TV_PrevShown(sel); break;
    case VK_DOWN: to = TV_NextShown(sel); break;
    case VK_HOME: to = st->firstRoot; break;
    case VK_END: to = TV_LastShownIn(st->lastRoot); break;
    case VK_PRIOR:
    case VK_NEXT:
      // A page moves one row less than fits, clamped to the first and last rows.
      if (TV_Laid(st, sel)) to = st->rows[static_cast<size_t>(std::clamp(sel->row + (vk == VK_NEXT ? page : -page), 0, last))];
      break;
    case VK_LEFT:
      // Left closes an open item with children, else moves to the parent.
      if (TV_Expanded(sel) && TV_HasChildren(st, sel)) TV_Expand(st, sel, TVE_COLLAPSE, true);
      else to = sel->parent;
      break;
    case VK_BACK: to = sel->parent; break;
    case VK_RIGHT:
      // Right opens a closed item, and on an open one moves to its first child.
      if (!TV_HasChildren(st, sel)) break;
      if (!TV_Expanded(sel)) TV_Expand(st, sel, TVE_EXPAND, true);
      else to = sel->first;
      break;
    case VK_ADD: TV_Expand(st, sel, TVE_EXPAND, true); break;
    case VK_SUBTRACT: TV_Expand(st, sel, TVE_COLLAPSE, true); break;
    case VK_MULTIPLY: TV_ExpandAll(st, sel); break;
  }
  if (to && !st->dead && TV_Valid(st, to)) TV_Select(st, to, TVC_BYKEYBOARD);
}

void TV_Notify(TreeState* st, UINT code) {
  NMHDR hdr{};
  // An empty header; SendNotify is left to fill in the sender and code.
  SendNotify(st->hwnd, code, &hdr);
}

void TV_ButtonDown(TreeState* st, LPARAM lParam, bool dbl) {
  // Taking the focus sends messages whose handlers may destroy the control.
  if (GetFocus() != st->hwnd) SetFocus(st->hwnd);
  if (st->dead) return;
  TVHITTESTINFO ht{};
  ht.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  Item* it = TV_HitTest(st, &ht);
  if (st->dead) return;
  // A click on a button toggles the item and does not select it.
  if (it && (ht.flags & TVHT_ONITEMBUTTON)) {
    TV_Expand(st, it, TVE_TOGGLE, true);
  } else if (it && (ht.flags & TVHT_ONITEM)) {
    if (dbl) {
      // A double click opens or closes the item unless the parent takes it.
      NMHDR hdr{};
      // A non-zero NM_DBLCLK answer means the parent handled it and the item stays as it is.
      if (!SendNotify(st->hwnd, NM_DBLCLK, &hdr) && !st->dead && TV_Valid(st, it)) TV_Expand(st, it, TVE_TOGGLE, true);
      return;
    }
    TV_Select(st, it, TVC_BYMOUSE);
  }
  // NM_CLICK follows every single click, even one that hit no item.
  if (!dbl && !st->dead) TV_Notify(st, NM_CLICK);
}

// ---------------------------------------------------------------------------
// The window procedure
// ---------------------------------------------------------------------------

LRESULT TV_Handle(TreeState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = st->hwnd;
  switch (msg) {
    case WM_CREATE:
      // Row height and metrics need the window, so they are set up here.
      TV_Metrics(st);
      return 0;
    case WM_DESTROY:
      // Set before deleting so the selection is not moved on the way out.
      st->destroying = true;
      TV_DeleteAll(st);
      return 0;
    case WM_GETDLGCODE:
      // Characters are wanted for type-ahead as well as arrows.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
      // Erasing is skipped because TV_Paint fills the update area itself.
      return 1;
    case WM_PAINT:
      PaintControl(hwnd, [st](HDC hdc, const RECT& rc) { TV_Paint(st, hdc, rc); });
      return 0;
    case WM_SIZE:
    case WM_STYLECHANGED:
      TV_Dirty(st);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETREDRAW: {
      // Once redrawing is turned back on, the layout and painting are redone.
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      if (wParam) TV_Dirty(st);
      return r;
    }
    case WM_SETFONT:
      st->font = reinterpret_cast<HFONT>(wParam);
      TV_Metrics(st);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(st->font);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // TV_PaintRow reads this to choose between the highlight and the grey selection.
      st->focused = msg == WM_SETFOCUS;
      if (st->sel) TV_InvalidateItem(st, st->sel);
      TV_Notify(st, st->focused ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      TV_ButtonDown(st, lParam, msg == WM_LBUTTONDBLCLK);
      return 0;
    case WM_RBUTTONUP: {
      NMHDR hdr{};
      // A non-zero NM_RCLICK answer means the parent handled it; otherwise DefWindowProc does its
      // usual work.
      if (SendNotify(hwnd, NM_RCLICK, &hdr) || st->dead) return 0;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_KEYDOWN:
      TV_KeyDown(st, wParam, lParam);
      return 0;
    case WM_CHAR:
      TV_TypeAhead(st, static_cast<char>(wParam));
      return 0;
    case WM_VSCROLL:
      TV_VScroll(st, LOWORD(wParam));
      return 0;
    case WM_HSCROLL:
      TV_HScroll(st, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      TV_Wheel(st, GET_WHEEL_DELTA_WPARAM(wParam));
      return 0;

    case TVM_INSERTITEMA:
      return reinterpret_cast<LRESULT>(TV_Insert(st, reinterpret_cast<const TVINSERTSTRUCTA*>(lParam)));
    case TVM_DELETEITEM: {
      auto* it = reinterpret_cast<Item*>(lParam);
      // Null or TVI_ROOT deletes every item.
      if (!it || it == TVI_ROOT) {
        TV_DeleteAll(st);
        return TRUE;
      }
      if (!TV_Valid(st, it)) return FALSE;
      TV_DeleteBranch(st, it, false);
      return TRUE;
    }
    case TVM_EXPAND: {
      auto* it = reinterpret_cast<Item*>(lParam);
      // The program's expansions pass byUser false, so the parent is told only the first time.
      return TV_Valid(st, it) && TV_Expand(st, it, static_cast<UINT>(wParam), false);
    }
    case TVM_GETITEMRECT:
      return TV_GetItemRect(st, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
    case TVM_GETCOUNT:
      return static_cast<LRESULT>(st->items.size());
    case TVM_GETINDENT:
      return st->indent;
    case TVM_SETINDENT:
      // At least 1 pixel, so every level still moves right.
      st->indent = std::max(static_cast<int>(wParam), 1);
      TV_Dirty(st);
      return 0;
    case TVM_GETIMAGELIST:
      // Only the normal image list is kept; others are refused with null.
      return wParam == TVSIL_NORMAL ? reinterpret_cast<LRESULT>(st->iml) : 0;
    case TVM_SETIMAGELIST: {
      if (wParam != TVSIL_NORMAL) return 0;
      HIMAGELIST old = st->iml;
      st->iml = reinterpret_cast<HIMAGELIST>(lParam);
      // The image height can change the row height, so metrics and widths are recalculated.
      TV_Metrics(st);
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM:
      return reinterpret_cast<LRESULT>(TV_GetNext(st, static_cast<UINT>(wParam), reinterpret_cast<Item*>(lParam)));
    case TVM_SELECTITEM:
      return TV_SelectItem(st, static_cast<UINT>(wParam), reinterpret_cast<Item*>(lParam));
    case TVM_GETITEMA:
      return TV_GetItem(st, reinterpret_cast<TVITEMA*>(lParam));
    case TVM_SETITEMA:
      return TV_SetItem(st, reinterpret_cast<const TVITEMA*>(lParam));
    case TVM_GETVISIBLECOUNT:
      return TV_PerPage(st);
    case TVM_HITTEST: {
      auto* ht = reinterpret_cast<TVHITTESTINFO*>(lParam);
      return ht ? reinterpret_cast<LRESULT>(TV_HitTest(st, ht)) : 0;
    }
    case TVM_ENSUREVISIBLE: {
      // Non-zero, as on Windows, only when it scrolled without expanding anything.
      auto* it = reinterpret_cast<Item*>(lParam);
      if (!TV_Valid(st, it)) return FALSE;
      TV_Layout(st);
      int top = st->topRow;
      // Checked before, since expanding anything makes the answer FALSE even when the item ends up
      // shown.
      bool closed = !TV_IsShown(it);
      if (!TV_EnsureVisible(st, it) || closed) return FALSE;
      TV_Layout(st);
      // Non-zero only when the top row changed.
      return st->topRow != top;
    }
    case TVM_GETITEMHEIGHT:
      return st->itemHeight;
    case TVM_GETITEMSTATE: {
      auto* it = reinterpret_cast<Item*>(wParam);
      // The item's state masked by the bits asked for in lParam; 0 for an unknown handle.
      return TV_Valid(st, it) ? it->state & static_cast<UINT>(lParam) : 0;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT CALLBACK TreeViewWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DispatchGuarded<TreeState>(hwnd, msg, wParam, lParam, TV_Handle);
}

}  // namespace

namespace bfwin {

// CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to reach TV_ButtonDown.
void RegisterTreeViewClass() { RegisterControlClass(WC_TREEVIEW, TreeViewWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW); }

}  // namespace bfwin
