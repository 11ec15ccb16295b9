// The shaded face of the program's buttons: the cubic shade, its grain, the
// tinted palette, the lighter face under the mouse, and which face is drawn
// where in each state.
#include <cstdlib>
#include <cstring>

#include "ControlsTest.h"
#include "PaletteDib.h"
#include "ShadeButton.h"

using namespace ctltest;

namespace {

// Tint passed to SetShade; the palette test expects each normal-face entry to be moved 5 percent
// toward it.
const COLORREF kTint = RGB(0x37, 0x37, 0xFF);
// Control ID that Make gives the button.
const int kButtonId = 10;

// The faces, as the button built them.
class CInspectedShadeButton : public CShadeButton {
public:
  // Read access to the two faces the button keeps, so the tests can check their pixels and
  // palettes against what is drawn.
  const CPaletteDib& Normal() const { return m_dibNormal; }
  const CPaletteDib& Hover() const { return m_dibHover; }
};

// Turns a palette entry into a COLORREF; the index is not range-checked, so it must be below the
// palette's entry count.
COLORREF PaletteColor(const CPaletteDib& dib, int index) {
  const RGBQUAD& q = dib.GetPalette()[index];
  return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// The face's colour at (x, y) counted from the top, as it is drawn.
COLORREF FaceColor(const CPaletteDib& dib, int x, int y) {
  // The DIB is stored bottom-up, so row y counted from the top is stored row height-1-y; for a
  // 10-pixel face, y=0 reads stored row 9. Each 8-bit pixel is a palette index.
  const BYTE* row = dib.GetBits() + dib.GetLineWidth() * static_cast<DWORD>(dib.GetHeight() - 1 - y);
  return PaletteColor(dib, row[x]);
}

// Moves each channel percent of the way toward tint, and integer division truncates;
// RGB(100,50,200) toward RGB(0,250,0) at 5 percent gives RGB(95,60,190).
COLORREF Tinted(COLORREF c, COLORREF tint, int percent) {
  auto mix = [&](int from, int to) { return (to * percent + from * (100 - percent)) / 100; };
  return RGB(mix(GetRValue(c), GetRValue(tint)), mix(GetGValue(c), GetGValue(tint)), mix(GetBValue(c), GetBValue(tint)));
}

// Weighted mean of each channel, weight/total of the way toward b; a channel of 0, b of 128,
// weight 64 and total 128 give 64.
COLORREF Blend(COLORREF a, COLORREF b, int weight, int total) {
  auto mix = [&](int from, int to) { return (from * (total - weight) + to * weight) / total; };
  return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

class ShadeButtonTest : public ControlsTest {
protected:
  // The parent is 20 pixels larger than the button, which sits at (10,10), so there is a 10-pixel
  // margin on each side.
  void Make(DWORD type, int cx, int cy) {
    ASSERT_TRUE(m_parent.CreateAt(40, 40, cx + 20, cy + 20));
    ASSERT_TRUE(m_button.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP | type, CRect(10, 10, 10 + cx, 10 + cy),
                                &m_parent, kButtonId));
    // The tests below tie these arguments to what they check: 8 bounds the grain, 5 is the tint
    // toward kTint on the normal palette, and 20 is the highlight tint on the hover palette.
    m_button.SetShade(CShadeButton::kShadeBump, 8, 20, 5, kTint);
    // Lets creation and the messages it causes be handled before a test reads the faces.
    bftest::Pump();
  }
  CInspectedShadeButton m_button;
};

TEST(ShadeBase, TenPixelButtonRunsFromDarkBottomToBrightTop) {
  // A 10-row shade at granularity 8, row 0 first: it climbs from 11 and holds at 128 from row 4
  // through row 6.
  const int expected[] = {11, 68, 104, 121, 128, 128, 128, 135, 153, 188};
  for (int row = 0; row < 10; ++row) EXPECT_EQ(expected[row], CShadeButton::ShadeBase(row, 10, 8)) << "row " << row;
}

TEST(ShadeBase, EveryHeightStartsAtElevenAndNeverPassesTheTopValue) {
  // Heights from one row up; prev starts at 0, so the first row only has to be non-negative.
  for (int h : {1, 2, 7, 23, 50, 200, 1000}) {
    int prev = 0;
    for (int row = 0; row < h; ++row) {
      const int base = CShadeButton::ShadeBase(row, h, 8);
      EXPECT_GE(base, prev) << "height " << h << " row " << row;
      EXPECT_LE(base, 245) << "height " << h << " row " << row;
      prev = base;
    }
    // Row 0 is the darkest value whatever the height.
    EXPECT_EQ(11, CShadeButton::ShadeBase(0, h, 8)) << "height " << h;
  }
}

TEST_F(ShadeButtonTest, FaceIsTheShadeWithAGrainOfAtMostTheGranularity) {
  Make(BS_PUSHBUTTON, 60, 10);
  const CPaletteDib& face = m_button.Normal();
  ASSERT_EQ(60, face.GetWidth());
  ASSERT_EQ(10, face.GetHeight());
  ASSERT_EQ(8, face.GetBitCount());
  bool grained = false;
  for (int r = 0; r < 10; ++r) {
    // Rows are read in stored order, so in the bottom-up DIB r=0 is the bottom row, the row that
    // ShadeBase gives 11.
    const BYTE* row = face.GetBits() + face.GetLineWidth() * static_cast<DWORD>(r);
    const int base = CShadeButton::ShadeBase(r, 10, 8);
    int sum = 0;
    for (int x = 0; x < 60; ++x) {
      // Each pixel index stays within the granularity of its row's base value.
      EXPECT_LE(std::abs(row[x] - base), 8) << "row " << r << " x " << x;
      grained |= row[x] != base;
      sum += row[x];
    }
    // The grain averages out: a row's mean index stays within 4 of its base.
    EXPECT_NEAR(base, sum / 60.0, 4.0) << "row " << r;
  }
  // At least one pixel differs from its base, so the grain is present.
  EXPECT_TRUE(grained);
  // The hover face has the same pixels.
  EXPECT_EQ(0, std::memcmp(face.GetBits(), m_button.Hover().GetBits(), face.GetLineWidth() * 10));
}

TEST_F(ShadeButtonTest, PaletteRunsFromShadowThroughFaceToHighlightTintedBlue) {
  Make(BS_PUSHBUTTON, 40, 20);
  const COLORREF s = GetSysColor(COLOR_BTNSHADOW), f = GetSysColor(COLOR_BTNFACE), l = GetSysColor(COLOR_BTNHILIGHT);
  const CPaletteDib& normal = m_button.Normal();
  const CPaletteDib& hover = m_button.Hover();
  struct Case {
    int index;
    COLORREF untinted;
  } cases[] = {{0, s}, {64, Blend(s, f, 64, 128)}, {127, Blend(s, f, 127, 128)},
               {128, Blend(f, l, 1, 128)}, {200, Blend(f, l, 73, 128)}, {255, l}};
  // By the cases, indexes 0 to 127 run from shadow toward face with weight index/128, and 128 to
  // 255 run from face toward highlight with weight index-127, so 255 is the pure highlight.
  for (const Case& c : cases) {
    const COLORREF tinted = Tinted(c.untinted, kTint, 5);
    EXPECT_EQ(tinted, PaletteColor(normal, c.index)) << "entry " << c.index;
    // The hover entry is the already tinted normal entry, moved 20 percent further toward the
    // system highlight colour.
    EXPECT_EQ(Tinted(tinted, GetSysColor(COLOR_HIGHLIGHT), 20), PaletteColor(hover, c.index)) << "entry " << c.index;
  }
}

TEST_F(ShadeButtonTest, NormalHoveredAndPressedFacesAreDrawnInTheirPlaces) {
  Make(BS_PUSHBUTTON, 80, 24);
  m_button.SetWindowText("終了");
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHILIGHT);
  // The button's rectangle in picture coordinates, used to turn face coordinates into picture
  // coordinates.
  const CRect rc = InPicture(m_button);

  // Not hovered: the normal face from the corner, no border.
  auto pic = Picture(m_parent, "shade-button-normal");
  ASSERT_TRUE(pic);
  // The corner points (0,0) and (79,23) show face pixels, so the unhovered face is drawn with no
  // border.
  for (POINT p : {POINT{0, 0}, POINT{5, 3}, POINT{5, 20}, POINT{79, 23}})
    EXPECT_EQ(FaceColor(m_button.Normal(), p.x, p.y), At(pic, rc.left + p.x, rc.top + p.y)) << p.x << "," << p.y;

  // Under the mouse: the lighter face with a raised border.
  bftest::MoveTo(m_button, 40, 12);
  // Hover takes effect asynchronously, so the loop pumps and repaints until the top-left pixel
  // turns to the highlight of the raised border, and fails if the wait gives up.
  ASSERT_TRUE(bftest::WaitUntil([&] {
    bftest::Pump();
    auto p = Picture(m_parent, "shade-button-hover");
    return p && At(p, rc.left, rc.top) == light;
  }));
  pic = Picture(m_parent, "shade-button-hover");
  // The raised border's bottom-right corner is in shadow.
  EXPECT_EQ(shadow, At(pic, rc.right - 1, rc.bottom - 1));
  for (POINT p : {POINT{5, 3}, POINT{8, 20}, POINT{70, 20}})
    EXPECT_EQ(FaceColor(m_button.Hover(), p.x, p.y), At(pic, rc.left + p.x, rc.top + p.y)) << p.x << "," << p.y;

  // Pressed under the mouse: the lighter face one pixel right and down
  // inside a sunken border.
  m_button.SendMessage(BM_SETSTATE, TRUE);
  pic = Picture(m_parent, "shade-button-pressed");
  // A sunken border swaps the corners: shadow at top-left, highlight at bottom-right.
  EXPECT_EQ(shadow, At(pic, rc.left, rc.top));
  EXPECT_EQ(light, At(pic, rc.right - 1, rc.bottom - 1));
  // Inside the pressed button, picture point p shows face point (p.x-1, p.y-1), so the face is
  // shifted one pixel right and down.
  for (POINT p : {POINT{5, 3}, POINT{8, 20}, POINT{70, 20}})
    EXPECT_EQ(FaceColor(m_button.Hover(), p.x - 1, p.y - 1), At(pic, rc.left + p.x, rc.top + p.y))
        << p.x << "," << p.y;
  // Returns the button to its unpressed state before the test ends.
  m_button.SendMessage(BM_SETSTATE, FALSE);
}

TEST_F(ShadeButtonTest, CheckedCheckBoxNotHoveredShowsTheNormalFaceSunken) {
  Make(BS_AUTOCHECKBOX, 60, 20);
  m_button.SetCheck(1);
  const CRect rc = InPicture(m_button);
  auto pic = Picture(m_parent, "shade-button-checked");
  ASSERT_TRUE(pic);
  // The sunken corners match the pressed push button's.
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), At(pic, rc.left, rc.top));
  EXPECT_EQ(GetSysColor(COLOR_BTNHILIGHT), At(pic, rc.right - 1, rc.bottom - 1));
  // Unlike the pressed push button, the checked face is not shifted: face point (30,10) shows at
  // the same offset.
  EXPECT_EQ(FaceColor(m_button.Normal(), 30, 10), At(pic, rc.left + 30, rc.top + 10));
}

// ---------------------------------------------------------------------------

TEST(PaletteDib, RowsArePaddedToFourBytesAndPalettesFitTheBitCount) {
  // Each case gives the pixel size, the bit count, the expected row stride in bytes and the
  // palette size in bytes.
  struct Case {
    int width, height, bits;
    DWORD stride, palette;
  } cases[] = {{1, 1, 1, 4, 8}, {33, 2, 1, 8, 8}, {3, 5, 4, 4, 64}, {9, 3, 4, 8, 64}, {5, 4, 8, 8, 1024},
               {8, 1, 8, 8, 1024}};
  for (const Case& c : cases) {
    CPaletteDib dib;
    ASSERT_TRUE(dib.Create(c.width, c.height, c.bits)) << c.width << "x" << c.height << "x" << c.bits;
    // For example, 33 pixels at 1 bit need 5 bytes, padded to 8; 9 pixels at 4 bits need 5, padded
    // to 8; 3 pixels at 4 bits need 2, padded to 4.
    EXPECT_EQ(c.stride, dib.GetLineWidth());
    // Four bytes for each of 2, 16 or 256 entries: 8, 64 or 1024.
    EXPECT_EQ(c.palette, dib.GetPaletteSize());
    // Header, palette and pixels form one block whose size is their sum.
    EXPECT_EQ(sizeof(BITMAPINFOHEADER) + c.palette + c.stride * c.height, dib.GetSize());
    // Relies on that layout: the 40-byte header lies just before the palette, and the palette just
    // before the bits.
    const BITMAPINFOHEADER* h = reinterpret_cast<const BITMAPINFOHEADER*>(dib.GetBits() - c.palette - 40);
    EXPECT_EQ(c.height, h->biHeight);  // bottom-up
    EXPECT_EQ(c.stride * c.height, h->biSizeImage);
  }
  CPaletteDib bad;
  // A 24-bit request is refused and leaves the object empty.
  EXPECT_FALSE(bad.Create(4, 4, 24));
  EXPECT_EQ(0u, bad.GetSize());
}

TEST(PaletteDib, EntriesOutsideThePaletteAreIgnored) {
  CPaletteDib dib;
  ASSERT_TRUE(dib.Create(4, 4, 1));
  // Fills the pixel bytes with a marker pattern so that any stray write shows.
  std::memset(dib.GetBits(), 0xAA, dib.GetLineWidth() * 4);
  dib.SetPaletteEntry(0, 1, 2, 3);
  dib.SetPaletteEntry(1, 4, 5, 6);
  // A 1-bit DIB has two entries; index 2 would land on the pixel bytes that follow the palette,
  // and the loop below expects them unchanged.
  dib.SetPaletteEntry(2, 9, 9, 9);  // past the two entries: the pixels follow
  EXPECT_EQ(RGB(1, 2, 3), PaletteColor(dib, 0));
  EXPECT_EQ(RGB(4, 5, 6), PaletteColor(dib, 1));
  for (DWORD i = 0; i < dib.GetLineWidth() * 4; ++i) EXPECT_EQ(0xAA, dib.GetBits()[i]) << i;
}

TEST(PaletteDib, ColorizeBlendsEveryEntryAndCountsAbove100As100) {
  struct Case {
    BYTE percent;
    COLORREF expected;
  } cases[] = {{0, RGB(100, 50, 200)}, {5, RGB(95, 60, 190)}, {50, RGB(50, 150, 100)}, {100, RGB(0, 250, 0)},
               {101, RGB(0, 250, 0)}, {255, RGB(0, 250, 0)}};
  for (const Case& c : cases) {
    CPaletteDib dib;
    ASSERT_TRUE(dib.Create(2, 2, 4));
    // All 16 entries of the 4-bit palette get the same colour, so the first and last entries can
    // be checked alike.
    for (int i = 0; i < 16; ++i) dib.SetPaletteEntry(static_cast<BYTE>(i), 100, 50, 200);
    // Percent 5 turns 100,50,200 into 95,60,190; percents of 101 and 255 give the same result as
    // 100.
    dib.Colorize(RGB(0, 250, 0), c.percent);
    EXPECT_EQ(c.expected, PaletteColor(dib, 0)) << int(c.percent);
    EXPECT_EQ(c.expected, PaletteColor(dib, 15)) << int(c.percent);
  }
}

TEST(PaletteDib, CopyIsIndependentOfItsSource) {
  CPaletteDib a, b;
  ASSERT_TRUE(a.Create(3, 2, 8));
  std::memset(a.GetBits(), 7, a.GetLineWidth() * 2);
  a.SetPaletteEntry(7, 10, 20, 30);
  // Later changes to the source's palette and pixels must not show in the copy, so the copy owns
  // its own block.
  ASSERT_TRUE(b.CopyFrom(a));
  EXPECT_EQ(a.GetSize(), b.GetSize());
  a.SetPaletteEntry(7, 0, 0, 0);
  a.GetBits()[0] = 1;
  EXPECT_EQ(RGB(10, 20, 30), PaletteColor(b, 7));
  EXPECT_EQ(7, b.GetBits()[0]);
  // Clear empties the object: size and width both return to zero.
  a.Clear();
  EXPECT_EQ(0u, a.GetSize());
  EXPECT_EQ(0, a.GetWidth());
}

}  // namespace
