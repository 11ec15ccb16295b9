// List boxes: items, sorting, single, multiple and extended selection by
// mouse and keys with their notifications, owner drawing, scrolling, the
// list of a combo box, and lists of a hundred thousand items.

#include <string>

#include "ControlTest.h"
#include "combolist.h"
#include "win/user_input.h"

using namespace ctltest;

namespace {

const int kRow = 16;  // item height the tests set

// Fixture for list boxes whose parent, logging and helpers come from ControlTest. All rows are
// kRow high unless a test owner-draws them.
class ListBox : public ControlTest {
protected:
  // A list 150 x 10 rows at (10, 10), filled with "item 0" ... .
  HWND MakeList(DWORD style, int items = 0, UINT id = 500) {
    // LBS_NOINTEGRALHEIGHT keeps the client exactly 10 * kRow = 160 pixels, so rows map to y by
    // row * kRow.
    HWND lb = Make("ListBox", "", style | LBS_NOINTEGRALHEIGHT, 10, 10, 150, 10 * kRow, id);
    // Owner-drawn lists take their row height from WM_MEASUREITEM, so only plain lists are given
    // kRow here.
    if (!(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) SendMessage(lb, LB_SETITEMHEIGHT, 0, kRow);
    for (int i = 0; i < items; ++i) Add(lb, ("item " + std::to_string(i)).c_str());
    // The messages logged while building are pumped and taken away, so a test's checks start from
    // this point.
    Pump();
    Take();
    return lb;
  }
  static LRESULT Add(HWND lb, const char* text) {
    return SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  // The buffer starts zeroed, so if the message writes nothing the result is an empty string.
  static std::string TextOf(HWND lb, int i) {
    char buf[256] = {};
    SendMessage(lb, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf));
    return buf;
  }
  static std::vector<int> Selection(HWND lb) {
    // LB_GETSELCOUNT gives LB_ERR (-1) on a single-selection list. max(n, 0) turns that into an
    // empty selection.
    int n = static_cast<int>(SendMessage(lb, LB_GETSELCOUNT, 0, 0));
    std::vector<int> sel(std::max(n, 0));
    if (n > 0) SendMessage(lb, LB_GETSELITEMS, n, reinterpret_cast<LPARAM>(sel.data()));
    return sel;
  }
  // Clicks the middle of row `row` of the view, with the keys held.
  static void ClickRow(HWND lb, int row, DWORD time = 0, std::vector<int> keys = {}) {
    // The keys go down before the click and up after it, so the list sees them held during the
    // press.
    for (int k : keys) bfwin::InjectKey(k, true);
    // For row 2, y = 2 * 16 + 8 = 40, the middle of the row.
    Click(lb, 40, row * kRow + kRow / 2, time);
    for (int k : keys) bfwin::InjectKey(k, false);
    Pump();
  }
};

TEST_F(ListBox, InsertDeleteAndText) {
  HWND lb = MakeList(0);
  EXPECT_EQ(0, Add(lb, "b"));
  EXPECT_EQ(1, Add(lb, "d"));
  EXPECT_EQ(0, SendMessage(lb, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("a")));
  // Index -1 appends: "e" becomes item 3 after a, b, d.
  EXPECT_EQ(3, SendMessage(lb, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("e")));
  EXPECT_EQ(2, SendMessage(lb, LB_INSERTSTRING, 2, reinterpret_cast<LPARAM>("c")));
  // With four items, index 9 is past the end and is refused, unlike the header control, which
  // appended.
  EXPECT_EQ(LB_ERR, SendMessage(lb, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")));
  ASSERT_EQ(5, SendMessage(lb, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(std::string(1, static_cast<char>('a' + i)), TextOf(lb, i));
  EXPECT_EQ(1, SendMessage(lb, LB_GETTEXTLEN, 2, 0));
  EXPECT_EQ(LB_ERR, SendMessage(lb, LB_GETTEXTLEN, 5, 0));

  SendMessage(lb, LB_SETCURSEL, 3, 0);
  // LB_DELETESTRING returns the items left. With "d" selected at 3, deleting "b" at 1 leaves 4
  // items and moves the selection to 2. Deleting index 2 then removes the selected item and clears
  // the selection.
  EXPECT_EQ(4, SendMessage(lb, LB_DELETESTRING, 1, 0));
  EXPECT_EQ(2, SendMessage(lb, LB_GETCURSEL, 0, 0));  // "d" moved up
  EXPECT_EQ(3, SendMessage(lb, LB_DELETESTRING, 2, 0));
  EXPECT_EQ(LB_ERR, SendMessage(lb, LB_GETCURSEL, 0, 0));
  EXPECT_EQ(LB_ERR, SendMessage(lb, LB_DELETESTRING, 3, 0));

  EXPECT_TRUE(SendMessage(lb, LB_SETITEMDATA, 1, 1234));
  EXPECT_EQ(1234, SendMessage(lb, LB_GETITEMDATA, 1, 0));
  EXPECT_EQ(LB_ERR, SendMessage(lb, LB_GETITEMDATA, 7, 0));
  SendMessage(lb, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(0, SendMessage(lb, LB_GETCOUNT, 0, 0));
  EXPECT_TRUE(Notifications().empty());  // programs changing the list hear nothing
}

TEST_F(ListBox, SortedInsertionIgnoresCase) {
  HWND lb = MakeList(LBS_SORT);
  const struct {
    const char* text;
    LRESULT index;
  } adds[] = {{"pear", 0}, {"Apple", 0}, {"fig", 1}, {"apple", 1}, {"zucchini", 4}, {"Fig", 3}};
  for (const auto& a : adds) EXPECT_EQ(a.index, Add(lb, a.text)) << a.text;
  const char* order[] = {"Apple", "apple", "fig", "Fig", "pear", "zucchini"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(order[i], TextOf(lb, i));
  // LB_INSERTSTRING puts an item where it is told, sorted or not.
  EXPECT_EQ(0, SendMessage(lb, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zz")));
}

TEST_F(ListBox, FindAndSelectStrings) {
  HWND lb = MakeList(0);
  for (const char* s : {"apple", "Banana", "blueberry", "cherry", "banana split"}) Add(lb, s);
  // The start index is the item after which the search begins: from 1, "b" finds "blueberry" at 2.
  // From 4, the last item, the search wraps round to 1. An empty prefix matches item 0, and
  // LB_FINDSTRINGEXACT matches "Banana" for "banana" regardless of case.
  const struct {
    UINT msg;
    int start;
    const char* text;
    LRESULT found;
  } cases[] = {
      {LB_FINDSTRING, -1, "b", 1},          {LB_FINDSTRING, 1, "b", 2},
      {LB_FINDSTRING, 2, "BAN", 4},         {LB_FINDSTRING, 4, "ban", 1},  // round to the start
      {LB_FINDSTRING, -1, "kiwi", LB_ERR},  {LB_FINDSTRINGEXACT, -1, "banana", 1},
      {LB_FINDSTRINGEXACT, -1, "ban", LB_ERR}, {LB_FINDSTRING, -1, "", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.found, SendMessage(lb, c.msg, c.start, reinterpret_cast<LPARAM>(c.text)))
        << c.text << " from " << c.start;
  // LB_SELECTSTRING searches like LB_FINDSTRING and selects the match, "cherry" at 3. As with the
  // other program calls here, no notification results.
  EXPECT_EQ(3, SendMessage(lb, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ch")));
  EXPECT_EQ(3, SendMessage(lb, LB_GETCURSEL, 0, 0));
  EXPECT_TRUE(Notifications().empty());
}

// The selection notifications of a single-selection list: a click changes
// the selection when the button goes up; a double click adds LBN_DBLCLK;
// keys move the selection; a key that moves nothing says nothing.
TEST_F(ListBox, SingleSelectionNotificationSequence) {
  HWND lb = MakeList(LBS_NOTIFY, 20);
  Spy(lb, "list");
  ClickRow(lb, 2, 1000);
  // The selection change is told only after WM_LBUTTONUP, following the focus change made by the
  // press.
  EXPECT_TRUE(SequenceIs({{"list", WM_LBUTTONDOWN},
                          {"parent", WM_KILLFOCUS},
                          {"list", WM_SETFOCUS},
                          {"parent", WM_COMMAND, LBN_SETFOCUS},
                          {"list", WM_LBUTTONUP},
                          {"parent", WM_COMMAND, LBN_SELCHANGE}}));
  EXPECT_EQ(2, SendMessage(lb, LB_GETCURSEL, 0, 0));

  // The clicks at 5000 and 5100 are 100 ms apart, close enough for the second press to arrive as
  // WM_LBUTTONDBLCLK. Both are far from the click at 1000.
  ClickRow(lb, 4, 5000);
  ClickRow(lb, 4, 5100);
  EXPECT_TRUE(SequenceIs({{"list", WM_LBUTTONDOWN},
                          {"list", WM_LBUTTONUP},
                          {"parent", WM_COMMAND, LBN_SELCHANGE},
                          {"list", WM_LBUTTONDBLCLK},
                          {"parent", WM_COMMAND, LBN_DBLCLK},
                          {"list", WM_LBUTTONUP}}));
  EXPECT_EQ(4, SendMessage(lb, LB_GETCURSEL, 0, 0));

  // Twenty items with ten rows showing. VK_NEXT moves 9 rows, from 0 to 9 and then to 18, and
  // VK_PRIOR moves back the same way. VK_DOWN on the last item and VK_UP on the first move nothing
  // and tell nothing.
  const struct {
    int vk;
    LRESULT sel;
    bool notifies;
  } keys[] = {
      {VK_DOWN, 5, true}, {VK_UP, 4, true},   {VK_END, 19, true}, {VK_DOWN, 19, false},
      {VK_HOME, 0, true}, {VK_UP, 0, false},  {VK_NEXT, 9, true}, {VK_NEXT, 18, true},
      {VK_PRIOR, 9, true}, {VK_PRIOR, 0, true},
  };
  for (const auto& k : keys) {
    Key(k.vk);
    Pump();
    EXPECT_EQ(k.sel, SendMessage(lb, LB_GETCURSEL, 0, 0)) << "key " << k.vk;
    EXPECT_EQ(k.notifies ? std::vector<int>{LBN_SELCHANGE} : std::vector<int>{}, Notifications()) << "key " << k.vk;
  }
}

TEST_F(ListBox, NotificationsNeedTheNotifyStyle) {
  // Without LBS_NOTIFY, the click on row 1 and VK_DOWN still move the selection to 2, but neither
  // is told.
  HWND lb = MakeList(0, 5);
  ClickRow(lb, 1);
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(2, SendMessage(lb, LB_GETCURSEL, 0, 0));
  // Focus changes are told all the same.
  EXPECT_EQ(std::vector<int>{LBN_SETFOCUS}, Notifications());
}

TEST_F(ListBox, FirstKeySelectsTheFocusItem) {
  // With nothing selected yet, the first VK_DOWN selects the focus item 0 rather than moving past
  // it.
  HWND lb = MakeList(LBS_NOTIFY, 5);
  SetFocus(lb);
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(0, SendMessage(lb, LB_GETCURSEL, 0, 0));
}

TEST_F(ListBox, DragSelectsWhereTheButtonIsLetGo) {
  HWND lb = MakeList(LBS_NOTIFY, 10);
  // Rows 1 and 6, three pixels below each row's top.
  POINT from = At(lb, 40, kRow + 3), to = At(lb, 40, 6 * kRow + 3);
  bfwin::InjectMouseMove(from.x, from.y);
  bfwin::InjectMouseButton(VK_LBUTTON, true, from.x, from.y);
  Pump();
  bfwin::InjectMouseMove(to.x, to.y);
  Pump();
  // While the button is held, the selection follows the mouse to row 6, but LBN_SELCHANGE waits
  // for the release. The release also lets go of the mouse capture.
  EXPECT_EQ(6, SendMessage(lb, LB_GETCURSEL, 0, 0));
  EXPECT_EQ(std::vector<int>{LBN_SETFOCUS}, Notifications());
  bfwin::InjectMouseButton(VK_LBUTTON, false, to.x, to.y);
  Pump();
  EXPECT_EQ(std::vector<int>{LBN_SELCHANGE}, Notifications());
  EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(ListBox, MultipleSelectionTogglesWithClicksAndSpace) {
  HWND lb = MakeList(LBS_NOTIFY | LBS_MULTIPLESEL, 8);
  // Clicks 4000 ms apart never pair into double clicks. Each click toggles its row: 1 on, 3 on,
  // then 1 off.
  ClickRow(lb, 1, 1000);
  ClickRow(lb, 3, 5000);
  EXPECT_EQ((std::vector<int>{1, 3}), Selection(lb));
  ClickRow(lb, 1, 9000);
  EXPECT_EQ((std::vector<int>{3}), Selection(lb));
  EXPECT_EQ((std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}), Notifications());
  // Arrows move the focus only; space toggles the focus item.
  Key(VK_DOWN);
  // The caret was on row 1, the last one clicked, so two VK_DOWN presses bring it to 3 without
  // changing the selection.
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(3, SendMessage(lb, LB_GETCARETINDEX, 0, 0));
  EXPECT_TRUE(Notifications().empty());
  Key(VK_SPACE);
  Pump();
  EXPECT_TRUE(Selection(lb).empty());
  EXPECT_EQ(std::vector<int>{LBN_SELCHANGE}, Notifications());
  // LB_SETCURSEL applies only to single-selection lists, so it is refused here.
  EXPECT_EQ(LB_ERR, SendMessage(lb, LB_SETCURSEL, 1, 0));
}

TEST_F(ListBox, ExtendedSelectionWithShiftAndCtrl) {
  HWND lb = MakeList(LBS_NOTIFY | LBS_EXTENDEDSEL, 10);
  // Each step clicks `row` with `held` down, or, when row is -1, presses vk with `held` down. The
  // whole selection is then compared. A Ctrl click toggles its row and becomes the anchor, so the
  // later Shift click on 0 selects 0..2 from anchor 2. Ctrl+Shift adds the range 2..6 to what is
  // already selected. After Ctrl+Space on 9, Shift+Home selects everything from 0 to 9.
  const struct {
    const char* what;
    int row;  // -1: keys only
    std::vector<int> held;
    int vk;
    std::vector<int> selection;
  } steps[] = {
      {"click", 1, {}, 0, {1}},
      {"shift click", 4, {VK_SHIFT}, 0, {1, 2, 3, 4}},
      {"ctrl click", 2, {VK_CONTROL}, 0, {1, 3, 4}},
      {"shift click from the new anchor", 0, {VK_SHIFT}, 0, {0, 1, 2}},
      {"ctrl shift click adds", 6, {VK_CONTROL, VK_SHIFT}, 0, {0, 1, 2, 3, 4, 5, 6}},
      {"click again", 5, {}, 0, {5}},
      {"shift down", -1, {VK_SHIFT}, VK_DOWN, {5, 6}},
      {"shift down", -1, {VK_SHIFT}, VK_DOWN, {5, 6, 7}},
      {"down alone", -1, {}, VK_DOWN, {8}},
      {"ctrl down moves the focus", -1, {VK_CONTROL}, VK_DOWN, {8}},
      {"ctrl space adds", -1, {VK_CONTROL}, VK_SPACE, {8, 9}},
      {"shift home", -1, {VK_SHIFT}, VK_HOME, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  DWORD t = 1000;
  for (const auto& s : steps) {
    if (s.row >= 0) {
      // Adding 5000 ms to each click's time keeps consecutive clicks from pairing into double
      // clicks.
      ClickRow(lb, s.row, t += 5000, s.held);
    } else {
      for (int k : s.held) bfwin::InjectKey(k, true);
      Key(s.vk);
      for (int k : s.held) bfwin::InjectKey(k, false);
      Pump();
    }
    EXPECT_EQ(s.selection, Selection(lb)) << s.what;
  }
}

TEST_F(ListBox, ExtendedDragSelectsARange) {
  HWND lb = MakeList(LBS_EXTENDEDSEL, 10);
  // Rows 2 and 5. The move and release are injected without a pump between them, and the range
  // 2..5 still results.
  POINT from = At(lb, 40, 2 * kRow + 3), to = At(lb, 40, 5 * kRow + 3);
  bfwin::InjectMouseMove(from.x, from.y);
  bfwin::InjectMouseButton(VK_LBUTTON, true, from.x, from.y);
  Pump();
  bfwin::InjectMouseMove(to.x, to.y);
  bfwin::InjectMouseButton(VK_LBUTTON, false, to.x, to.y);
  Pump();
  EXPECT_EQ((std::vector<int>{2, 3, 4, 5}), Selection(lb));
}

TEST_F(ListBox, SelectionMessagesByStyle) {
  HWND multi = MakeList(LBS_EXTENDEDSEL, 6, 501);
  HWND single = MakeList(0, 6, 502);
  // LB_SELITEMRANGEEX takes the first index in wParam and the last in lParam. Selecting 0..5
  // covers all six items, while the reversed pair (4, 1) clears 1..4.
  EXPECT_EQ(0, SendMessage(multi, LB_SELITEMRANGEEX, 0, 5));
  EXPECT_EQ(6, SendMessage(multi, LB_GETSELCOUNT, 0, 0));
  EXPECT_EQ(0, SendMessage(multi, LB_SELITEMRANGEEX, 4, 1));  // reversed: clears 1 .. 4
  EXPECT_EQ((std::vector<int>{0, 5}), Selection(multi));
  // LB_SELITEMRANGE packs first and last into lParam, with low word 2 and high word 3.
  SendMessage(multi, LB_SELITEMRANGE, TRUE, MAKELPARAM(2, 3));
  EXPECT_EQ((std::vector<int>{0, 2, 3, 5}), Selection(multi));
  // Index -1 applies LB_SETSEL to every item.
  SendMessage(multi, LB_SETSEL, FALSE, -1);
  EXPECT_TRUE(Selection(multi).empty());
  SendMessage(multi, LB_SETSEL, TRUE, 4);
  EXPECT_EQ(1, SendMessage(multi, LB_GETSEL, 4, 0));
  EXPECT_EQ(4, SendMessage(multi, LB_GETCARETINDEX, 0, 0));
  EXPECT_EQ(LB_ERR, SendMessage(multi, LB_GETSEL, 6, 0));

  // Every multiple-selection message returns LB_ERR on the single-selection list.
  for (UINT msg : {LB_SELITEMRANGEEX, LB_SELITEMRANGE, LB_GETSELCOUNT, LB_GETSELITEMS, LB_SETSEL})
    EXPECT_EQ(LB_ERR, SendMessage(single, msg, 0, 0)) << std::hex << msg;
  EXPECT_EQ(LB_ERR, SendMessage(single, LB_SETCURSEL, static_cast<WPARAM>(-1), 0));
  EXPECT_EQ(3, SendMessage(single, LB_SETCURSEL, 3, 0));
  EXPECT_EQ(1, SendMessage(single, LB_GETSEL, 3, 0));
  // Index 6 is past the six items and is refused, so the selection stays on 3.
  EXPECT_EQ(LB_ERR, SendMessage(single, LB_SETCURSEL, 6, 0));
  EXPECT_EQ(3, SendMessage(single, LB_GETCURSEL, 0, 0));
  EXPECT_TRUE(Notifications().empty());
}

TEST_F(ListBox, TypingFindsByPrefix) {
  HWND lb = MakeList(LBS_NOTIFY, 0);
  for (const char* s : {"apple", "banana", "blueberry", "cherry", "Blackberry"}) Add(lb, s);
  SetFocus(lb);
  Pump();
  Take();
  const struct {
    const char* typed;
    LRESULT sel;
  } steps[] = {{"b", 1}, {"l", 2}, {"u", 2}, {"x", 2}};
  for (const auto& s : steps) {
    bfwin::InjectText(s.typed);
    Pump();
    EXPECT_EQ(s.sel, SendMessage(lb, LB_GETCURSEL, 0, 0)) << "after " << s.typed;
  }
  EXPECT_EQ((std::vector<int>{LBN_SELCHANGE, LBN_SELCHANGE}), Notifications());
}

TEST_F(ListBox, OwnerDrawFixedMeasuresOnceAndDrawsVisibleRows) {
  int measured = 0;
  std::vector<DRAWITEMSTRUCT> drawn;
  SetReply([&](UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
    if (msg == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      EXPECT_EQ(static_cast<UINT>(ODT_LISTBOX), mis->CtlType);
      EXPECT_EQ(0u, mis->itemID);
      // Fixed owner-drawn lists ask once, for item 0, while being created, and use 20 for every
      // row. Adding items later asks nothing more.
      mis->itemHeight = 20;
      ++measured;
    } else if (msg == WM_DRAWITEM) {
      drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    } else {
      return false;
    }
    *r = TRUE;
    return true;
  });
  HWND lb = Make("ListBox", "", LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, 10, 10, 100, 70, 600);
  EXPECT_EQ(1, measured);
  EXPECT_EQ(20, SendMessage(lb, LB_GETITEMHEIGHT, 0, 0));
  // Without LBS_HASSTRINGS, lParam is kept as the item's data, 1000 + i.
  for (int i = 0; i < 30; ++i) SendMessage(lb, LB_ADDSTRING, 0, 1000 + i);
  SendMessage(lb, LB_SETCURSEL, 1, 0);
  EXPECT_EQ(1, measured);
  drawn.clear();
  InvalidateRect(lb, nullptr, TRUE);
  UpdateWindow(lb);
  // 70 pixels show four rows of 20 (the last in part).
  ASSERT_EQ(4u, drawn.size());
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(static_cast<UINT>(i), drawn[i].itemID);
    EXPECT_EQ(static_cast<ULONG_PTR>(1000 + i), drawn[i].itemData);
    EXPECT_EQ(20 * i, drawn[i].rcItem.top);
    EXPECT_EQ(600u, drawn[i].CtlID);
    EXPECT_EQ(lb, drawn[i].hwndItem);
    EXPECT_EQ(static_cast<UINT>(ODA_DRAWENTIRE), drawn[i].itemAction);
    EXPECT_EQ(i == 1 ? static_cast<UINT>(ODS_SELECTED) : 0u, drawn[i].itemState & ODS_SELECTED);
  }
  // Without LBS_HASSTRINGS the "text" is the item data.
  ULONG_PTR data = 0;
  // LB_GETTEXT copies the data value and returns its size in bytes.
  EXPECT_EQ(static_cast<LRESULT>(sizeof(ULONG_PTR)), SendMessage(lb, LB_GETTEXT, 5, reinterpret_cast<LPARAM>(&data)));
  EXPECT_EQ(1005u, data);
  // LB_FINDSTRING compares item data here, finding data 1007 at index 7.
  EXPECT_EQ(7, SendMessage(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), 1007));
}

TEST_F(ListBox, OwnerDrawVariableMeasuresEachItem) {
  SetReply([&](UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
    if (msg != WM_MEASUREITEM) return false;
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    // Each item's height is its data, so the heights array below is also the list of expected
    // heights.
    mis->itemHeight = static_cast<UINT>(mis->itemData);
    *r = TRUE;
    return true;
  });
  HWND lb = Make("ListBox", "", LBS_OWNERDRAWVARIABLE | WS_VSCROLL, 10, 10, 100, 60, 601);
  const int heights[] = {10, 30, 15, 25, 40, 12};
  for (int h : heights) SendMessage(lb, LB_ADDSTRING, 0, h);
  std::vector<Logged> measures = Take({WM_MEASUREITEM});
  EXPECT_EQ(6u, measures.size());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(heights[i], SendMessage(lb, LB_GETITEMHEIGHT, i, 0));
  RECT rc;
  SendMessage(lb, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&rc));
  // Item 3 starts after 10 + 30 + 15 = 55 and ends 25 lower, at 80.
  EXPECT_EQ(55, rc.top);
  EXPECT_EQ(80, rc.bottom);
  // Scrolled so that item 4 shows whole: 25 + 40 no longer fit in 60 pixels.
  SendMessage(lb, LB_SETCARETINDEX, 4, FALSE);
  // With item 4 at the top, it spans 0..40 and item 5 spans 40..52. So y 45 is item 5, and the
  // high word of 0 means the point lies inside the list.
  EXPECT_EQ(4, SendMessage(lb, LB_GETTOPINDEX, 0, 0));
  EXPECT_EQ(MAKELONG(5, 0), SendMessage(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 45)));
  SendMessage(lb, LB_SETITEMHEIGHT, 5, 20);
  EXPECT_EQ(20, SendMessage(lb, LB_GETITEMHEIGHT, 5, 0));
  // A row height of 300 is refused, while 20 was taken for the same item.
  EXPECT_EQ(LB_ERR, SendMessage(lb, LB_SETITEMHEIGHT, 5, 300));
}

TEST_F(ListBox, SortedOwnerDrawAsksTheOwnerToCompare) {
  int compared = 0;
  SetReply([&](UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
    if (msg == WM_MEASUREITEM) return false;
    if (msg != WM_COMPAREITEM) return false;
    auto* cis = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
    // The item being added is passed with itemID1 of -1 and compared against the items already
    // placed.
    EXPECT_EQ(static_cast<UINT>(-1), cis->itemID1);
    ++compared;
    *r = cis->itemData1 < cis->itemData2 ? -1 : cis->itemData1 > cis->itemData2 ? 1 : 0;
    return true;
  });
  HWND lb = Make("ListBox", "", LBS_OWNERDRAWFIXED | LBS_SORT, 10, 10, 100, 60, 602);
  for (int v : {50, 10, 40, 30, 20}) SendMessage(lb, LB_ADDSTRING, 0, v);
  EXPECT_GT(compared, 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(10 * (i + 1), SendMessage(lb, LB_GETITEMDATA, i, 0));
}

TEST_F(ListBox, OwnerHearsOfDeletedItems) {
  std::vector<ULONG_PTR> deleted;
  SetReply([&](UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
    if (msg != WM_DELETEITEM) return false;
    auto* dis = reinterpret_cast<DELETEITEMSTRUCT*>(lParam);
    EXPECT_EQ(static_cast<UINT>(ODT_LISTBOX), dis->CtlType);
    deleted.push_back(dis->itemData);
    *r = TRUE;
    return true;
  });
  HWND lb = Make("ListBox", "", LBS_OWNERDRAWFIXED, 10, 10, 100, 60, 603);
  for (int v = 1; v <= 5; ++v) SendMessage(lb, LB_ADDSTRING, 0, v);
  SendMessage(lb, LB_DELETESTRING, 1, 0);
  // Deleting index 1 tells of its data, 2.
  EXPECT_EQ(std::vector<ULONG_PTR>{2}, deleted);
  SendMessage(lb, LB_RESETCONTENT, 0, 0);
  // LB_RESETCONTENT tells of each remaining item in index order: 1, 3, 4, 5.
  EXPECT_EQ((std::vector<ULONG_PTR>{2, 1, 3, 4, 5}), deleted);
  SendMessage(lb, LB_ADDSTRING, 0, 9);
  DestroyWindow(lb);
  // Destroying the list tells of the items it still holds, here the single item with data 9.
  EXPECT_EQ(9u, deleted.back());

  // A plain list tells only of items that carry data.
  deleted.clear();
  HWND plain = MakeList(0, 3);
  SendMessage(plain, LB_SETITEMDATA, 1, 77);
  SendMessage(plain, LB_RESETCONTENT, 0, 0);
  // Of the three plain items, only the one given data (77) is told when the list empties.
  EXPECT_EQ(std::vector<ULONG_PTR>{77}, deleted);
}

TEST_F(ListBox, ScrollingKeepsTheFocusItemInView) {
  HWND lb = MakeList(LBS_NOTIFY | WS_VSCROLL, 3);
  // Three rows fit in the ten-row view, so the list hides its scroll bar until the items outnumber
  // the rows.
  EXPECT_FALSE(GetWindowLongPtr(lb, GWL_STYLE) & WS_VSCROLL);  // nothing to scroll yet
  for (int i = 3; i < 100; ++i) Add(lb, "more");
  EXPECT_TRUE(GetWindowLongPtr(lb, GWL_STYLE) & WS_VSCROLL);
  SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(lb, SB_VERT, &si);
  EXPECT_EQ(0, si.nMin);
  // One scroll unit per item: 100 items give a range of 0..99 and a page of 10 rows.
  EXPECT_EQ(99, si.nMax);
  EXPECT_EQ(10u, si.nPage);

  SetFocus(lb);
  Key(VK_END);
  Pump();
  // VK_END brings the last item into view at the bottom, with top 100 - 10 = 90.
  EXPECT_EQ(90, SendMessage(lb, LB_GETTOPINDEX, 0, 0));
  EXPECT_EQ(90, GetScrollPos(lb, SB_VERT));
  // The top index stops at 90, the last full page.
  SendMessage(lb, LB_SETTOPINDEX, 95, 0);  // no further than a full last page
  EXPECT_EQ(90, SendMessage(lb, LB_GETTOPINDEX, 0, 0));
  SendMessage(lb, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(89, SendMessage(lb, LB_GETTOPINDEX, 0, 0));
  // A page up moves 9 rows, one less than the page, from 89 to 80.
  SendMessage(lb, WM_VSCROLL, SB_PAGEUP, 0);
  EXPECT_EQ(80, SendMessage(lb, LB_GETTOPINDEX, 0, 0));
  SendMessage(lb, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(0, SendMessage(lb, LB_GETTOPINDEX, 0, 0));
  // One notch down scrolls three rows from 0, and item 5 then sits at row 5 - 3 = 2, y 32.
  SendMessage(lb, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  EXPECT_EQ(3, SendMessage(lb, LB_GETTOPINDEX, 0, 0));
  RECT rc;
  SendMessage(lb, LB_GETITEMRECT, 5, reinterpret_cast<LPARAM>(&rc));
  EXPECT_EQ(2 * kRow, rc.top);

  SendMessage(lb, LB_RESETCONTENT, 0, 0);
  // Emptying the list hides the bar again.
  EXPECT_FALSE(GetWindowLongPtr(lb, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ListBox, DisableNoScrollKeepsTheBar) {
  // With LBS_DISABLENOSCROLL, the bar stays even though two items fit without scrolling.
  HWND lb = MakeList(WS_VSCROLL | LBS_DISABLENOSCROLL, 2);
  EXPECT_TRUE(GetWindowLongPtr(lb, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ListBox, HeightShrinksToWholeRowsUnlessTold) {
  HWND whole = Make("ListBox", "", 0, 10, 10, 100, 75, 604);
  HWND free = Make("ListBox", "", LBS_NOINTEGRALHEIGHT, 120, 10, 100, 75, 605);
  int row = static_cast<int>(SendMessage(whole, LB_GETITEMHEIGHT, 0, 0));
  RECT rc;
  GetClientRect(whole, &rc);
  // Without LBS_NOINTEGRALHEIGHT, the client is cut to whole rows, losing less than one row of the
  // 75 pixels.
  EXPECT_EQ(0, rc.bottom % row);
  EXPECT_GT(rc.bottom, 75 - row);
  GetClientRect(free, &rc);
  EXPECT_EQ(75, rc.bottom);
}

// A hundred thousand items: the list fills, scrolls anywhere, and the frame
// bar reaches past 16 bits (the 32-bit thumb position is used).
TEST_F(ListBox, HundredThousandItems) {
  HWND lb = MakeList(WS_VSCROLL | LBS_NOTIFY);
  const int n = 100000;
  // Reserves room for n items and n * 16 bytes of text before the adds.
  SendMessage(lb, LB_INITSTORAGE, n, n * 16);
  char text[32];
  for (int i = 0; i < n; ++i) {
    snprintf(text, sizeof(text), "file%06d.txt", i);
    ASSERT_EQ(i, Add(lb, text));
  }
  EXPECT_EQ(n, SendMessage(lb, LB_GETCOUNT, 0, 0));
  SendMessage(lb, LB_SETCURSEL, 77777, 0);
  // Selecting 77777 scrolls it into the bottom row of ten, so the top is 77777 - 9.
  EXPECT_EQ(77777 - 9, SendMessage(lb, LB_GETTOPINDEX, 0, 0));
  EXPECT_EQ(77777 - 9, GetScrollPos(lb, SB_VERT));
  EXPECT_EQ("file077777.txt", TextOf(lb, 77777));
  // The exact search ignores case, so the upper-case name still finds the item.
  EXPECT_EQ(77777, SendMessage(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>("FILE077777.TXT")));
  SetFocus(lb);
  Key(VK_END);
  Pump();
  EXPECT_EQ(n - 1, SendMessage(lb, LB_GETCURSEL, 0, 0));
  // VK_END selects the last item, 99999, and puts it on the bottom row: top 100000 - 10.
  EXPECT_EQ(n - 10, SendMessage(lb, LB_GETTOPINDEX, 0, 0));
  UpdateWindow(parent);
  SendMessage(lb, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(0, SendMessage(lb, LB_GETCOUNT, 0, 0));
}

TEST_F(ListBox, SelectedRowsInHighlight) {
  HWND lb = MakeList(0, 5);
  SendMessage(lb, LB_SETCURSEL, 1, 0);
  // PixelOf samples x 140, near the right edge, halfway down a row. The selected row 1 shows the
  // highlight colour and row 2 the window colour.
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), PixelOf(lb, 140, kRow + 8));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), PixelOf(lb, 140, 2 * kRow + 8));
  // Row 8 starts at y 128, below the five items, where the window colour shows.
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), PixelOf(lb, 140, 8 * kRow));  // below the items
}

// The list of a combo box reports to the combo box and tracks the mouse
// for a drop-down (combolist.h).
TEST_F(ListBox, ComboListServesItsComboBox) {
  // SS_NOTIFY lets the static control report clicks, and its id 77 is expected back in the list's
  // owner-draw data.
  HWND combo = Make("Static", "", SS_NOTIFY, 200, 10, 100, 20, 77);
  Spy(combo, "combo");
  std::vector<DRAWITEMSTRUCT> drawn;
  SetReply([&](UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
    if (msg != WM_DRAWITEM) return false;
    drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    *r = TRUE;
    return true;
  });
  HWND list = Make("ComboLBox", "", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, 10, 10, 150,
                   100, 1000, 0, combo);
  for (const char* s : {"one", "two", "three", "four"}) Add(list, s);
  SendMessage(list, LB_SETITEMHEIGHT, 0, kRow);
  UpdateWindow(list);
  ASSERT_FALSE(drawn.empty());
  // The list reports itself as part of a combo box: ODT_COMBOBOX, with the id and window of
  // `combo` rather than its own.
  EXPECT_EQ(static_cast<UINT>(ODT_COMBOBOX), drawn[0].CtlType);
  EXPECT_EQ(77u, drawn[0].CtlID);
  EXPECT_EQ(combo, drawn[0].hwndItem);
  Take();

  // Tracking: moving over an item selects it silently; letting go over one
  // picks it.
  SendMessage(list, LBCB_STARTTRACK, FALSE, 0);
  // LBCB_STARTTRACK makes the list capture the mouse, so the presses that follow reach it wherever
  // they land.
  EXPECT_EQ(list, GetCapture());
  POINT over = At(list, 30, 2 * kRow + 4);
  bfwin::InjectMouseMove(over.x, over.y);
  Pump();
  // Moving over row 2 selects it but sends neither WM_COMMAND nor CBLB_CLOSEUP.
  EXPECT_EQ(2, SendMessage(list, LB_GETCURSEL, 0, 0));
  EXPECT_TRUE(Take({WM_COMMAND, CBLB_CLOSEUP}).empty());
  bfwin::InjectMouseButton(VK_LBUTTON, true, over.x, over.y);
  bfwin::InjectMouseButton(VK_LBUTTON, false, over.x, over.y);
  Pump();
  // Press and release over row 2 pick it. The combo box hears LBN_SELCHANGE and then CBLB_CLOSEUP
  // with TRUE, and capture ends.
  EXPECT_TRUE(SequenceIs({{"combo", WM_COMMAND, LBN_SELCHANGE}, {"combo", CBLB_CLOSEUP, TRUE}},
                         {WM_COMMAND, CBLB_CLOSEUP}));
  EXPECT_EQ(nullptr, GetCapture());

  // A press outside the list ends tracking without a pick.
  SendMessage(list, LBCB_STARTTRACK, FALSE, 0);
  // y 150 is below the 100-pixel list.
  POINT outside = At(list, 30, 150);
  bfwin::InjectMouseButton(VK_LBUTTON, true, outside.x, outside.y);
  bfwin::InjectMouseButton(VK_LBUTTON, false, outside.x, outside.y);
  Pump();
  EXPECT_TRUE(SequenceIs({{"combo", WM_COMMAND, LBN_SELCANCEL}, {"combo", CBLB_CLOSEUP, FALSE}},
                         {WM_COMMAND, CBLB_CLOSEUP}));
  // The cancelled track leaves the earlier pick, row 2, selected.
  EXPECT_EQ(2, SendMessage(list, LB_GETCURSEL, 0, 0));

  // Keys the combo box hands on move the selection and tell the combo box.
  SendMessage(list, WM_KEYDOWN, VK_DOWN, 0);
  // The forwarded VK_DOWN moves from 2 to 3 and tells the combo box at once.
  EXPECT_TRUE(SequenceIs({{"combo", WM_COMMAND, LBN_SELCHANGE}}, {WM_COMMAND}));
  EXPECT_EQ(3, SendMessage(list, LB_GETCURSEL, 0, 0));
}

}  // namespace
