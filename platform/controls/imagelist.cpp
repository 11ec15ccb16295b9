// Image lists. Every image is kept as 32-bit pixels with a transparency
// mask, and with its alpha when a 32-bit list is given pictures that carry
// one; drawing reads the target's pixels, composes the image over them and
// writes them back, so masks, alpha and the blend dither all work on any DC.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "win/ctl_imagelist.h"
#include "win/gdi_surface.h"
#include "win/handle.h"

namespace {

struct Image {
  std::vector<uint32_t> px;    // 0xAARRGGBB, colour premultiplied when `alpha`
  std::vector<uint8_t> clear;  // 1 where the mask makes the pixel transparent
  bool alpha = false;
};

struct ImageList : bfwin::KObject {
  std::mutex lock;
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
  COLORREF bk = CLR_NONE;
  std::vector<Image> images;

  bool Masked() const { return flags & ILC_MASK; }
  bool KeepsAlpha() const { return (flags & 0xFE) == ILC_COLOR32; }
  size_t Pixels() const { return static_cast<size_t>(cx) * static_cast<size_t>(cy); }
  Image Blank() const {
    Image im;
    im.px.assign(Pixels(), 0);
    im.clear.assign(Pixels(), Masked() ? 1 : 0);
    return im;
  }
};

bfwin::KRef<ImageList> ImageList_Lookup(HIMAGELIST himl) {
  return bfwin::LookupHandleAs<ImageList>(reinterpret_cast<HANDLE>(himl));
}

// The header of a top-down DIB (with black and white as the colours of a
// 1-bit one).
struct ImageList_DibInfo {
  BITMAPINFOHEADER header{};
  RGBQUAD colors[2]{};
  ImageList_DibInfo(int w, int h, int bits) {
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = w;
    header.biHeight = -h;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bits);
    header.biCompression = BI_RGB;
    colors[1] = RGBQUAD{255, 255, 255, 0};
  }
  BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

HBITMAP ImageList_TopDownDib(int w, int h, int bits, void** pixels) {
  ImageList_DibInfo info(w, h, bits);
  return CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, pixels, nullptr, 0);
}

// A bitmap's pixels as 32-bit top-down rows; empty when it cannot be read.
std::vector<uint32_t> ImageList_ReadBitmap(HBITMAP hbm, int* width, int* height) {
  BITMAP bm{};
  if (!hbm || !GetObject(hbm, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return {};
  ImageList_DibInfo info(bm.bmWidth, bm.bmHeight, 32);
  std::vector<uint32_t> px(static_cast<size_t>(bm.bmWidth) * static_cast<size_t>(bm.bmHeight));
  HDC dc = CreateCompatibleDC(nullptr);
  int got = GetDIBits(dc, hbm, 0, static_cast<UINT>(bm.bmHeight), px.data(), info.get(), DIB_RGB_COLORS);
  DeleteDC(dc);
  if (got <= 0) return {};
  *width = bm.bmWidth;
  *height = bm.bmHeight;
  return px;
}

// The cx x cy part of a picture at (x0, y0), scaled from sw x sh when the
// sizes differ (icons of another size).
Image ImageList_Cut(const ImageList& il, const std::vector<uint32_t>& px, int width, int height, int x0, int y0,
                    int sw, int sh) {
  Image im = il.Blank();
  for (int y = 0; y < il.cy; ++y) {
    int sy = y0 + y * sh / il.cy;
    for (int x = 0; x < il.cx; ++x) {
      int sx = x0 + x * sw / il.cx;
      if (sx < width && sy < height) im.px[static_cast<size_t>(y) * il.cx + x] = px[static_cast<size_t>(sy) * width + sx];
    }
  }
  return im;
}

// Sets each pixel's transparency from a mask picture (white: transparent)
// or, without one, from the alpha; drops what the list does not keep.
void ImageList_Finish(const ImageList& il, Image* im, const Image* maskPic) {
  bool hasAlpha = il.KeepsAlpha() && std::any_of(im->px.begin(), im->px.end(), [](uint32_t p) { return p >> 24; });
  for (size_t i = 0; i < im->px.size(); ++i) {
    bool clear = false;
    if (il.Masked()) {
      if (maskPic) clear = (maskPic->px[i] & 0xFFFFFF) != 0;
      else if (hasAlpha) clear = (im->px[i] >> 24) == 0;
    }
    im->clear[i] = clear;
    if (clear) im->px[i] = 0;
    else if (!hasAlpha) im->px[i] &= 0xFFFFFF;
  }
  im->alpha = hasAlpha;
}

// Cuts every whole image out of the bitmap pair (mask may be null).
bool ImageList_FromBitmaps(const ImageList& il, HBITMAP hbmImage, HBITMAP hbmMask, std::vector<Image>* out) {
  int w = 0, h = 0, mw = 0, mh = 0;
  std::vector<uint32_t> px = ImageList_ReadBitmap(hbmImage, &w, &h);
  if (px.empty()) return false;
  std::vector<uint32_t> mask;
  if (hbmMask) {
    mask = ImageList_ReadBitmap(hbmMask, &mw, &mh);
    if (mask.empty()) return false;
  }
  int n = w / il.cx;
  for (int k = 0; k < n; ++k) {
    Image im = ImageList_Cut(il, px, w, h, k * il.cx, 0, il.cx, il.cy);
    if (!mask.empty()) {
      Image m = ImageList_Cut(il, mask, mw, mh, k * il.cx, 0, il.cx, il.cy);
      // Outside the mask bitmap counts as opaque.
      for (int y = 0; y < il.cy; ++y)
        for (int x = 0; x < il.cx; ++x)
          if (k * il.cx + x >= mw || y >= mh) m.px[static_cast<size_t>(y) * il.cx + x] = 0;
      ImageList_Finish(il, &im, &m);
    } else {
      ImageList_Finish(il, &im, nullptr);
    }
    out->push_back(std::move(im));
  }
  return n > 0;
}

bool ImageList_FromIcon(const ImageList& il, HICON hicon, Image* out) {
  ICONINFO ii{};
  if (!hicon || !GetIconInfo(hicon, &ii)) return false;
  int w = 0, h = 0, mw = 0, mh = 0;
  std::vector<uint32_t> mask = ImageList_ReadBitmap(ii.hbmMask, &mw, &mh);
  std::vector<uint32_t> color;
  if (ii.hbmColor) color = ImageList_ReadBitmap(ii.hbmColor, &w, &h);
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  if (ii.hbmMask) DeleteObject(ii.hbmMask);
  if (mask.empty() || (ii.hbmColor && color.empty())) return false;
  // A monochrome icon keeps its picture under the mask, in one bitmap.
  int ih = ii.hbmColor ? h : mh / 2;
  if (!ii.hbmColor) {
    w = mw;
    color.assign(mask.begin() + static_cast<ptrdiff_t>(mw) * ih, mask.end());
  }
  Image im = ImageList_Cut(il, color, w, ih, 0, 0, w, ih);
  Image m = ImageList_Cut(il, mask, mw, ih, 0, 0, mw, ih);
  ImageList_Finish(il, &im, &m);
  *out = std::move(im);
  return true;
}

uint32_t ImageList_Over(uint32_t src, uint32_t dst) {
  unsigned a = src >> 24;
  if (a == 255) return src & 0xFFFFFF;
  unsigned na = 255 - a;
  auto ch = [&](int shift) {
    return std::min<uint32_t>(255, ((src >> shift) & 0xFF) + (((dst >> shift) & 0xFF) * na + 127) / 255) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

// One pixel of image `im` at (x, y) over `dst` as fStyle asks; `bk` is the
// background of ILD_NORMAL (CLR_NONE: transparent), `fg` the blend colour.
uint32_t ImageList_Compose(const ImageList& il, const Image& im, int x, int y, uint32_t dst, COLORREF bk, COLORREF fg,
                           UINT style) {
  size_t i = static_cast<size_t>(y) * il.cx + x;
  bool clear = im.clear[i] != 0;
  if (style & ILD_MASK) return clear ? 0xFFFFFF : 0;
  bool useMask = il.Masked() && !(style & ILD_IMAGE);
  bool seeThrough = (style & ILD_TRANSPARENT) || bk == CLR_NONE;
  uint32_t under = seeThrough ? dst : bfwin::PixelFromColor(bk);
  uint32_t out;
  if (useMask && clear) return under;
  out = im.alpha ? ImageList_Over(im.px[i], useMask ? under : 0) : (im.px[i] & 0xFFFFFF);
  // The classic selection look: the blend colour dithered over the picture.
  bool blend50 = (style & ILD_BLEND50) && ((x + y) & 1) == 0;
  bool blend25 = (style & ILD_BLEND25) && !(style & ILD_BLEND50) && (x & 1) == 0 && (y & 1) == 0;
  if (blend50 || blend25) out = bfwin::PixelFromColor(fg);
  return out;
}

BOOL ImageList_Paint(const ImageList& il, int index, HDC hdc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                     UINT style) {
  if (index < 0 || index >= static_cast<int>(il.images.size()) || !hdc) return FALSE;
  const Image& im = il.images[static_cast<size_t>(index)];
  int w = dx > 0 ? std::min(dx, il.cx) : il.cx;
  int h = dy > 0 ? std::min(dy, il.cy) : il.cy;
  if (bk == CLR_DEFAULT) bk = il.bk;
  if (fg == CLR_DEFAULT || fg == CLR_NONE) fg = GetSysColor(COLOR_HIGHLIGHT);
  void* bits = nullptr;
  HBITMAP work = ImageList_TopDownDib(w, h, 32, &bits);
  if (!work) return FALSE;
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, work);
  // Only a mask drawn over what is there needs the target's pixels: a picture
  // on its background colour, or with no mask, covers them all.
  const bool seeThrough = (style & ILD_TRANSPARENT) || bk == CLR_NONE;
  const bool useMask = il.Masked() && !(style & ILD_IMAGE);
  if (useMask && seeThrough && !(style & ILD_MASK)) BitBlt(mem, 0, 0, w, h, hdc, x, y, SRCCOPY);
  auto* px = static_cast<uint32_t*>(bits);
  // Most drawings are the picture as it is: row copies, not a composition per pixel.
  const bool bAsItIs = !useMask && !im.alpha && !(style & (ILD_MASK | ILD_BLEND25 | ILD_BLEND50));
  for (int j = 0; j < h; ++j) {
    uint32_t* row = px + static_cast<size_t>(j) * w;
    if (bAsItIs) {
      const uint32_t* from = im.px.data() + static_cast<size_t>(j) * il.cx;
      for (int i = 0; i < w; ++i) row[i] = from[i] & 0xFFFFFF;
      continue;
    }
    for (int i = 0; i < w; ++i) row[i] = ImageList_Compose(il, im, i, j, row[i] & 0xFFFFFF, bk, fg, style);
  }
  BOOL ok = BitBlt(hdc, x, y, w, h, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(work);
  return ok;
}


}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow) {
  if (cx <= 0 || cy <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* il = new ImageList;
  il->cx = cx;
  il->cy = cy;
  il->flags = flags;
  il->images.reserve(static_cast<size_t>(std::max(cInitial, 0)));
  return reinterpret_cast<HIMAGELIST>(bfwin::InsertHandle(il));
}

BOOL ImageList_Destroy(HIMAGELIST himl) {
  if (!ImageList_Lookup(himl)) return FALSE;
  return bfwin::CloseKHandle(reinterpret_cast<HANDLE>(himl));
}

HIMAGELIST ImageList_Duplicate(HIMAGELIST himl) {
  auto il = ImageList_Lookup(himl);
  if (!il) return nullptr;
  auto* copy = new ImageList;
  {
    std::lock_guard<std::mutex> g(il->lock);
    copy->cx = il->cx;
    copy->cy = il->cy;
    copy->flags = il->flags;
    copy->bk = il->bk;
    copy->images = il->images;
  }
  return reinterpret_cast<HIMAGELIST>(bfwin::InsertHandle(copy));
}

int ImageList_GetImageCount(HIMAGELIST himl) {
  auto il = ImageList_Lookup(himl);
  if (!il) return 0;
  std::lock_guard<std::mutex> g(il->lock);
  return static_cast<int>(il->images.size());
}

BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT uNewCount) {
  auto il = ImageList_Lookup(himl);
  if (!il) return FALSE;
  std::lock_guard<std::mutex> g(il->lock);
  il->images.resize(uNewCount, il->Blank());
  return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
  auto il = ImageList_Lookup(himl);
  if (!il || !cx || !cy) return FALSE;
  *cx = il->cx;
  *cy = il->cy;
  return TRUE;
}

// Cuts the bitmap into images, lets `adjust` change them, and appends
// them; the index of the first, or -1.
template <class Adjust>
int ImageList_AddCut(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask, Adjust adjust) {
  auto il = ImageList_Lookup(himl);
  if (!il) return -1;
  std::vector<Image> added;
  if (!ImageList_FromBitmaps(*il.get(), hbmImage, hbmMask, &added)) return -1;
  for (Image& im : added) adjust(*il.get(), im);
  std::lock_guard<std::mutex> g(il->lock);
  int first = static_cast<int>(il->images.size());
  for (Image& im : added) il->images.push_back(std::move(im));
  return first;
}

int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) {
  return ImageList_AddCut(himl, hbmImage, hbmMask, [](const ImageList&, Image&) {});
}

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) {
  uint32_t key = bfwin::PixelFromColor(crMask);
  return ImageList_AddCut(himl, hbmImage, nullptr, [key](const ImageList& il, Image& im) {
    if (!il.Masked()) return;
    for (size_t i = 0; i < im.px.size(); ++i)
      if ((im.px[i] & 0xFFFFFF) == key) {
        im.clear[i] = 1;
        im.px[i] = 0;
      }
  });
}

BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask) {
  auto il = ImageList_Lookup(himl);
  if (!il) return FALSE;
  std::vector<Image> added;
  if (!ImageList_FromBitmaps(*il.get(), hbmImage, hbmMask, &added)) return FALSE;
  std::lock_guard<std::mutex> g(il->lock);
  if (i < 0 || i >= static_cast<int>(il->images.size())) return FALSE;
  il->images[static_cast<size_t>(i)] = std::move(added.front());
  return TRUE;
}

int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon) {
  auto il = ImageList_Lookup(himl);
  if (!il) return -1;
  Image im;
  if (!ImageList_FromIcon(*il.get(), hicon, &im)) return -1;
  std::lock_guard<std::mutex> g(il->lock);
  if (i == -1) {
    il->images.push_back(std::move(im));
    return static_cast<int>(il->images.size()) - 1;
  }
  if (i < 0 || i >= static_cast<int>(il->images.size())) return -1;
  il->images[static_cast<size_t>(i)] = std::move(im);
  return i;
}

BOOL ImageList_Remove(HIMAGELIST himl, int i) {
  auto il = ImageList_Lookup(himl);
  if (!il) return FALSE;
  std::lock_guard<std::mutex> g(il->lock);
  if (i == -1) {
    il->images.clear();
    return TRUE;
  }
  if (i < 0 || i >= static_cast<int>(il->images.size())) return FALSE;
  il->images.erase(il->images.begin() + i);
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk) {
  auto il = ImageList_Lookup(himl);
  if (!il) return CLR_NONE;
  std::lock_guard<std::mutex> g(il->lock);
  return std::exchange(il->bk, clrBk);
}

COLORREF ImageList_GetBkColor(HIMAGELIST himl) {
  auto il = ImageList_Lookup(himl);
  return il ? il->bk : CLR_NONE;
}

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle) {
  return ImageList_DrawEx(himl, i, hdcDst, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, fStyle);
}

BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy, COLORREF rgbBk,
                      COLORREF rgbFg, UINT fStyle) {
  auto il = ImageList_Lookup(himl);
  if (!il) return FALSE;
  std::lock_guard<std::mutex> g(il->lock);
  return ImageList_Paint(*il.get(), i, hdcDst, x, y, dx, dy, rgbBk, rgbFg, fStyle);
}

// The icon carries the plain picture: its mask, and its alpha when it has one.
HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT flags) {
  auto il = ImageList_Lookup(himl);
  if (!il) return nullptr;
  std::lock_guard<std::mutex> g(il->lock);
  if (i < 0 || i >= static_cast<int>(il->images.size())) return nullptr;
  const Image& im = il->images[static_cast<size_t>(i)];
  void* colorBits = nullptr;
  void* maskBits = nullptr;
  HBITMAP color = ImageList_TopDownDib(il->cx, il->cy, 32, &colorBits);
  HBITMAP mask = ImageList_TopDownDib(il->cx, il->cy, 1, &maskBits);
  HICON icon = nullptr;
  if (color && mask) {
    auto* c = static_cast<uint32_t*>(colorBits);
    auto* m = static_cast<uint8_t*>(maskBits);
    size_t stride = (static_cast<size_t>(il->cx) + 31) / 32 * 4;
    for (int y = 0; y < il->cy; ++y)
      for (int x = 0; x < il->cx; ++x) {
        size_t k = static_cast<size_t>(y) * il->cx + x;
        c[k] = im.px[k];
        if (im.clear[k]) m[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    ICONINFO ii{TRUE, 0, 0, mask, color};
    icon = CreateIconIndirect(&ii);
  }
  if (color) DeleteObject(color);
  if (mask) DeleteObject(mask);
  return icon;
}
