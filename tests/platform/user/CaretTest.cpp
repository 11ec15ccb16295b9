// The caret: inverted pixels that come and go with the hiding count, move
// without leaving marks, and belong to one window of the thread.

#include "MessageLog.h"
#include "win/caret.h"
#include "win/gdi.h"

using namespace usertest;

namespace {

class Caret : public UserTest {
protected:
  // Both windows are painted before any test reads pixels, so a pixel change comes from the caret
  // alone.
  void SetUp() override {
    UserTest::SetUp();
    wnd = CreateLogged("top", WS_POPUP | WS_VISIBLE, 50, 50, 100, 60);
    other = CreateLogged("other", WS_POPUP | WS_VISIBLE, 200, 50, 100, 60);
    UpdateWindow(wnd);
    UpdateWindow(other);
  }
  void TearDown() override {
    // Destroyed here so no caret carries into the next test.
    DestroyCaret();
    UserTest::TearDown();
  }
  COLORREF Pixel(int x, int y) {
    HDC hdc = GetDC(wnd);
    COLORREF c = GetPixel(hdc, x, y);
    ReleaseDC(wnd, hdc);
    return c;
  }
  bool Inverted(int x, int y) { return Pixel(x, y) == RGB(0, 0, 0); }
  HWND wnd = nullptr;
  HWND other = nullptr;
};

TEST_F(Caret, ShowsOnlyAfterAsManyShowsAsHides) {
  ASSERT_TRUE(CreateCaret(wnd, nullptr, 2, 10));
  ASSERT_TRUE(SetCaretPos(5, 5));
  EXPECT_FALSE(Inverted(5, 5)) << "a new caret starts hidden";
  EXPECT_TRUE(ShowCaret(wnd));
  EXPECT_TRUE(Inverted(5, 5));
  // A 2 by 10 caret at (5,5) covers x 5 and 6 and y 5 to 14, so (6,14) is its last pixel and (7,5)
  // lies just outside.
  EXPECT_TRUE(Inverted(6, 14));
  EXPECT_FALSE(Inverted(7, 5));
  EXPECT_TRUE(HideCaret(wnd));
  // HideCaret with null hides the thread's caret too, so after two hides two shows are needed
  // below.
  EXPECT_TRUE(HideCaret(nullptr));
  EXPECT_FALSE(Inverted(5, 5));
  EXPECT_TRUE(ShowCaret(wnd));
  EXPECT_FALSE(Inverted(5, 5));
  EXPECT_TRUE(ShowCaret(wnd));
  EXPECT_TRUE(Inverted(5, 5));
  // Returns false and adds nothing, so the single HideCaret that follows hides it again.
  EXPECT_FALSE(ShowCaret(wnd)) << "showing a shown caret counts for nothing";
  EXPECT_TRUE(HideCaret(wnd));
  EXPECT_FALSE(Inverted(5, 5));
}

TEST_F(Caret, MovingAndDestroyingRestoreThePixels) {
  ASSERT_TRUE(CreateCaret(wnd, nullptr, 1, 8));
  SetCaretPos(10, 10);
  ShowCaret(wnd);
  SetCaretPos(20, 12);
  EXPECT_FALSE(Inverted(10, 10));
  EXPECT_TRUE(Inverted(20, 12));
  POINT pt{};
  EXPECT_TRUE(GetCaretPos(&pt));
  EXPECT_EQ(20, pt.x);
  EXPECT_EQ(12, pt.y);
  // A new caret replaces the old one, which leaves no mark.
  ASSERT_TRUE(CreateCaret(wnd, nullptr, 1, 8));
  EXPECT_FALSE(Inverted(20, 12));
  SetCaretPos(30, 5);
  ShowCaret(wnd);
  EXPECT_TRUE(DestroyCaret());
  EXPECT_FALSE(Inverted(30, 5));
  EXPECT_FALSE(DestroyCaret());
  // With no caret left, a second destroy and the position query both fail.
  EXPECT_FALSE(GetCaretPos(&pt));
}

TEST_F(Caret, BelongsToItsWindow) {
  ASSERT_TRUE(CreateCaret(wnd, nullptr, 1, 8));
  EXPECT_FALSE(ShowCaret(other));
  EXPECT_FALSE(HideCaret(other));
  EXPECT_TRUE(ShowCaret(wnd));
}

TEST_F(Caret, BlinksWithoutTheOwnerSeeingTimers) {
  // A 20 ms blink makes an off phase come quickly; the loop pumps for up to 10 seconds until (3,3)
  // shows the caret gone, and the rate is put back to 530 before checking so later tests get the
  // usual rate.
  SetCaretBlinkTime(20);
  ASSERT_TRUE(CreateCaret(wnd, nullptr, 1, 8));
  SetCaretPos(3, 3);
  ShowCaret(wnd);
  MessageLog::Get().Clear();
  bool sawOff = false;
  DWORD start = GetTickCount();
  while (!sawOff && GetTickCount() - start < 10000) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    Pump();
    sawOff = !Inverted(3, 3);
  }
  SetCaretBlinkTime(530);
  EXPECT_TRUE(sawOff);
  // The blinking drives no WM_TIMER through the owner's window procedure.
  for (const Logged& l : MessageLog::Get().Take()) EXPECT_NE(static_cast<UINT>(WM_TIMER), l.msg);
}

}  // namespace
