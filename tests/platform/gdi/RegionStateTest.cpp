// Regions and the device context's state: saved states, selected objects,
// coordinates.
#include <gtest/gtest.h>

#include <vector>

#include "Canvas.h"

// Each mode is checked by its return kind, its bounding box, one point inside and one outside. AND
// leaves the single square (5,5)-(10,10), so it is SIMPLEREGION. OR, DIFF and XOR leave L or
// notched shapes, so they are COMPLEXREGION, and XOR loses the shared (7,7).
TEST(Regions, CombineModesGiveTheExpectedAreas) {
  struct Case {
    int mode;
    int kind;
    RECT box;
    POINT in, out;
  };
  // A = (0,0)-(10,10), B = (5,5)-(15,15)
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, {7, 7}, {2, 2}},
      {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, {12, 12}, {12, 2}},
      {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, {2, 2}, {7, 7}},
      {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, {12, 12}, {7, 7}},
      {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, {9, 9}, {10, 10}},
  };
  // RGN_COPY takes A alone and ignores B. Its outside point (10,10) shows that the right and
  // bottom edges are excluded.
  for (const Case& k : cases) {
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    // The destination starts empty, and CombineRgn overwrites whatever it held.
    HRGN d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, b, k.mode), k.kind) << k.mode;
    RECT box;
    GetRgnBox(d, &box);
    EXPECT_TRUE(EqualRect(&box, &k.box)) << k.mode;
    EXPECT_TRUE(PtInRegion(d, k.in.x, k.in.y)) << k.mode;
    EXPECT_FALSE(PtInRegion(d, k.out.x, k.out.y)) << k.mode;
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(d);
  }
}

// The halves (0,0)-(4,2) and (0,2)-(4,4) share the edge y=2, so their union is one rectangle equal
// to the whole square.
TEST(Regions, OffsetEqualityAndFill) {
  HRGN a = CreateRectRgn(0, 0, 4, 2);
  HRGN b = CreateRectRgn(0, 2, 4, 4);
  HRGN whole = CreateRectRgn(0, 0, 4, 4);
  HRGN u = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(u, a, b, RGN_OR), SIMPLEREGION);  // two halves merge into one rectangle
  EXPECT_TRUE(EqualRgn(u, whole));
  // Shifting by (2,1) moves the square to (2,1)-(6,5). (5,4) falls inside it, and (1,0), which was
  // inside before the shift, falls out.
  EXPECT_EQ(OffsetRgn(u, 2, 1), SIMPLEREGION);
  EXPECT_TRUE(PtInRegion(u, 5, 4));
  EXPECT_FALSE(PtInRegion(u, 1, 0));
  TestCanvas c(8, 8);
  FillRgn(c.dc(), u, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RECT ink = c.Ink();
  RECT want{2, 1, 6, 5};
  // Filling the shifted region must ink exactly the box (2,1)-(6,5).
  EXPECT_TRUE(EqualRect(&ink, &want)) << c.Picture();
  // The halves only touch on y=2, which the top half excludes, so their intersection is empty and
  // u is reused as NULLREGION.
  EXPECT_EQ(CombineRgn(u, a, b, RGN_AND), NULLREGION);
  for (HRGN r : {a, b, whole, u}) DeleteObject(r);
}

// An L of two bands: its size first, then a header and the rectangles.
TEST(Regions, RegionDataListsTheBandsUnderTheirBox) {
  HRGN a = CreateRectRgn(0, 0, 4, 2);
  HRGN b = CreateRectRgn(0, 2, 2, 5);
  HRGN l = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(l, a, b, RGN_OR);
  // A null buffer of size zero asks only for the size: one header plus one RECT for each band,
  // here 2.
  const DWORD need = GetRegionData(l, 0, nullptr);
  ASSERT_EQ(need, sizeof(RGNDATAHEADER) + 2 * sizeof(RECT));
  std::vector<BYTE> bytes(need);
  auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
  // A short buffer returns the same needed size as a full one, so only the exact-size call below
  // fills data.
  EXPECT_EQ(GetRegionData(l, need - 1, data), need) << "too small a buffer is not written";
  EXPECT_EQ(GetRegionData(l, need, data), need);
  EXPECT_EQ(data->rdh.nCount, 2u);
  EXPECT_EQ(data->rdh.iType, static_cast<DWORD>(RDH_RECTANGLES));
  const RECT box{0, 0, 4, 5};
  EXPECT_TRUE(EqualRect(&data->rdh.rcBound, &box));
  // The rectangles follow the header in Buffer, top band first. rcBound is their union,
  // (0,0)-(4,5).
  const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
  const RECT top{0, 0, 4, 2}, bottom{0, 2, 2, 5};
  EXPECT_TRUE(EqualRect(&rects[0], &top));
  EXPECT_TRUE(EqualRect(&rects[1], &bottom));
  for (HRGN r : {a, b, l}) DeleteObject(r);
}

TEST(DcState, RestoreDCBringsBackObjectsColoursOriginsAndClip) {
  TestCanvas c(10, 10);
  HDC dc = c.dc();
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ firstPen = SelectObject(dc, red);
  EXPECT_EQ(firstPen, GetStockObject(BLACK_PEN));
  SetTextColor(dc, RGB(1, 2, 3));
  int level = SaveDC(dc);
  EXPECT_EQ(level, 1);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  SetTextColor(dc, RGB(4, 5, 6));
  SetViewportOrgEx(dc, 3, 4, nullptr);
  IntersectClipRect(dc, 0, 0, 1, 1);
  EXPECT_EQ(SaveDC(dc), 2);
  SetBkMode(dc, TRANSPARENT);
  // -1 pops the latest save. The BkMode set after the second SaveDC is undone, while the colour
  // set before it stays.
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetTextColor(dc), RGB(4, 5, 6));
  // Restoring to level 1 drops save 2 as well. It brings back the red pen, the first colour, a
  // zero viewport origin and the unclipped 10-pixel-wide box.
  EXPECT_TRUE(RestoreDC(dc, level));
  EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), red);
  POINT org;
  GetViewportOrgEx(dc, &org);
  EXPECT_EQ(org.x, 0);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 10);
  // Both saves were used up by the two restores.
  EXPECT_FALSE(RestoreDC(dc, 1));  // nothing saved any more
  // Selecting the first pen again lets go of red before red is deleted.
  SelectObject(dc, firstPen);
  DeleteObject(red);
}

TEST(DcState, ObjectDeletedWhileSelectedStaysUsableInTheDC) {
  TestCanvas c(4, 4);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ old = SelectObject(c.dc(), blue);
  // Deleting a selected brush succeeds and the handle stops reporting a type, yet PatBlt below
  // still paints with it.
  EXPECT_TRUE(DeleteObject(blue));
  EXPECT_EQ(GetObjectType(blue), 0);
  PatBlt(c.dc(), 0, 0, 2, 2, PATCOPY);
  EXPECT_EQ(c.At(1, 1), RGB(0, 0, 255));
  SelectObject(c.dc(), old);
  EXPECT_EQ(GetObjectType(c.dc()), OBJ_MEMDC);
  EXPECT_FALSE(DeleteObject(c.dc()));  // a DC goes with DeleteDC only
  // Deleting a stock brush reports success but leaves it a live brush.
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
}

TEST(DcState, WindowAndViewportOriginsShiftLogicalCoordinates) {
  TestCanvas c(10, 10);
  SetWindowOrgEx(c.dc(), 5, 0, nullptr);
  SetViewportOrgEx(c.dc(), 0, 2, nullptr);
  // Logical (6,0) minus the window origin (5,0) plus the viewport origin (0,2) gives device (1,2).
  SetPixel(c.dc(), 6, 0, RGB(0, 0, 0));
  EXPECT_EQ(c.At(1, 2), RGB(0, 0, 0));
  POINT p{6, 0};
  LPtoDP(c.dc(), &p, 1);
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.y, 2);
  DPtoLP(c.dc(), &p, 1);
  EXPECT_EQ(p.x, 6);
  RECT box;
  // The clip box comes back in logical units: device (0,0) maps to (0-0+5, 0-2+0) = (5,-2).
  GetClipBox(c.dc(), &box);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.top, -2);
}

TEST(Rects, HelpersFollowWindowsRules) {
  RECT a{0, 0, 10, 10}, b{5, 5, 20, 20}, r;
  EXPECT_TRUE(IntersectRect(&r, &a, &b));
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.right, 10);
  RECT far{30, 30, 40, 40};
  // Rectangles that don't meet return FALSE and leave r empty.
  EXPECT_FALSE(IntersectRect(&r, &a, &far));
  EXPECT_TRUE(IsRectEmpty(&r));
  RECT empty{3, 3, 3, 9};
  // An empty rectangle adds nothing to a union, so r becomes a again.
  EXPECT_TRUE(UnionRect(&r, &a, &empty));
  EXPECT_TRUE(EqualRect(&r, &a));
  // Left and top edges are inside and right and bottom are not, so (10,5) is out.
  EXPECT_TRUE(PtInRect(&a, POINT{0, 9}));
  EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));
  // r grows from (0,0,10,10) to (-1,-2,11,12), then shifts to (0,0,12,14).
  InflateRect(&r, 1, 2);
  EXPECT_EQ(r.top, -2);
  OffsetRect(&r, 1, 2);
  EXPECT_EQ(r.left, 0);
  RECT cut{0, 0, 10, 4};
  // cut spans a's full width along its top, so the rest is the rectangle (0,4)-(10,10).
  EXPECT_TRUE(SubtractRect(&r, &a, &cut));
  EXPECT_EQ(r.top, 4);
}
