// Lines, frames, rectangles, fills with clipping and focus rectangles, pixel by pixel.
#include <gtest/gtest.h>

#include <vector>

#include "Canvas.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

std::vector<POINT> InkPoints(const TestCanvas& c) {
  std::vector<POINT> pts;
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x)
      if (c.At(x, y) != kWhite) pts.push_back(POINT{x, y});
  return pts;
}

}  // namespace

// The canvas starts white, so every non-white pixel is ink; they are collected row by row so the
// cases can count what a stroke set.
TEST(Lines, LineToLeavesOutTheEndPixel) {
  struct Case {
    POINT from, to;
    int pixels;
  };
  // The counts follow from the end pixel being left out: (2,3) to (9,3) sets x 2 to 8, seven
  // pixels, and the shallow line (1,8) to (9,4) steps eight columns, so eight.
  const Case cases[] = {
      {{2, 3}, {9, 3}, 7},    // right
      {{9, 3}, {2, 3}, 7},    // left
      {{4, 1}, {4, 8}, 7},    // down
      {{1, 1}, {8, 8}, 7},    // diagonal
      {{1, 8}, {9, 4}, 8},    // shallow, upwards
      {{5, 5}, {5, 5}, 0},    // a point draws nothing
  };
  for (const Case& k : cases) {
    // Each case gets a new canvas, so each count sees only that case's line.
    TestCanvas c(12, 12);
    MoveToEx(c.dc(), k.from.x, k.from.y, nullptr);
    LineTo(c.dc(), k.to.x, k.to.y);
    EXPECT_EQ(static_cast<int>(InkPoints(c).size()), k.pixels) << c.Picture();
    // The ends are checked only for cases that draw, since the single-point case leaves nothing to
    // look at.
    if (k.pixels) {
      EXPECT_EQ(c.At(k.from.x, k.from.y), kBlack) << c.Picture();
      EXPECT_EQ(c.At(k.to.x, k.to.y), kWhite) << c.Picture();
    }
    // LineTo moves the current position to the end point even though that pixel is not drawn, and
    // it does so in the zero-length case too.
    POINT cur;
    GetCurrentPositionEx(c.dc(), &cur);
    EXPECT_EQ(cur.x, k.to.x);
    EXPECT_EQ(cur.y, k.to.y);
  }
}

TEST(Lines, PolylineJoinsSegmentsWithoutGapsOrTheLastPoint) {
  TestCanvas c(10, 10);
  POINT pts[] = {{1, 1}, {6, 1}, {6, 6}, {1, 6}};
  Polyline(c.dc(), pts, 4);
  // Trace: (1,1)-(6,1) sets x 1 to 5, and the next segment starts at (6,1), so row 1 reaches x 6
  // and column 6 runs down to y 5. The segment (6,6)-(1,6) sets x 6 down to 2 and drops (1,6), the
  // last point.
  EXPECT_EQ(c.Picture(),
            "..........\n"
            ".######...\n"
            "......#...\n"
            "......#...\n"
            "......#...\n"
            "......#...\n"
            "..#####...\n"
            "..........\n"
            "..........\n"
            "..........\n");
}

TEST(Lines, DottedPenLeavesGapsAndXorPenRestores) {
  TestCanvas c(20, 3);
  HPEN dot = CreatePen(PS_DOT, 1, kBlack);
  HGDIOBJ old = SelectObject(c.dc(), dot);
  // In transparent mode the gaps between dots are left alone rather than painted in the background
  // colour.
  SetBkMode(c.dc(), TRANSPARENT);
  MoveToEx(c.dc(), 0, 1, nullptr);
  LineTo(c.dc(), 20, 1);
  int on = 0;
  for (int x = 0; x < 20; ++x) on += c.At(x, 1) == kBlack;
  // The bounds are loose, so any dot pattern that is neither solid nor empty passes.
  EXPECT_GT(on, 5);
  EXPECT_LT(on, 15);
  SelectObject(c.dc(), old);
  DeleteObject(dot);

  c.Fill(RGB(10, 200, 30));
  HPEN white = CreatePen(PS_SOLID, 1, kWhite);
  old = SelectObject(c.dc(), white);
  // SetROP2 returns the mode it replaces, and a new DC starts in copy mode.
  EXPECT_EQ(SetROP2(c.dc(), R2_XORPEN), R2_COPYPEN);
  MoveToEx(c.dc(), 0, 1, nullptr);
  LineTo(c.dc(), 20, 1);
  // White XOR (10,200,30) gives (245,55,225), and the second pass XORs it back to the fill.
  EXPECT_EQ(c.At(3, 1), RGB(245, 55, 225));
  MoveToEx(c.dc(), 0, 1, nullptr);
  LineTo(c.dc(), 20, 1);
  EXPECT_EQ(c.At(3, 1), RGB(10, 200, 30));
  SelectObject(c.dc(), old);
  DeleteObject(white);
}

TEST(Shapes, RectangleOutlinesWithThePenAndFillsInsideWithTheBrush) {
  TestCanvas c(8, 8);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  SelectObject(c.dc(), red);
  SelectObject(c.dc(), blue);
  // Right and bottom are exclusive, so the pen outlines x 1 to 5 and y 1 to 4, and the brush fills
  // the 3 x 2 inside.
  Rectangle(c.dc(), 1, 1, 6, 5);
  for (int x = 1; x <= 5; ++x) {
    EXPECT_EQ(c.At(x, 1), RGB(255, 0, 0)) << x;
    EXPECT_EQ(c.At(x, 4), RGB(255, 0, 0)) << x;
  }
  for (int y = 1; y <= 4; ++y) {
    EXPECT_EQ(c.At(1, y), RGB(255, 0, 0)) << y;
    EXPECT_EQ(c.At(5, y), RGB(255, 0, 0)) << y;
  }
  EXPECT_EQ(c.At(2, 2), RGB(0, 0, 255));
  EXPECT_EQ(c.At(4, 3), RGB(0, 0, 255));
  EXPECT_EQ(c.At(6, 1), kWhite);  // right edge excluded
  EXPECT_EQ(c.At(1, 5), kWhite);  // bottom edge excluded

  // With no pen the fill is one pixel narrower and shorter.
  c.Fill(kWhite);
  SelectObject(c.dc(), GetStockObject(NULL_PEN));
  Rectangle(c.dc(), 1, 1, 6, 5);
  // With no pen the brush covers x 1 to 4 and y 1 to 3, so the exclusive bounding box is
  // (1,1)-(5,4).
  RECT ink = c.Ink();
  EXPECT_EQ(ink.left, 1);
  EXPECT_EQ(ink.top, 1);
  EXPECT_EQ(ink.right, 5);
  EXPECT_EQ(ink.bottom, 4);
  // The stock objects go back in first, so neither the red pen nor the blue brush is still
  // selected when it is deleted.
  SelectObject(c.dc(), GetStockObject(BLACK_PEN));
  SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
  DeleteObject(blue);
}

// A five-pointed star drawn in one stroke crosses itself: its pentagon in
// the middle is inside twice over, empty in alternate mode and filled in
// winding mode; a square wound back the other way inside another cancels out
// in both. The mode goes with the DC's saved state.
TEST(Shapes, PolygonFillModeDecidesWhichOverlapsAreInside) {
  // Point (10,11) lies in the pentagon where the arms overlap, and (10,4) lies in the top arm,
  // which is covered once.
  const POINT star[] = {{10, 1}, {16, 19}, {1, 8}, {19, 8}, {4, 19}};
  // Outer square clockwise on screen, then the inner one counter-clockwise.
  const POINT hole[] = {{1, 1}, {19, 1}, {19, 19}, {1, 19}, {1, 1}, {6, 6}, {6, 14}, {14, 14}, {14, 6}, {6, 6}};
  const struct {
    int mode;
    COLORREF centre, point, holeCentre;
  } cases[] = {
      {ALTERNATE, kWhite, kBlack, kWhite},
      {WINDING, kBlack, kBlack, kWhite},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.mode);
    TestCanvas c(20, 20);
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    // Each case builds a new canvas, so it starts from the default mode.
    EXPECT_EQ(GetPolyFillMode(c.dc()), ALTERNATE);
    const int saved = SaveDC(c.dc());
    // SetPolyFillMode returns the previous mode.
    EXPECT_EQ(SetPolyFillMode(c.dc(), k.mode), ALTERNATE);
    Polygon(c.dc(), star, 5);
    EXPECT_EQ(c.At(10, 11), k.centre) << c.Picture();
    EXPECT_EQ(c.At(10, 4), k.point) << c.Picture();
    c.Fill(kWhite);
    Polygon(c.dc(), hole, 10);
    // The hole's centre crosses two edges under alternate mode, and its two windings of +1 and -1
    // sum to zero under winding mode. Point (3,10) lies only in the outer square.
    EXPECT_EQ(c.At(10, 10), k.holeCentre) << c.Picture();
    EXPECT_EQ(c.At(3, 10), kBlack) << c.Picture();
    RestoreDC(c.dc(), saved);
    EXPECT_EQ(GetPolyFillMode(c.dc()), ALTERNATE);
    // An unknown mode is refused with 0.
    EXPECT_EQ(SetPolyFillMode(c.dc(), 7), 0) << "no such mode";
    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
  }
}

TEST(Shapes, FrameRectDrawsOnePixelInsideTheRectangle) {
  TestCanvas c(7, 6);
  RECT r{1, 1, 6, 5};
  // The frame lies on the inner edge: columns 1 and 5 and rows 1 and 4, because right 6 and bottom
  // 5 are exclusive.
  FrameRect(c.dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(c.Picture(),
            ".......\n"
            ".#####.\n"
            ".#...#.\n"
            ".#...#.\n"
            ".#####.\n"
            ".......\n");
}

TEST(Fill, FillRectHonoursClipRectanglesRegionsAndTheViewportOrigin) {
  TestCanvas c(10, 10);
  HDC dc = c.dc();
  RECT all{0, 0, 10, 10};
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));

  // After these two calls the clip is the square from 2 to 8 less the square from 4 to 6, which is
  // no longer one rectangle.
  IntersectClipRect(dc, 2, 2, 8, 8);
  ExcludeClipRect(dc, 4, 4, 6, 6);
  FillRect(dc, &all, black);
  EXPECT_EQ(c.At(2, 2), kBlack);
  EXPECT_EQ(c.At(7, 7), kBlack);
  EXPECT_EQ(c.At(1, 2), kWhite);
  EXPECT_EQ(c.At(8, 7), kWhite);
  EXPECT_EQ(c.At(4, 4), kWhite);
  EXPECT_EQ(c.At(5, 5), kWhite);
  RECT box;
  // COMPLEXREGION reports the hole, while the box still spans the whole 2 to 8 extent.
  EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.right, 8);

  // The clip region is in device coordinates; the viewport moves drawing only.
  c.Fill(kWhite);
  SelectClipRgn(dc, nullptr);
  HRGN rgn = CreateRectRgn(0, 0, 5, 5);
  SelectClipRgn(dc, rgn);
  // Deleting the region here leaves the clip in force, as the fill below is still cut at 5.
  DeleteObject(rgn);
  SetViewportOrgEx(dc, 3, 3, nullptr);
  RECT small{0, 0, 4, 4};
  // Logical (0,0)-(4,4), shifted by the viewport, lands on device (3,3)-(7,7), and the device clip
  // (0,0)-(5,5) cuts it to (3,3)-(5,5).
  FillRect(dc, &small, black);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  EXPECT_EQ(c.Ink().left, 3);
  EXPECT_EQ(c.Ink().top, 3);
  EXPECT_EQ(c.Ink().right, 5);
  EXPECT_EQ(c.Ink().bottom, 5);
  // Clearing the clip lets the next fill cover the whole canvas.
  SelectClipRgn(dc, nullptr);

  // A system colour index + 1 stands for its brush.
  FillRect(dc, &all, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
  // This is the value the system-colour test expects for COLOR_BTNFACE.
  EXPECT_EQ(c.At(0, 0), RGB(212, 208, 200));
}

TEST(Fill, FocusRectangleIsDottedAndDrawingItTwiceRestores) {
  TestCanvas c(8, 6, RGB(212, 208, 200));
  RECT r{1, 1, 7, 5};
  DrawFocusRect(c.dc(), &r);
  // Inverting the (212,208,200) fill gives 255 minus each channel, (43,47,55). The dots alternate,
  // so x 2 keeps the fill.
  EXPECT_EQ(c.At(1, 1), RGB(43, 47, 55));  // inverted
  EXPECT_EQ(c.At(2, 1), RGB(212, 208, 200));
  EXPECT_EQ(c.At(3, 1), RGB(43, 47, 55));
  EXPECT_EQ(c.At(3, 3), RGB(212, 208, 200));  // inside untouched
  DrawFocusRect(c.dc(), &r);
  // Inverting the same dots again restores the fill, so no pixel differs and Ink's right edge is
  // 0.
  EXPECT_EQ(c.Ink(RGB(212, 208, 200)).right, 0) << c.Picture(RGB(212, 208, 200));
}

TEST(Fill, SetPixelOutsideTheClipFails) {
  TestCanvas c(4, 4);
  // SetPixel returns the colour it set.
  EXPECT_EQ(SetPixel(c.dc(), 1, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(c.At(1, 1), RGB(1, 2, 3));
  // Column 4 is one past the last column of the 4-wide bitmap.
  EXPECT_EQ(SetPixel(c.dc(), 4, 1, RGB(1, 2, 3)), CLR_INVALID);
  EXPECT_EQ(GetPixel(c.dc(), -1, 0), CLR_INVALID);
}
