// Buttons: clicks and double clicks, check and radio states, the space bar,
// owner drawing, focus notifications and the classic look.

#include "ControlTest.h"
#include "win/user_input.h"

using namespace ctltest;

namespace {

class Button : public ControlTest {
protected:
  HWND MakeButton(DWORD style, const char* text = "OK", UINT id = 100, int x = 10, int y = 10) {
    return Make("Button", text, style, x, y, 80, 24, id);
  }
};

// A second click with a timestamp 100 later at the same point arrives as WM_LBUTTONDBLCLK, yet a
// plain push button answers both presses with BN_CLICKED. Focus moves from the parent to the
// button on the first press only.
TEST_F(Button, DoubleClickOnPushButtonCountsAsTwoClicks) {
  HWND b = MakeButton(BS_PUSHBUTTON);
  Spy(b, "button");
  Click(b, 5, 5, 1000);
  Click(b, 5, 5, 1100);
  Pump();
  EXPECT_TRUE(SequenceIs({{"button", WM_LBUTTONDOWN},
                          {"parent", WM_KILLFOCUS},
                          {"button", WM_SETFOCUS},
                          {"button", WM_LBUTTONUP},
                          {"parent", WM_COMMAND, BN_CLICKED},
                          {"button", WM_LBUTTONDBLCLK},
                          {"button", WM_LBUTTONUP},
                          {"parent", WM_COMMAND, BN_CLICKED}}));
}

// One style and the notification codes expected from Notifications(), in order, after two quick
// clicks on a button of that style.
struct DoubleClickCase {
  const char* name;
  DWORD style;
  std::vector<int> notifications;
};

// With BS_NOTIFY, gaining focus adds BN_SETFOCUS and the second click becomes BN_DOUBLECLICKED.
// Radio and owner-draw buttons send BN_DOUBLECLICKED even without BS_NOTIFY, while push and auto
// check box buttons send BN_CLICKED twice.
TEST_F(Button, DoubleClickNotificationsByStyle) {
  const DoubleClickCase cases[] = {
      {"push", BS_PUSHBUTTON, {BN_CLICKED, BN_CLICKED}},
      {"push notify", BS_PUSHBUTTON | BS_NOTIFY, {BN_SETFOCUS, BN_CLICKED, BN_DOUBLECLICKED}},
      {"radio", BS_RADIOBUTTON, {BN_CLICKED, BN_DOUBLECLICKED}},
      {"owner-draw", BS_OWNERDRAW, {BN_CLICKED, BN_DOUBLECLICKED}},
      {"auto check box", BS_AUTOCHECKBOX, {BN_CLICKED, BN_CLICKED}},
  };
  // Within a case the two clicks are 100 apart, and t steps 10000 per case. For example, case one
  // clicks at 5000 and 5100 and case two at 15000 and 15100, so one case's last click is never
  // paired with the next case's first.
  DWORD t = 5000;
  for (const auto& c : cases) {
    HWND b = MakeButton(c.style);
    Click(b, 5, 5, t);
    Click(b, 5, 5, t + 100);
    t += 10000;
    Pump();
    EXPECT_EQ(c.notifications, Notifications()) << c.name;
    // Every case makes its button at the same place, so the old one is destroyed before the next
    // is made and the clicks land on the new one.
    DestroyWindow(b);
  }
}

// A press inside captures the mouse and sets BST_PUSHED. While captured, the pushed state follows
// the pointer out and back in. Releasing outside sends nothing and ends the capture.
TEST_F(Button, ReleaseOutsideIsNoClick) {
  HWND b = MakeButton(BS_PUSHBUTTON);
  // The point (200, 5) lies past the button's 80-pixel width, so out is beside it, not on it.
  POINT in = At(b, 5, 5), out = At(b, 200, 5);
  bfwin::InjectMouseButton(VK_LBUTTON, true, in.x, in.y);
  Pump();
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_EQ(b, GetCapture());
  bfwin::InjectMouseMove(out.x, out.y);
  Pump();
  EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  bfwin::InjectMouseMove(in.x, in.y);
  Pump();
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  // The pointer leaves again before the button goes up, so the release happens outside while the
  // button holds the capture.
  bfwin::InjectMouseMove(out.x, out.y);
  bfwin::InjectMouseButton(VK_LBUTTON, false, out.x, out.y);
  Pump();
  EXPECT_TRUE(Notifications().empty());
  EXPECT_EQ(nullptr, GetCapture());
  EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
}

// The BM_GETCHECK result expected after each BM_CLICK in turn; the vector's length sets how many
// clicks the case makes.
struct CheckCase {
  const char* name;
  DWORD style;
  std::vector<UINT> afterEachClick;
};

// Manual styles (check box, 3-state, radio) stay unchecked under clicks. An auto check box
// toggles, an auto 3-state cycles checked, indeterminate, unchecked, and an auto radio button
// stays checked. A push button reports unchecked.
TEST_F(Button, CheckStateAfterClicks) {
  const CheckCase cases[] = {
      {"check box", BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED}},
      {"auto check box", BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
      {"3-state", BS_3STATE, {BST_UNCHECKED}},
      {"auto 3-state", BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED, BST_CHECKED}},
      {"radio", BS_RADIOBUTTON, {BST_UNCHECKED}},
      {"auto radio", BS_AUTORADIOBUTTON, {BST_CHECKED, BST_CHECKED}},
      {"push", BS_PUSHBUTTON, {BST_UNCHECKED}},
  };
  for (const auto& c : cases) {
    HWND b = MakeButton(c.style | WS_GROUP);
    for (size_t i = 0; i < c.afterEachClick.size(); ++i) {
      SendMessage(b, BM_CLICK, 0, 0);
      EXPECT_EQ(c.afterEachClick[i], static_cast<UINT>(SendMessage(b, BM_GETCHECK, 0, 0)))
          << c.name << " after click " << i + 1;
    }
    // Each click notifies once whatever the style, so the auto 3-state row with four entries
    // expects four BN_CLICKED.
    EXPECT_EQ(std::vector<int>(c.afterEachClick.size(), BN_CLICKED), Notifications()) << c.name;
    DestroyWindow(b);
  }
}

// BM_SETCHECK with BST_INDETERMINATE turns into checked on a two-state auto check box but sticks
// on BS_3STATE. A push button keeps reporting unchecked after being set checked. Setting the check
// never notifies the parent.
TEST_F(Button, SetCheckKeepsIndeterminateForThreeStateOnly) {
  const struct {
    DWORD style;
    WPARAM set;
    UINT expect;
  } cases[] = {
      {BS_AUTOCHECKBOX, BST_INDETERMINATE, BST_CHECKED}, {BS_3STATE, BST_INDETERMINATE, BST_INDETERMINATE},
      {BS_AUTO3STATE, BST_CHECKED, BST_CHECKED},         {BS_RADIOBUTTON, BST_CHECKED, BST_CHECKED},
      {BS_PUSHBUTTON, BST_CHECKED, BST_UNCHECKED},       {BS_CHECKBOX, BST_UNCHECKED, BST_UNCHECKED},
  };
  for (const auto& c : cases) {
    HWND b = MakeButton(c.style);
    SendMessage(b, BM_SETCHECK, c.set, 0);
    EXPECT_EQ(c.expect, static_cast<UINT>(SendMessage(b, BM_GETCHECK, 0, 0))) << std::hex << c.style;
    EXPECT_TRUE(Notifications().empty());
    DestroyWindow(b);
  }
}

TEST_F(Button, AutoRadioUnchecksTheOthersOfItsGroupOnly) {
  // Two groups of three; each group starts with WS_GROUP.
  HWND r[6];
  // Ids run 200 to 205, stacked 26 pixels apart. WS_GROUP on r[0] and r[3] makes the groups r[0]
  // to r[2] and r[3] to r[5].
  for (int i = 0; i < 6; ++i)
    r[i] = MakeButton(BS_AUTORADIOBUTTON | (i % 3 == 0 ? WS_GROUP : 0), "r", 200 + i, 10, 10 + 26 * i);
  // Group two starts with r[4] checked, so the first step shows that clicking r[0] leaves r[4]
  // alone.
  SendMessage(r[4], BM_SETCHECK, BST_CHECKED, 0);
  const struct {
    int click;
    UINT expect[6];
  } steps[] = {
      {0, {1, 0, 0, 0, 1, 0}},
      {2, {0, 0, 1, 0, 1, 0}},
      {5, {0, 0, 1, 0, 0, 1}},
      {1, {0, 1, 0, 0, 0, 1}},
  };
  // Traced: clicking r[2] unchecks r[0], clicking r[5] unchecks r[4], and clicking r[1] unchecks
  // r[2]. Every step keeps exactly one checked button per group.
  for (const auto& s : steps) {
    SendMessage(r[s.click], BM_CLICK, 0, 0);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(s.expect[i], static_cast<UINT>(SendMessage(r[i], BM_GETCHECK, 0, 0)))
          << "after clicking " << s.click << ", button " << i;
      // The checked radio button is its group's tab stop, as on Windows.
      EXPECT_EQ(s.expect[i] != 0, (GetWindowLongPtr(r[i], GWL_STYLE) & WS_TABSTOP) != 0) << i;
    }
  }
}

// Pressing space only shows the pushed state, and an autorepeat press adds nothing. The release
// sends a single BN_CLICKED and clears BST_PUSHED.
TEST_F(Button, SpaceBarClicksOnRelease) {
  HWND b = MakeButton(BS_PUSHBUTTON);
  SetFocus(b);
  Pump();
  Take();
  bfwin::InjectKey(VK_SPACE, true);
  Pump();
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_TRUE(Notifications().empty());
  bfwin::InjectKey(VK_SPACE, true);  // autorepeat
  bfwin::InjectKey(VK_SPACE, false);
  Pump();
  EXPECT_EQ(std::vector<int>{BN_CLICKED}, Notifications());
  EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
}

// Moving focus away while space holds the button down cancels the press. The release then clicks
// neither button, and b is not left pushed.
TEST_F(Button, LosingFocusWhileHeldIsNoClick) {
  HWND b = MakeButton(BS_PUSHBUTTON), other = MakeButton(BS_PUSHBUTTON, "x", 101, 100, 10);
  SetFocus(b);
  bfwin::InjectKey(VK_SPACE, true);
  Pump();
  SetFocus(other);
  bfwin::InjectKey(VK_SPACE, false);
  Pump();
  EXPECT_TRUE(Notifications().empty());
  EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
}

// Both the injected mouse click and BM_CLICK are ignored while disabled: no notification is sent
// and the auto check box stays unchecked.
TEST_F(Button, DisabledButtonIgnoresClicks) {
  HWND b = MakeButton(BS_AUTOCHECKBOX);
  EnableWindow(b, FALSE);
  Click(b, 5, 5);
  Pump();
  SendMessage(b, BM_CLICK, 0, 0);
  EXPECT_TRUE(Notifications().empty());
  EXPECT_EQ(BST_UNCHECKED, SendMessage(b, BM_GETCHECK, 0, 0));
}

// Push buttons tell default from non-default, and both radio styles report DLGC_RADIOBUTTON. A
// group box reports DLGC_STATIC rather than DLGC_BUTTON, and check box and owner-draw report
// DLGC_BUTTON alone.
TEST_F(Button, DlgCodeTellsTheKind) {
  const struct {
    DWORD style;
    LRESULT code;
  } cases[] = {
      {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON}, {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON}, {BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {BS_AUTOCHECKBOX, DLGC_BUTTON},                       {BS_GROUPBOX, DLGC_STATIC},
      {BS_OWNERDRAW, DLGC_BUTTON},
  };
  for (const auto& c : cases) {
    HWND b = MakeButton(c.style);
    EXPECT_EQ(c.code, SendMessage(b, WM_GETDLGCODE, 0, 0)) << std::hex << c.style;
    DestroyWindow(b);
  }
}

TEST_F(Button, SetStyleMovesTheDefaultLook) {
  HWND b = MakeButton(BS_PUSHBUTTON | BS_CENTER);
  SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  // BM_SETSTYLE replaces the button type but keeps BS_CENTER. The 0xFFFF mask drops the WS_ bits,
  // which live in the high word of the style.
  EXPECT_EQ(static_cast<LONG_PTR>(BS_DEFPUSHBUTTON | BS_CENTER), GetWindowLongPtr(b, GWL_STYLE) & 0xFFFF);
  EXPECT_EQ(DLGC_BUTTON | DLGC_DEFPUSHBUTTON, SendMessage(b, WM_GETDLGCODE, 0, 0));
}

// Only the BS_NOTIFY button reports. The quiet button's focus changes are silent, while notify
// reports getting the focus and then losing it back to quiet.
TEST_F(Button, NotifyStyleReportsFocusChanges) {
  HWND quiet = MakeButton(BS_PUSHBUTTON, "q", 101, 10, 10);
  HWND notify = MakeButton(BS_PUSHBUTTON | BS_NOTIFY, "n", 102, 10, 40);
  SetFocus(quiet);
  SetFocus(notify);
  SetFocus(quiet);
  EXPECT_EQ((std::vector<int>{BN_SETFOCUS, BN_KILLFOCUS}), Notifications());
}

TEST_F(Button, OwnerDrawButtonIsDrawnByItsParent) {
  std::vector<DRAWITEMSTRUCT> drawn;
  // The reply is set before the button is made because creation itself draws it. Each WM_DRAWITEM
  // is stored as a copy of its DRAWITEMSTRUCT and answered TRUE.
  SetReply([&](UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
    if (msg != WM_DRAWITEM) return false;
    drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    *r = TRUE;
    return true;
  });
  HWND b = MakeButton(BS_OWNERDRAW, "od", 321);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(static_cast<UINT>(ODT_BUTTON), drawn.back().CtlType);
  EXPECT_EQ(321u, drawn.back().CtlID);
  EXPECT_EQ(b, drawn.back().hwndItem);
  EXPECT_EQ(static_cast<UINT>(ODA_DRAWENTIRE), drawn.back().itemAction);
  EXPECT_EQ(0u, drawn.back().itemState);
  // The item rectangle spans the button's 80-pixel width.
  EXPECT_EQ(80, drawn.back().rcItem.right);

  drawn.clear();
  SendMessage(b, BM_SETSTATE, TRUE, 0);
  ASSERT_EQ(1u, drawn.size());
  EXPECT_EQ(static_cast<UINT>(ODA_SELECT), drawn[0].itemAction);
  EXPECT_EQ(static_cast<UINT>(ODS_SELECTED), drawn[0].itemState);
  SendMessage(b, BM_SETSTATE, FALSE, 0);

  drawn.clear();
  SetFocus(b);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(static_cast<UINT>(ODA_FOCUS), drawn[0].itemAction);
  EXPECT_EQ(static_cast<UINT>(ODS_FOCUS), drawn[0].itemState);

  drawn.clear();
  // Focus goes back to the parent first, so the button no longer has it when disabled; the last
  // recorded draw then carries ODS_DISABLED alone.
  SetFocus(parent);
  EnableWindow(b, FALSE);
  Pump();
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(static_cast<UINT>(ODS_DISABLED), drawn.back().itemState);
}

TEST_F(Button, GroupBoxLetsClicksThrough) {
  HWND g = Make("Button", "group", BS_GROUPBOX, 10, 10, 200, 100);
  // Answering WM_NCHITTEST with HTTRANSPARENT makes a point inside the box resolve to the parent
  // beneath it.
  EXPECT_EQ(HTTRANSPARENT, SendMessage(g, WM_NCHITTEST, 0, 0));
  EXPECT_EQ(parent, WindowFromPoint(At(g, 50, 50)));
}

// BM_SETIMAGE returns the image it replaces, 0 the first time. BM_GETIMAGE returns the current
// image for the asked type and 0 for another type. The bitmaps are deleted only after the button
// is gone.
TEST_F(Button, ImageIsKeptAndGivenBack) {
  HWND b = MakeButton(BS_PUSHBUTTON | BS_BITMAP);
  HBITMAP one = CreateBitmap(8, 8, 1, 32, nullptr), two = CreateBitmap(8, 8, 1, 32, nullptr);
  EXPECT_EQ(0, SendMessage(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(one)));
  EXPECT_EQ(reinterpret_cast<LRESULT>(one), SendMessage(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(two)));
  EXPECT_EQ(reinterpret_cast<LRESULT>(two), SendMessage(b, BM_GETIMAGE, IMAGE_BITMAP, 0));
  EXPECT_EQ(0, SendMessage(b, BM_GETIMAGE, IMAGE_ICON, 0));
  DestroyWindow(b);
  DeleteObject(one);
  DeleteObject(two);
}

// Pixels of the classic look: the raised edges of a push button, the black
// frame of the default button, the dark shadow line of a pressed one, and
// the mark of a checked box (the box's middle).
TEST_F(Button, ClassicEdgesAndCheckMark) {
  HWND push = MakeButton(BS_PUSHBUTTON, "", 101, 10, 10);
  HWND def = MakeButton(BS_DEFPUSHBUTTON, "", 102, 10, 40);
  HWND check = Make("Button", "", BS_AUTOCHECKBOX, 10, 70, 80, 20, 103);
  EXPECT_EQ(GetSysColor(COLOR_3DHILIGHT), PixelOf(push, 0, 0));
  EXPECT_EQ(GetSysColor(COLOR_3DFACE), PixelOf(push, 1, 1));
  // In an 80 by 24 button, (79, 23) is the bottom-right pixel. The dark shadow is the outer line
  // there, and the plain shadow lies one pixel inside at (78, 22).
  EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), PixelOf(push, 79, 23));
  EXPECT_EQ(GetSysColor(COLOR_3DSHADOW), PixelOf(push, 78, 22));
  EXPECT_EQ(GetSysColor(COLOR_3DFACE), PixelOf(push, 40, 12));
  EXPECT_EQ(GetSysColor(COLOR_WINDOWFRAME), PixelOf(def, 0, 0));
  EXPECT_EQ(GetSysColor(COLOR_3DHILIGHT), PixelOf(def, 1, 1));

  // Pressed, the corner shows the window frame colour with a shadow line inside it, and (77, 21)
  // is already face.
  SendMessage(push, BM_SETSTATE, TRUE, 0);
  EXPECT_EQ(GetSysColor(COLOR_WINDOWFRAME), PixelOf(push, 0, 0));
  EXPECT_EQ(GetSysColor(COLOR_3DSHADOW), PixelOf(push, 1, 1));
  EXPECT_EQ(GetSysColor(COLOR_3DSHADOW), PixelOf(push, 78, 22));
  EXPECT_EQ(GetSysColor(COLOR_3DFACE), PixelOf(push, 77, 21));

  // The 13-pixel box, centred vertically at the left: its middle is (6, 9).
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), PixelOf(check, 6, 9));
  // The box is 13 pixels in a 20-high control, so its top is (20 - 13) / 2 = 3 in integer
  // division. That puts its top-left corner at (0, 3) and its middle at (6, 3 + 6) = (6, 9).
  EXPECT_EQ(GetSysColor(COLOR_3DSHADOW), PixelOf(check, 0, 3));
  SendMessage(check, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), PixelOf(check, 6, 9));
}

}  // namespace

namespace {

// A page shown and not yet painted whose check box takes the focus at once: the
// box is painted after the page, which would otherwise cover it.
TEST_F(Button, ACheckBoxFocusedInAContainerJustShownStaysVisible) {
  // The page is made without WS_VISIBLE, so the box starts inside a hidden parent. It is shown and
  // the box focused with no Pump between them.
  HWND page = CreateWindowEx(0, "Static", "", WS_CHILD, 0, 0, 200, 60, parent, nullptr, nullptr, nullptr);
  HWND box = CreateWindowEx(0, "Button", "check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 10, 10, 120,
                            16, page, reinterpret_cast<HMENU>(101), nullptr, nullptr);
  // The box is checked while still hidden, so its middle should show the mark once painted.
  SendMessage(box, BM_SETCHECK, BST_CHECKED, 0);
  ShowWindow(page, SW_SHOW);
  SetFocus(box);
  // The middle of the box (its mark or its white inside), not the page's face.
  EXPECT_NE(PixelOf(box, 6, 8), GetSysColor(COLOR_3DFACE));
  // Destroying the page destroys its child box too.
  DestroyWindow(page);
}

}  // namespace
