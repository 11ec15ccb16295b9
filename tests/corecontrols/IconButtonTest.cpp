// The flat icon button: where the icon goes, how it moves when pressed,
// the hover border and when it is refused, the check-box mode, double
// clicks, disabling, and the icons the button owns.
#include "ControlsTest.h"
#include "IconButton.h"
#include "commctrl.h"

using namespace ctltest;

namespace {

// A distinctive colour, so FindColor picks out only the icon's pixels.
const COLORREF kIconColor = RGB(0xE0, 0x10, 0x20);
const int kFirstId = 10, kSecondId = 11;

// The pointer over a point of a window, without any message.
void PointAt(CWnd& wnd, int x, int y) {
  CPoint pt(x, y);
  wnd.ClientToScreen(&pt);
  ::SetCursorPos(pt.x, pt.y);
}

class CInspectedIconButton : public CIconButton {
public:
  // Exposes the protected tooltip handle for the tooltip test.
  HWND Tooltip() const { return m_hTooltip; }
};

class IconButtonTest : public ControlsTest {
protected:
  void Make(DWORD type, const char* caption, int cx = 90, int cy = 30) {
    // The parent holds both buttons stacked with 10-pixel margins; the second button takes the
    // focus and the pointer away from the first.
    ASSERT_TRUE(m_parent.CreateAt(60, 60, cx + 20, 2 * cy + 30));
    ASSERT_TRUE(m_first.Create(caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | type, CRect(10, 10, 10 + cx, 10 + cy),
                               &m_parent, kFirstId));
    ASSERT_TRUE(m_second.Create("次", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                CRect(10, 20 + cy, 10 + cx, 20 + 2 * cy), &m_parent, kSecondId));
    // SetIcon returns 0 when it accepts the icon; an unreadable handle gives 1.
    EXPECT_EQ(0u, m_first.SetIcon(SolidIcon(16, 16, kIconColor)));
    bftest::Pump();
  }
  // Where the icon is drawn, in the button's coordinates.
  CRect IconBox(const char* picture, COLORREF color = kIconColor) {
    auto pic = Picture(m_parent, picture);
    CRect rc = InPicture(m_first);
    CRect box = FindColor(pic, rc, color);
    // The box is shifted from picture coordinates into the button's own.
    box.OffsetRect(-rc.left, -rc.top);
    return box;
  }
  bool Hovered() {
    auto pic = Picture(m_parent, "icon-button-probe");
    CRect rc = InPicture(m_first);
    // A raised border shows as the highlight colour at the top-left pixel and the shadow colour at
    // the bottom-right.
    return At(pic, rc.left, rc.top) == GetSysColor(COLOR_BTNHILIGHT) &&
           At(pic, rc.right - 1, rc.bottom - 1) == GetSysColor(COLOR_BTNSHADOW);
  }
  CInspectedIconButton m_first;
  CIconButton m_second;
};

TEST_F(IconButtonTest, IconIsCentredWithoutCaptionAndThreePixelsFromTheLeftWithOne) {
  struct Case {
    const char* caption;
    CRect expected;
  } cases[] = {{"", CRect(37, 7, 53, 23)}, {"開く", CRect(3, 7, 19, 23)}};
  for (const Case& c : cases) {
    Make(BS_PUSHBUTTON, c.caption);
    EXPECT_EQ(c.expected, IconBox("icon-button-placement")) << "caption '" << c.caption << "'";
    // Destroying the parent destroys both buttons, so Make can create them again on the next
    // round.
    m_parent.DestroyWindow();
  }
}

TEST_F(IconButtonTest, PressingMovesTheIconOnePixelButNotInCheckBoxMode) {
  struct Case {
    DWORD type;
    CPoint shift;
  } cases[] = {{BS_PUSHBUTTON, CPoint(1, 1)}, {BS_DEFPUSHBUTTON, CPoint(1, 1)}, {BS_AUTOCHECKBOX, CPoint(0, 0)}};
  for (const Case& c : cases) {
    Make(c.type, "");
    const CRect rest = IconBox("icon-button-rest");
    m_first.SendMessage(BM_SETSTATE, TRUE);
    CRect pressed = IconBox("icon-button-pressed");
    // Taking the expected shift back off the pressed box must give the resting box: (1,1) for push
    // buttons, none in check-box mode.
    pressed.OffsetRect(-c.shift.x, -c.shift.y);
    EXPECT_EQ(rest, pressed) << "type " << c.type;
    m_first.SendMessage(BM_SETSTATE, FALSE);
    m_parent.DestroyWindow();
  }
}

TEST_F(IconButtonTest, MouseOverDrawsARaisedBorderUntilTheMouseLeaves) {
  Make(BS_PUSHBUTTON, "開く");
  EXPECT_FALSE(Hovered());
  bftest::MoveTo(m_first, 45, 15);
  // Hover tracking happens through messages, so the test waits for the border instead of checking
  // once.
  EXPECT_TRUE(bftest::WaitUntil([&] { return Hovered(); }));
  bftest::MoveTo(m_second, 45, 15);
  EXPECT_TRUE(bftest::WaitUntil([&] { return !Hovered(); }));
}

TEST_F(IconButtonTest, DraggingOntoTheButtonWithTheLeftButtonDownDoesNotLightIt) {
  Make(BS_PUSHBUTTON, "開く");
  PointAt(m_first, 45, 15);
  // MK_LBUTTON marks the left button as held during the move.
  m_first.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(45, 15));
  EXPECT_FALSE(Hovered());
  // Without the button held the same move lights it.
  m_first.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(45, 15));
  EXPECT_TRUE(Hovered());
}

TEST_F(IconButtonTest, DoubleClickCountsAsTwoClicks) {
  Make(BS_PUSHBUTTON, "開く");
  bftest::DoubleClickAt(m_first, 45, 15);
  EXPECT_TRUE(PumpFrameworkUntil([&] { return m_parent.m_nClicks >= 2; }));
  // One more pump lets any late notification arrive, so the counts below are final.
  PumpFramework();
  EXPECT_EQ(2, m_parent.m_nClicks);
  EXPECT_EQ(0, m_parent.m_nDoubleClicks);
}

TEST_F(IconButtonTest, CheckBoxModeTogglesOnClickAndTakesCheckMessages) {
  Make(BS_AUTOCHECKBOX, "表示");
  EXPECT_EQ(0, m_first.GetCheck());
  bftest::ClickAt(m_first, 45, 15);
  // The click also gives the button the focus.
  EXPECT_TRUE(PumpFrameworkUntil([&] { return m_parent.m_nClicks == 1; }));
  EXPECT_EQ(1, m_first.GetCheck());
  EXPECT_EQ(m_first.m_hWnd, ::GetFocus());
  struct Case {
    WPARAM state;
    LRESULT checked;
  } cases[] = {{BST_UNCHECKED, 0}, {BST_CHECKED, 1}, {BST_UNCHECKED, 0}, {BST_INDETERMINATE, 1}};
  for (const Case& c : cases) {
    m_first.SendMessage(BM_SETCHECK, c.state);
    EXPECT_EQ(c.checked, m_first.SendMessage(BM_GETCHECK)) << "state " << c.state;
  }
  // Checked and not hovered: sunken.
  auto pic = Picture(m_parent, "icon-button-checked");
  CRect rc = InPicture(m_first);
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), At(pic, rc.left, rc.top));
}

TEST_F(IconButtonTest, SetCheckOnAPushButtonHasNoEffect) {
  Make(BS_PUSHBUTTON, "開く");
  // On a push button SetCheck returns 0 and changes nothing.
  EXPECT_EQ(0u, m_first.SetCheck(1));
  EXPECT_EQ(0, m_first.GetCheck());
  m_first.SendMessage(BM_SETCHECK, BST_CHECKED);
  EXPECT_EQ(0, m_first.SendMessage(BM_GETCHECK));
  auto pic = Picture(m_parent, "icon-button-unchecked");
  CRect rc = InPicture(m_first);
  // The face colour at the corner means neither a raised nor a sunken border.
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), At(pic, rc.left, rc.top));
}

TEST_F(IconButtonTest, DisablingTheFocusedButtonPassesTheFocusOnAndDropsTheHighlight) {
  Make(BS_PUSHBUTTON, "開く");
  PointAt(m_first, 45, 15);
  // A move without MK_LBUTTON lights the button, and the focus is put on it too.
  m_first.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(45, 15));
  m_first.SetFocus();
  ASSERT_TRUE(Hovered());
  m_first.EnableWindow(FALSE);
  // The focus passes to the next button rather than staying on a disabled one.
  EXPECT_EQ(m_second.m_hWnd, ::GetFocus());
  EXPECT_FALSE(Hovered());
  // Disabled: the icon is drawn embossed, not in its colour.
  EXPECT_TRUE(IconBox("icon-button-disabled").IsRectEmpty());
}

TEST_F(IconButtonTest, DisablingAButtonWithoutTheFocusLeavesTheFocusAlone) {
  Make(BS_PUSHBUTTON, "開く");
  m_second.SetFocus();
  m_first.EnableWindow(FALSE);
  EXPECT_EQ(m_second.m_hWnd, ::GetFocus());
}

TEST_F(IconButtonTest, DialogCodeFollowsTheDefaultButtonAndTheButtonStaysOwnerDrawn) {
  Make(BS_DEFPUSHBUTTON, "開く");
  // The button is created as a default push button but stored as owner-drawn; whether it is the
  // default is reported only through WM_GETDLGCODE.
  EXPECT_EQ(static_cast<DWORD>(BS_OWNERDRAW), m_first.GetStyle() & BS_TYPEMASK);
  EXPECT_TRUE(m_first.SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON);
  // BM_SETSTYLE changes the dialog code but leaves the owner-drawn type in place.
  m_first.SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  EXPECT_TRUE(m_first.SendMessage(WM_GETDLGCODE) & DLGC_UNDEFPUSHBUTTON);
  EXPECT_EQ(static_cast<DWORD>(BS_OWNERDRAW), m_first.GetStyle() & BS_TYPEMASK);
  m_first.SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_TRUE(m_first.SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON);
}

TEST_F(IconButtonTest, TheButtonOwnsItsIconsAndRefusesOnesItCannotRead) {
  Make(BS_PUSHBUTTON, "");
  HICON first = SolidIcon(16, 16, RGB(0, 0, 255));
  HICON second = SolidIcon(24, 24, RGB(0, 255, 0));
  EXPECT_EQ(0u, m_first.SetIcon(first));
  // Handing the same icon again keeps it.
  EXPECT_EQ(0u, m_first.SetIcon(first));
  ICONINFO ii{};
  ASSERT_TRUE(::GetIconInfo(first, &ii));
  ::DeleteObject(ii.hbmColor);
  ::DeleteObject(ii.hbmMask);
  EXPECT_EQ(0u, m_first.SetIcon(second));
  // Replacing the icon destroys the old one, so GetIconInfo now fails on it.
  EXPECT_FALSE(::GetIconInfo(first, &ii));  // destroyed when replaced
  // Its size is twice its hot spot.
  EXPECT_EQ(CRect(33, 3, 57, 27), IconBox("icon-button-replaced", RGB(0, 255, 0)));
  // A handle GetIconInfo cannot read is refused with 1.
  EXPECT_EQ(1u, m_first.SetIcon(reinterpret_cast<HICON>(static_cast<UINT_PTR>(0xBAD0))));
  m_first.DestroyWindow();
}

TEST_F(IconButtonTest, TooltipHoldsOneToolWithTheLatestText) {
  Make(BS_PUSHBUTTON, "開く");
  m_first.SetTooltipText(nullptr);
  m_first.SetTooltipText("ﾌｧｲﾙを開く");
  // Three calls, the first with null text, still leave one tool, holding the last text.
  m_first.SetTooltipText("ﾌｫﾙﾀﾞを開く", FALSE);
  HWND tip = m_first.Tooltip();
  ASSERT_TRUE(tip);
  char cls[64];
  ::GetClassName(tip, cls, sizeof(cls));
  EXPECT_STREQ(TOOLTIPS_CLASS, cls);
  EXPECT_EQ(1, ::SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0));
  char text[80] = {};
  TOOLINFO ti{};
  ti.cbSize = sizeof(ti);
  ti.hwnd = m_first.m_hWnd;
  // The text is fetched for tool id 1 on the button's own window.
  ti.uId = 1;
  ti.lpszText = text;
  ::SendMessage(tip, TTM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(&ti));
  EXPECT_STREQ("ﾌｫﾙﾀﾞを開く", text);
}

}  // namespace
