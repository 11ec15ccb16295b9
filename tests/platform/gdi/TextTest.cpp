// Text: extents, metrics, DrawText layout (wrapping, centring, ellipses,
// mnemonics) measured against what is drawn. Exact glyph pixels are the
// font's business; the tests look at sizes and where the ink falls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Canvas.h"

namespace {

const char* const kJapaneseFace = "ＭＳ Ｐゴシック";

// SetUp makes a font with a negative height, which asks for a 12-pixel character height, and
// TearDown deletes it. Each test selects SYSTEM_FONT again before the fixture font is deleted.
class TextTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, kJapaneseFace);
  }
  void TearDown() override { DeleteObject(m_font); }
  // Takes the byte count of s. A failed call leaves the zeroed size, 0x0.
  SIZE Extent(HDC dc, const std::string& s) {
    SIZE sz{};
    GetTextExtentPoint32(dc, s.c_str(), static_cast<int>(s.size()), &sz);
    return sz;
  }
  HFONT m_font = nullptr;
};

}  // namespace

// Each appended piece must widen the text, a space included. An empty string is 0 wide.
TEST_F(TextTest, ExtentGrowsWithTheTextAndTheFont) {
  TestCanvas c(10, 10);
  SelectObject(c.dc(), m_font);
  std::string s;
  int last = 0;
  for (const char* piece : {"A", "B", "漢", "ｶﾅ", " ", "x"}) {
    s += piece;
    int w = Extent(c.dc(), s).cx;
    EXPECT_GT(w, last) << s;
    last = w;
  }
  EXPECT_EQ(Extent(c.dc(), "").cx, 0);
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(c.dc(), &tm));
  EXPECT_EQ(Extent(c.dc(), "Ag").cy, tm.tmHeight);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  // tmHeight for a -12 font must fall between 12 and 16.
  EXPECT_GE(tm.tmHeight, 12);
  EXPECT_LE(tm.tmHeight, 16);
  EXPECT_GT(tm.tmAveCharWidth, 0);

  HFONT bold = CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, kJapaneseFace);
  HFONT big = CreateFont(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, kJapaneseFace);
  const std::string text = "Hello 同一ﾌｧｲﾙ名";
  int regular = Extent(c.dc(), text).cx;
  SelectObject(c.dc(), bold);
  EXPECT_GE(Extent(c.dc(), text).cx, regular);
  SelectObject(c.dc(), big);
  // The 24-pixel font must be more than one and a half times as wide: if regular is 100, big must
  // exceed 150.
  EXPECT_GT(Extent(c.dc(), text).cx, regular * 3 / 2);
  TEXTMETRIC bigTm;
  GetTextMetrics(c.dc(), &bigTm);
  EXPECT_GT(bigTm.tmHeight, tm.tmHeight * 3 / 2);
  // SYSTEM_FONT is selected again so that bold and big are not selected when they are deleted.
  SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(bold);
  DeleteObject(big);
}

TEST_F(TextTest, PositiveHeightIsTheCellHeight) {
  TestCanvas c(4, 4);
  // A positive height asks for the cell height, so tmHeight must be 20 give or take one. GetObject
  // returns the LOGFONT as it was asked for.
  HFONT cell = CreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  SelectObject(c.dc(), cell);
  TEXTMETRIC tm;
  GetTextMetrics(c.dc(), &tm);
  EXPECT_GE(tm.tmHeight, 19);
  EXPECT_LE(tm.tmHeight, 21);
  LOGFONT lf;
  ASSERT_EQ(GetObject(cell, sizeof(lf), &lf), static_cast<int>(sizeof(LOGFONT)));
  EXPECT_EQ(lf.lfHeight, 20);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(cell);
}

TEST_F(TextTest, TextOutDrawsInkInsideItsCellAndOpaqueFillsTheCell) {
  TestCanvas c(120, 30);
  SelectObject(c.dc(), m_font);
  SetBkMode(c.dc(), TRANSPARENT);
  const char* s = "Windows 漢字";
  SIZE sz = Extent(c.dc(), s);
  TextOut(c.dc(), 10, 5, s, static_cast<int>(strlen(s)));
  // Transparent text must ink only inside its cell from (10,5), with one extra pixel allowed on
  // the right. It must cover more than half the width.
  RECT ink = c.Ink();
  EXPECT_GE(ink.left, 10);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.right, 10 + sz.cx + 1);
  EXPECT_LE(ink.bottom, 5 + sz.cy);
  EXPECT_GT(ink.right - ink.left, sz.cx / 2);

  c.Fill(RGB(255, 255, 255));
  SetBkMode(c.dc(), OPAQUE);
  SetBkColor(c.dc(), RGB(0, 0, 255));
  TextOut(c.dc(), 10, 5, s, static_cast<int>(strlen(s)));
  // Opaque mode fills exactly the cell with the background colour: both corners are blue, and the
  // pixels just right and just left of it stay white.
  EXPECT_EQ(c.At(10, 5), RGB(0, 0, 255));
  EXPECT_EQ(c.At(10 + sz.cx - 1, 5 + sz.cy - 1), RGB(0, 0, 255));
  EXPECT_EQ(c.At(10 + sz.cx, 5), RGB(255, 255, 255));
  EXPECT_EQ(c.At(9, 5), RGB(255, 255, 255));

  // TA_RIGHT | TA_BOTTOM puts the cell's bottom-right corner at the point.
  c.Fill(RGB(255, 255, 255));
  SetTextAlign(c.dc(), TA_RIGHT | TA_BOTTOM);
  TextOut(c.dc(), 110, 28, s, static_cast<int>(strlen(s)));
  // The cell then spans (110-cx, 28-cy) to (109,27), and column 110 stays white.
  EXPECT_EQ(c.At(109, 27), RGB(0, 0, 255));
  EXPECT_EQ(c.At(110 - sz.cx, 28 - sz.cy), RGB(0, 0, 255));
  EXPECT_EQ(c.At(110, 27), RGB(255, 255, 255));
  SetTextAlign(c.dc(), TA_LEFT | TA_TOP);
  SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
}

TEST_F(TextTest, ExtTextOutClipsToItsRectangle) {
  TestCanvas c(100, 20);
  SelectObject(c.dc(), m_font);
  SetBkMode(c.dc(), TRANSPARENT);
  RECT clip{0, 0, 20, 20};
  const char* s = "WWWWWWWWWW";
  ExtTextOut(c.dc(), 2, 2, ETO_CLIPPED, &clip, s, static_cast<UINT>(strlen(s)), nullptr);
  // Text starting at x=2 must stop at the clip edge 20 and still reach past 10.
  EXPECT_LE(c.Ink().right, 20);
  EXPECT_GT(c.Ink().right, 10);
  SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
}

TEST_F(TextTest, CalcRectMeasuresWhatIsDrawn) {
  struct Case {
    const char* text;
    UINT format;
    int width;
  };
  const Case cases[] = {
      {"One line", DT_SINGLELINE, 200},
      {"Two\nlines", 0, 200},
      {"Wrapping words across a narrow rectangle again and again", DT_WORDBREAK, 80},
      {"作成先に同一ﾌｧｲﾙ名のﾌｧｲﾙがあります。上書きしてよろしいですか？", DT_WORDBREAK, 90},
  };
  for (const Case& k : cases) {
    TestCanvas c(220, 200);
    SelectObject(c.dc(), m_font);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc(), &tm);
    // The rect starts with zero height, and DT_CALCRECT sets its bottom and right to what the text
    // needs.
    RECT calc{5, 5, 5 + k.width, 5};
    int h = DrawText(c.dc(), k.text, -1, &calc, k.format | DT_CALCRECT);
    EXPECT_EQ(calc.bottom - calc.top, h) << k.text;
    // The height is a whole number of lines.
    EXPECT_EQ(h % tm.tmHeight, 0) << k.text;
    EXPECT_LE(calc.right - calc.left, k.width) << k.text;
    EXPECT_EQ(c.Ink().right, 0) << "DT_CALCRECT draws nothing";
    RECT draw{5, 5, 5 + k.width, 195};
    // Drawing into a tall rect must return the height that was measured and keep the ink inside
    // the measured rect.
    EXPECT_EQ(DrawText(c.dc(), k.text, -1, &draw, k.format), h) << k.text;
    RECT ink = c.Ink();
    EXPECT_GE(ink.left, calc.left) << k.text;
    EXPECT_GE(ink.top, calc.top) << k.text;
    EXPECT_LE(ink.right, calc.right + 1) << k.text;
    EXPECT_LE(ink.bottom, calc.bottom) << k.text;
    EXPECT_GT(ink.bottom, calc.bottom - tm.tmHeight) << k.text << ": the last line has ink";
    SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
  }
}

TEST_F(TextTest, WordBreakWrapsAtSpacesAndKeepsLinesInsideTheWidth) {
  TestCanvas c(10, 10);
  SelectObject(c.dc(), m_font);
  TEXTMETRIC tm;
  GetTextMetrics(c.dc(), &tm);
  const char* text = "alpha beta gamma delta";
  int wordWidth = Extent(c.dc(), "gamma delta").cx;
  // The width fits "gamma delta", the longest pair of words, so the text wraps into two lines.
  RECT r{0, 0, wordWidth, 0};
  DrawText(c.dc(), text, -1, &r, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(r.bottom, 2 * tm.tmHeight);  // "alpha beta" / "gamma delta"
  EXPECT_LE(r.right, wordWidth);
  // A word longer than the line is cut between characters.
  RECT narrow{0, 0, Extent(c.dc(), "abc").cx, 0};
  DrawText(c.dc(), "abcdefghi", -1, &narrow, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(narrow.bottom, 3 * tm.tmHeight);
  // Without DT_WORDBREAK only line breaks make lines.
  RECT one{0, 0, 10, 0};
  DrawText(c.dc(), text, -1, &one, DT_CALCRECT);
  EXPECT_EQ(one.bottom, tm.tmHeight);
  // Without a break DT_CALCRECT widens the 10-pixel rect to the whole text.
  EXPECT_EQ(one.right, Extent(c.dc(), text).cx);
  SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
}

TEST_F(TextTest, CentringPlacesTheTextInTheMiddleOfTheRectangle) {
  TestCanvas c(200, 60);
  SelectObject(c.dc(), m_font);
  const char* text = "はい";
  SIZE sz = Extent(c.dc(), text);
  SetBkColor(c.dc(), RGB(0, 0, 255));  // opaque: the text's cell shows exactly
  RECT r{20, 10, 180, 50};
  DrawText(c.dc(), text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  RECT cell = c.Ink();
  EXPECT_EQ(cell.right - cell.left, sz.cx);
  EXPECT_EQ(cell.bottom - cell.top, sz.cy);
  // Left and right gaps may differ by one when the spare width is odd. The vertical gaps likewise.
  EXPECT_LE(std::abs((cell.left - r.left) - (r.right - cell.right)), 1);
  EXPECT_LE(std::abs((cell.top - r.top) - (r.bottom - cell.bottom)), 1);

  c.Fill(RGB(255, 255, 255));
  // DT_RIGHT | DT_BOTTOM puts the cell's right and bottom edges on the rect's.
  DrawText(c.dc(), text, -1, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  cell = c.Ink();
  EXPECT_EQ(cell.right, r.right);
  EXPECT_EQ(cell.bottom, r.bottom);
  SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
}

TEST_F(TextTest, EllipsesShortenTextThatDoesNotFit) {
  TestCanvas c(10, 10);
  SelectObject(c.dc(), m_font);
  const char* path = "C:\\home\\user\\Documents\\a rather long folder\\report.txt";
  int full = Extent(c.dc(), path).cx;
  int width = full / 2;
  for (UINT ellipsis : {DT_END_ELLIPSIS, DT_PATH_ELLIPSIS}) {
    TestCanvas out(full + 10, 20);
    SelectObject(out.dc(), m_font);
    RECT r{0, 0, width, 20};
    // DT_NOCLIP on a canvas wider than the full text means only the shortening can keep the ink
    // within width. More than width/2 of ink shows the text is not dropped.
    DrawText(out.dc(), path, -1, &r, DT_SINGLELINE | DT_NOCLIP | ellipsis);
    RECT ink = out.Ink();
    EXPECT_LE(ink.right, width + 1) << ellipsis;
    EXPECT_GT(ink.right, width / 2) << ellipsis;
    SelectObject(out.dc(), GetStockObject(SYSTEM_FONT));
  }
  // A text that fits stays whole.
  TestCanvas out(full + 10, 20);
  SelectObject(out.dc(), m_font);
  RECT r{0, 0, full + 5, 20};
  DrawText(out.dc(), path, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
  // In a rect 5 pixels wider than the text, the ink must reach nearly its full width.
  EXPECT_GE(out.Ink().right, full - 2);
  SelectObject(out.dc(), GetStockObject(SYSTEM_FONT));
  SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
}

TEST_F(TextTest, AmpersandUnderlinesTheNextCharacterUnlessNoPrefix) {
  TestCanvas c(10, 10);
  SelectObject(c.dc(), m_font);
  TEXTMETRIC tm;
  GetTextMetrics(c.dc(), &tm);
  RECT a{0, 0, 0, 0}, b{0, 0, 0, 0}, d{0, 0, 0, 0};
  DrawText(c.dc(), "&Yes", -1, &a, DT_CALCRECT | DT_SINGLELINE);
  DrawText(c.dc(), "Yes", -1, &b, DT_CALCRECT | DT_SINGLELINE);
  DrawText(c.dc(), "&Yes", -1, &d, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  // The & is not measured, so "&Yes" is as wide as "Yes". With DT_NOPREFIX it counts and the text
  // is wider.
  EXPECT_EQ(a.right, b.right);
  EXPECT_GT(d.right, b.right);
  RECT amp{0, 0, 0, 0};
  DrawText(c.dc(), "A&&B", -1, &amp, DT_CALCRECT | DT_SINGLELINE);
  // "&&" stands for one literal &.
  EXPECT_EQ(amp.right, Extent(c.dc(), "A&B").cx);

  // The underline is a row of ink below the baseline under the first letter.
  auto underlineRow = [&](const char* text, UINT extra) {
    TestCanvas out(60, 30);
    SelectObject(out.dc(), m_font);
    RECT r{0, 0, 60, 30};
    SetBkMode(out.dc(), TRANSPARENT);
    DrawText(out.dc(), text, -1, &r, DT_SINGLELINE | extra);
    // Counts pixels of RGB(0,0,0) across the row one pixel below the ascent, where the underline
    // falls.
    int y = tm.tmAscent + 1;
    int run = 0;
    for (int x = 0; x < 60; ++x) run += out.At(x, y) == RGB(0, 0, 0);
    SelectObject(out.dc(), GetStockObject(SYSTEM_FONT));
    return run;
  };
  EXPECT_GT(underlineRow("&Yes", 0), underlineRow("Yes", 0));
  // DT_HIDEPREFIX measures and draws like plain "Yes", with no underline.
  EXPECT_EQ(underlineRow("&Yes", DT_HIDEPREFIX), underlineRow("Yes", 0));
  SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
}

TEST_F(TextTest, ExtentExReportsFitAndPerByteExtents) {
  TestCanvas c(10, 10);
  SelectObject(c.dc(), m_font);
  const std::string s = "ab漢";
  int fit = -1;
  INT dx[5] = {};
  SIZE sz;
  // The width of "ab" lets exactly two characters fit. dx holds one cumulative extent for each of
  // the five bytes.
  ASSERT_TRUE(GetTextExtentExPoint(c.dc(), s.c_str(), static_cast<int>(s.size()), Extent(c.dc(), "ab").cx, &fit, dx,
                                   &sz));
  EXPECT_EQ(fit, 2);
  EXPECT_EQ(dx[1], Extent(c.dc(), "ab").cx);
  EXPECT_EQ(dx[2], dx[4]);  // the three bytes of one character share its extent
  EXPECT_EQ(dx[4], sz.cx);
  SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
}

TEST_F(TextTest, InvalidUtf8IsDrawnNotRejected) {
  TestCanvas c(60, 20);
  SelectObject(c.dc(), m_font);
  const char bad[] = {'A', static_cast<char>(0x82), static_cast<char>(0xA0), 'B', 0};
  SIZE sz;
  // The invalid bytes are still measured, and they add width beyond "AB".
  EXPECT_TRUE(GetTextExtentPoint32(c.dc(), bad, 4, &sz));
  EXPECT_GT(sz.cx, Extent(c.dc(), "AB").cx);
  SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
}
