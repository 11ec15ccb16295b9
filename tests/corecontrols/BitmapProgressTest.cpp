// The skinned progress bar: how far the bar is drawn for a position, the
// clamping and rescaling of positions, the vertical form, and following its
// target control.
#include <memory>

#include "BitmapProgress.h"
#include "ControlsTest.h"
#include "win/screen.h"

using namespace ctltest;

namespace {

const int kFrame = 10;  // the built-in skin's frame width

class BitmapProgressTest : public ControlsTest {
protected:
  void Make(const CRect& target, int upper = 100) {
    ASSERT_TRUE(m_parent.CreateAt(30, 30, 240, 240));
    ASSERT_TRUE(m_target.Create("", WS_CHILD | WS_VISIBLE, target, &m_parent, 1026));
    m_bar = std::make_unique<CBitmapProgressCtrl>(&m_target, upper);
    ASSERT_TRUE(m_bar->GetSafeHwnd());
  }
  void TearDown() override {
    m_bar.reset();
    ControlsTest::TearDown();
  }
  // For each pixel along the middle of the bar's client area: is it the
  // bar (blue) rather than the track (grey)?
  std::vector<bool> Filled(const char* picture) {
    auto pic = Picture(m_parent, picture);
    CRect rc = InPicture(*m_bar);
    rc.DeflateRect(1, 1);  // the static edge
    std::vector<bool> filled;
    const bool vertical = rc.Height() > rc.Width();
    const int length = vertical ? rc.Height() : rc.Width();
    for (int i = 0; i < length; ++i) {
      COLORREF c = vertical ? At(pic, rc.left + rc.Width() / 2, rc.top + i) : At(pic, rc.left + i, rc.top + rc.Height() / 2);
      filled.push_back(GetBValue(c) > GetRValue(c) + 20);
    }
    return filled;
  }
  // The bar covers everything before its end cap's far side.
  static void ExpectFilledUpTo(const std::vector<bool>& filled, int end, const char* what) {
    for (size_t i = 0; i < filled.size(); ++i)
      ASSERT_EQ(static_cast<int>(i) < end, filled[i]) << what << ": pixel " << i << " of " << filled.size();
  }
  CStatic m_target;
  std::unique_ptr<CBitmapProgressCtrl> m_bar;
};

TEST_F(BitmapProgressTest, BarIsDrawnUpToThePositionsEndCap) {
  Make(CRect(10, 10, 210, 30));  // client 198 wide: 178 usable between the end frames
  struct Case {
    int pos;
    int drawnAs;
  } cases[] = {{0, 0}, {25, 25}, {50, 50}, {99, 99}, {100, 100}, {150, 100}, {-20, 0}};
  for (const Case& c : cases) {
    m_bar->SetPos(c.pos);
    const int end = kFrame + c.drawnAs * 178 / 100;
    ExpectFilledUpTo(Filled("bitmap-progress"), end + kFrame, std::to_string(c.pos).c_str());
  }
  m_bar->SetPos(60);
  Picture(m_parent, "bitmap-progress");
}

TEST_F(BitmapProgressTest, PositionsPaintedWhereNothingCanBeSeenAreDrawnByTheNextPaintThatCan) {
  Make(CRect(10, 10, 210, 30));
  bfwin::SetNoScreen(true);
  PumpFramework();
  m_bar->SetPos(60);
  m_bar->UpdateWindow();
  PumpFramework();
  // A picture taken without a screen paints every window again.
  const std::vector<bool> filled = Filled("bitmap-progress-unseen");
  bfwin::SetNoScreen(false);
  ExpectFilledUpTo(filled, kFrame + 60 * 178 / 100 + kFrame, "60");
}

TEST_F(BitmapProgressTest, SetPosGivesThePreviousPositionAndClampsToTheRange) {
  Make(CRect(10, 10, 210, 30));
  EXPECT_EQ(0, m_bar->SetPos(40));
  EXPECT_EQ(40, m_bar->SetPos(500));
  EXPECT_EQ(100, m_bar->SetPos(-5));
  EXPECT_EQ(0, m_bar->SetPos(0));
  EXPECT_EQ(1, m_bar->SetStep(5));
  EXPECT_EQ(5, m_bar->SetStep(1));
}

TEST_F(BitmapProgressTest, RescalingTheRangeKeepsThePositionInProportion) {
  Make(CRect(10, 10, 210, 30));
  m_bar->SetPos(50);
  m_bar->SetRange(0, 1000, 1, TRUE, TRUE);
  EXPECT_EQ(500, m_bar->SetPos(500));
  ExpectFilledUpTo(Filled("bitmap-progress-rescaled"), kFrame + 89 + kFrame, "rescaled");
  // Without rescaling the position keeps its value.
  m_bar->SetRange(0, 2000, 1, FALSE, TRUE);
  EXPECT_EQ(500, m_bar->SetPos(500));
}

TEST_F(BitmapProgressTest, EmptyRangeDrawsOnlyTheCapsAtTheStart) {
  Make(CRect(10, 10, 210, 30));
  m_bar->SetRange(5, 5, 1, TRUE, TRUE);
  m_bar->SetPos(9);
  ExpectFilledUpTo(Filled("bitmap-progress-empty-range"), 2 * kFrame, "empty range");
}

TEST_F(BitmapProgressTest, TallTargetGivesABarGrowingDownwards) {
  Make(CRect(10, 10, 30, 210));
  m_bar->SetPos(50);
  ExpectFilledUpTo(Filled("bitmap-progress-vertical"), kFrame + 89 + kFrame, "vertical");
}

TEST_F(BitmapProgressTest, BarFollowsItsTargetWhenItMovesAndResizes) {
  Make(CRect(10, 10, 210, 30));
  m_bar->SetPos(50);
  m_target.MoveWindow(20, 60, 150, 24);
  EXPECT_TRUE(bftest::WaitUntil([&] {
    CRect bar, target;
    m_bar->GetWindowRect(bar);
    m_target.GetWindowRect(target);
    return bar == target;
  }));
  // Client 148 wide: 128 usable.
  ExpectFilledUpTo(Filled("bitmap-progress-moved"), kFrame + 64 + kFrame, "moved");
  // The control underneath repainting itself does not wipe the bar out.
  m_target.Invalidate();
  m_target.UpdateWindow();
  ExpectFilledUpTo(Filled("bitmap-progress-moved"), kFrame + 64 + kFrame, "target repainted");
}

TEST(BitmapProgress, WithoutATargetThereIsNoWindowAndPositionsAreRefused) {
  CBitmapProgressCtrl bar(nullptr, 100);
  EXPECT_FALSE(bar.GetSafeHwnd());
  EXPECT_EQ(0, bar.SetPos(50));
  EXPECT_EQ(0, bar.SetPos(70));
}

}  // namespace
