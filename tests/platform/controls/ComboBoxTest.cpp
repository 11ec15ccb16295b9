// The combo box: the CB_ messages, sorted insertion, notification
// sequences for choosing by keyboard and by the open list, opening and
// closing the list with its capture, the edit part, the simple style, focus
// and owner-drawn fields.

#include <cstring>

#include "TypingHelpers.h"
#include "win/ctl_combobox.h"
#include "win/ctl_edit.h"
#include "win/dialog.h"
#include "win/user_input.h"

using namespace ctltest;

namespace {

// Fixture for combo box tests: it builds combo boxes on the shared parent window and gives small
// helpers for sending messages, reading items and clicking the drop arrow or an open list's items.
class ComboBoxControl : public ControlTest {
protected:
  // WS_VSCROLL and WS_TABSTOP are always added, and cy is the creation height, which for the
  // drop-down styles is the open height. Items go in with CB_ADDSTRING in the given order, so
  // CBS_SORT sorts them. The closing Notifications() call empties the log, so every test starts
  // with no notices left over from filling.
  HWND Make(DWORD style, int cy = 120, std::vector<const char*> items = {}) {
    HWND combo = ControlTest::Make("ComboBox", "", style | WS_VSCROLL | WS_TABSTOP, 10, 10, 150, cy);
    for (const char* item : items) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    Notifications();
    return combo;
  }
  // The argument is ignored: the first top-level window of class ComboLBox is returned, so a test
  // that calls this for a second combo box first destroys the earlier one.
  static HWND ListOf(HWND) { return FindWindow("ComboLBox", nullptr); }
  static LRESULT Send(HWND h, UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessage(h, msg, wp, lp); }
  static LRESULT SendText(HWND h, UINT msg, WPARAM wp, const char* text) {
    return SendMessage(h, msg, wp, reinterpret_cast<LPARAM>(text));
  }
  static std::string Item(HWND combo, int i) {
    // The buffer is zeroed, so if nothing is written for an index the result is an empty string.
    // Items must stay under 64 bytes.
    char buf[64] = {};
    SendMessage(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buf));
    return buf;
  }
  static RECT ScreenRect(HWND h) {
    RECT rc;
    GetWindowRect(h, &rc);
    return rc;
  }
  // A click on item i of the open list.
  void ClickItem(HWND list, int i, DWORD time = 0) {
    RECT rc;
    // LB_GETITEMRECT gives the row in the list's client coordinates, and the click lands in its
    // centre.
    SendMessage(list, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rc));
    Click(list, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, time);
    Pump();
  }
  void ClickCombo(HWND combo, DWORD time = 0) {
    RECT rc;
    GetClientRect(combo, &rc);
    // Six pixels in from the right edge, halfway down, lies on the drop arrow. The time stamp lets
    // a test space clicks apart or bring them close enough for a double-click.
    Click(combo, rc.right - 6, rc.bottom / 2, time);
    Pump();
  }
};

// ---------------------------------------------------------------------------
// Messages

struct MessageCase {
  UINT msg;
  WPARAM wParam;
  const char* text;  // lParam, when given
  LRESULT expected;
  const char* shown;  // the combo box's text afterwards, when given
};

TEST_F(ComboBoxControl, MessagesAnswerAsOnWindows) {
  HWND combo = Make(CBS_DROPDOWN);
  // Each row acts on the state left by the rows before it. Items: beta at 0; alpha at 1 (no sort);
  // gamma inserted at 0 gives gamma, beta, alpha; delta at the end (index 3). "AL" is a case-blind
  // prefix of alpha, found at 2, while an exact search needs the whole word. A failed CB_SETCURSEL
  // leaves "beta" shown and the selection at 1. CB_DELETESTRING returns the count left, 3.
  // Selecting -1 returns CB_ERR yet clears the text.
  const MessageCase cases[] = {
      {CB_ADDSTRING, 0, "beta", 0, nullptr},
      {CB_ADDSTRING, 0, "alpha", 1, nullptr},
      {CB_INSERTSTRING, 0, "gamma", 0, nullptr},
      {CB_INSERTSTRING, static_cast<WPARAM>(-1), "delta", 3, nullptr},
      {CB_GETCOUNT, 0, nullptr, 4, nullptr},
      {CB_FINDSTRING, static_cast<WPARAM>(-1), "AL", 2, nullptr},
      {CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "alph", CB_ERR, nullptr},
      {CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "ALPHA", 2, nullptr},
      {CB_GETLBTEXTLEN, 1, nullptr, 4, nullptr},
      {CB_GETLBTEXTLEN, 9, nullptr, CB_ERR, nullptr},
      {CB_GETCURSEL, 0, nullptr, CB_ERR, ""},
      {CB_SETCURSEL, 1, nullptr, 1, "beta"},
      {CB_GETCURSEL, 0, nullptr, 1, nullptr},
      {CB_SETCURSEL, 9, nullptr, CB_ERR, "beta"},
      {CB_GETCURSEL, 0, nullptr, 1, nullptr},
      {CB_SELECTSTRING, static_cast<WPARAM>(-1), "de", 3, "delta"},
      {CB_SELECTSTRING, static_cast<WPARAM>(-1), "zeta", CB_ERR, "delta"},
      {CB_DELETESTRING, 0, nullptr, 3, nullptr},
      {CB_DELETESTRING, 7, nullptr, CB_ERR, nullptr},
      {CB_SETCURSEL, static_cast<WPARAM>(-1), nullptr, CB_ERR, ""},
      {CB_GETCURSEL, 0, nullptr, CB_ERR, nullptr},
      {CB_LIMITTEXT, 3, nullptr, TRUE, nullptr},
      {CB_GETDROPPEDSTATE, 0, nullptr, FALSE, nullptr},
      {CB_RESETCONTENT, 0, nullptr, CB_OKAY, ""},
      {CB_GETCOUNT, 0, nullptr, 0, nullptr},
  };
  int row = 0;
  for (const MessageCase& c : cases) {
    // The row index labels any failure with the table row that caused it.
    SCOPED_TRACE(row++);
    // Rows without text send an lParam of 0.
    LRESULT got = SendMessage(combo, c.msg, c.wParam, reinterpret_cast<LPARAM>(c.text));
    EXPECT_EQ(c.expected, got);
    if (c.shown) {
      EXPECT_EQ(c.shown, TextOf(combo));
    }
  }
  // Only parent notices are read, and no row may produce any.
  EXPECT_TRUE(Notifications().empty()) << "messages notify nothing";
}

TEST_F(ComboBoxControl, ItemDataEditSelectionAndLimit) {
  HWND combo = Make(CBS_DROPDOWN, 120, {"one", "two"});
  // Item data is any pointer-sized value stored per item. Here 77 goes on item 1.
  EXPECT_NE(CB_ERR, Send(combo, CB_SETITEMDATA, 1, 77));
  EXPECT_EQ(77, Send(combo, CB_GETITEMDATA, 1));
  EXPECT_EQ(CB_ERR, Send(combo, CB_GETITEMDATA, 5));
  char buf[16] = {};
  // The returned length, 3, leaves out the terminating zero.
  EXPECT_EQ(3, Send(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(buf)));
  EXPECT_STREQ("two", buf);
  SetWindowText(combo, "hello");
  // MAKELPARAM(1, 3) packs the start into the low word and the end into the high word.
  EXPECT_TRUE(Send(combo, CB_SETEDITSEL, 0, MAKELPARAM(1, 3)));
  DWORD a = 0, b = 0;
  // CB_GETEDITSEL writes the start and end through the DWORD pointers passed as wParam and lParam.
  Send(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(1u, a);
  EXPECT_EQ(3u, b);
  Send(combo, CB_LIMITTEXT, 5);
  // A CBS_DROPDOWN combo box's edit part carries control ID 1001.
  HWND edit = GetDlgItem(combo, 1001);
  ASSERT_NE(nullptr, edit);
  // The caret sits after "hello", which already fills the limit of 5, so a sixth character is
  // refused.
  SendMessage(edit, EM_SETSEL, 5, 5);
  SendMessage(edit, WM_CHAR, '!', 0);
  EXPECT_EQ("hello", TextOf(combo)) << "the limit holds typing";

  HWND list = Make(CBS_DROPDOWNLIST, 120, {"x"});
  // CBS_DROPDOWNLIST creates no edit, so both selection messages fail.
  EXPECT_EQ(CB_ERR, Send(list, CB_SETEDITSEL, 0, 0)) << "a drop-down list has no edit";
  EXPECT_EQ(CB_ERR, Send(list, CB_GETEDITSEL, 0, 0));
}

TEST_F(ComboBoxControl, SortedStyleSortsAddedItemsButNotInsertedOnes) {
  HWND combo = Make(CBS_DROPDOWNLIST | CBS_SORT);
  // Added items sort case-blind: Apple, banana, fig, pear.
  for (const char* s : {"pear", "Apple", "fig", "banana"}) SendText(combo, CB_ADDSTRING, 0, s);
  // "b" sorts after Apple and before banana, so it goes to index 1.
  EXPECT_EQ(1, SendText(combo, CB_ADDSTRING, 0, "b")) << "the index where it went";
  // CB_INSERTSTRING keeps its index even under CBS_SORT. "zz" goes first and "aa" goes last, which
  // shifts "b" to index 2.
  SendText(combo, CB_INSERTSTRING, 0, "zz");
  SendText(combo, CB_INSERTSTRING, static_cast<WPARAM>(-1), "aa");
  std::vector<std::string> got;
  for (int i = 0; i < Send(combo, CB_GETCOUNT); ++i) got.push_back(Item(combo, i));
  EXPECT_EQ(std::vector<std::string>({"zz", "Apple", "b", "banana", "fig", "pear", "aa"}), got);
}

TEST_F(ComboBoxControl, DropDownListTextIsTheSelectedItem) {
  HWND combo = Make(CBS_DROPDOWNLIST, 120, {"ZIP(*.zip)", "LZH(*.lzh)"});
  EXPECT_EQ("", TextOf(combo));
  Send(combo, CB_SETCURSEL, 1);
  EXPECT_EQ("LZH(*.lzh)", TextOf(combo));
  // "LZH(*.lzh)" is ten characters long.
  EXPECT_EQ(10, GetWindowTextLength(combo));
  // In a drop-down list, setting the text selects the item with that exact text (index 0). Text
  // that matches no item is refused with CB_ERR.
  EXPECT_TRUE(SetWindowText(combo, "ZIP(*.zip)"));
  EXPECT_EQ(0, Send(combo, CB_GETCURSEL));
  EXPECT_EQ(CB_ERR, SendText(combo, WM_SETTEXT, 0, "RAR"));
}

// ---------------------------------------------------------------------------
// Choosing

TEST_F(ComboBoxControl, KeysInAClosedDropDownListChooseAtOnce) {
  HWND combo = Make(CBS_DROPDOWNLIST, 120, {"alpha", "beta", "gamma"});
  SetFocus(combo);
  // Drops the focus notices, so each key below is judged on its own.
  Notifications();
  const struct {
    int vk;
    int selected;
  } keys[] = {{VK_DOWN, 0}, {VK_DOWN, 1}, {VK_UP, 0}, {VK_END, 2}, {VK_HOME, 0}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.vk);
    PressKey(k.vk);
    EXPECT_EQ(std::vector<int>({CBN_SELENDOK, CBN_SELCHANGE}), Notifications());
    EXPECT_EQ(k.selected, Send(combo, CB_GETCURSEL));
  }
  // Up on item 0 changes nothing, and nothing is reported.
  PressKey(VK_UP);
  EXPECT_TRUE(Notifications().empty()) << "nothing changes at the top";
  // A character selects the next item that starts with it; "gamma" is at 2.
  SendMessage(combo, WM_CHAR, 'g', 0);
  EXPECT_EQ(2, Send(combo, CB_GETCURSEL)) << "type-ahead";
  EXPECT_EQ(std::vector<int>({CBN_SELENDOK, CBN_SELCHANGE}), Notifications());
  EXPECT_FALSE(Send(combo, CB_GETDROPPEDSTATE));
}

TEST_F(ComboBoxControl, SelChangeComesBeforeTheEditShowsTheChoice) {
  HWND combo = Make(CBS_DROPDOWN, 120, {"C:\\one\\", "D:\\two\\"});
  SetWindowText(combo, "typed");
  SetFocus(combo);
  Notifications();
  std::string textAtSelChange;
  LRESULT indexAtSelChange = -2;
  // The hook runs inside the parent's window procedure while the notice is delivered. It records
  // what a handler would see at that moment, then returns false so DefWindowProc still answers.
  SetReply([&](UINT msg, WPARAM wp, LPARAM, LRESULT*) {
    if (msg == WM_COMMAND && HIWORD(wp) == CBN_SELCHANGE) {
      textAtSelChange = TextOf(combo);
      indexAtSelChange = Send(combo, CB_GETCURSEL);
    }
    return false;
  });
  PressKey(VK_DOWN);
  // At CBN_SELCHANGE the index is already 0, but the edit still holds the typed text.
  EXPECT_EQ("typed", textAtSelChange) << "as on Windows, handlers read the item by index";
  EXPECT_EQ(0, indexAtSelChange);
  EXPECT_EQ("C:\\one\\", TextOf(combo));
  DWORD a = 0, b = 0;
  Send(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(0u, a);
  // "C:\one\" is 7 characters, and all of them end up selected.
  EXPECT_EQ(7u, b) << "the new text is selected";
  EXPECT_EQ(std::vector<int>({CBN_SELENDOK, CBN_SELCHANGE}), Notifications())
      << "the combo box setting its edit reports no edit change";
}

TEST_F(ComboBoxControl, TypingInTheEditReportsEditChangesAndDropsTheSelection) {
  HWND combo = Make(CBS_DROPDOWN, 120, {"apple", "banana"});
  HWND edit = GetDlgItem(combo, 1001);
  ASSERT_NE(nullptr, edit);
  // The edit is the combo box's first child window.
  EXPECT_EQ(edit, GetWindow(combo, GW_CHILD));
  Send(combo, CB_SETCURSEL, 1);
  // Selecting all makes the typed 'a' replace "banana" outright.
  SendMessage(edit, EM_SETSEL, 0, -1);
  SendMessage(edit, WM_CHAR, 'a', 0);
  EXPECT_EQ(std::vector<int>({CBN_EDITUPDATE, CBN_EDITCHANGE}), Notifications());
  EXPECT_EQ("a", TextOf(combo));
  EXPECT_EQ(CB_ERR, Send(combo, CB_GETCURSEL)) << "typed text leaves a closed list without selection";
  // Opening the list selects the first item that starts with the text: "a" matches "apple" at 0.
  Send(combo, CB_SHOWDROPDOWN, TRUE);
  EXPECT_EQ(0, Send(combo, CB_GETCURSEL)) << "the open list shows the first item the text starts";
  // "ax" starts no item, so the open list loses its selection.
  SendMessage(edit, WM_CHAR, 'x', 0);
  EXPECT_EQ(CB_ERR, Send(combo, CB_GETCURSEL));
  Send(combo, CB_SHOWDROPDOWN, FALSE);
  Notifications();
  // Unlike a choice from the list, SetWindowText on the combo box sets the edit through the path
  // that reports edit changes.
  SetWindowText(combo, "C:\\tmp\\");
  EXPECT_EQ("C:\\tmp\\", TextOf(edit));
  EXPECT_EQ(std::vector<int>({CBN_EDITUPDATE, CBN_EDITCHANGE}), Notifications());
  // Emptying the list empties the edit, as on Windows; the program puts its text back.
  Send(combo, CB_RESETCONTENT);
  EXPECT_EQ("", TextOf(combo));
}

// ---------------------------------------------------------------------------
// The open list

TEST_F(ComboBoxControl, KeysOpenAndCloseTheListWhichHoldsTheCapture) {
  HWND combo = Make(CBS_DROPDOWNLIST, 120, {"alpha", "beta", "gamma"});
  // The drop-down list is its own hidden top-level window, already there before the first opening.
  HWND list = ListOf(combo);
  ASSERT_NE(nullptr, list);
  EXPECT_FALSE(IsWindowVisible(list));
  SetFocus(combo);
  Send(combo, CB_SETCURSEL, 0);
  Notifications();

  PressKey(VK_F4);
  EXPECT_EQ(std::vector<int>({CBN_DROPDOWN}), Notifications());
  EXPECT_TRUE(Send(combo, CB_GETDROPPEDSTATE));
  EXPECT_TRUE(IsWindowVisible(list));
  // The list takes the mouse capture while the keyboard focus stays on the combo box. The list is
  // placed flush below the field and aligned with its left edge, in screen coordinates.
  EXPECT_EQ(list, GetCapture());
  EXPECT_EQ(combo, GetFocus()) << "the list never takes the focus";
  EXPECT_EQ(ScreenRect(combo).bottom, ScreenRect(list).top);
  EXPECT_EQ(ScreenRect(combo).left, ScreenRect(list).left);

  // Escape cancels, and then closes the list, releasing the capture.
  PressKey(VK_ESCAPE);
  EXPECT_EQ(std::vector<int>({CBN_SELENDCANCEL, CBN_CLOSEUP}), Notifications());
  EXPECT_FALSE(Send(combo, CB_GETDROPPEDSTATE));
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(nullptr, GetCapture());

  // Alt+Down opens the list just as F4 does.
  PressKey(VK_DOWN, {VK_MENU});
  EXPECT_EQ(std::vector<int>({CBN_DROPDOWN}), Notifications());
  PressKey(VK_DOWN);
  PressKey(VK_DOWN);
  // Two Downs move from 0 to 2 with a SELCHANGE each. SELENDOK waits for Enter.
  EXPECT_EQ(std::vector<int>({CBN_SELCHANGE, CBN_SELCHANGE}), Notifications()) << "keys in an open list only move";
  EXPECT_TRUE(Send(combo, CB_GETDROPPEDSTATE));
  PressKey(VK_RETURN);
  EXPECT_EQ(std::vector<int>({CBN_SELENDOK, CBN_CLOSEUP}), Notifications());
  EXPECT_EQ(2, Send(combo, CB_GETCURSEL));
  EXPECT_EQ("gamma", TextOf(combo));

  // Alt+Up toggles: the first press opens the list, and the second closes it as a cancel.
  PressKey(VK_UP, {VK_MENU});
  PressKey(VK_UP, {VK_MENU});
  EXPECT_EQ(std::vector<int>({CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}), Notifications());
}

TEST_F(ComboBoxControl, ClickingAnItemOfTheOpenListChoosesItAndClosesIt) {
  HWND combo = Make(CBS_DROPDOWNLIST, 120, {"alpha", "beta", "gamma"});
  HWND list = ListOf(combo);
  // The arrow click at time 1000 gives the focus and opens the list.
  ClickCombo(combo, 1000);
  EXPECT_EQ(combo, GetFocus());
  EXPECT_EQ(std::vector<int>({CBN_SETFOCUS, CBN_DROPDOWN}), Notifications());
  EXPECT_TRUE(Send(combo, CB_GETDROPPEDSTATE)) << "releasing the button over the combo box leaves the list open";
  EXPECT_EQ(list, GetCapture());
  // At time 3000 the item click is too far apart to count as a double-click. A mouse choice
  // reports SELCHANGE after CLOSEUP, unlike the keyboard order.
  ClickItem(list, 1, 3000);
  EXPECT_EQ(std::vector<int>({CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}), Notifications());
  EXPECT_EQ(1, Send(combo, CB_GETCURSEL));
  EXPECT_EQ("beta", TextOf(combo));
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(ComboBoxControl, PressOutsideTheOpenListCancelsAndRestoresTheSelection) {
  HWND combo = Make(CBS_DROPDOWNLIST, 120, {"alpha", "beta", "gamma"});
  HWND list = ListOf(combo);
  Send(combo, CB_SETCURSEL, 0);
  ClickCombo(combo, 1000);
  Notifications();
  // The pointer passing over an item highlights it without choosing it.
  RECT item;
  SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
  // A point five pixels inside the list, on item 2's middle row, in screen coordinates.
  POINT over = At(list, 5, (item.top + item.bottom) / 2);
  bfwin::InjectMouseMove(over.x, over.y, 2000);
  Pump();
  // Hovering moves the selection index to 2 without any notice.
  EXPECT_EQ(2, Send(combo, CB_GETCURSEL));
  EXPECT_TRUE(Notifications().empty());
  // The parent is 400 by 300, so this point is near its bottom-right corner, clear of the combo
  // box and its list.
  Click(parent, 380, 280, 3000);
  Pump();
  EXPECT_EQ(std::vector<int>({CBN_SELENDCANCEL, CBN_CLOSEUP}), Notifications());
  // The cancel puts back the selection held before opening: item 0.
  EXPECT_EQ(0, Send(combo, CB_GETCURSEL));
  EXPECT_EQ("alpha", TextOf(combo));
  EXPECT_FALSE(IsWindowVisible(list));
  // The parent is the only logged window, and no button press reached it.
  EXPECT_TRUE(Take({WM_LBUTTONDOWN}).empty()) << "the press that closes the list goes nowhere else";
}

TEST_F(ComboBoxControl, LosingTheFocusClosesTheListAndCancels) {
  HWND combo = Make(CBS_DROPDOWNLIST, 120, {"alpha"});
  SetFocus(combo);
  // CB_SHOWDROPDOWN opens the list without the keyboard or mouse.
  Send(combo, CB_SHOWDROPDOWN, TRUE);
  Notifications();
  SetFocus(parent);
  // The cancel and close-up come before the focus-loss notice.
  EXPECT_EQ(std::vector<int>({CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS}), Notifications());
  EXPECT_FALSE(Send(combo, CB_GETDROPPEDSTATE));
  EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(ComboBoxControl, ListOpensAsHighAsTheCreationHeightAllowsInWholeRows) {
  // A creation height of 200 leaves far more room than three items need.
  HWND few = Make(CBS_DROPDOWNLIST, 200, {"a", "b", "c"});
  RECT closed = ScreenRect(few);
  EXPECT_LT(closed.bottom - closed.top, 40) << "a drop-down combo box is as high as its field";
  RECT full;
  // The dropped rectangle keeps the full creation height, while the window itself shrinks to the
  // field.
  Send(few, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&full));
  EXPECT_EQ(200, full.bottom - full.top);
  int item = static_cast<int>(Send(few, CB_GETITEMHEIGHT, 0));
  // One border above the rows and one below.
  int border = 2 * GetSystemMetrics(SM_CYBORDER);
  Send(few, CB_SHOWDROPDOWN, TRUE);
  RECT open = ScreenRect(ListOf(few));
  // The list shrinks to fit its items: with hypothetical 16-pixel rows and 1-pixel borders, 3 * 16
  // + 2 = 50.
  EXPECT_EQ(3 * item + border, open.bottom - open.top) << "three items need three rows";
  Send(few, CB_SHOWDROPDOWN, FALSE);
  // Destroying this combo box leaves only one ComboLBox window for ListOf to find.
  DestroyWindow(few);

  HWND many = Make(CBS_DROPDOWNLIST, 120);
  for (int i = 0; i < 50; ++i) SendText(many, CB_ADDSTRING, 0, std::to_string(i).c_str());
  // CB_SETDROPPEDWIDTH widens the open list past the field's 150 pixels.
  Send(many, CB_SETDROPPEDWIDTH, 300);
  Send(many, CB_SHOWDROPDOWN, TRUE);
  RECT rows = ScreenRect(ListOf(many));
  int closedHeight = ScreenRect(many).bottom - ScreenRect(many).top;
  // Fifty items overflow, so the list is limited to the creation height minus the closed field's
  // height. It is cut to whole rows, so no part-row shows.
  EXPECT_LE(rows.bottom - rows.top, 120 - closedHeight);
  EXPECT_EQ(0, (rows.bottom - rows.top - border) % item);
  EXPECT_EQ(300, rows.right - rows.left);
  Send(many, CB_SHOWDROPDOWN, FALSE);
  // A new height is again the open height.
  MoveWindow(many, 10, 10, 150, 250, TRUE);
  EXPECT_EQ(closedHeight, ScreenRect(many).bottom - ScreenRect(many).top);
  Send(many, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&full));
  EXPECT_EQ(250, full.bottom - full.top);
}

// ---------------------------------------------------------------------------
// Simple style, focus, dialog codes, drawing

TEST_F(ComboBoxControl, SimpleComboShowsItsListAndChoosesOnClick) {
  // CBS_SORT orders the items *.cab, *.lzh, *.zip. The simple style keeps the list inside the
  // combo box.
  HWND combo = Make(CBS_SIMPLE | CBS_SORT, 150, {"*.lzh", "*.cab", "*.zip"});
  // The simple style's list is a child window with ID 1000.
  HWND list = GetDlgItem(combo, 1000);
  ASSERT_NE(nullptr, list);
  EXPECT_TRUE(IsWindowVisible(list));
  EXPECT_TRUE(IsChild(combo, list));
  RECT item;
  // Item 1 after sorting is "*.lzh".
  SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  Click(list, 10, (item.top + item.bottom) / 2, 1000);
  Pump();
  // Clicking the list gives the focus to the edit, not to the list.
  EXPECT_EQ(GetDlgItem(combo, 1001), GetFocus());
  EXPECT_EQ(std::vector<int>({CBN_SETFOCUS, CBN_SELENDOK, CBN_SELCHANGE}), Notifications());
  EXPECT_EQ("*.lzh", TextOf(combo));
  // The same spot 100 ms later makes a double-click, which the combo box reports as CBN_DBLCLK.
  Click(list, 10, (item.top + item.bottom) / 2, 1100);
  Pump();
  std::vector<int> codes = Notifications();
  EXPECT_NE(codes.end(), std::find(codes.begin(), codes.end(), CBN_DBLCLK));
  // A simple combo box has no drop-down, so F4 opens nothing.
  PressKey(VK_F4);
  EXPECT_FALSE(Send(combo, CB_GETDROPPEDSTATE));
  // Down in the edit moves from *.lzh to the next sorted item, *.zip.
  PressKey(VK_DOWN);
  EXPECT_EQ("*.zip", TextOf(combo)) << "arrows in the edit move through the list";
}

TEST_F(ComboBoxControl, FocusGoesToTheEditAndIsReportedOnce) {
  HWND combo = Make(CBS_DROPDOWN, 120, {"x"});
  SetWindowText(combo, "text");
  Notifications();
  SetFocus(combo);
  // Focus given to the combo box passes on to its edit, and only one CBN_SETFOCUS is reported.
  EXPECT_EQ(GetDlgItem(combo, 1001), GetFocus());
  EXPECT_EQ(std::vector<int>({CBN_SETFOCUS}), Notifications());
  // a starts at 1, so reading 0 shows the call wrote it. Gaining the focus selects all four
  // characters of "text".
  DWORD a = 1, b = 0;
  Send(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(0u, a);
  EXPECT_EQ(4u, b);
  SetFocus(parent);
  // Even with the list never opened, losing the focus reports a cancel before CBN_KILLFOCUS.
  EXPECT_EQ(std::vector<int>({CBN_SELENDCANCEL, CBN_KILLFOCUS}), Notifications());
}

TEST_F(ComboBoxControl, DialogCodesAskForEnterAndEscapeOnlyWhileOpen) {
  HWND combo = Make(CBS_DROPDOWNLIST, 120, {"a"});
  HWND editCombo = Make(CBS_DROPDOWN, 120, {"a"});
  HWND edit = GetDlgItem(editCombo, 1001);
  // Fields in order: window, message, wParam, lParam, time, point.
  MSG enter{combo, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  const LRESULT base = DLGC_WANTARROWS | DLGC_WANTCHARS;
  // While closed, the combo box asks only for arrows and characters, so the dialog manager keeps
  // Enter and Escape.
  EXPECT_EQ(base, Send(combo, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)));
  EXPECT_FALSE(Send(edit, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) & DLGC_WANTALLKEYS);
  Send(combo, CB_SHOWDROPDOWN, TRUE);
  // While open, the combo box also asks for all keys, so Enter and Escape reach the list instead
  // of the dialog.
  EXPECT_EQ(base | DLGC_WANTALLKEYS, Send(combo, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)));
  Send(combo, CB_SHOWDROPDOWN, FALSE);
  Send(editCombo, CB_SHOWDROPDOWN, TRUE);
  // The same holds for the edit of an open CBS_DROPDOWN combo box.
  EXPECT_TRUE(Send(edit, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) & DLGC_WANTALLKEYS);
}

TEST_F(ComboBoxControl, OwnerDrawnFieldIsMeasuredAndDrawnByTheParent) {
  std::vector<DRAWITEMSTRUCT> drawn;
  std::vector<UINT> measured;
  // The hook is set before Make, so it also catches measuring during creation. Every measured item
  // is made 20 pixels high, and each WM_DRAWITEM structure is copied.
  SetReply([&](UINT msg, WPARAM, LPARAM lp, LRESULT* r) {
    if (msg == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      measured.push_back(mis->itemID);
      mis->itemHeight = 20;
      *r = TRUE;
      return true;
    }
    if (msg == WM_DRAWITEM) {
      drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
      *r = TRUE;
      return true;
    }
    return false;
  });
  HWND combo = Make(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 150, {"C:", "D:"});
  // itemID is a UINT, so the field's -1 shows up as its cast value.
  EXPECT_NE(measured.end(), std::find(measured.begin(), measured.end(), static_cast<UINT>(-1)))
      << "the field is measured as item -1";
  EXPECT_EQ(20, Send(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1)));
  EXPECT_EQ(20, Send(combo, CB_GETITEMHEIGHT, 0));
  Send(combo, CB_SETCURSEL, 1);
  SetFocus(combo);
  // Drawing caused by selecting and focusing is dropped. The repaint that follows must draw the
  // field.
  drawn.clear();
  UpdateWindow(combo);
  ASSERT_FALSE(drawn.empty());
  const DRAWITEMSTRUCT& d = drawn.back();
  EXPECT_EQ(static_cast<UINT>(ODT_COMBOBOX), d.CtlType);
  EXPECT_EQ(1u, d.itemID);
  EXPECT_EQ(combo, d.hwndItem);
  // The field is drawn as the combo box's edit part, selected and focused.
  EXPECT_EQ(static_cast<UINT>(ODS_COMBOBOXEDIT | ODS_SELECTED | ODS_FOCUS), d.itemState);
  EXPECT_EQ("D:", TextOf(combo));
}

TEST_F(ComboBoxControl, DropDownListFieldIsHighlightedWhileFocused) {
  HWND combo = Make(CBS_DROPDOWNLIST, 120, {"item"});
  Send(combo, CB_SETCURSEL, 0);
  RECT rc;
  GetClientRect(combo, &rc);
  int y = rc.bottom / 2;
  // The text is drawn from the left; its first columns stay background.
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), PixelOf(combo, 4, 4));
  SetFocus(combo);
  // With the focus, the whole field row is filled with the highlight colour.
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), PixelOf(combo, 4, y));
  Send(combo, CB_SHOWDROPDOWN, TRUE);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), PixelOf(combo, 4, y)) << "not while the list is open";
  Send(combo, CB_SHOWDROPDOWN, FALSE);
  // The drop arrow: a raised button with a dark arrow in its middle.
  EXPECT_EQ(GetSysColor(COLOR_3DFACE), PixelOf(combo, rc.right - 5, 4));
  // The button is as wide as a vertical scroll bar and ends two pixels before the client edge. Its
  // middle column at mid-height falls on the arrow.
  EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), PixelOf(combo, rc.right - 2 - GetSystemMetrics(SM_CXVSCROLL) / 2, y));
}

}  // namespace
