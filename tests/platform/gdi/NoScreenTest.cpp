// With no screen (a headless program) text is measured by rule instead of by
// the fonts, no text is drawn and window surfaces are not painted; memory
// bitmaps still are, and with the screen back the real fonts measure again.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Canvas.h"
#include "win/gdi_surface.h"
#include "win/screen.h"

namespace {

class ScopedNoScreen {
public:
  ScopedNoScreen() { bfwin::SetNoScreen(true); }
  ~ScopedNoScreen() { bfwin::SetNoScreen(false); }
};

// Measurements of one font, selected into a memory DC for the call.
struct Measured {
  TEXTMETRIC tm{};
  int Width(const std::string& s) const { return widths.at(s); }
  std::map<std::string, int> widths;
};

Measured Measure(int height, const char* face, std::initializer_list<std::string> texts) {
  TestCanvas c(4, 4);
  HFONT font = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, face);
  HGDIOBJ old = SelectObject(c.dc(), font);
  Measured m;
  GetTextMetrics(c.dc(), &m.tm);
  for (const std::string& s : texts) {
    SIZE sz{};
    GetTextExtentPoint32(c.dc(), s.c_str(), static_cast<int>(s.size()), &sz);
    m.widths[s] = sz.cx;
  }
  SelectObject(c.dc(), old);
  DeleteObject(font);
  return m;
}

}  // namespace

TEST(NoScreenTest, ApproximateMetricsGrowWithTheRequestedHeight) {
  ScopedNoScreen noScreen;
  const std::string text = "Hello 同一ﾌｧｲﾙ名";
  for (const char* face : {"ＭＳ Ｐゴシック", "MS Shell Dlg", "Arial", "ＭＳ ゴシック"}) {
    Measured last = Measure(-1, face, {text});
    for (int em = 2; em <= 72; ++em) {
      Measured m = Measure(-em, face, {text});
      SCOPED_TRACE(std::string(face) + " at " + std::to_string(em));
      EXPECT_GE(m.tm.tmHeight, last.tm.tmHeight);
      EXPECT_GE(m.tm.tmHeight, em);
      EXPECT_EQ(m.tm.tmHeight, m.tm.tmAscent + m.tm.tmDescent);
      EXPECT_GT(m.tm.tmAscent, m.tm.tmDescent);
      EXPECT_GE(m.tm.tmAveCharWidth, last.tm.tmAveCharWidth);
      EXPECT_GT(m.tm.tmAveCharWidth, 0);
      EXPECT_GE(m.tm.tmMaxCharWidth, m.tm.tmAveCharWidth);
      EXPECT_GE(m.Width(text), last.Width(text));
      last = m;
    }
    // A positive height asks for the cell, as with the real fonts.
    for (int cell : {1, 9, 13, 20, 40}) EXPECT_EQ(Measure(cell, face, {}).tm.tmHeight, cell) << face;
  }
  // Dialog base units as the real faces give them (IPA P Gothic measures 13
  // and 7 at this size): a dialog keeps its size whichever way it was made.
  Measured dlg = Measure(-12, "MS Shell Dlg", {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"});
  EXPECT_EQ(dlg.tm.tmHeight, 13);
  EXPECT_EQ((dlg.Width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2, 7);
}

TEST(NoScreenTest, FullWidthCharactersAreTwiceAsWideAsHalfWidthOnes) {
  ScopedNoScreen noScreen;
  struct Case {
    const char* half;
    const char* full;
  };
  const Case cases[] = {{"A", "漢"}, {"ｶ", "カ"}, {"1", "１"}, {"i", "あ"}, {"W", "　"}, {"ﾞ", "ー"}};
  for (int em : {9, 12, 16, 24}) {
    for (const Case& c : cases) {
      Measured m = Measure(-em, "ＭＳ Ｐゴシック", {c.half, c.full, std::string(c.half) + c.full, ""});
      SCOPED_TRACE(std::string(c.half) + c.full + " at " + std::to_string(em));
      EXPECT_EQ(m.Width(c.full), 2 * m.Width(c.half));
      EXPECT_EQ(m.Width(c.half), m.tm.tmAveCharWidth);
      EXPECT_EQ(m.Width(std::string(c.half) + c.full), 3 * m.Width(c.half));
      EXPECT_EQ(m.Width(""), 0);
    }
  }

  // Per-byte extents and the fit agree with the widths.
  TestCanvas c(4, 4);
  HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ Ｐゴシック");
  HGDIOBJ old = SelectObject(c.dc(), font);
  const std::string s = "ab漢c";
  int fit = -1;
  INT dx[6] = {};
  SIZE sz{};
  ASSERT_TRUE(GetTextExtentExPoint(c.dc(), s.c_str(), static_cast<int>(s.size()), 28, &fit, dx, &sz));
  const int half = 7;
  EXPECT_EQ(fit, 5);
  EXPECT_EQ(dx[0], half);
  EXPECT_EQ(dx[1], 2 * half);
  EXPECT_EQ(dx[2], 4 * half);
  EXPECT_EQ(dx[4], 4 * half);
  EXPECT_EQ(dx[5], 5 * half);
  EXPECT_EQ(sz.cx, 5 * half);
  // Lines wrap by the same widths.
  RECT r{0, 0, 4 * half, 0};
  EXPECT_EQ(DrawText(c.dc(), "漢字漢字漢字", -1, &r, DT_WORDBREAK | DT_CALCRECT), 3 * 13);
  SelectObject(c.dc(), old);
  DeleteObject(font);
}

TEST(NoScreenTest, TextAndWindowSurfacesAreLeftUnpaintedButBitmapsAreNot) {
  TestCanvas bitmap(40, 20);
  bfwin::KRef<bfwin::Surface> window = bfwin::CreateSurface(40, 20);
  HDC windowDC = bfwin::CreateSurfaceDC(window, POINT{0, 0}, RECT{0, 0, 40, 20});
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT all{0, 0, 40, 20};
  {
    ScopedNoScreen noScreen;
    TextOut(bitmap.dc(), 2, 2, "Hello", 5);
    EXPECT_EQ(bitmap.Ink().right, 0) << bitmap.Picture();
    FillRect(windowDC, &all, red);
    TextOut(windowDC, 2, 2, "Hello", 5);
    EXPECT_EQ(window->Pixel(10, 10), 0u) << "a window's pixels stay untouched";
    // Where painting is left out, what it would paint over still reads as it is.
    RECT box{};
    EXPECT_EQ(GetClipBox(windowDC, &box), SIMPLEREGION);
    EXPECT_TRUE(EqualRect(&box, &all));
    FillRect(bitmap.dc(), &all, red);
    EXPECT_EQ(bitmap.At(10, 10), RGB(255, 0, 0)) << "a memory bitmap is drawn into as ever";
  }
  bitmap.Fill(RGB(255, 255, 255));
  TextOut(bitmap.dc(), 2, 2, "Hello", 5);
  EXPECT_GT(bitmap.Ink().right, 0) << "with the screen back, text is drawn";
  FillRect(windowDC, &all, red);
  EXPECT_EQ(bfwin::ColorFromPixel(window->Pixel(10, 10)), RGB(255, 0, 0));
  DeleteObject(red);
  DeleteDC(windowDC);
}

// The approximate faces are kept apart: once the screen is back, the same
// font measures with the real face again (a proportional one here).
TEST(NoScreenTest, RealFontsMeasureAgainWhenTheScreenIsBack) {
  const std::initializer_list<std::string> texts = {"iiii", "WWWW"};
  {
    ScopedNoScreen noScreen;
    Measured rough = Measure(-12, "ＭＳ Ｐゴシック", texts);
    EXPECT_EQ(rough.Width("iiii"), rough.Width("WWWW"));
  }
  Measured real = Measure(-12, "ＭＳ Ｐゴシック", texts);
  EXPECT_LT(real.Width("iiii"), real.Width("WWWW"));
}
