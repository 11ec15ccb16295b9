// Progress bars: ranges, positions, steps and colours, and the blocks or
// smooth bar that show them.

#include "ControlTest.h"

using namespace ctltest;

namespace {

class Progress : public ControlTest {
protected:
  HWND MakeBar(DWORD style = 0, int cx = 102, int cy = 20) {
    return Make(PROGRESS_CLASS, "", style, 10, 10, cx, cy);
  }
};

TEST_F(Progress, MessagesKeepThePositionInRange) {
  HWND p = MakeBar();
  // Each row: a message, its parameters, what it gives back, then the
  // position and range afterwards.
  const struct {
    const char* name;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
    int pos, low, high;
  } steps[] = {
      {"defaults", PBM_GETPOS, 0, 0, 0, 0, 0, 100},
      {"set", PBM_SETPOS, 40, 0, 0, 40, 0, 100},
      {"past the end", PBM_SETPOS, 150, 0, 40, 100, 0, 100},
      {"below the start", PBM_SETPOS, static_cast<WPARAM>(-5), 0, 100, 0, 0, 100},
      {"delta", PBM_DELTAPOS, 30, 0, 0, 30, 0, 100},
      {"step size", PBM_SETSTEP, 25, 0, 10, 30, 0, 100},
      {"step", PBM_STEPIT, 0, 0, 30, 55, 0, 100},
      {"step", PBM_STEPIT, 0, 0, 55, 80, 0, 100},
      {"step wraps", PBM_STEPIT, 0, 0, 80, 5, 0, 100},
      {"16-bit range", PBM_SETRANGE, 0, MAKELPARAM(10, 20), MAKELONG(0, 100), 10, 10, 20},
      {"32-bit range", PBM_SETRANGE32, static_cast<WPARAM>(-50), 200000, MAKELONG(10, 20), 10, -50, 200000},
      {"big position", PBM_SETPOS, 150000, 0, 10, 150000, -50, 200000},
      {"narrower range clamps", PBM_SETRANGE32, 0, 1000, MAKELONG(static_cast<WORD>(-50), static_cast<WORD>(200000)),
       1000, 0, 1000},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(s.result, SendMessage(p, s.msg, s.wParam, s.lParam)) << s.name;
    EXPECT_EQ(s.pos, SendMessage(p, PBM_GETPOS, 0, 0)) << s.name;
    PBRANGE range{};
    EXPECT_EQ(s.low, SendMessage(p, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range))) << s.name;
    EXPECT_EQ(s.high, SendMessage(p, PBM_GETRANGE, FALSE, 0)) << s.name;
    EXPECT_EQ(s.low, range.iLow) << s.name;
    EXPECT_EQ(s.high, range.iHigh) << s.name;
  }
}

TEST_F(Progress, ColoursAreKeptAndGivenBack) {
  HWND p = MakeBar();
  EXPECT_EQ(static_cast<LRESULT>(CLR_DEFAULT), SendMessage(p, PBM_SETBARCOLOR, 0, RGB(255, 0, 0)));
  EXPECT_EQ(RGB(255, 0, 0), static_cast<COLORREF>(SendMessage(p, PBM_SETBARCOLOR, 0, RGB(0, 255, 0))));
  EXPECT_EQ(static_cast<LRESULT>(CLR_DEFAULT), SendMessage(p, PBM_SETBKCOLOR, 0, RGB(0, 0, 255)));
}

// The bar's inside starts 2 pixels in (a thin sunken edge and a gap): for a
// 102 x 20 bar it is 98 x 16, its blocks 10 wide with 2-pixel gaps.
TEST_F(Progress, FillReachesThePosition) {
  HWND blocks = MakeBar();
  SendMessage(blocks, PBM_SETPOS, 50, 0);
  COLORREF bar = GetSysColor(COLOR_HIGHLIGHT), face = GetSysColor(COLOR_3DFACE);
  EXPECT_EQ(GetSysColor(COLOR_3DSHADOW), PixelOf(blocks, 0, 0));
  EXPECT_EQ(face, PixelOf(blocks, 1, 1));
  EXPECT_EQ(bar, PixelOf(blocks, 2, 10));
  EXPECT_EQ(bar, PixelOf(blocks, 11, 10));
  EXPECT_EQ(face, PixelOf(blocks, 12, 10));  // the gap after the first block
  EXPECT_EQ(face, PixelOf(blocks, 80, 10));
  DestroyWindow(blocks);

  HWND smooth = MakeBar(PBS_SMOOTH);
  SendMessage(smooth, PBM_SETBARCOLOR, 0, RGB(255, 0, 0));
  SendMessage(smooth, PBM_SETPOS, 50, 0);
  EXPECT_EQ(RGB(255, 0, 0), PixelOf(smooth, 2, 10));
  EXPECT_EQ(RGB(255, 0, 0), PixelOf(smooth, 50, 10));  // 49 pixels filled: 2 .. 50
  EXPECT_EQ(face, PixelOf(smooth, 51, 10));
  SendMessage(smooth, PBM_SETPOS, 100, 0);
  EXPECT_EQ(RGB(255, 0, 0), PixelOf(smooth, 99, 17));
}

}  // namespace
