// Up-down controls: the buddy found and aligned as Windows does it, the
// number written into the buddy and read back from it, wrapping and
// clamping at the ends, the parent's say over each step (UDN_DELTAPOS), and
// steps from arrow clicks, held arrows and arrow keys. A static control
// serves as the buddy: the control only needs a window with text.

#include <string>

#include "ControlTest.h"
#include "commctrl.h"
#include "win/sync.h"
#include "win/user_input.h"

using namespace ctltest;

namespace {

// Default style for MakeSpin. UDS_NOTHOUSANDS is the reason steps write "1024" and not "1,024".
// UDS_WRAP is the reason stepping past either end jumps to the other. Tests that need no wrapping,
// no arrow keys or thousands separators pass their own style.
const DWORD kSettingStyle = UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS |
                            UDS_HOTTRACK | UDS_WRAP;

// Each test makes the buddy first and the spin right after it, so UDS_AUTOBUDDY finds that buddy
// as the previous window. The static helpers read back text, position and rectangles without going
// through the fixture's message recording.
class UpDown : public ControlTest {
protected:
  // A buddy at (10, 10), 100 x 22, and the up-down made right after it.
  HWND MakeBuddy(const char* text = "", DWORD exStyle = WS_EX_CLIENTEDGE, DWORD style = 0) {
    // The buddy always gets the same rectangle, so the alignment table can predict exact
    // coordinates. Id 1348 keeps it apart from the spin's 1349.
    return Make("Static", text, style, 10, 10, 100, 22, 1348, exStyle);
  }
  // The spin starts at (0, 0) and is 30 high. An aligned style moves it beside the buddy and gives
  // it the buddy's height of 22. Its id 1349 is what the parent sees in WM_NOTIFY in the sequence
  // checks.
  HWND MakeSpin(DWORD style = kSettingStyle, int cx = 16) { return Make(UPDOWN_CLASS, "", style, 0, 0, cx, 30, 1349); }

  // Text longer than 63 characters is cut off by the buffer. Every number written in these tests
  // is far shorter.
  static std::string Text(HWND w) {
    char buf[64] = "";
    GetWindowText(w, buf, sizeof buf);
    return buf;
  }
  // A RECT is laid out as two POINTs, so mapping 2 points turns both screen corners into the
  // parent's client coordinates.
  static RECT InParent(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, GetParent(w), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // A click on the upper (dir +1) or lower arrow.
  static void ClickArrow(HWND spin, int dir) {
    RECT r;
    GetClientRect(spin, &r);
    Click(spin, r.right / 2, dir > 0 ? r.bottom / 4 : r.bottom * 3 / 4);
    Pump();
  }
  // A zero lParam asks for no error flag. The caller gets only the 32-bit position.
  static int Pos(HWND spin) { return static_cast<int>(SendMessage(spin, UDM_GETPOS32, 0, 0)); }
};

TEST_F(UpDown, AutoBuddyTakesThePreviousControlAndAlignsBesideIt) {
  // Each row: styles of the buddy and the alignment, then where both end up
  // (in the parent: x and width of buddy and control).
  const struct {
    const char* name;
    DWORD exStyle, style, align;
    int buddyLeft, buddyWidth, spinLeft;
  } cases[] = {
      {"sunken, right", WS_EX_CLIENTEDGE, 0, UDS_ALIGNRIGHT, 10, 86, 94},
      {"sunken, left", WS_EX_CLIENTEDGE, 0, UDS_ALIGNLEFT, 24, 86, 10},
      {"bordered, right", 0, WS_BORDER, UDS_ALIGNRIGHT, 10, 85, 94},
      {"plain, right", 0, 0, UDS_ALIGNRIGHT, 10, 84, 94},
      {"not aligned", WS_EX_CLIENTEDGE, 0, 0, 10, 100, 0},
  };
  // Worked example: a sunken 100-wide buddy shrinks to 86. The spin then sits at 94, two pixels
  // over the buddy's edge (10 + 86 - 2). With a border it overlaps by one (10 + 85 - 1). With no
  // edge it sits at 10 + 84. Left alignment puts the spin at 10 and pushes the buddy to 24 (10 +
  // 16 - 2).
  for (const auto& c : cases) {
    HWND buddy = MakeBuddy("64", c.exStyle, c.style);
    HWND spin = MakeSpin(UDS_AUTOBUDDY | UDS_SETBUDDYINT | c.align);
    EXPECT_EQ(buddy, reinterpret_cast<HWND>(SendMessage(spin, UDM_GETBUDDY, 0, 0))) << c.name;
    RECT b = InParent(buddy), s = InParent(spin);
    EXPECT_EQ(c.buddyLeft, b.left) << c.name;
    EXPECT_EQ(c.buddyWidth, b.right - b.left) << c.name;
    EXPECT_EQ(c.spinLeft, s.left) << c.name;
    EXPECT_EQ(16, s.right - s.left) << c.name;
    // Without alignment the spin keeps its own rectangle, so its top and height are only checked
    // when it is aligned.
    if (c.align) {
      EXPECT_EQ(10, s.top) << c.name;
      EXPECT_EQ(22, s.bottom - s.top) << c.name;  // the buddy's height
    }
    EXPECT_EQ("64", Text(buddy)) << c.name;  // attaching writes nothing
    DestroyWindow(spin);
    DestroyWindow(buddy);
  }
}

TEST_F(UpDown, StepsWriteTheBuddyAndWrapAtTheEnds) {
  HWND buddy = MakeBuddy("1024");
  HWND spin = MakeSpin();
  // MAKELPARAM puts the maximum in the low word, so the range is 1..1024. The buddy already stands
  // at the maximum, so one up-click must wrap to 1.
  SendMessage(spin, UDM_SETRANGE, 0, MAKELPARAM(1024, 1));
  EXPECT_EQ("1024", Text(buddy));  // the range leaves the text alone
  // The recorded messages are taken and dropped here, so the sequence below only sees what the
  // click sent.
  Take();
  ClickArrow(spin, 1);
  EXPECT_EQ("1", Text(buddy));
  // Asked first, then told the new position, then the end of the action.
  EXPECT_TRUE(SequenceIs({Expect("parent", WM_NOTIFY, 1349), Expect("parent", WM_VSCROLL, SB_THUMBPOSITION),
                          Expect("parent", WM_VSCROLL, SB_ENDSCROLL)},
                         {WM_NOTIFY, WM_VSCROLL}));
  // Down from 1 wraps back to 1024, and the next down step gives 1023.
  ClickArrow(spin, -1);
  EXPECT_EQ("1024", Text(buddy));
  ClickArrow(spin, -1);
  EXPECT_EQ("1023", Text(buddy));
}

TEST_F(UpDown, WithoutWrapTheEndsHold) {
  HWND buddy = MakeBuddy("9");
  // No UDS_WRAP: in the range 0..9, up at 9 stays at 9 and down at 0 stays at 0.
  HWND spin = MakeSpin(UDS_AUTOBUDDY | UDS_SETBUDDYINT);
  SendMessage(spin, UDM_SETRANGE, 0, MAKELPARAM(9, 0));
  ClickArrow(spin, 1);
  EXPECT_EQ("9", Text(buddy));
  // With UDS_SETBUDDYINT the spin reads its position from the buddy's text. Setting the text
  // directly moves the start of the next step.
  SetWindowText(buddy, "0");
  ClickArrow(spin, -1);
  EXPECT_EQ("0", Text(buddy));
}

TEST_F(UpDown, TypedTextIsWhereTheStepStarts) {
  HWND buddy = MakeBuddy("1");
  HWND spin = MakeSpin();
  // For UDM_SETRANGE32, wParam is the lower end and lParam the upper end, so the range is 1..1024.
  SendMessage(spin, UDM_SETRANGE32, 1, 1024);
  SetWindowText(buddy, "500");
  ClickArrow(spin, 1);
  EXPECT_EQ("501", Text(buddy));
  // Out of range or no number: the last good position counts, and
  // UDM_GETPOS says the text was not usable.
  for (const char* bad : {"2000", "abc", "", "12x"}) {
    SetWindowText(buddy, bad);
    EXPECT_NE(0, HIWORD(SendMessage(spin, UDM_GETPOS, 0, 0))) << bad;
    BOOL error = FALSE;
    EXPECT_EQ(501, SendMessage(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error))) << bad;
    EXPECT_TRUE(error) << bad;
  }
  // The step starts from the last good position, 501, not from the bad text, so the result is 500.
  ClickArrow(spin, -1);
  EXPECT_EQ("500", Text(buddy));
  SetWindowText(buddy, "700");
  // Usable text gives a zero high word (no error), with the value in the low word.
  EXPECT_EQ(MAKELONG(700, 0), SendMessage(spin, UDM_GETPOS, 0, 0));
}

TEST_F(UpDown, NumbersAreWrittenInTheControlsBaseAndGrouping) {
  HWND buddy = MakeBuddy();
  // This style lacks UDS_NOTHOUSANDS, so base 10 numbers are grouped with separators.
  HWND spin = MakeSpin(UDS_AUTOBUDDY | UDS_SETBUDDYINT);
  // The range -100000..2000000 covers every case position, so none of the cases is clamped.
  SendMessage(spin, UDM_SETRANGE32, static_cast<WPARAM>(-100000), 2000000);
  const struct {
    int pos;
    int base;
    const char* text;
  } cases[] = {{1024, 10, "1,024"}, {1234567, 10, "1,234,567"}, {-1500, 10, "-1,500"},
               {999, 10, "999"},    {10, 16, "0x000A"},         {0x12345, 16, "0x12345"}};
  for (const auto& c : cases) {
    SendMessage(spin, UDM_SETBASE, c.base, 0);
    SendMessage(spin, UDM_SETPOS32, 0, c.pos);
    EXPECT_EQ(c.text, Text(buddy)) << c.pos;
    EXPECT_EQ(c.pos, Pos(spin)) << c.text;  // read back as written
  }
  // Base 8 is refused with a 0 result. The base stays at 16, left by the last case.
  EXPECT_EQ(0, SendMessage(spin, UDM_SETBASE, 8, 0));  // only 10 and 16
  EXPECT_EQ(16, SendMessage(spin, UDM_GETBASE, 0, 0));
}

TEST_F(UpDown, PositionMessagesKeepToTheRange) {
  HWND spin = MakeSpin(0);
  EXPECT_EQ(MAKELONG(0, 100), SendMessage(spin, UDM_GETRANGE, 0, 0));  // upper 0, lower 100
  const struct {
    const char* name;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
    // The result column is what each message returns: UDM_SETPOS and UDM_SETPOS32 give the
    // previous position. Setting 50 in the range 0..9 clamps to 9 and returns 5. The new range
    // 15..21 pulls position 9 up to 15. Setting -7 clamps to 15 and returns 21.
    int pos;
  } steps[] = {
      {"range", UDM_SETRANGE, 0, MAKELPARAM(9, 0), 0, 0},
      {"set", UDM_SETPOS, 0, MAKELPARAM(5, 0), 0, 5},
      {"past the upper end", UDM_SETPOS, 0, MAKELPARAM(50, 0), 5, 9},
      {"32-bit range", UDM_SETRANGE32, 15, 21, 0, 15},
      {"32-bit set", UDM_SETPOS32, 0, 21, 15, 21},
      {"below", UDM_SETPOS32, 0, -7, 21, 15},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(s.result, SendMessage(spin, s.msg, s.wParam, s.lParam)) << s.name;
    EXPECT_EQ(s.pos, Pos(spin)) << s.name;
  }
  int lower = 0, upper = 0;
  SendMessage(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
  EXPECT_EQ(15, lower);
  EXPECT_EQ(21, upper);
}

// The default range has the upper end at 0 and the lower end at 100. The up arrow moves toward the
// upper end, so 50 becomes 49.
TEST_F(UpDown, DefaultRangeCountsDownWithTheUpArrow) {
  HWND spin = MakeSpin(0);
  SendMessage(spin, UDM_SETPOS, 0, MAKELPARAM(50, 0));
  ClickArrow(spin, 1);
  EXPECT_EQ(49, Pos(spin));
  ClickArrow(spin, -1);
  EXPECT_EQ(50, Pos(spin));
}

TEST_F(UpDown, ParentMayRefuseOrChangeAStep) {
  HWND buddy = MakeBuddy("5");
  HWND spin = MakeSpin();
  SendMessage(spin, UDM_SETRANGE, 0, MAKELPARAM(100, 0));
  int seenPos = -1, seenDelta = 0;
  LRESULT answer = 0;
  int newDelta = 0;
  // The handler answers only UDN_DELTAPOS. It records the proposed position and delta, optionally
  // rewrites the delta, and returns `answer`. The lambda captures by reference, so changes to
  // answer and newDelta between clicks take effect on the next click.
  SetReply([&](UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
    if (msg != WM_NOTIFY) return false;
    auto* nm = reinterpret_cast<NMUPDOWN*>(lParam);
    if (nm->hdr.code != UDN_DELTAPOS) return false;
    seenPos = nm->iPos;
    seenDelta = nm->iDelta;
    if (newDelta) nm->iDelta = newDelta;
    *r = answer;
    return true;
  });
  // A nonzero answer refuses the step. The position 5 and delta +1 are still seen, but the buddy
  // keeps "5".
  answer = 1;
  Take();
  ClickArrow(spin, 1);
  EXPECT_EQ(5, seenPos);
  EXPECT_EQ(1, seenDelta);
  EXPECT_EQ("5", Text(buddy));
  // Told all the same, as Windows does.
  EXPECT_TRUE(SequenceIs({Expect("parent", WM_VSCROLL, SB_THUMBPOSITION), Expect("parent", WM_VSCROLL, SB_ENDSCROLL)},
                         {WM_VSCROLL}));

  answer = 0;
  // With the step allowed and its delta rewritten, the down click's -1 becomes +10, so 5 + 10
  // gives "15".
  newDelta = 10;
  ClickArrow(spin, -1);
  EXPECT_EQ(-1, seenDelta);
  EXPECT_EQ("15", Text(buddy));
}

TEST_F(UpDown, AccelerationTableSetsTheStep) {
  HWND buddy = MakeBuddy("0");
  HWND spin = MakeSpin();
  SendMessage(spin, UDM_SETRANGE32, 0, 1000);
  UDACCEL got[4]{};
  // The default table has 3 entries. Its first entry starts at 0 seconds with an increment of 1.
  EXPECT_EQ(3, SendMessage(spin, UDM_GETACCEL, 4, reinterpret_cast<LPARAM>(got)));
  EXPECT_EQ(0u, got[0].nSec);
  EXPECT_EQ(1u, got[0].nInc);
  UDACCEL fives[1] = {{0, 5}};
  // A single entry with increment 5 makes one click step from 0 to 5. Setting zero entries is
  // refused below.
  EXPECT_TRUE(SendMessage(spin, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(fives)));
  ClickArrow(spin, 1);
  EXPECT_EQ("5", Text(buddy));
  EXPECT_FALSE(SendMessage(spin, UDM_SETACCEL, 0, reinterpret_cast<LPARAM>(fives)));
}

TEST_F(UpDown, HeldArrowRepeatsUntilReleased) {
  HWND buddy = MakeBuddy("10");
  HWND spin = MakeSpin();
  SendMessage(spin, UDM_SETRANGE32, 0, 1000);
  RECT r;
  GetClientRect(spin, &r);
  POINT p = At(spin, r.right / 2, r.bottom / 4);
  bfwin::InjectMouseMove(p.x, p.y);
  bfwin::InjectMouseButton(VK_LBUTTON, true, p.x, p.y);
  DWORD start = GetTickCount();
  // The button stays down. Repeated steps come only while messages are pumped, so the loop pumps
  // and waits up to 20 ms at a time. It stops at 14 (four steps from 10) or after 20 seconds.
  while (Pos(spin) < 14 && GetTickCount() - start < 20000) {
    Pump();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  EXPECT_GE(Pos(spin), 14);
  EXPECT_EQ(buddy, GetFocus());  // the number stepped is the buddy's
  bfwin::InjectMouseButton(VK_LBUTTON, false, p.x, p.y);
  Pump();
  int stopped = Pos(spin);
  EXPECT_EQ(std::to_string(stopped), Text(buddy));
  // The last WM_VSCROLL after release must be SB_ENDSCROLL.
  auto scrolls = Take({WM_VSCROLL});
  ASSERT_FALSE(scrolls.empty());
  EXPECT_EQ(SB_ENDSCROLL, LOWORD(scrolls.back().wParam));
  // Nothing more once let go.
  DWORD wait = GetTickCount();
  // 300 ms of pumping with no change shows the repeating stopped with the release.
  while (GetTickCount() - wait < 300) {
    Pump();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  EXPECT_EQ(stopped, Pos(spin));
}

TEST_F(UpDown, ArrowKeysInTheBuddyStep) {
  HWND buddy = MakeBuddy("1");
  HWND spin = MakeSpin();
  // The range is 1..1024. Up from "1" gives "2". Two downs give 1, then wrap to 1024.
  SendMessage(spin, UDM_SETRANGE, 0, MAKELPARAM(1024, 1));
  SetFocus(buddy);
  Pump();
  Take();
  Key(VK_UP);
  Pump();
  EXPECT_EQ("2", Text(buddy));
  EXPECT_TRUE(SequenceIs({Expect("parent", WM_NOTIFY, 1349), Expect("parent", WM_VSCROLL, SB_THUMBPOSITION),
                          Expect("parent", WM_VSCROLL, SB_ENDSCROLL)},
                         {WM_NOTIFY, WM_VSCROLL}));
  Key(VK_DOWN);
  Key(VK_DOWN);  // wraps
  Pump();
  EXPECT_EQ("1024", Text(buddy));

  // Without UDS_ARROWKEYS the keys are the buddy's own.
  HWND other = Make("Static", "7", 0, 10, 60, 100, 22, 1350);
  // This spin lacks UDS_ARROWKEYS and auto-buddies to `other`, the window made just before it. An
  // up key in `other` must leave "7" alone.
  HWND plain = MakeSpin(UDS_AUTOBUDDY | UDS_SETBUDDYINT, 16);
  SendMessage(plain, UDM_SETRANGE, 0, MAKELPARAM(100, 0));
  SetFocus(other);
  Key(VK_UP);
  Pump();
  EXPECT_EQ("7", Text(other));
}

TEST_F(UpDown, BuddyGoneOrReplacedIsLetGo) {
  HWND first = MakeBuddy("3");
  HWND spin = MakeSpin();
  SendMessage(spin, UDM_SETRANGE, 0, MAKELPARAM(9, 0));
  // `second` is made after the spin, so auto-buddy never picks it; only UDM_SETBUDDY attaches it.
  // UDM_SETBUDDY returns the previous buddy.
  HWND second = Make("Static", "", 0, 10, 60, 100, 22, 1350);
  EXPECT_EQ(3, Pos(spin));  // read from the first buddy
  EXPECT_EQ(first, reinterpret_cast<HWND>(SendMessage(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(second), 0)));
  ClickArrow(spin, 1);
  EXPECT_EQ("3", Text(first));
  EXPECT_EQ("4", Text(second));  // stepped from the last position
  DestroyWindow(second);
  EXPECT_EQ(nullptr, reinterpret_cast<HWND>(SendMessage(spin, UDM_GETBUDDY, 0, 0)));
  // With no buddy left, the position still steps on its own, from 4 to 5.
  ClickArrow(spin, 1);
  EXPECT_EQ(5, Pos(spin));
}

}  // namespace
