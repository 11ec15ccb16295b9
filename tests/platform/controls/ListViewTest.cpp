// The list view in report view: items and sub-items, the notifications of
// state changes, mouse and keyboard selection as Windows makes it, sorting
// with the program's comparison, display callbacks, scrolling, hit tests,
// the header's columns and the picture it paints.

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "NotifyTest.h"
#include "win/dialog_hooks.h"
#include "win/gdi_surface.h"
#include "win/restemplate.h"
#include "win/sync.h"
#include "win/user_input.h"
#include "win/user_surface.h"

namespace ctltest {
namespace {

// Fixture for the report-view tests. The field lv holds the list that the last MakeList created.
// Each test builds its list through MakeList, so row i always has the text "Item i", lParam 10 * i
// and size "i KB". The expected values below lean on that, for example lParam 20 for row 2.
class ListViewTest : public NotifyTest {
protected:
  // A report list view with the columns "Name" (100, left) and "Size"
  // (80, right), and `rows` items "Item <i>" with lParam 10 * i and the
  // size "<i> KB".
  HWND MakeList(int rows = 10, DWORD style = LVS_REPORT | LVS_SHOWSELALWAYS, DWORD ex = LVS_EX_FULLROWSELECT) {
    // The list is 300 by 200 at (10, 10) in the parent. Pixel and hit-test checks later assume the
    // column edges at 100 and 180 inside this client area.
    lv = Make(WC_LISTVIEW, "", style, 10, 10, 300, 200);
    SendMessage(lv, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    ListView_SetExtendedListViewStyle(lv, ex);
    AddColumn(0, "Name", 100, LVCFMT_LEFT);
    AddColumn(1, "Size", 80, LVCFMT_RIGHT);
    for (int i = 0; i < rows; ++i) AddRow(("Item " + std::to_string(i)).c_str(), 10 * i, std::to_string(i) + " KB");
    UpdateWindow(parent);
    Pump();
    // The result is dropped, as the tests do elsewhere, so insert and creation notifications do
    // not reach a test's first Notes() check.
    Notes();
    Take();
    return lv;
  }
  void AddColumn(int at, const char* title, int width, int fmt) {
    LVCOLUMN col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.pszText = const_cast<char*>(title);
    col.cx = width;
    col.fmt = fmt;
    ListView_InsertColumn(lv, at, &col);
  }
  // The default index 1 << 30 lies past any row count, so the list appends the row. AddRow returns
  // the index the list chose, which can differ from `at`. The size is set as sub-item 1 only when
  // it is non-empty, so "" leaves that cell blank.
  int AddRow(const char* text, LPARAM lParam, const std::string& size = "", int at = 1 << 30) {
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = at;
    item.pszText = const_cast<char*>(text);
    item.lParam = lParam;
    int i = ListView_InsertItem(lv, &item);
    if (!size.empty()) ListView_SetItemText(lv, i, 1, const_cast<char*>(size.c_str()));
    return i;
  }
  // The buffer of 256 bytes caps what is read back. A missing item or sub-item yields "", because
  // the buffer starts empty.
  std::string Text(int i, int sub = 0) {
    char buf[256] = "";
    ListView_GetItemText(lv, i, sub, buf, sizeof buf);
    return buf;
  }
  // The code is passed straight to ListView_GetItemRect. LVIR_BOUNDS gives the whole row, while
  // LVIR_LABEL and LVIR_ICON give the parts the pixel checks use.
  RECT ItemRect(int i, int code = LVIR_BOUNDS) {
    RECT rc{};
    ListView_GetItemRect(lv, i, &rc, code);
    return rc;
  }
  // A point in column `col` of row i.
  POINT RowPoint(int i, int col = 0) {
    RECT rc = ItemRect(i);
    // Column 0 spans x 0..100 and column 1 spans 100..180. With rc.left 0, column 0 yields x 50,
    // and any other column yields 140, the middle of "Size".
    int x = col == 0 ? rc.left + 50 : rc.left + 100 + 40;
    return POINT{x, (rc.top + rc.bottom) / 2};
  }
  // Separate clicks, never taken for a double click.
  void ClickRow(int i, std::vector<int> mods = {}, int col = 0) {
    // A negative row clicks at (50, 190) in client coordinates, the spot the tests use for empty
    // space below the rows.
    POINT pt = i >= 0 ? RowPoint(i, col) : POINT{50, 190};
    ClickWith(lv, pt.x, pt.y, mods, NextTime());
  }
  // Each call advances the stored clock by twice the double-click time. Two clicks timed by
  // successive calls therefore never pair into a double click.
  DWORD NextTime() { return m_time += 2 * GetDoubleClickTime(); }
  std::vector<int> Selected() {
    std::vector<int> out;
    // Walks the selected items in index order, starting after -1.
    for (int i = ListView_GetNextItem(lv, -1, LVNI_SELECTED); i >= 0; i = ListView_GetNextItem(lv, i, LVNI_SELECTED))
      out.push_back(i);
    // Cross-checks the walk against the list's own selected count, so a mismatch between the two
    // fails every test that reads the selection.
    EXPECT_EQ(out.size(), ListView_GetSelectedCount(lv));
    return out;
  }
  int Focused() { return ListView_GetNextItem(lv, -1, LVNI_FOCUSED); }
  // The distance between the tops of rows 0 and 1. This needs at least two rows.
  int RowHeight() { return ItemRect(1).top - ItemRect(0).top; }

  HWND lv = nullptr;

private:
  // The clock starts at the real tick count, and only NextTime moves it forward.
  DWORD m_time = GetTickCount();
};

// --- items -----------------------------------------------------------------

TEST_F(ListViewTest, ItemsAndSubItemsAreStoredAndReadBack) {
  // Starts with no rows so the returned insert indexes are easy to predict.
  MakeList(0);
  EXPECT_EQ(0, AddRow("first", 7, "1 KB"));
  // Inserting at 0 pushes "first" down to index 1.
  EXPECT_EQ(0, AddRow("before", 8, "", 0));
  // Index 99 is past the end, so the row lands at index 2, the count at that moment.
  EXPECT_EQ(2, AddRow("last", 9, "3 KB", 99));
  std::vector<Note> inserted = Notes({LVN_INSERTITEM});
  ASSERT_EQ(3u, inserted.size());
  // The three LVN_INSERTITEM notes tell the indexes actually used (0, 0, 2), not the ones that
  // were asked for.
  EXPECT_EQ(0, inserted[1].item);
  EXPECT_EQ(2, inserted[2].item);
  EXPECT_EQ(9, inserted[2].lParam);

  EXPECT_EQ(3, ListView_GetItemCount(lv));
  EXPECT_EQ("before", Text(0));
  EXPECT_EQ("first", Text(1));
  EXPECT_EQ("1 KB", Text(1, 1));
  EXPECT_EQ("", Text(0, 1));
  LVITEM item{};
  item.mask = LVIF_PARAM | LVIF_IMAGE;
  item.iItem = 2;
  ASSERT_TRUE(ListView_GetItem(lv, &item));
  EXPECT_EQ(9, item.lParam);
  // No image was ever set, so the stored image index reads back as 0.
  EXPECT_EQ(0, item.iImage);
  // A short buffer gets as much as fits.
  char small[4];
  ListView_GetItemText(lv, 1, 0, small, sizeof small);
  // With 4 bytes, three characters are copied and the last byte holds the terminator.
  EXPECT_STREQ("fir", small);
  item.iItem = 3;
  // Only rows 0..2 exist, so index 3 is refused.
  EXPECT_FALSE(ListView_GetItem(lv, &item));
  item.iItem = 0;
  item.iSubItem = 2;  // no such column
  EXPECT_FALSE(ListView_GetItem(lv, &item));
  LVITEM sub{};
  sub.mask = LVIF_TEXT;
  sub.iItem = 0;
  sub.iSubItem = 1;
  // An item can't be created through a sub-item, so the insert fails with -1.
  EXPECT_EQ(-1, ListView_InsertItem(lv, &sub));
}

TEST_F(ListViewTest, StateChangesAreAskedThenTold) {
  MakeList();
  ListView_SetItemState(lv, 2, LVIS_SELECTED, LVIS_SELECTED);
  std::vector<Note> n = Notes();
  // Exactly one LVN_ITEMCHANGING and one LVN_ITEMCHANGED, with matching contents, as the loop
  // checks.
  ASSERT_EQ(2u, n.size());
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(k == 0 ? LVN_ITEMCHANGING : LVN_ITEMCHANGED, n[static_cast<size_t>(k)].code);
    EXPECT_EQ(2, n[static_cast<size_t>(k)].item);
    EXPECT_EQ(0u, n[static_cast<size_t>(k)].oldState);
    EXPECT_EQ(static_cast<UINT>(LVIS_SELECTED), n[static_cast<size_t>(k)].newState);
    EXPECT_EQ(static_cast<UINT>(LVIF_STATE), n[static_cast<size_t>(k)].changed);
    // Row 2 carries lParam 20, which is 10 * 2.
    EXPECT_EQ(20, n[static_cast<size_t>(k)].lParam);
  }
  // Setting what is already there says nothing.
  ListView_SetItemState(lv, 2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_TRUE(Notes().empty());

  // The parent may refuse.
  AnswerWith([](NMHDR* hdr, LRESULT* r) {
    *r = hdr->code == LVN_ITEMCHANGING;
    return true;
  });
  ListView_SetItemState(lv, 3, LVIS_SELECTED, LVIS_SELECTED);
  // After the veto, no LVN_ITEMCHANGED follows, and row 3 stays unselected.
  EXPECT_EQ(std::vector<UINT>{LVN_ITEMCHANGING}, Codes());
  EXPECT_EQ(std::vector<int>{2}, Selected());
  AnswerWith(nullptr);

  // Text and lParam changes of the item itself are told too.
  LVITEM item{};
  item.mask = LVIF_PARAM;
  item.iItem = 4;
  item.lParam = 99;
  ListView_SetItem(lv, &item);
  // Only the LVN_ITEMCHANGED notes are kept. The note's mask says lParam changed, and it carries
  // the new value.
  n = Notes({LVN_ITEMCHANGED});
  ASSERT_EQ(1u, n.size());
  EXPECT_EQ(static_cast<UINT>(LVIF_PARAM), n[0].changed);
  EXPECT_EQ(99, n[0].lParam);
}

TEST_F(ListViewTest, FocusMovesOffTheItemThatHadIt) {
  MakeList();
  ListView_SetItemState(lv, 2, LVIS_FOCUSED, LVIS_FOCUSED);
  Notes();
  ListView_SetItemState(lv, 4, LVIS_FOCUSED, LVIS_FOCUSED);
  std::vector<Note> n = Notes();
  std::vector<std::pair<UINT, int>> got;
  for (const Note& x : n) got.push_back({x.code, x.item});
  std::vector<std::pair<UINT, int>> expected = {
      {LVN_ITEMCHANGING, 4}, {LVN_ITEMCHANGING, 2}, {LVN_ITEMCHANGED, 2}, {LVN_ITEMCHANGED, 4}};
  EXPECT_EQ(expected, got);
  EXPECT_EQ(4, Focused());
  EXPECT_EQ(0u, ListView_GetItemState(lv, 2, LVIS_FOCUSED));
  // Every item at once: selection yes, focus never.
  ListView_SetItemState(lv, -1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // Index -1 applies the state to every row. The count reaches 10 because no row was selected
  // before.
  EXPECT_EQ(10u, ListView_GetSelectedCount(lv));
  EXPECT_EQ(4, Focused());
  // One LVN_ITEMCHANGED per row for the selection. The focus part of the mask is ignored, so row 4
  // keeps it.
  EXPECT_EQ(10u, Notes({LVN_ITEMCHANGED}).size());
}

TEST_F(ListViewTest, SingleSelectionListKeepsOneSelected) {
  MakeList(10, LVS_REPORT | LVS_SINGLESEL);
  ListView_SetItemState(lv, 1, LVIS_SELECTED, LVIS_SELECTED);
  // Selecting row 5 deselects row 1.
  ListView_SetItemState(lv, 5, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(std::vector<int>{5}, Selected());
  // Selecting all under LVS_SINGLESEL changes nothing.
  ListView_SetItemState(lv, -1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(std::vector<int>{5}, Selected());
  ClickRow(2);
  // Shift does not extend a range in a single-selection list. Row 7 is selected alone.
  ClickRow(7, {VK_SHIFT});
  EXPECT_EQ(std::vector<int>{7}, Selected());
}

// --- mouse -----------------------------------------------------------------

TEST_F(ListViewTest, ClickSelectsTheItemAloneWithTheseNotifications) {
  MakeList();
  ClickRow(1);
  // The first click's notes are dropped, so only the second click's sequence is compared.
  Notes();
  ClickRow(3);
  std::vector<Note> n = Notes();
  struct Row {
    UINT code;
    int item;
    UINT oldState, newState;
  };
  const UINT SF = LVIS_SELECTED | LVIS_FOCUSED;
  // Row 1 first loses its selection while keeping focus. Row 3 is asked. Row 1 is then asked and
  // told that focus left. Row 3 is told last, and NM_CLICK closes the sequence.
  std::vector<Row> expected = {
      {LVN_ITEMCHANGING, 1, SF, LVIS_FOCUSED}, {LVN_ITEMCHANGED, 1, SF, LVIS_FOCUSED},
      {LVN_ITEMCHANGING, 3, 0, SF},            {LVN_ITEMCHANGING, 1, LVIS_FOCUSED, 0},
      {LVN_ITEMCHANGED, 1, LVIS_FOCUSED, 0},   {LVN_ITEMCHANGED, 3, 0, SF},
      {NM_CLICK, 3, 0, 0},
  };
  // On a count mismatch, lists the codes and items received to make the failure readable.
  ASSERT_EQ(expected.size(), n.size()) << [&] {
    std::string s;
    for (const Note& x : n) s += CodeName(x.code) + " " + std::to_string(x.item) + "\n";
    return s;
  }();
  for (size_t k = 0; k < n.size(); ++k) {
    EXPECT_EQ(CodeName(expected[k].code), CodeName(n[k].code)) << k;
    EXPECT_EQ(expected[k].item, n[k].item) << k;
    // NM_CLICK notes carry no state, so only their code and item are compared.
    if (n[k].code != NM_CLICK) {
      EXPECT_EQ(expected[k].oldState, n[k].oldState) << k;
      EXPECT_EQ(expected[k].newState, n[k].newState) << k;
    }
  }
  POINT pt = RowPoint(3);
  // NM_CLICK reports the click point in list client coordinates, the same point RowPoint produced.
  EXPECT_EQ(pt.x, n.back().pt.x);
  EXPECT_EQ(pt.y, n.back().pt.y);
}

TEST_F(ListViewTest, ClicksWithModifierKeysSelectAsWindowsDoes) {
  struct Click {
    int row;  // -1: below the last row
    std::vector<int> mods;
  };
  struct Case {
    const char* name;
    std::vector<Click> clicks;
    std::vector<int> selected;
    int focus;
  };
  // Each case starts from a fresh ten-row list. In "shift again from the same mark", the anchor
  // stays at row 1, so the second shift-click gives 0..1 rather than extending from 4.
  const Case cases[] = {
      {"plain", {{1, {}}, {3, {}}}, {3}, 3},
      {"ctrl adds", {{1, {}}, {3, {VK_CONTROL}}}, {1, 3}, 3},
      {"ctrl takes away", {{1, {}}, {3, {VK_CONTROL}}, {1, {VK_CONTROL}}}, {3}, 1},
      {"shift from the mark", {{1, {}}, {4, {VK_SHIFT}}}, {1, 2, 3, 4}, 4},
      {"shift again from the same mark", {{1, {}}, {4, {VK_SHIFT}}, {0, {VK_SHIFT}}}, {0, 1}, 0},
      {"ctrl shift adds a range", {{6, {}}, {1, {VK_CONTROL}}, {3, {VK_CONTROL, VK_SHIFT}}}, {1, 2, 3, 6}, 3},
      {"plain click in a selection", {{1, {}}, {3, {VK_SHIFT}}, {2, {}}}, {2}, 2},
      {"empty space clears", {{1, {}}, {3, {VK_CONTROL}}, {-1, {}}}, {}, 3},
      {"sub-item column of a full row", {{1, {}}, {5, {}}}, {5}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeList();
    // Only the case whose name begins with "sub-item" clicks in column 1. This checks that
    // full-row select takes hits there.
    for (const Click& k : c.clicks) ClickRow(k.row, k.mods, std::string(c.name).find("sub-item") == 0 ? 1 : 0);
    EXPECT_EQ(c.selected, Selected());
    EXPECT_EQ(c.focus, Focused());
    // Destroys the list so the next case's MakeList starts clean and replaces lv.
    DestroyWindow(lv);
  }
}

TEST_F(ListViewTest, WithoutFullRowSelectOnlyTheFirstColumnSelects) {
  // Extended style 0 drops LVS_EX_FULLROWSELECT.
  MakeList(10, LVS_REPORT, 0);
  ClickRow(2);
  ClickRow(5, {}, 1);
  EXPECT_EQ(std::vector<int>{}, Selected());
  std::vector<Note> clicks = Notes({NM_CLICK});
  ASSERT_EQ(2u, clicks.size());
  // NM_CLICK still names the row and column under the pointer.
  EXPECT_EQ(5, clicks[1].item);
  // The second click, made in column 1, is reported with item 5 and sub-item 1 even though nothing
  // was selected.
  EXPECT_EQ(1, clicks[1].sub);
}

TEST_F(ListViewTest, PressOnASelectionOfSeveralNarrowsItOnlyAtRelease) {
  MakeList();
  ClickRow(1);
  ClickRow(3, {VK_SHIFT});
  POINT pt = RowPoint(2);
  // Only the press is sent. Focus moves to row 2 at once, but the three-row selection survives
  // until the release below.
  SendMessage(lv, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
  EXPECT_EQ((std::vector<int>{1, 2, 3}), Selected());
  EXPECT_EQ(2, Focused());
  SendMessage(lv, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
  EXPECT_EQ(std::vector<int>{2}, Selected());
}

TEST_F(ListViewTest, DraggingAnItemBeginsADragInsteadOfAClick) {
  MakeList();
  struct Case {
    UINT down, move, up;
    WPARAM keys;
    UINT begin;
  };
  for (Case c : {Case{WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, MK_LBUTTON, LVN_BEGINDRAG},
                 Case{WM_RBUTTONDOWN, WM_MOUSEMOVE, WM_RBUTTONUP, MK_RBUTTON, LVN_BEGINRDRAG}}) {
    SCOPED_TRACE(CodeName(c.begin));
    POINT pt = RowPoint(4);
    // The same drag gesture runs once with the left button and once with the right. Each run must
    // give one begin-drag note and no click.
    SendMessage(lv, c.down, c.keys, MAKELPARAM(pt.x, pt.y));
    // Within the drag distance nothing starts.
    SendMessage(lv, c.move, c.keys, MAKELPARAM(pt.x + 1, pt.y + 1));
    // This second move, 20 by 30 pixels away, is far enough to start the drag.
    SendMessage(lv, c.move, c.keys, MAKELPARAM(pt.x + 20, pt.y + 30));
    SendMessage(lv, c.up, 0, MAKELPARAM(pt.x + 20, pt.y + 30));
    // Begin-drag, click and right-click notes are all gathered, so the single result proves that
    // no click was reported as well.
    std::vector<Note> n = Notes({c.begin, NM_CLICK, NM_RCLICK});
    ASSERT_EQ(1u, n.size());
    EXPECT_EQ(c.begin, n[0].code);
    EXPECT_EQ(4, n[0].item);
    EXPECT_EQ(40, n[0].lParam);
    // The drag note carries the press point, not the point where the movement crossed the
    // threshold.
    EXPECT_EQ(pt.x, n[0].pt.x);
    EXPECT_EQ(pt.y, n[0].pt.y);
    EXPECT_EQ(0, contextMenus);
  }
}

TEST_F(ListViewTest, DoubleClickTellsTheItemAndColumn) {
  MakeList();
  POINT pt = RowPoint(2, 1);
  DWORD t = NextTime();
  // The two clicks are 10 ms apart at the same spot, inside the double-click time, so the second
  // counts as a double click.
  Click(lv, pt.x, pt.y, t);
  Click(lv, pt.x, pt.y, t + 10);
  Pump();
  std::vector<Note> n = Notes({NM_CLICK, NM_DBLCLK});
  ASSERT_EQ(2u, n.size());
  EXPECT_EQ(static_cast<UINT>(NM_CLICK), n[0].code);
  EXPECT_EQ(static_cast<UINT>(NM_DBLCLK), n[1].code);
  EXPECT_EQ(2, n[1].item);
  // The double click sits at x 140, in the "Size" column, so sub-item 1 is reported.
  EXPECT_EQ(1, n[1].sub);
}

TEST_F(ListViewTest, RightClickSelectsThenAsksForTheContextMenu) {
  MakeList();
  ClickRow(1);
  // Rows 1 and 2 are selected before the right clicks.
  ClickRow(2, {VK_CONTROL});
  Notes();
  // In the selection: the selection stays.
  POINT pt = RowPoint(2);
  SendMessage(lv, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
  SendMessage(lv, WM_RBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
  EXPECT_EQ((std::vector<int>{1, 2}), Selected());
  // A right click reports NM_RCLICK and never NM_CLICK.
  EXPECT_EQ(std::vector<UINT>{NM_RCLICK}, Codes({NM_RCLICK, NM_CLICK}));
  // NM_RCLICK was not answered, so one context menu request followed.
  EXPECT_EQ(1, contextMenus);
  // Outside it: that item alone. A TRUE answer to NM_RCLICK keeps the menu away.
  AnswerWith([](NMHDR* hdr, LRESULT* r) {
    *r = hdr->code == NM_RCLICK;
    return true;
  });
  pt = RowPoint(6);
  SendMessage(lv, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
  SendMessage(lv, WM_RBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
  EXPECT_EQ(std::vector<int>{6}, Selected());
  // The count is unchanged, so the TRUE answer kept the second menu away, even though row 6 was
  // selected alone.
  EXPECT_EQ(1, contextMenus);
}

TEST_F(ListViewTest, ParentMayDestroyTheListWhileItIsClicked) {
  MakeList();
  AnswerWith([this](NMHDR* hdr, LRESULT*) {
    // Destroys the list from inside the NM_CLICK handler. The click handling must then finish
    // without touching the dead window.
    if (hdr->code == NM_CLICK) DestroyWindow(lv);
    return false;
  });
  ClickRow(2);
  EXPECT_FALSE(IsWindow(lv));
  MakeList();
  AnswerWith([this](NMHDR* hdr, LRESULT*) {
    // Same check, this time destroying the list during the selection change that the click starts.
    if (hdr->code == LVN_ITEMCHANGED) DestroyWindow(lv);
    return false;
  });
  ClickRow(4);
  EXPECT_FALSE(IsWindow(lv));
}

TEST_F(ListViewTest, SelectionGreysWithoutTheFocusOnlyWhenShownAlways) {
  // The first pass hides the selection without focus, and the second passes LVS_SHOWSELALWAYS.
  for (DWORD always : {0ul, static_cast<unsigned long>(LVS_SHOWSELALWAYS)}) {
    SCOPED_TRACE(always ? "shown always" : "hidden");
    MakeList(5, LVS_REPORT | always);
    ClickRow(1);
    EXPECT_EQ(std::vector<UINT>{NM_SETFOCUS}, Codes({NM_SETFOCUS, NM_KILLFOCUS}));
    RECT label = ItemRect(1, LVIR_LABEL);
    // The pixel just inside the right end of row 1's label. It is the highlight color while the
    // list has focus.
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), PixelOf(lv, label.right - 2, label.top + 1));
    SetFocus(parent);
    EXPECT_EQ(std::vector<UINT>{NM_KILLFOCUS}, Codes({NM_SETFOCUS, NM_KILLFOCUS}));
    // After focus leaves, that pixel turns COLOR_BTNFACE under LVS_SHOWSELALWAYS, or COLOR_WINDOW
    // without it.
    EXPECT_EQ(GetSysColor(always ? COLOR_BTNFACE : COLOR_WINDOW), PixelOf(lv, label.right - 2, label.top + 1));
    DestroyWindow(lv);
  }
}

// --- keyboard --------------------------------------------------------------

TEST_F(ListViewTest, KeysMoveFocusAndSelectionAsWindowsDoes) {
  struct Press {
    int vk;
    std::vector<int> mods;
  };
  struct Case {
    const char* name;
    std::vector<Press> keys;
    std::vector<int> selected;
    int focus;
  };
  // Each case starts from a click on row 2, which selects and focuses that row and sets the anchor
  // there. For example, "shift turns back" goes down to 3 and then up twice to 1, leaving rows
  // 1..2 selected.
  const Case cases[] = {
      {"down", {{VK_DOWN, {}}}, {3}, 3},
      {"up", {{VK_UP, {}}}, {1}, 1},
      {"home", {{VK_HOME, {}}}, {0}, 0},
      {"end", {{VK_END, {}}}, {9}, 9},
      {"shift extends", {{VK_DOWN, {VK_SHIFT}}, {VK_DOWN, {VK_SHIFT}}}, {2, 3, 4}, 4},
      {"shift turns back", {{VK_DOWN, {VK_SHIFT}}, {VK_UP, {VK_SHIFT}}, {VK_UP, {VK_SHIFT}}}, {1, 2}, 1},
      {"ctrl moves the focus only", {{VK_DOWN, {VK_CONTROL}}, {VK_DOWN, {VK_CONTROL}}}, {2}, 4},
      {"ctrl space adds", {{VK_DOWN, {VK_CONTROL}}, {VK_SPACE, {VK_CONTROL}}}, {2, 3}, 3},
      {"space selects the focused alone", {{VK_DOWN, {VK_CONTROL}}, {VK_SPACE, {}}}, {3}, 3},
      {"up at the top stays", {{VK_HOME, {}}, {VK_UP, {}}}, {0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeList();
    // Every case starts from this same click on row 2.
    ClickRow(2);
    for (const Press& p : c.keys) KeyWith(p.vk, p.mods);
    EXPECT_EQ(c.selected, Selected());
    EXPECT_EQ(c.focus, Focused());
    DestroyWindow(lv);
  }
}

TEST_F(ListViewTest, KeyDownIsToldFirstAndEnterIsReturn) {
  MakeList();
  ClickRow(2);
  Notes();
  KeyWith(VK_DOWN);
  std::vector<Note> n = Notes();
  ASSERT_FALSE(n.empty());
  // LVN_KEYDOWN comes first, ahead of the selection notes that the arrow key causes.
  EXPECT_EQ(static_cast<UINT>(LVN_KEYDOWN), n[0].code);
  EXPECT_EQ(VK_DOWN, n[0].vkey);
  // Sent directly, bypassing KeyWith. Enter gives LVN_KEYDOWN followed by NM_RETURN.
  SendMessage(lv, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ((std::vector<UINT>{LVN_KEYDOWN, NM_RETURN}), Codes());
  // The list asks for arrows and characters but not for all keys, so Tab and Enter stay with the
  // dialog manager.
  EXPECT_EQ(DLGC_WANTARROWS | DLGC_WANTCHARS, SendMessage(lv, WM_GETDLGCODE, 0, 0));
}

TEST_F(ListViewTest, PageKeysGoToTheEdgeOfThePageThenAPageFurther) {
  MakeList(100);
  // The number of whole rows that fit, measured on this list. At least 4 are needed so the page
  // steps differ from plain arrows.
  int per = ListView_GetCountPerPage(lv);
  ASSERT_GT(per, 3);
  ClickRow(0);
  KeyWith(VK_NEXT);
  // The first Page Down stops at the page's last row without scrolling. With per = 10, that is row
  // 9 with the top still at 0.
  EXPECT_EQ(per - 1, Focused());
  EXPECT_EQ(0, ListView_GetTopIndex(lv));
  KeyWith(VK_NEXT);
  // The second goes one more page, to 2 * per - 2 (18 when per = 10), and scrolls so that row sits
  // at the bottom, with the top at per - 1.
  EXPECT_EQ(2 * per - 2, Focused());
  EXPECT_EQ(per - 1, ListView_GetTopIndex(lv));
  KeyWith(VK_PRIOR);
  // Page Up goes back to the page's top row, per - 1.
  EXPECT_EQ(per - 1, Focused());
  KeyWith(VK_END);
  EXPECT_EQ(99, Focused());
  // End scrolls as little as possible, leaving the last row at the bottom. With 100 rows and per =
  // 10, the top is 90.
  EXPECT_EQ(100 - per, ListView_GetTopIndex(lv));
}

TEST_F(ListViewTest, TypingFindsItemsByTheirFirstLetters) {
  MakeList(0);
  // The rows are apple(0), Banana(1), blueberry(2), cherry(3) and bean(4).
  for (const char* t : {"apple", "Banana", "blueberry", "cherry", "bean"}) AddRow(t, 0);
  ClickRow(0);
  // One letter again and again steps through the items it begins.
  for (int expected : {1, 2, 4, 1}) {
    bfwin::InjectText("b");
    Pump();
    EXPECT_EQ(expected, Focused());
  }
  // Selection follows the typed-to item, so only row 1 remains selected.
  EXPECT_EQ(std::vector<int>{1}, Selected());
  // After a pause a new search begins; letters typed together make one.
  Sleep(1200);
  bfwin::InjectText("bl");
  Pump();
  EXPECT_EQ(2, Focused());
  // The search string grows to "blx", which matches nothing, so focus stays put.
  bfwin::InjectText("x");  // "blx" finds nothing: the focus stays
  Pump();
  EXPECT_EQ(2, Focused());
}

// --- sorting ---------------------------------------------------------------

int CALLBACK ByLParamDescending(LPARAM a, LPARAM b, LPARAM) { return a < b ? 1 : a > b ? -1 : 0; }

// The list whose texts the comparisons read. It must be set before each ListView_SortItems that
// uses them.
HWND g_sorted = nullptr;
// Reset before a sort, then counted by ByTextOfRowNumber.
int g_compares = 0;

// The program's way: each row's lParam is its row number before the sort,
// and the comparison reads the rows' texts by that number.
int CALLBACK ByTextOfRowNumber(LPARAM a, LPARAM b, LPARAM column) {
  // The third argument is the sort's lParamSort, used here as the column to compare.
  ++g_compares;
  char ta[64] = "", tb[64] = "";
  // Each lParam is used as a row index. The right text is read only while the list still holds its
  // rows in their pre-sort positions during the comparisons.
  ListView_GetItemText(g_sorted, static_cast<int>(a), static_cast<int>(column), ta, sizeof ta);
  ListView_GetItemText(g_sorted, static_cast<int>(b), static_cast<int>(column), tb, sizeof tb);
  return strcmp(ta, tb);
}

TEST_F(ListViewTest, SortOrdersByTheProgramsComparisonOfLParams) {
  MakeList();
  ClickRow(3);
  ASSERT_TRUE(ListView_SortItems(lv, ByLParamDescending, 0));
  for (int i = 0; i < 10; ++i) EXPECT_EQ("Item " + std::to_string(9 - i), Text(i)) << i;
  // Focus and selection stay with their item.
  EXPECT_EQ(6, Focused());
  EXPECT_EQ(std::vector<int>{6}, Selected());
  // The selection mark moved with the item too.
  EXPECT_EQ(6, SendMessage(lv, LVM_GETSELECTIONMARK, 0, 0));
  // A null comparison fails the sort.
  EXPECT_FALSE(ListView_SortItems(lv, nullptr, 0));
}

TEST_F(ListViewTest, ComparisonMayReadRowsByTheirNumberBeforeTheSort) {
  MakeList(0);
  const int n = 1000;
  for (int i = 0; i < n; ++i) {
    char text[16];
    // Because 7919 shares no factor with 1000, i * 7919 % 1000 visits each of 0..999 exactly once.
    // That gives every text "0000".."0999" once, in shuffled order, while each row's lParam is its
    // insert index.
    snprintf(text, sizeof text, "%04d", (i * 7919) % n);
    // The lParam is the row number before the sort, as ByTextOfRowNumber expects.
    AddRow(text, i);
  }
  g_sorted = lv;
  g_compares = 0;
  ASSERT_TRUE(ListView_SortItems(lv, ByTextOfRowNumber, 0));
  for (int i = 0; i < n; ++i) {
    char want[16];
    snprintf(want, sizeof want, "%04d", i);
    ASSERT_EQ(want, Text(i)) << i;
  }
  // A merge sort's bound: n log2 n comparisons at most.
  EXPECT_LE(g_compares, static_cast<int>(n * std::ceil(std::log2(n))));
}

// Summary rows (text starting with '#') compare equal with everything, as
// the CRC lists' header and total rows do.
int CALLBACK SummaryRowsStay(LPARAM a, LPARAM b, LPARAM) {
  char ta[64] = "", tb[64] = "";
  ListView_GetItemText(g_sorted, static_cast<int>(a), 0, ta, sizeof ta);
  ListView_GetItemText(g_sorted, static_cast<int>(b), 0, tb, sizeof tb);
  // Any pair involving a row that starts with '#' compares equal.
  if (ta[0] == '#' || tb[0] == '#') return 0;
  return strcmp(ta, tb);
}

TEST_F(ListViewTest, RowsEqualToEverythingKeepTheirPlaces) {
  MakeList(0);
  const char* rows[] = {"#head", "d", "b", "e", "a", "c", "#close", "#total"};
  for (int i = 0; i < 8; ++i) AddRow(rows[i], i);
  g_sorted = lv;
  // The comparison reads texts by row number, so g_sorted must name this list.
  ASSERT_TRUE(ListView_SortItems(lv, SummaryRowsStay, 0));
  // The three '#' rows end at 0, 6 and 7, where they started, and the letters between them come
  // out sorted.
  const char* expected[] = {"#head", "a", "b", "c", "d", "e", "#close", "#total"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(expected[i], Text(i)) << i;
}

// --- callbacks and painting ------------------------------------------------

TEST_F(ListViewTest, CallbackTextsAndImagesComeFromTheParent) {
  MakeList(0);
  AnswerWith([](NMHDR* hdr, LRESULT*) {
    if (hdr->code != LVN_GETDISPINFO) return false;
    auto* di = reinterpret_cast<NMLVDISPINFO*>(hdr);
    // Static so the pointer handed back in pszText stays valid after the handler returns.
    static std::string text;
    text = "row " + std::to_string(di->item.iItem) + " col " + std::to_string(di->item.iSubItem);
    if (di->item.mask & LVIF_TEXT) di->item.pszText = const_cast<char*>(text.c_str());
    if (di->item.mask & LVIF_IMAGE) di->item.iImage = 5;
    // Returning false leaves the note recorded and the answer at its default. The list reads the
    // filled-in item fields itself.
    return false;
  });
  for (int i = 0; i < 500; ++i) {
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = i;
    // Text and image are both marked as callbacks, so the list stores neither and must ask the
    // parent.
    item.pszText = LPSTR_TEXTCALLBACK;
    item.iImage = I_IMAGECALLBACK;
    ListView_InsertItem(lv, &item);
    ListView_SetItemText(lv, i, 1, LPSTR_TEXTCALLBACK);
  }
  // Drops the notes of the 500 inserts and text sets, keeping only what the reads below cause.
  Notes();
  EXPECT_EQ("row 7 col 1", Text(7, 1));
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = 3;
  ASSERT_TRUE(ListView_GetItem(lv, &item));
  EXPECT_EQ(5, item.iImage);
  std::vector<Note> asked = Notes({LVN_GETDISPINFO});
  // Exactly one ask for the sub-item text and one for the image. Storing callbacks did not cause
  // any extra asks.
  ASSERT_EQ(2u, asked.size());
  EXPECT_EQ(7, asked[0].item);
  EXPECT_EQ(1, asked[0].sub);

  // Painting asks only for the rows that show.
  ListView_EnsureVisible(lv, 250, FALSE);
  InvalidateRect(lv, nullptr, TRUE);
  UpdateWindow(lv);
  asked = Notes({LVN_GETDISPINFO});
  int per = ListView_GetCountPerPage(lv);
  // At least one ask per visible row.
  EXPECT_GE(asked.size(), static_cast<size_t>(per));
  // No more than two asks (one per column) for each visible row plus a partial one. With per = 10,
  // that is at most 22 asks out of 500 rows.
  EXPECT_LE(asked.size(), static_cast<size_t>(2 * (per + 1)));
  for (const Note& a : asked) {
    EXPECT_GE(a.item, ListView_GetTopIndex(lv));
    // Every asked row lies in the shown window, from the top index through one partial row below.
    EXPECT_LE(a.item, ListView_GetTopIndex(lv) + per);
  }
}

// --- deleting --------------------------------------------------------------

TEST_F(ListViewTest, DeletingTellsEachItemAndMovesTheFocusOn) {
  MakeList(5);
  // Row 2 is focused and selected before the delete.
  ClickRow(2);
  Notes();
  ASSERT_TRUE(ListView_DeleteItem(lv, 2));
  std::vector<Note> n = Notes();
  ASSERT_EQ(1u, n.size());
  EXPECT_EQ(static_cast<UINT>(LVN_DELETEITEM), n[0].code);
  // The deleted row's own lParam, 10 * 2, reaches the parent in the delete note.
  EXPECT_EQ(20, n[0].lParam);
  EXPECT_EQ("Item 3", Text(2));
  // Focus stays at index 2, which now holds "Item 3". The selection does not move with it.
  EXPECT_EQ(2, Focused());
  EXPECT_EQ(0u, ListView_GetSelectedCount(lv));
  // Four rows remain (0..3), so index 4 does not exist.
  EXPECT_FALSE(ListView_DeleteItem(lv, 4));

  ASSERT_TRUE(ListView_DeleteAllItems(lv));
  n = Notes();
  ASSERT_EQ(5u, n.size());
  // The bulk delete is announced once with item -1. The remaining four rows are then told one by
  // one.
  EXPECT_EQ(static_cast<UINT>(LVN_DELETEALLITEMS), n[0].code);
  EXPECT_EQ(-1, n[0].item);
  for (size_t k = 1; k < n.size(); ++k) EXPECT_EQ(static_cast<UINT>(LVN_DELETEITEM), n[k].code);
  EXPECT_EQ(0, ListView_GetItemCount(lv));
  EXPECT_EQ(-1, Focused());

  // TRUE to LVN_DELETEALLITEMS: no item is told.
  for (int i = 0; i < 3; ++i) AddRow("x", i);
  Notes();
  AnswerWith([](NMHDR* hdr, LRESULT* r) {
    *r = hdr->code == LVN_DELETEALLITEMS;
    return true;
  });
  ListView_DeleteAllItems(lv);
  EXPECT_EQ(std::vector<UINT>{LVN_DELETEALLITEMS}, Codes());
}

TEST_F(ListViewTest, DestroyingTellsTheItemsAndFreesImageListsNotShared) {
  // The first pass gives the image list to the list to own. The second passes LVS_SHAREIMAGELISTS.
  for (DWORD share : {0ul, static_cast<unsigned long>(LVS_SHAREIMAGELISTS)}) {
    SCOPED_TRACE(share ? "shared" : "owned");
    MakeList(3, LVS_REPORT | share);
    HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    // Sets the count to 2 so the shared list can show afterwards that it was left alone.
    ImageList_SetImageCount(il, 2);
    ListView_SetImageList(lv, il, LVSIL_SMALL);
    EXPECT_EQ(il, reinterpret_cast<HIMAGELIST>(SendMessage(lv, LVM_GETIMAGELIST, LVSIL_SMALL, 0)));
    Notes();
    DestroyWindow(lv);
    std::vector<UINT> codes = Codes();
    // Four notifications arrive during destruction of the three-row list.
    EXPECT_EQ(4u, codes.size());
    // Under LVS_SHAREIMAGELISTS the image list still has its 2 images.
    EXPECT_EQ(share ? 2 : 0, ImageList_GetImageCount(il));
    // A shared image list is not destroyed with the list, so the caller frees it.
    if (share) ImageList_Destroy(il);
  }
}

// --- geometry --------------------------------------------------------------

TEST_F(ListViewTest, EnsureVisibleScrollsJustEnoughAndHitTestFindsRows) {
  MakeList(100);
  int per = ListView_GetCountPerPage(lv);
  ASSERT_TRUE(ListView_EnsureVisible(lv, 50, FALSE));
  // The list scrolls only until row 50 is the last whole row. With per = 9, the top becomes 42.
  EXPECT_EQ(50 - per + 1, ListView_GetTopIndex(lv));
  ListView_EnsureVisible(lv, 10, FALSE);
  // Row 10 lies above the view, so it becomes the top row.
  EXPECT_EQ(10, ListView_GetTopIndex(lv));
  ListView_EnsureVisible(lv, 12, FALSE);
  // Row 12 is already visible, so no scroll happens.
  EXPECT_EQ(10, ListView_GetTopIndex(lv));

  RECT row = ItemRect(12);
  EXPECT_EQ(row.top - ItemRect(11).top, row.bottom - row.top);
  struct Case {
    POINT pt;
    int item, sub;
    UINT flags;
  };
  // x 50 falls in column 0 (0..100), x 150 in column 1 (100..180), and x 250 lies past the last
  // column. y 500 is below the 200-pixel-high list, and x -5 is left of it.
  const Case cases[] = {
      {{50, row.top + 1}, 12, 0, LVHT_ONITEMLABEL},
      {{150, row.bottom - 1}, 12, 1, LVHT_ONITEMLABEL},
      {{250, row.top + 1}, -1, 0, LVHT_NOWHERE},  // right of the last column
      {{50, 500}, -1, 0, LVHT_BELOW},
      {{-5, row.top}, -1, 0, LVHT_TOLEFT},
  };
  for (const Case& c : cases) {
    LVHITTESTINFO ht{};
    ht.pt = c.pt;
    int got = static_cast<int>(SendMessage(lv, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&ht)));
    EXPECT_EQ(c.item, got) << c.pt.x << "," << c.pt.y;
    EXPECT_EQ(c.flags, ht.flags) << c.pt.x << "," << c.pt.y;
    // The sub-item is checked only where an item was hit.
    if (c.item >= 0) {
      EXPECT_EQ(c.sub, ht.iSubItem);
    }
  }
  // Sub-item rectangles are the columns' cells.
  RECT cell{};
  // For LVM_GETSUBITEMRECT, top carries the sub-item index and left carries the rectangle code.
  // This asks for sub-item 1's full cell.
  cell.top = 1;
  cell.left = LVIR_BOUNDS;
  ASSERT_TRUE(SendMessage(lv, LVM_GETSUBITEMRECT, 12, reinterpret_cast<LPARAM>(&cell)));
  EXPECT_EQ(100, cell.left);
  // The cell is column 1's extent, 100..180.
  EXPECT_EQ(180, cell.right);
  EXPECT_EQ(row.top, cell.top);
}

TEST_F(ListViewTest, ScrollMovesByWholeRowsRoundedToTheNearest) {
  MakeList(100);
  int h = RowHeight();
  struct Case {
    int dy, top;
  };
  // Scroll amounts round to the nearest whole row, starting from top 0. Half a row plus 1 moves to
  // 1, half a row minus 1 stays at 1, 5 rows reach 6, -2 rows give 4, and -100 rows clamp at 0.
  for (Case c : {Case{h / 2 + 1, 1}, Case{h / 2 - 1, 1}, Case{5 * h, 6}, Case{-2 * h, 4}, Case{-100 * h, 0}}) {
    ASSERT_TRUE(ListView_Scroll(lv, 0, c.dy));
    EXPECT_EQ(c.top, ListView_GetTopIndex(lv)) << c.dy;
  }
  SendMessage(lv, WM_VSCROLL, SB_PAGEDOWN, 0);
  // SB_PAGEDOWN from top 0 moves by one page, so the new top equals the rows per page.
  EXPECT_EQ(ListView_GetCountPerPage(lv), ListView_GetTopIndex(lv));
  SendMessage(lv, WM_VSCROLL, SB_BOTTOM, 0);
  // SB_BOTTOM puts the last row at the bottom of the view.
  EXPECT_EQ(100 - ListView_GetCountPerPage(lv), ListView_GetTopIndex(lv));
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(lv, SB_VERT, &si));
  // The vertical range counts rows, from 0 to count - 1, and the page is the number of whole rows
  // shown.
  EXPECT_EQ(99, si.nMax);
  EXPECT_EQ(ListView_GetTopIndex(lv), si.nPos);
  EXPECT_EQ(static_cast<UINT>(ListView_GetCountPerPage(lv)), si.nPage);
}

// --- columns and the header ------------------------------------------------

TEST_F(ListViewTest, ColumnsKeepTheirFormatWidthAndTitle) {
  MakeList();
  LVCOLUMN col{};
  char title[32];
  col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
  col.pszText = title;
  // The buffer size is given in characters. It bounds the copy into `title`.
  col.cchTextMax = sizeof title;
  ASSERT_TRUE(SendMessage(lv, LVM_GETCOLUMN, 1, reinterpret_cast<LPARAM>(&col)));
  EXPECT_STREQ("Size", title);
  EXPECT_EQ(80, col.cx);
  EXPECT_EQ(LVCFMT_RIGHT, col.fmt);
  // LVCF_SUBITEM reads back 1 for the column inserted at index 1.
  EXPECT_EQ(1, col.iSubItem);
  HWND header = ListView_GetHeader(lv);
  EXPECT_EQ(2, Header_GetItemCount(header));

  // A column put in between takes its sub-items' place; those after move on.
  AddColumn(1, "Kind", 50, LVCFMT_CENTER);
  // The new column at index 1 starts with empty cells, and the old sub-item 1 text has moved to
  // sub-item 2.
  EXPECT_EQ("", Text(3, 1));
  EXPECT_EQ("3 KB", Text(3, 2));
  ASSERT_TRUE(SendMessage(lv, LVM_DELETECOLUMN, 1, 0));
  // Deleting the column shifts the texts back.
  EXPECT_EQ("3 KB", Text(3, 1));

  ASSERT_TRUE(ListView_SetColumnWidth(lv, 1, 120));
  EXPECT_EQ(120, ListView_GetColumnWidth(lv, 1));
  RECT rc;
  Header_GetItemRect(header, 1, &rc);
  // The header item follows the new width.
  EXPECT_EQ(120, rc.right - rc.left);
  // LVSCW_AUTOSIZE fits the widest text; with the header, the last column
  // fills the window.
  ASSERT_TRUE(ListView_SetColumnWidth(lv, 1, LVSCW_AUTOSIZE));
  int fit = ListView_GetColumnWidth(lv, 1);
  // The width of "0 KB" in the list's font. The fitted column must be wider than that, yet
  // narrower than the original 80.
  int textWidth = static_cast<int>(SendMessage(lv, LVM_GETSTRINGWIDTH, 0, reinterpret_cast<LPARAM>("0 KB")));
  EXPECT_GT(fit, textWidth);
  EXPECT_LT(fit, 80);
  ASSERT_TRUE(ListView_SetColumnWidth(lv, 1, LVSCW_AUTOSIZE_USEHEADER));
  RECT client;
  GetClientRect(lv, &client);
  // With LVSCW_AUTOSIZE_USEHEADER, the last column takes what is left of the client width after
  // column 0's 100 pixels.
  EXPECT_EQ(client.right - 100, ListView_GetColumnWidth(lv, 1));
}

TEST_F(ListViewTest, HeaderClickIsAColumnClickUnlessHeadersDoNotSort) {
  for (DWORD noSort : {0ul, static_cast<unsigned long>(LVS_NOSORTHEADER)}) {
    SCOPED_TRACE(noSort ? "no sort header" : "sort header");
    MakeList(3, LVS_REPORT | noSort);
    HWND header = ListView_GetHeader(lv);
    RECT rc;
    Header_GetItemRect(header, 1, &rc);
    // Clicks the middle of column 1's header item, in header client coordinates.
    Click(header, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, NextTime());
    Pump();
    std::vector<Note> n = Notes({LVN_COLUMNCLICK, HDN_ITEMCLICK});
    if (noSort) {
      // With LVS_NOSORTHEADER, neither the header click nor the column click is reported.
      EXPECT_TRUE(n.empty());
    } else {
      ASSERT_EQ(2u, n.size());
      // The header's own notification reaches the parent too, as on Windows.
      EXPECT_EQ(static_cast<UINT>(HDN_ITEMCLICK), n[0].code);
      EXPECT_EQ(static_cast<UINT>(LVN_COLUMNCLICK), n[1].code);
      // LVN_COLUMNCLICK carries item -1 and the column in the sub-item field.
      EXPECT_EQ(-1, n[1].item);
      EXPECT_EQ(1, n[1].sub);
    }
    DestroyWindow(lv);
  }
}

TEST_F(ListViewTest, DraggingAHeaderDividerWidensTheColumn) {
  MakeList();
  HWND header = ListView_GetHeader(lv);
  RECT rc;
  Header_GetItemRect(header, 0, &rc);
  // The divider sits at column 0's right edge. The injection calls take the point that At returns
  // for that position.
  POINT from = At(header, rc.right, rc.bottom / 2);
  DWORD t = NextTime();
  bfwin::InjectMouseMove(from.x, from.y, t);
  bfwin::InjectMouseButton(VK_LBUTTON, true, from.x, from.y, t);
  bfwin::InjectMouseMove(from.x + 30, from.y, t + 1);
  // The press and release are 30 pixels apart, so column 0 grows from 100 to 130.
  bfwin::InjectMouseButton(VK_LBUTTON, false, from.x + 30, from.y, t + 2);
  Pump();
  EXPECT_EQ(130, ListView_GetColumnWidth(lv, 0));
  RECT cell{};
  // Top 1 again asks for sub-item 1, whose cell now starts at the widened column's edge.
  cell.top = 1;
  cell.left = LVIR_BOUNDS;
  SendMessage(lv, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell));
  EXPECT_EQ(130, cell.left);
  std::vector<UINT> codes = Codes({HDN_BEGINTRACK, HDN_ENDTRACK, HDN_ITEMCHANGED});
  // The tracking notes start with HDN_BEGINTRACK and end with HDN_ENDTRACK, with HDN_ITEMCHANGED
  // allowed between them.
  EXPECT_EQ(HDN_BEGINTRACK, codes.front());
  EXPECT_EQ(HDN_ENDTRACK, codes.back());

  // A double click on the divider fits the column to its texts.
  t = NextTime();
  // x 130 is the divider's new position, in header client coordinates.
  Click(header, 130, rc.bottom / 2, t);
  Click(header, 130, rc.bottom / 2, t + 10);
  Pump();
  // Fitting to the "Item i" texts makes column 0 narrower than its original 100.
  EXPECT_LT(ListView_GetColumnWidth(lv, 0), 100);
  EXPECT_EQ(std::vector<UINT>{HDN_DIVIDERDBLCLICK}, Codes({HDN_DIVIDERDBLCLICK}));
}

TEST_F(ListViewTest, GridLinesDivideColumnsAndRowsDownToTheBottom) {
  MakeList(3, LVS_REPORT, LVS_EX_GRIDLINES);
  RECT row = ItemRect(0);
  int y = row.top + 3;
  // The bottom of the last row, plus three empty row heights, plus 2 pixels. This point lies in
  // the blank area, two pixels into a row slot that has no item.
  int below = ItemRect(2).bottom + 3 * RowHeight() + 2;
  // x 99 and x 179 are the last pixels of columns 0 and 1, where the vertical lines are drawn.
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), PixelOf(lv, 99, y));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), PixelOf(lv, 179, below));  // past the last item too
  // The horizontal line takes a row's last pixel line. The line above it is still background.
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), PixelOf(lv, 50, row.bottom - 1));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), PixelOf(lv, 50, row.bottom - 2));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), PixelOf(lv, 250, y));  // none right of the last column
}

// --- redraw, creation and the picture --------------------------------------

TEST_F(ListViewTest, RedrawOffKeepsTheWindowShownAndDefersScrollBars) {
  MakeList(0);
  SendMessage(lv, WM_SETREDRAW, FALSE, 0);
  for (int i = 0; i < 100; ++i) AddRow("x", i);
  EXPECT_TRUE(IsWindowVisible(lv));
  // While redraw is off, adding 100 rows doesn't yet show a vertical scroll bar.
  EXPECT_FALSE(GetWindowLong(lv, GWL_STYLE) & WS_VSCROLL);
  SendMessage(lv, WM_SETREDRAW, TRUE, 0);
  // Turning redraw back on updates the scroll bars at once.
  EXPECT_TRUE(GetWindowLong(lv, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ListViewTest, DialogTemplatesCreateTheCommonControlsByName) {
  bfwin::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  t.cx = 200;
  t.cy = 100;
  t.hasFont = true;
  t.pointSize = 9;
  t.faceName = "MS UI Gothic";
  // A list view and a header item are both named by class string in the template, with the given
  // ids.
  for (auto [cls, id] : {std::pair<const char*, DWORD>{WC_LISTVIEW, 1215}, {WC_HEADER, 1216}}) {
    bfwin::DialogItemTemplate it;
    it.style = WS_CHILD | WS_VISIBLE | LVS_REPORT;
    it.id = id;
    it.cx = 100;
    it.cy = 40;
    it.className = cls;
    t.items.push_back(it);
  }
  HWND dlg = bfwin::CreateDialogFromTemplate(t, nullptr, parent,
                                             [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_NE(nullptr, dlg);
  char cls[32] = "";
  GetClassName(GetDlgItem(dlg, 1215), cls, sizeof cls);
  EXPECT_STREQ(WC_LISTVIEW, cls);
  GetClassName(GetDlgItem(dlg, 1216), cls, sizeof cls);
  EXPECT_STREQ(WC_HEADER, cls);
  // The dialog's font reached the list and its header.
  HFONT font = reinterpret_cast<HFONT>(SendMessage(dlg, WM_GETFONT, 0, 0));
  // DS_SETFONT's font was sent to the list view too.
  EXPECT_EQ(font, reinterpret_cast<HFONT>(SendMessage(GetDlgItem(dlg, 1215), WM_GETFONT, 0, 0)));
  DestroyWindow(dlg);

  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&icc));
  icc.dwSize = 0;
  // A zero dwSize makes InitCommonControlsEx fail.
  EXPECT_FALSE(InitCommonControlsEx(&icc));
}

TEST_F(ListViewTest, ReportViewPaintsHeaderRowsSelectionAndIcons) {
  MakeList(5, LVS_REPORT);
  HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
  // One solid color fills every pixel of the 16 by 16 image. The icon check at icon3 expects it
  // back unchanged.
  std::vector<uint32_t> px(16 * 16, 0xFF008000);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 16;
  // A negative height makes the DIB top-down, so px's rows map to the image in order.
  bi.bmiHeader.biHeight = -16;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  // 16 * 16 pixels of 4 bytes each fill the whole section.
  std::memcpy(bits, px.data(), px.size() * 4);
  ImageList_Add(il, bm, nullptr);
  DeleteObject(bm);
  ListView_SetImageList(lv, il, LVSIL_SMALL);
  ClickRow(1);
  Pump();

  const std::string dir = TEST_OUTPUT_DIR;
  mkdir(dir.c_str(), 0755);
  const std::string path = dir + "/listview-report.png";
  // Removes any old file so a failed write can't pass on a stale picture.
  std::remove(path.c_str());
  ASSERT_TRUE(bfwin::WriteWindowPng(lv, path.c_str()));
  bfwin::KRef<bfwin::Surface> png = bfwin::ReadPng(path.c_str());
  ASSERT_TRUE(png);
  RECT wr;
  GetWindowRect(lv, &wr);
  ASSERT_EQ(wr.right - wr.left, png->Width());
  // The saved picture covers the whole window, border included, not just the client area.
  ASSERT_EQ(wr.bottom - wr.top, png->Height());
  // Masks off the top byte so only the RGB part is compared against the system colors.
  auto at = [&](int x, int y) { return bfwin::ColorFromPixel(png->Pixel(x, y) & 0xFFFFFF); };
  RECT header;
  GetWindowRect(ListView_GetHeader(lv), &header);
  RECT face{0, 0, 0, 0};
  Header_GetItemRect(ListView_GetHeader(lv), 1, &face);
  // A point just inside column 1's right edge, halfway down the header, is the button face color.
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), at(face.right - 3, (header.bottom - header.top) / 2));
  RECT sel = ItemRect(1, LVIR_LABEL);
  RECT icon = ItemRect(1, LVIR_ICON);
  RECT other = ItemRect(3, LVIR_LABEL);
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), at(sel.right - 2, sel.top + 1));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), at(other.right - 2, other.top + 1));
  // The selected row's icon is dithered with the highlight; another's is not.
  RECT icon3 = ItemRect(3, LVIR_ICON);
  // Row 3's icon is centered vertically in its rectangle. A point 5 pixels inside it keeps the
  // image's own color.
  EXPECT_EQ(RGB(0, 128, 0), at(icon3.left + 5, icon3.top + 5 + (icon3.bottom - icon3.top - 16) / 2));
  int dithered = 0;
  for (int x = icon.left; x < icon.left + 16; ++x)
    dithered += at(x, (icon.top + icon.bottom) / 2) == GetSysColor(COLOR_HIGHLIGHT);
  // Along the middle line of the selected row's icon, exactly 8 of 16 pixels take the highlight
  // color, so the blend alternates with the image.
  EXPECT_EQ(8, dithered);
  // Text is drawn: the label of an unselected row holds dark pixels.
  int dark = 0;
  for (int y = other.top; y < other.bottom; ++y)
    for (int x = other.left; x < other.left + 40; ++x) {
      COLORREF c = at(x, y);
      // Counts pixels whose R + G + B is below 384, meaning darker than mid-grey on average. Only
      // the first 40 pixels of the label are scanned.
      dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
    }
  EXPECT_GT(dark, 5);
}

}  // namespace
}  // namespace ctltest
