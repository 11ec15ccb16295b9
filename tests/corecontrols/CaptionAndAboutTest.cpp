// The caption strip's banded picture and its text, the credits scroller's
// step and wrap, and the about box that a click closes.
#include <memory>
#include <vector>

#include "AboutDlg.h"
#include "CaptionStatic.h"
#include "ControlsTest.h"
#include "CreditsScroller.h"

using namespace ctltest;

namespace {

// The runs of equal colour along one row of the picture, left to right.
std::vector<std::pair<int, COLORREF>> Runs(const bfwin::KRef<bfwin::Surface>& pic, const CRect& rc, int y) {
  std::vector<std::pair<int, COLORREF>> runs;
  for (int x = rc.left; x < rc.right; ++x) {
    COLORREF c = At(pic, x, y);
    if (runs.empty() || runs.back().second != c)
      runs.push_back({1, c});
    else
      runs.back().first++;
  }
  return runs;
}

class CaptionStaticTest : public ControlsTest {
protected:
  void Make(int width) {
    ASSERT_TRUE(m_parent.CreateAt(0, 0, width, 40));
    ASSERT_TRUE(m_caption->Create("", WS_CHILD | WS_VISIBLE, CRect(0, 10, width, 30), &m_parent));
    bftest::Pump();
  }
  // A new control for each strip: the picture is made once per control.
  std::unique_ptr<CCaptionStatic> m_caption = std::make_unique<CCaptionStatic>();
};

TEST_F(CaptionStaticTest, StripIsDrawnInBandsOfAHundredAndTwentyEighthOfItsWidth) {
  struct Case {
    int width, band;
  } cases[] = {{100, 1}, {127, 1}, {256, 2}, {1000, 7}};
  for (const Case& c : cases) {
    Make(c.width);
    auto pic = Picture(m_parent, "caption-strip");
    const CRect rc = InPicture(*m_caption);
    // Bright blue at the right edge, black at the left.
    EXPECT_EQ(RGB(0, 0, 255 - 255 * c.band * c.band / (c.width * c.width)), At(pic, rc.right - 1, rc.top + 5));
    EXPECT_EQ(RGB(0, 0, 0), At(pic, rc.left, rc.top + 5));
    // Where the blue falls fastest, each band has its own colour: every run
    // there but the black rest at the left edge is one band wide.
    auto runs = Runs(pic, rc, rc.top + 5);
    ASSERT_GT(runs.size(), 3u);
    EXPECT_EQ(RGB(0, 0, 0), runs[0].second);
    EXPECT_LE(runs[0].first, c.band);
    int x = runs[0].first;
    for (size_t i = 1; i < runs.size() && x < c.width / 2; x += runs[i].first, ++i)
      EXPECT_EQ(c.band, runs[i].first) << "width " << c.width << " at " << x;
    m_parent.DestroyWindow();
    m_caption = std::make_unique<CCaptionStatic>();
  }
}

TEST_F(CaptionStaticTest, NewTextIsDrawnOverThePictureInTheTextColour) {
  m_caption->m_strFaceName = "ＭＳ Ｐゴシック";
  m_caption->m_nFontHeight = 14;
  m_caption->m_nFontWeight = FW_BOLD;
  m_caption->m_strBackText = "BrineFarrow";
  Make(400);
  const COLORREF text = GetSysColor(COLOR_BTNFACE);
  CRect left = InPicture(*m_caption);
  left.right = left.left + 120;
  EXPECT_TRUE(FindColor(Picture(m_parent, "caption-empty"), left, text).IsRectEmpty());
  m_caption->SetWindowText("圧縮/解凍");
  auto pic = Picture(m_parent, "caption-text");
  CRect drawn = FindColor(pic, left, text);
  ASSERT_FALSE(drawn.IsRectEmpty());
  EXPECT_GE(drawn.left - left.left, 5);
  // The background text sits at the right in the shadow colour.
  CRect right = InPicture(*m_caption);
  right.left = right.right - 120;
  EXPECT_FALSE(FindColor(pic, right, GetSysColor(COLOR_3DSHADOW)).IsRectEmpty());
}

// ---------------------------------------------------------------------------

class CreditsTest : public ControlsTest {
protected:
  void Make() {
    ASSERT_TRUE(m_parent.CreateAt(0, 0, 300, 150));
    HWND hwnd = ::CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 150, m_parent, nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    m_credits.m_strCredits = "\tVersion 0.03\n\nline two\n\rbold line";
    ASSERT_TRUE(m_credits.SubclassWindow(hwnd));
    // The test gives the ticks itself, however busy the machine is.
    m_credits.KillTimer(CCreditsScrollStatic::kTimerId);
    // The ticks draw the credits; a paint only clears the way.
    bftest::Pump();
  }
  void Tick(int times) {
    for (int i = 0; i < times; ++i) m_credits.SendMessage(WM_TIMER, CCreditsScrollStatic::kTimerId);
  }
  // Pixels of the credits' colour (the background has much more red) in
  // rows [top, bottom) right of where the text runs.
  int TextPixels(const bfwin::KRef<bfwin::Surface>& pic, int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 140; x < 300; ++x) n += GetRValue(At(pic, x, y)) <= 0x10;
    return n;
  }
  CCreditsScrollStatic m_credits;
};

TEST_F(CreditsTest, TextEntersAtTheBottomMovesUpOnePixelATickAndStartsAgain) {
  Make();
  EXPECT_EQ(150, m_credits.GetTextTop());
  Tick(1);
  EXPECT_EQ(149, m_credits.GetTextTop());
  Tick(29);
  EXPECT_EQ(120, m_credits.GetTextTop());
  auto pic = Picture(m_parent, "credits-entering");
  EXPECT_EQ(0, TextPixels(pic, 0, 118));
  EXPECT_GT(TextPixels(pic, 118, 150), 0);
  // Up to its full height above the top edge, then back at the bottom.
  Tick(120 + 300);
  EXPECT_EQ(-300, m_credits.GetTextTop());
  Tick(1);
  EXPECT_EQ(150, m_credits.GetTextTop());
}

TEST(AboutBox, OpensAsABorderlessScrollerAndAClickAnywhereClosesIt) {
  const POINT clicks[] = {{2, 2}, {120, 70}};
  for (POINT click : clicks) {
    CAboutDlg about;
    bool shown = false;
    bftest::Script script;
    script.OnDialog(bftest::Target::Dialog(CAboutDlg::IDD), [&](HWND dlg) {
      shown = true;
      EXPECT_FALSE(::GetWindowLong(dlg, GWL_STYLE) & (WS_CAPTION | WS_BORDER | WS_THICKFRAME));
      CRect client, credits;
      ::GetClientRect(dlg, &client);
      ::GetWindowRect(::GetDlgItem(dlg, IDC_CREDITS), &credits);
      EXPECT_EQ(client.Size(), credits.Size());
      // The credits climb; the picture is taken once all of them are up.
      const bool picture = click.x == 2;
      const int until = picture ? 0 : client.Height() - 10;
      EXPECT_TRUE(bftest::WaitUntil([&] { return about.m_credits.GetTextTop() < until; }));
      if (picture) Picture(dlg, "about-box");
      bftest::ClickAt(dlg, click.x, click.y);
    });
    EXPECT_EQ(IDCANCEL, about.DoModal());
    EXPECT_TRUE(shown);
    EXPECT_FALSE(about.GetSafeHwnd());
  }
}

}  // namespace
