// 3-D edges, frame controls, icons, state drawing and the system colours.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Canvas.h"

namespace {

// These are the colours the edge and control tests compare against, and SystemColours pins the
// same values through GetSysColor.
const COLORREF kFace = RGB(212, 208, 200);
const COLORREF kShadow = RGB(128, 128, 128);
const COLORREF kDark = RGB(64, 64, 64);
const COLORREF kWhite = RGB(255, 255, 255);

}  // namespace

TEST(SystemColours, ClassicSchemeAndMetrics) {
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), kFace);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), kWhite);
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(10, 36, 106));
  EXPECT_EQ(GetSysColor(COLOR_3DSHADOW), kShadow);
  EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), kDark);
  LOGBRUSH lb;
  // GetObject returns the number of bytes it wrote, so getting a whole LOGBRUSH back shows the
  // handle names a brush.
  ASSERT_EQ(GetObject(GetSysColorBrush(COLOR_HIGHLIGHT), sizeof(lb), &lb), static_cast<int>(sizeof(lb)));
  EXPECT_EQ(lb.lbColor, RGB(10, 36, 106));
  // Deleting a system colour brush reports success, yet the next line can still read the brush.
  EXPECT_TRUE(DeleteObject(GetSysColorBrush(COLOR_HIGHLIGHT)));  // ignored, as for stock objects
  EXPECT_EQ(GetObject(GetSysColorBrush(COLOR_HIGHLIGHT), sizeof(lb), &lb), static_cast<int>(sizeof(lb)));
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 18);
  EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
  EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
  EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), 2);
  TestCanvas c(1, 1);
  // A memory DC reports 96 dpi and 32 bits per pixel.
  EXPECT_EQ(GetDeviceCaps(c.dc(), LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(c.dc(), BITSPIXEL), 32);
}

TEST(Edges, EachEdgeKindPaintsItsColours) {
  struct Case {
    const char* name;
    UINT edge;
    COLORREF outerTop, innerTop, outerBottom, innerBottom;
  };
  const Case cases[] = {
      {"raised", EDGE_RAISED, kFace, kWhite, kDark, kShadow},
      {"sunken", EDGE_SUNKEN, kShadow, kDark, kWhite, kFace},
      {"etched", EDGE_ETCHED, kShadow, kWhite, kWhite, kShadow},
      {"bump", EDGE_BUMP, kFace, kDark, kDark, kFace},
  };
  for (const Case& k : cases) {
    // The fill colour is one that no edge uses, so it shows which pixels DrawEdge leaves alone.
    TestCanvas c(10, 8, RGB(1, 2, 3));
    RECT r{0, 0, 10, 8};
    // Each edge is two pixels thick, so BF_ADJUST moves every side in by 2, and 10 x 8 becomes
    // (2,2)-(8,6).
    ASSERT_TRUE(DrawEdge(c.dc(), &r, k.edge, BF_RECT | BF_ADJUST));
    EXPECT_EQ(r.left, 2) << k.name;
    EXPECT_EQ(r.top, 2) << k.name;
    EXPECT_EQ(r.right, 8) << k.name;
    EXPECT_EQ(r.bottom, 6) << k.name;
    // Row 0 and column 0 take the outer top-left colour and row 1 the inner one. Row 7 and column
    // 9 take the outer bottom-right colour and row 6 the inner one.
    EXPECT_EQ(c.At(4, 0), k.outerTop) << k.name;
    EXPECT_EQ(c.At(0, 4), k.outerTop) << k.name;
    EXPECT_EQ(c.At(4, 1), k.innerTop) << k.name;
    EXPECT_EQ(c.At(4, 7), k.outerBottom) << k.name;
    EXPECT_EQ(c.At(9, 4), k.outerBottom) << k.name;
    EXPECT_EQ(c.At(4, 6), k.innerBottom) << k.name;
    // The bottom-right colour owns the top-right and bottom-left corners.
    EXPECT_EQ(c.At(9, 0), k.outerBottom) << k.name;
    EXPECT_EQ(c.At(0, 7), k.outerBottom) << k.name;
    EXPECT_EQ(c.At(4, 4), RGB(1, 2, 3)) << k.name << ": no BF_MIDDLE";
  }
}

TEST(Edges, SidesAndMiddleFollowTheFlags) {
  TestCanvas c(10, 8, RGB(1, 2, 3));
  RECT r{0, 0, 10, 8};
  // Only the bottom edge is drawn, and BF_MIDDLE fills everything else with the face colour, up to
  // row 0.
  DrawEdge(c.dc(), &r, EDGE_SUNKEN, BF_BOTTOM | BF_MIDDLE);
  EXPECT_EQ(c.At(4, 0), kFace);  // middle fill reaches the top: no top edge
  EXPECT_EQ(c.At(4, 7), kWhite);
  EXPECT_EQ(c.At(4, 6), kFace);
  EXPECT_EQ(r.bottom, 8) << "no BF_ADJUST";
}

TEST(FrameControls, CheckBoxAndPushButton) {
  TestCanvas c(13, 13, RGB(1, 2, 3));
  RECT r{0, 0, 13, 13};
  // The check box has a shadow-coloured outer border and a dark inner one around a white interior.
  DrawFrameControl(c.dc(), &r, DFC_BUTTON, DFCS_BUTTONCHECK);
  EXPECT_EQ(c.At(0, 0), kShadow);
  EXPECT_EQ(c.At(1, 1), kDark);
  EXPECT_EQ(c.At(6, 6), kWhite);
  int ink = 0;
  // The checked draw repaints the whole box, so the tick is counted over the 9 x 9 interior inside
  // the two-pixel border.
  DrawFrameControl(c.dc(), &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  for (int y = 2; y < 11; ++y)
    for (int x = 2; x < 11; ++x) ink += c.At(x, y) == RGB(0, 0, 0);
  EXPECT_GT(ink, 10);
  // Inactive turns the box's interior from white to the face colour.
  DrawFrameControl(c.dc(), &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_INACTIVE);
  EXPECT_EQ(c.At(6, 6), kFace);

  // The push button is raised: dark shadow at the outer bottom-right, white on the inner top-left
  // and the face colour in the middle.
  DrawFrameControl(c.dc(), &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT);
  EXPECT_EQ(c.At(12, 12), kDark);
  EXPECT_EQ(c.At(1, 1), kWhite);
  EXPECT_EQ(c.At(6, 6), kFace);
  // DFCS_ADJUSTRECT moves r in by the border, left from 0 to 2 and right from 13 to 11.
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.right, 11);
}

TEST(FrameControls, ScrollArrowIsCentredAndGreyWhenInactive) {
  TestCanvas c(16, 16);
  RECT r{0, 0, 16, 16};
  DrawFrameControl(c.dc(), &r, DFC_SCROLL, DFCS_SCROLLUP);
  int black = 0, minX = 16, maxX = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (c.At(x, y) == RGB(0, 0, 0)) {
        ++black;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
  // The up arrow has four rows 1, 3, 5 and 7 pixels wide, sixteen black pixels in all.
  EXPECT_EQ(black, 1 + 3 + 5 + 7);
  // For a 7-pixel widest row centred on column 7, minX 4 plus maxX 10 is 14.
  EXPECT_EQ(minX + maxX, 14);  // centred on column 7
  // The inactive arrow covers the old one and uses no black, so the count drops to zero.
  DrawFrameControl(c.dc(), &r, DFC_SCROLL, DFCS_SCROLLUP | DFCS_INACTIVE);
  black = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) black += c.At(x, y) == RGB(0, 0, 0);
  EXPECT_EQ(black, 0);
}

namespace {

// A 4 x 4 icon: a red centre 2 x 2, the rest transparent.
HICON MakeIcon() {
  BYTE maskBits[8] = {0xF0, 0, 0x90, 0, 0x90, 0, 0xF0, 0};  // 1 = transparent
  HBITMAP mask = CreateBitmap(4, 4, 1, 1, maskBits);
  HBITMAP colour = CreateBitmap(4, 4, 1, 32, nullptr);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, colour);
  RECT centre{1, 1, 3, 3};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(mem, &centre, red);
  DeleteObject(red);
  // The bitmap is deselected and the DC freed before the bitmap goes into the icon.
  SelectObject(mem, old);
  DeleteDC(mem);
  // With fIcon TRUE the hotspot fields given here are not used, and GetIconInfo later reports 2,
  // half the width of 4.
  ICONINFO ii{TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&ii);
  // The icon keeps copies: the caller's bitmaps may go.
  DeleteObject(mask);
  DeleteObject(colour);
  return icon;
}

}  // namespace

TEST(Icons, MaskKeepsTheBackgroundAndColourShowsThrough) {
  HICON icon = MakeIcon();
  ASSERT_NE(icon, nullptr);
  TestCanvas c(6, 6, RGB(0, 128, 0));
  // Sizes of 0 draw the icon at its own 4 x 4. Icon pixel (0,0) lands on (1,1), so the red centre
  // covers (2,2) to (3,3).
  EXPECT_TRUE(DrawIconEx(c.dc(), 1, 1, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(c.At(1, 1), RGB(0, 128, 0));
  EXPECT_EQ(c.At(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(c.At(3, 3), RGB(255, 0, 0));
  EXPECT_EQ(c.At(4, 4), RGB(0, 128, 0));
  // Stretched to 8 x 8, the centre covers 4 x 4.
  TestCanvas big(8, 8, RGB(0, 128, 0));
  // Scaling by 2 maps icon columns 1 to 2 onto canvas columns 2 to 5.
  DrawIconEx(big.dc(), 0, 0, icon, 8, 8, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(big.At(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(big.At(5, 5), RGB(255, 0, 0));
  EXPECT_EQ(big.At(1, 1), RGB(0, 128, 0));

  ICONINFO ii;
  // GetIconInfo hands back bitmaps that the caller deletes, which happens a few lines below.
  ASSERT_TRUE(GetIconInfo(icon, &ii));
  BITMAP bm;
  GetObject(ii.hbmMask, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(bm.bmWidth, 4);
  EXPECT_EQ(ii.xHotspot, 2u);
  DeleteObject(ii.hbmMask);
  DeleteObject(ii.hbmColor);
  // The copy can still be drawn after the original is destroyed, while drawing the destroyed
  // handle fails.
  HICON copy = CopyIcon(icon);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DrawIconEx(c.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_TRUE(DrawIconEx(c.dc(), 0, 0, copy, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_TRUE(DestroyIcon(copy));
}

TEST(Icons, AlphaIconBlendsOverTheBackground) {
  BITMAPINFO bi{};
  // A negative height makes a top-down 2 x 1 DIB, so px[0] is the left pixel.
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP colour = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* px = static_cast<uint32_t*>(bits);
  px[0] = 0xFF0000FF;  // opaque blue
  px[1] = 0x80000080;  // half-transparent blue, premultiplied
  HBITMAP mask = CreateBitmap(2, 1, 1, 1, nullptr);
  ICONINFO ii{TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&ii);
  TestCanvas c(2, 1, RGB(255, 255, 255));
  DrawIconEx(c.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(c.At(0, 0), RGB(0, 0, 255));
  COLORREF half = c.At(1, 0);
  // The premultiplied blend over white gives red 0 + 255 x (255-128)/255 = 127 and blue 128 + 127
  // = 255. The tolerance absorbs rounding.
  EXPECT_NEAR(GetRValue(half), 127, 2);
  EXPECT_EQ(GetBValue(half), 255);
  DestroyIcon(icon);
  DeleteObject(mask);
  DeleteObject(colour);
}

TEST(DrawStateCall, DisabledEmbossesInHighlightAndShadow) {
  HICON icon = MakeIcon();
  TestCanvas c(8, 8, kFace);
  // The icon goes at (1,1) at its own size, so its red centre covers (2,2)-(3,3).
  DrawState(c.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, 1, 1, 0, 0, DST_ICON | DSS_DISABLED);
  EXPECT_EQ(c.At(2, 2), kShadow);
  EXPECT_EQ(c.At(3, 3), kShadow);
  // The highlight, offset by one, covers (3,3)-(4,4), yet (3,3) reads as shadow. So the shadow is
  // painted over the highlight, and only (4,4) stays white.
  EXPECT_EQ(c.At(4, 4), kWhite);  // the highlight one pixel down and right
  // Pixel (1,1) is transparent in the icon, so it keeps the face colour.
  EXPECT_EQ(c.At(1, 1), kFace);
  TestCanvas n(8, 8, kFace);
  DrawState(n.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, 1, 1, 0, 0, DST_ICON | DSS_NORMAL);
  EXPECT_EQ(n.At(2, 2), RGB(255, 0, 0));
  DestroyIcon(icon);

  TestCanvas t(60, 20, kFace);
  const char* text = "Off";
  // Disabled text is embossed in shadow and white, and the black count checks that no pixel is
  // painted black.
  DrawState(t.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>(text), 0, 2, 2, 0, 0, DST_TEXT | DSS_DISABLED);
  int shadow = 0, light = 0, black = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) {
      COLORREF p = t.At(x, y);
      shadow += p == kShadow;
      light += p == kWhite;
      black += p == RGB(0, 0, 0);
    }
  EXPECT_GT(shadow, 5);
  EXPECT_GT(light, 5);
  EXPECT_EQ(black, 0);
}
