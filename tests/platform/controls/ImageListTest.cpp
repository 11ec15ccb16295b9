// Image lists: adding bitmaps and icons, masks and alpha, the drawing
// styles, and the life of the handle.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "commctrl.h"
#include "wingdi.h"

namespace {

// Pixel values in the DIB's 0x00RRGGBB order. kKey is the same colour as the RGB(255, 0, 255) mask
// colour used with ImageList_AddMasked.
const uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kKey = 0xFF00FF;

// A top-down 32-bit DIB section of w x h pixels (0xAARRGGBB).
HBITMAP Dib(int w, int h, uint32_t** bits) {
  // The negative height makes the DIB top-down, so px[y * w + x] is the pixel at (x, y). `bits`
  // receives a pointer to the section's pixel memory.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(bits), nullptr, 0);
}

HBITMAP Dib(int w, int h, const std::vector<uint32_t>& px) {
  uint32_t* bits = nullptr;
  HBITMAP bm = Dib(w, h, &bits);
  // Copies px.size() values. The caller must pass no more than w * h of them.
  std::memcpy(bits, px.data(), px.size() * 4);
  return bm;
}

// A monochrome bitmap: 1 (white) where `clear` says.
HBITMAP Mono(int w, int h, const std::vector<bool>& clear) {
  // CreateBitmap expects each monochrome row padded to a 16-bit boundary. For w = 4 or w = 8 that
  // is (w + 15) / 16 * 2 = 2 bytes per row. Bits are packed most significant first, so x = 0 is
  // the 0x80 bit.
  std::vector<uint8_t> bytes(static_cast<size_t>((w + 15) / 16 * 2) * h);
  size_t stride = static_cast<size_t>((w + 15) / 16 * 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (clear[static_cast<size_t>(y) * w + x]) bytes[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return CreateBitmap(w, h, 1, 1, bytes.data());
}

// A memory DC over a 32-bit picture filled with one colour, whose pixels
// the test reads directly.
class Canvas {
public:
  // The pixels are filled after the bitmap is selected, writing straight into the DIB memory that
  // drawing on m_dc changes.
  Canvas(int w, int h, uint32_t fill) : m_w(w) {
    m_bm = Dib(w, h, &m_px);
    m_dc = CreateCompatibleDC(nullptr);
    m_old = SelectObject(m_dc, m_bm);
    for (int i = 0; i < w * h; ++i) m_px[i] = fill;
  }
  // The bitmap is first deselected by restoring the DC's previous object, because a bitmap
  // selected into a DC is not deleted.
  ~Canvas() {
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
    DeleteObject(m_bm);
  }
  HDC dc() const { return m_dc; }
  // The top byte is masked off, so comparisons see only the colour and not whatever alpha a draw
  // leaves.
  uint32_t At(int x, int y) const { return m_px[y * m_w + x] & 0xFFFFFF; }

private:
  int m_w;
  HBITMAP m_bm;
  HDC m_dc;
  HGDIOBJ m_old;
  uint32_t* m_px = nullptr;
};

std::vector<uint32_t> Solid(int n, uint32_t c) { return std::vector<uint32_t>(static_cast<size_t>(n), c); }

// Adds a 4 x 4 picture (and mask) and deletes the bitmap again.
int AddPicture(HIMAGELIST il, const std::vector<uint32_t>& px, HBITMAP mask = nullptr) {
  // ImageList_Add copies the pixels into the list, so the bitmap is deleted as soon as the add
  // returns.
  HBITMAP bm = Dib(4, 4, px);
  int i = ImageList_Add(il, bm, mask);
  DeleteObject(bm);
  return i;
}

class ImageListTest : public ::testing::Test {
protected:
  void TearDown() override {
    // Only lists made through Make or pushed by hand into `lists` are destroyed here.
    for (HIMAGELIST h : lists) ImageList_Destroy(h);
  }
  HIMAGELIST Make(UINT flags, int cx = 4, int cy = 4) {
    // Room for 4 images at first, growing by 4 at a time.
    HIMAGELIST h = ImageList_Create(cx, cy, flags, 4, 4);
    lists.push_back(h);
    return h;
  }
  std::vector<HIMAGELIST> lists;
};

TEST_F(ImageListTest, BitmapsAreCutIntoImagesSideBySide) {
  HIMAGELIST il = Make(ILC_COLOR32 | ILC_MASK);
  std::vector<uint32_t> strip(12 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 12; ++x) strip[y * 12 + x] = x < 4 ? kRed : x < 8 ? kGreen : kBlue;
  HBITMAP bm = Dib(12, 4, strip);
  // The 12-pixel-wide strip is cut into three 4-pixel images. A second add starts at index 3,
  // giving 6 images in all.
  EXPECT_EQ(0, ImageList_Add(il, bm, nullptr));
  EXPECT_EQ(3, ImageList_Add(il, bm, nullptr));
  EXPECT_EQ(6, ImageList_GetImageCount(il));
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(il, &cx, &cy));
  EXPECT_EQ(4, cx);
  EXPECT_EQ(4, cy);

  Canvas c(4, 4, kWhite);
  const uint32_t expected[] = {kRed, kGreen, kBlue};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(ImageList_Draw(il, i, c.dc(), 0, 0, ILD_NORMAL));
    EXPECT_EQ(expected[i], c.At(2, 2)) << "image " << i;
  }
  // Narrower than one image: nothing to add.
  HBITMAP narrow = Dib(3, 4, Solid(12, kRed));
  // Three pixels are narrower than one 4-pixel image, so no image is cut and the add returns -1.
  EXPECT_EQ(-1, ImageList_Add(il, narrow, nullptr));
  DeleteObject(bm);
  DeleteObject(narrow);
}

TEST_F(ImageListTest, MaskColourAndMaskBitmapMakePixelsTransparent) {
  HIMAGELIST il = Make(ILC_COLOR32 | ILC_MASK);
  std::vector<uint32_t> px = Solid(16, kRed);
  px[0] = kKey;
  HBITMAP bm = Dib(4, 4, px);
  // Pixel 0 has the mask colour, so image 0 is transparent at (0, 0).
  ASSERT_EQ(0, ImageList_AddMasked(il, bm, RGB(255, 0, 255)));
  std::vector<bool> clear(16, false);
  // Index 5 of a 4-wide mask is (1, 1). Drawn at x offset 4, that clear pixel is (5, 1) on the
  // canvas.
  clear[5] = true;
  HBITMAP mask = Mono(4, 4, clear);
  ASSERT_EQ(1, AddPicture(il, Solid(16, kGreen), mask));

  Canvas c(8, 4, kBlue);
  ImageList_Draw(il, 0, c.dc(), 0, 0, ILD_TRANSPARENT);
  ImageList_Draw(il, 1, c.dc(), 4, 0, ILD_NORMAL);  // CLR_NONE background: transparent too
  EXPECT_EQ(kBlue, c.At(0, 0));
  EXPECT_EQ(kRed, c.At(1, 0));
  EXPECT_EQ(kBlue, c.At(4 + 1, 1));
  EXPECT_EQ(kGreen, c.At(4 + 2, 1));

  // A background colour fills the transparent pixels of ILD_NORMAL only.
  EXPECT_EQ(CLR_NONE, ImageList_SetBkColor(il, RGB(255, 255, 255)));
  // ImageList_SetBkColor returned the previous colour, CLR_NONE. Now the white background fills
  // the transparent pixel of the ILD_NORMAL draw, while the ILD_TRANSPARENT draw leaves the canvas
  // blue.
  Canvas d(8, 4, kBlue);
  ImageList_Draw(il, 0, d.dc(), 0, 0, ILD_NORMAL);
  ImageList_Draw(il, 0, d.dc(), 4, 0, ILD_TRANSPARENT);
  EXPECT_EQ(kWhite, d.At(0, 0));
  EXPECT_EQ(kBlue, d.At(4, 0));
  DeleteObject(bm);
  DeleteObject(mask);
}

TEST_F(ImageListTest, AlphaOfThirtyTwoBitPicturesBlendsOverTheTarget) {
  HIMAGELIST il = Make(ILC_COLOR32 | ILC_MASK);
  // Premultiplied: half-transparent red, opaque green, fully clear.
  std::vector<uint32_t> px = Solid(16, 0xFF00FF00);
  // 0x80 of premultiplied red over white gives red 0x80 + 0xFF * (1 - 0x80 / 0xFF), about 0xFF.
  // Green and blue become about 0x7F each, which is the 0xFF7F7F expected below.
  px[0] = 0x80800000;
  px[1] = 0x00000000;
  ASSERT_EQ(0, AddPicture(il, px));
  Canvas c(4, 4, kWhite);
  ImageList_Draw(il, 0, c.dc(), 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(0xFF7F7Fu, c.At(0, 0));
  EXPECT_EQ(kWhite, c.At(1, 0));
  EXPECT_EQ(kGreen, c.At(2, 0));
  // ILD_MASK shows where the picture is: black, and white where it is clear.
  Canvas m(4, 4, kBlue);
  // An opaque pixel draws black in the mask and the fully clear pixel 1 draws white, whatever the
  // blue canvas held.
  ImageList_Draw(il, 0, m.dc(), 0, 0, ILD_MASK);
  EXPECT_EQ(0u, m.At(0, 0));
  EXPECT_EQ(kWhite, m.At(1, 0));

  // A list of fewer colours keeps no alpha: the picture is opaque.
  HIMAGELIST low = Make(ILC_COLOR24);
  // ILC_COLOR24 drops the alpha, so the premultiplied red channel 0x80 shows as plain 0x800000.
  ASSERT_EQ(0, AddPicture(low, px));
  Canvas d(4, 4, kWhite);
  ImageList_Draw(low, 0, d.dc(), 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(0x800000u, d.At(0, 0));
}

TEST_F(ImageListTest, SelectedAndFocusedStylesDitherTheBlendColour) {
  HIMAGELIST il = Make(ILC_COLOR32 | ILC_MASK);
  ASSERT_EQ(0, AddPicture(il, Solid(16, kGreen)));
  // Blue, the same as the RGB(0, 0, 255) blend colour passed to ImageList_DrawEx, in the canvas's
  // byte order.
  uint32_t fg = 0x0000FF;
  Canvas sel(4, 4, kWhite);
  ImageList_DrawEx(il, 0, sel.dc(), 0, 0, 0, 0, CLR_DEFAULT, RGB(0, 0, 255), ILD_SELECTED);
  int blended = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // ILD_SELECTED shows the blend colour on the pixels where x + y is even, 8 of the 16, and
      // the image's green on the rest.
      EXPECT_EQ(((x + y) % 2 == 0) ? fg : kGreen, sel.At(x, y)) << x << "," << y;
      blended += sel.At(x, y) == fg;
    }
  EXPECT_EQ(8, blended);
  Canvas focus(4, 4, kWhite);
  ImageList_DrawEx(il, 0, focus.dc(), 0, 0, 0, 0, CLR_DEFAULT, RGB(0, 0, 255), ILD_FOCUS);
  blended = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) blended += focus.At(x, y) == fg;
  // ILD_FOCUS shows the blend colour on 4 of the 16 pixels, half as many as ILD_SELECTED.
  EXPECT_EQ(4, blended);
  // A part of the image only: dx, dy.
  Canvas part(4, 4, kWhite);
  // A width of 2 and a height of 3 draw only columns 0..1 and rows 0..2, leaving (2, 2) and (1, 3)
  // white.
  ImageList_DrawEx(il, 0, part.dc(), 0, 0, 2, 3, CLR_DEFAULT, CLR_DEFAULT, ILD_NORMAL);
  EXPECT_EQ(kGreen, part.At(1, 2));
  EXPECT_EQ(kWhite, part.At(2, 2));
  EXPECT_EQ(kWhite, part.At(1, 3));
}

// Makes a size x size icon of one colour with a single clear pixel at (clearX, clearY). At that
// pixel the colour is zeroed and the mask bit set. CreateIconIndirect copies the bitmaps, so they
// are deleted before returning.
HICON MakeIcon(int size, uint32_t color, int clearX, int clearY) {
  std::vector<bool> clear(static_cast<size_t>(size) * size, false);
  clear[static_cast<size_t>(clearY) * size + clearX] = true;
  std::vector<uint32_t> px = Solid(size * size, color);
  px[static_cast<size_t>(clearY) * size + clearX] = 0;
  HBITMAP c = Dib(size, size, px);
  HBITMAP m = Mono(size, size, clear);
  ICONINFO ii{TRUE, 0, 0, m, c};
  HICON icon = CreateIconIndirect(&ii);
  DeleteObject(c);
  DeleteObject(m);
  return icon;
}

TEST_F(ImageListTest, IconsGoInAndComeOutWithTheirMask) {
  HIMAGELIST il = Make(ILC_COLOR32 | ILC_MASK);
  HICON red = MakeIcon(4, kRed, 0, 0);
  HICON green = MakeIcon(8, kGreen, 6, 6);  // scaled to 4 x 4: the clear pixel lands at (3, 3)
  EXPECT_EQ(0, ImageList_AddIcon(il, red));
  EXPECT_EQ(1, ImageList_AddIcon(il, red));
  // ImageList_ReplaceIcon puts the icon over the existing index 1 and returns that index. Index 5
  // lies past the two images, so it gives -1 and adds nothing.
  EXPECT_EQ(1, ImageList_ReplaceIcon(il, 1, green));
  EXPECT_EQ(-1, ImageList_ReplaceIcon(il, 5, green));
  EXPECT_EQ(2, ImageList_GetImageCount(il));

  Canvas c(8, 4, kBlue);
  ImageList_Draw(il, 1, c.dc(), 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(kGreen, c.At(0, 0));
  EXPECT_EQ(kBlue, c.At(3, 3));

  // GetIcon gives an icon that draws as the image does.
  HICON out = ImageList_GetIcon(il, 0, ILD_NORMAL);
  ASSERT_NE(nullptr, out);
  // The red icon's clear pixel (0, 0) lands at (4, 0) and stays blue. Its other pixels, such as
  // (5, 1), draw red.
  DrawIconEx(c.dc(), 4, 0, out, 0, 0, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(kBlue, c.At(4, 0));
  EXPECT_EQ(kRed, c.At(5, 1));
  ICONINFO ii{};
  ASSERT_TRUE(GetIconInfo(out, &ii));
  EXPECT_TRUE(ii.fIcon);
  EXPECT_EQ(2u, ii.xHotspot);  // half the size, as every icon has it
  // GetIconInfo hands back its own copies of the colour and mask bitmaps, which the caller
  // deletes.
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  DestroyIcon(out);
  // Index 2 is past the two images, so no icon is made.
  EXPECT_EQ(nullptr, ImageList_GetIcon(il, 2, ILD_NORMAL));
  DestroyIcon(red);
  DestroyIcon(green);
}

TEST_F(ImageListTest, RemovingAndResizingKeepTheOtherImagesInOrder) {
  HIMAGELIST il = Make(ILC_COLOR32 | ILC_MASK);
  for (uint32_t c : {kRed, kGreen, kBlue}) AddPicture(il, Solid(16, c));
  ASSERT_TRUE(ImageList_Remove(il, 0));
  // After the first removal only green and blue remain, at 0 and 1, so index 2 no longer exists.
  EXPECT_FALSE(ImageList_Remove(il, 2));
  Canvas c(4, 4, kWhite);
  ImageList_Draw(il, 0, c.dc(), 0, 0, ILD_NORMAL);
  EXPECT_EQ(kGreen, c.At(0, 0));
  // Growing adds clear images; shrinking drops the last ones.
  ASSERT_TRUE(ImageList_SetImageCount(il, 4));
  EXPECT_EQ(4, ImageList_GetImageCount(il));
  // The added image 3 is clear, so the transparent draw leaves the green from the previous draw at
  // (0, 0).
  ImageList_Draw(il, 3, c.dc(), 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(kGreen, c.At(0, 0));
  HBITMAP red = Dib(4, 4, Solid(16, kRed));
  ASSERT_TRUE(ImageList_Replace(il, 3, red, nullptr));
  DeleteObject(red);
  ImageList_Draw(il, 3, c.dc(), 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(kRed, c.At(0, 0));
  ASSERT_TRUE(ImageList_SetImageCount(il, 1));
  // ImageList_SetImageCount(1) kept only image 0, so drawing index 1 fails.
  EXPECT_FALSE(ImageList_Draw(il, 1, c.dc(), 0, 0, ILD_NORMAL));
  ASSERT_TRUE(ImageList_RemoveAll(il));
  EXPECT_EQ(0, ImageList_GetImageCount(il));
}

TEST_F(ImageListTest, DuplicateIsIndependentAndDestroyedListsAreRefused) {
  // Made directly rather than through Make, because the test destroys it itself and TearDown would
  // otherwise destroy it a second time. The duplicate is pushed into `lists` instead.
  HIMAGELIST il = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 1, 0);
  AddPicture(il, Solid(16, kRed));
  ImageList_SetBkColor(il, RGB(1, 2, 3));
  HIMAGELIST copy = ImageList_Duplicate(il);
  lists.push_back(copy);
  ASSERT_NE(nullptr, copy);
  AddPicture(il, Solid(16, kGreen));
  // The copy keeps the single image and the background colour it had when duplicated. The green
  // image added afterwards to `il` does not reach it.
  EXPECT_EQ(1, ImageList_GetImageCount(copy));
  EXPECT_EQ(RGB(1, 2, 3), ImageList_GetBkColor(copy));

  ASSERT_TRUE(ImageList_Destroy(il));
  Canvas c(4, 4, kWhite);
  // On the destroyed handle, each call below fails or returns an empty result, and the white
  // canvas stays untouched.
  EXPECT_FALSE(ImageList_Destroy(il));
  EXPECT_EQ(0, ImageList_GetImageCount(il));
  EXPECT_EQ(-1, AddPicture(il, Solid(16, kRed)));
  EXPECT_FALSE(ImageList_Draw(il, 0, c.dc(), 0, 0, ILD_NORMAL));
  EXPECT_EQ(nullptr, ImageList_GetIcon(il, 0, ILD_NORMAL));
  EXPECT_EQ(kWhite, c.At(0, 0));
  // A width of 0 makes ImageList_Create return no list.
  EXPECT_EQ(nullptr, ImageList_Create(0, 16, ILC_COLOR32, 1, 1));
}

}  // namespace
