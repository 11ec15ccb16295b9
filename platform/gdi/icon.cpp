// Icons (colour and mask, or 32-bit with alpha), DrawIcon(Ex) and DrawState.
#include <algorithm>
#include <cstring>

#include "gdi_private.h"

namespace bfwin::gdi {

namespace {

// LookupAs compares against this type, so an icon handle fails every bitmap, brush or DC lookup,
// and LookupIcon fails for any handle that is not an icon.
constexpr int kIconType = 100;  // not a GDI object type: DeleteObject refuses it

// Holds its own copies of the pixels taken at creation, so the bitmaps given to CreateIconIndirect
// may be freed afterwards; GetIconInfo builds new bitmaps from these copies each time.
struct Icon : GdiObject {
  Icon() : GdiObject(kIconType) {}
  int width = 0;
  int height = 0;
  bool isIcon = true;
  DWORD hotX = 0, hotY = 0;
  bool hasColor = false;
  bool hasAlpha = false;
  // For a monochrome icon `height` is the picture's height while the mask holds twice as many
  // rows, e.g. a 32 x 64 mask bitmap gives a 32 x 32 icon with 2048 mask entries.
  std::vector<uint32_t> mask;   // width x height (x 2 for a monochrome icon), 0 or 0xFFFFFF
  std::vector<uint32_t> color;  // width x height, with the alpha byte kept

  // Row-major with no bounds check: callers keep 0 <= x < width and 0 <= y < height.
  uint32_t Mask(int x, int y) const { return mask[static_cast<size_t>(y) * width + x]; }
  // For a monochrome icon the lower half of the mask is the XOR picture.
  uint32_t Image(int x, int y) const {
    return hasColor ? color[static_cast<size_t>(y) * width + x] : mask[static_cast<size_t>(y + height) * width + x];
  }
};

KRef<Icon> LookupIcon(HICON h) { return LookupAs<Icon>(h, kIconType); }

// Load first fills the 32-bit copy of a DIB section below 32 bits; rows are read through the view
// from its top row, so the result is top-down and row-major whatever the bitmap's stride sign.
std::vector<uint32_t> Pixels(Bitmap* bm) {
  bm->Load();
  PixelView v = bm->View();
  std::vector<uint32_t> out;
  out.reserve(static_cast<size_t>(v.width) * v.height);
  for (int y = 0; y < v.height; ++y) out.insert(out.end(), v.Row(y), v.Row(y) + v.width);
  return out;
}

// A 32-bit picture as a new bitmap: a DIB section when it carries alpha, so
// that GetDIBits gives the alpha back.
HBITMAP BitmapOf(const std::vector<uint32_t>& px, int w, int h, bool alpha, bool mono) {
  // px holds w x h values of 0 or 0xFFFFFF, as Icon::mask keeps them, and is copied straight into
  // the new monochrome bitmap's pixels.
  if (mono) {
    HBITMAP b = CreateBitmap(w, h, 1, 1, nullptr);
    auto bm = LookupBitmap(b);
    std::copy(px.begin(), px.end(), bm->pixels.begin());
    return b;
  }
  // A device bitmap keeps no alpha, so the top byte is stripped.
  if (!alpha) {
    HBITMAP b = CreateBitmap(w, h, 1, 32, nullptr);
    auto bm = LookupBitmap(b);
    for (size_t i = 0; i < px.size(); ++i) bm->pixels[i] = px[i] & 0xFFFFFF;
    return b;
  }
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  // A negative height makes the DIB top-down, so the top-down rows of px go in with one memcpy of
  // 4 bytes per pixel.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (b) std::memcpy(bits, px.data(), px.size() * 4);
  return b;
}

// Premultiplied source-over: e.g. alpha 128, source red 100, destination red 200 gives na 127,
// (200*127+127)/255 = 100, and 100 + 100 = 200. The min keeps colours above their alpha from
// overflowing a byte; the result's alpha byte is zero.
uint32_t Over(uint32_t src, uint32_t dst) {
  unsigned a = src >> 24;
  if (a == 255) return src & 0xFFFFFF;
  if (a == 0) return dst;
  unsigned na = 255 - a;
  // Icons keep premultiplied colour, as Windows expects of 32-bit icons.
  uint32_t r = std::min<uint32_t>(255, ((src >> 16) & 0xFF) + (((dst >> 16) & 0xFF) * na + 127) / 255);
  uint32_t g = std::min<uint32_t>(255, ((src >> 8) & 0xFF) + (((dst >> 8) & 0xFF) * na + 127) / 255);
  uint32_t b = std::min<uint32_t>(255, (src & 0xFF) + ((dst & 0xFF) * na + 127) / 255);
  return (r << 16) | (g << 8) | b;
}

BOOL DrawIconOn(HDC hdc, int x, int y, const Icon& ic, int cx, int cy, HBRUSH flicker, UINT flags) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (cx <= 0) cx = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : ic.width;
  if (cy <= 0) cy = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : ic.height;
  // The flicker brush is painted before the canvas exists, so the canvas's pixels already hold the
  // fill.
  if (flicker) {
    RECT r{x, y, x + cx, y + cy};
    FillRect(hdc, &r, flicker);
  }
  Canvas cv(dc.get());
  bool useMask = flags & DI_MASK, useImage = flags & DI_IMAGE;
  // The flicker fill above has already happened when neither DI_MASK nor DI_IMAGE is given.
  if (!useMask && !useImage) return FALSE;
  RECT target{x + cv.dx, y + cv.dy, x + cv.dx + cx, y + cv.dy + cy};
  // Only the parts of the target inside each clip rectangle are touched, so no pixel outside the
  // clip changes.
  for (const RECT& c : cv.clip.rects) {
    RECT r;
    if (!IntersectRect(&r, &target, &c)) continue;
    for (int ty = r.top; ty < r.bottom; ++ty) {
      // Nearest-neighbour scaling: a 32-row icon drawn 16 rows high reads source row 5*32/16 = 10
      // for target row 5; drawn 64 high, row 5 reads row 2.
      int sy = (ty - target.top) * ic.height / cy;
      uint32_t* row = cv.view.Row(ty);
      for (int tx = r.left; tx < r.right; ++tx) {
        int sx = (tx - target.left) * ic.width / cx;
        uint32_t d = row[tx] & 0xFFFFFF;
        uint32_t img = ic.Image(sx, sy);
        uint32_t out;
        // An alpha icon drawn with both flags is blended; otherwise the classic pair applies: a
        // white mask keeps the destination and a black one clears it before the XOR, e.g. m 0, img
        // 0x0000FF gives 0x0000FF. With only DI_IMAGE an alpha icon's colour is written as is.
        if (ic.hasAlpha && useImage && useMask) {
          out = Over(img, d);
        } else {
          uint32_t m = ic.Mask(sx, sy) & 0xFFFFFF;
          img &= 0xFFFFFF;
          if (useMask && useImage) out = (d & m) ^ img;
          else if (useMask) out = m;
          else out = img;
        }
        // On a monochrome target each result is reduced to black or white.
        if (cv.mono) out = cv.Pixel(ColorFromPixel(out & 0xFFFFFF));
        // Bits outside keepMask, such as a 32-bit DIB's alpha byte, keep their old values.
        row[tx] = (out & cv.keepMask) | (row[tx] & ~cv.keepMask);
      }
    }
  }
  return TRUE;
}

// Paints the pixels of `ink` (cx x cy, TRUE where the picture has ink) at
// (x, y) in a colour.
void PaintInk(Canvas& cv, const std::vector<bool>& ink, int x, int y, int cx, int cy, uint32_t color) {
  // (x, y) are logical; each inked pixel becomes a one-pixel FillSolid in target pixels, which
  // clips it.
  for (int j = 0; j < cy; ++j)
    for (int i = 0; i < cx; ++i) {
      if (!ink[static_cast<size_t>(j) * cx + i]) continue;
      int tx = x + i + cv.dx, ty = y + j + cv.dy;
      FillSolid(cv, RECT{tx, ty, tx + 1, ty + 1}, color);
    }
}

}  // namespace

}  // namespace bfwin::gdi

using namespace bfwin;
using namespace bfwin::gdi;

// A colour bitmap is optional; without one the mask bitmap carries the AND mask over the XOR
// picture, so the icon is half its height. A one-row mask alone gives height 0 and is refused.
HICON CreateIconIndirect(PICONINFO piconinfo) {
  if (!piconinfo) return nullptr;
  auto maskBm = LookupBitmap(piconinfo->hbmMask);
  if (!maskBm) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto colorBm = piconinfo->hbmColor ? LookupBitmap(piconinfo->hbmColor) : KRef<Bitmap>();
  auto* ic = new Icon;
  ic->isIcon = piconinfo->fIcon != 0;
  ic->width = maskBm->width;
  ic->height = colorBm ? maskBm->height : maskBm->height / 2;
  if (ic->height <= 0) {
    delete ic;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ic->mask = Pixels(maskBm.get());
  // The mask is monochrome whatever bitmap carried it.
  for (uint32_t& p : ic->mask) p = (p & 0xFFFFFF) ? 0xFFFFFF : 0;
  if (colorBm) {
    ic->hasColor = true;
    std::vector<uint32_t> px = Pixels(colorBm.get());
    // The colour picture is cropped or padded with zeros to the mask's size when the two bitmaps
    // differ.
    ic->color.assign(static_cast<size_t>(ic->width) * ic->height, 0);
    for (int y = 0; y < std::min(ic->height, colorBm->height); ++y)
      for (int x = 0; x < std::min(ic->width, colorBm->width); ++x)
        ic->color[static_cast<size_t>(y) * ic->width + x] = px[static_cast<size_t>(y) * colorBm->width + x];
    // Only a 32-bit colour bitmap can carry alpha; one nonzero alpha byte marks the whole icon as
    // alpha, otherwise the alpha bytes are dropped so drawing takes the mask path.
    if (colorBm->bpp == 32 && (colorBm->dib || !colorBm->mono)) {
      for (uint32_t p : ic->color)
        if (p >> 24) ic->hasAlpha = true;
    }
    if (!ic->hasAlpha)
      for (uint32_t& p : ic->color) p &= 0xFFFFFF;
  }
  // Icons take their centre as hot spot (16, 16 for 32 x 32); cursors take the caller's.
  ic->hotX = ic->isIcon ? ic->width / 2 : piconinfo->xHotspot;
  ic->hotY = ic->isIcon ? ic->height / 2 : piconinfo->yHotspot;
  return AsHandle<HICON>(RegisterObject(ic));
}

BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo) {
  auto ic = LookupIcon(hIcon);
  if (!ic || !piconinfo) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  piconinfo->fIcon = ic->isIcon;
  piconinfo->xHotspot = ic->hotX;
  piconinfo->yHotspot = ic->hotY;
  // The caller owns both new bitmaps; a monochrome icon's mask bitmap is double height, and an
  // alpha icon's colour goes in a DIB section so the alpha survives.
  piconinfo->hbmMask = BitmapOf(ic->mask, ic->width, ic->hasColor ? ic->height : ic->height * 2, false, true);
  piconinfo->hbmColor = ic->hasColor ? BitmapOf(ic->color, ic->width, ic->height, ic->hasAlpha, false) : nullptr;
  return TRUE;
}

BOOL DestroyIcon(HICON hIcon) {
  auto ic = LookupIcon(hIcon);
  if (!ic) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The table held the reference RegisterObject took; `ic` keeps the object alive until return.
  if (UnregisterObject(hIcon)) ic->Release();
  return TRUE;
}

HICON CopyIcon(HICON hIcon) {
  auto ic = LookupIcon(hIcon);
  if (!ic) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // A deep copy: destroying either handle leaves the other drawable.
  auto* copy = new Icon;
  copy->width = ic->width;
  copy->height = ic->height;
  copy->isIcon = ic->isIcon;
  copy->hotX = ic->hotX;
  copy->hotY = ic->hotY;
  copy->hasColor = ic->hasColor;
  copy->hasAlpha = ic->hasAlpha;
  copy->mask = ic->mask;
  copy->color = ic->color;
  return AsHandle<HICON>(RegisterObject(copy));
}

BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT istepIfAniCur,
                HBRUSH hbrFlickerFreeDraw, UINT diFlags) {
  auto ic = LookupIcon(hIcon);
  if (!ic) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return DrawIconOn(hdc, xLeft, yTop, *ic.get(), cxWidth, cyWidth, hbrFlickerFreeDraw, diFlags);
}

// As on Windows, DrawIcon draws at the default icon size.
BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon) {
  return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

BOOL DrawState(HDC hdc, HBRUSH hbrFore, DRAWSTATEPROC qfnCallBack, LPARAM lData, WPARAM wData, int x, int y, int cx,
               int cy, UINT uFlags) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  // The low four bits of uFlags select the kind of picture; text comes from lData with wData as
  // its length, or up to its terminator when wData is 0.
  UINT type = uFlags & 0x000F;
  const char* text = reinterpret_cast<const char*>(lData);
  int textLen = 0;
  if (type == DST_TEXT || type == DST_PREFIXTEXT) {
    if (!text) return FALSE;
    textLen = wData ? static_cast<int>(wData) : static_cast<int>(strlen(text));
  }
  // DST_TEXT shows '&' literally, while DST_PREFIXTEXT lets DrawText underline the prefixed
  // character.
  UINT textFormat = DT_NOCLIP | (type == DST_TEXT ? DT_NOPREFIX : 0) | ((uFlags & DSS_HIDEPREFIX) ? DT_HIDEPREFIX : 0) |
                    ((uFlags & DSS_PREFIXONLY) ? DT_PREFIXONLY : 0);
  // The picture's size, when the caller leaves it to us.
  if (cx <= 0 || cy <= 0) {
    SIZE sz{0, 0};
    if (type == DST_TEXT || type == DST_PREFIXTEXT) {
      RECT r{0, 0, 0, 0};
      DrawText(hdc, text, textLen, &r, textFormat | DT_CALCRECT);
      sz = SIZE{r.right, r.bottom};
    } else if (type == DST_ICON) {
      auto ic = LookupIcon(reinterpret_cast<HICON>(lData));
      if (ic) sz = SIZE{ic->width, ic->height};
    } else if (type == DST_BITMAP) {
      auto bm = LookupBitmap(reinterpret_cast<HBITMAP>(lData));
      if (bm) sz = SIZE{bm->width, bm->height};
    }
    if (cx <= 0) cx = sz.cx;
    if (cy <= 0) cy = sz.cy;
  }
  // A picture whose size is still zero draws nothing and counts as success.
  if (cx <= 0 || cy <= 0) return TRUE;

  // Draws the picture into `target` at (px, py) with the DC's colours.
  auto render = [&](HDC target, int px, int py) -> BOOL {
    switch (type) {
      case DST_TEXT:
      case DST_PREFIXTEXT: {
        RECT r{px, py, px + cx, py + cy};
        // Transparent background mode keeps the text from painting its cell; the old mode is
        // restored after.
        int oldMode = SetBkMode(target, TRANSPARENT);
        DrawText(target, text, textLen, &r, textFormat);
        SetBkMode(target, oldMode);
        return TRUE;
      }
      case DST_ICON:
        return DrawIconEx(target, px, py, reinterpret_cast<HICON>(lData), cx, cy, 0, nullptr, DI_NORMAL);
      case DST_BITMAP: {
        HDC mem = CreateCompatibleDC(target);
        HGDIOBJ old = SelectObject(mem, reinterpret_cast<HBITMAP>(lData));
        // When the bitmap cannot be selected no blit happens; otherwise it is deselected before
        // DeleteDC.
        BOOL ok = old && BitBlt(target, px, py, cx, cy, mem, 0, 0, SRCCOPY);
        if (old) SelectObject(mem, old);
        DeleteDC(mem);
        return ok;
      }
      case DST_COMPLEX: {
        if (!qfnCallBack) return FALSE;
        POINT org;
        // The callback draws from (0, 0); the viewport offset moves that to (px, py) and is undone
        // afterwards.
        OffsetViewportOrgEx(target, px, py, &org);
        BOOL ok = qfnCallBack(target, lData, wData, cx, cy);
        SetViewportOrgEx(target, org.x, org.y, nullptr);
        return ok;
      }
      default:
        return FALSE;
    }
  };

  // Only disabled and monochrome states need the ink mask; everything else draws straight.
  if (!(uFlags & (DSS_DISABLED | DSS_MONO))) return render(hdc, x, y);

  // Render on white, then take every pixel that is not white as ink.
  HDC mem = CreateCompatibleDC(hdc);
  // A 32-bit device bitmap whose pixels are row-major with width cx, so they index the same as
  // `ink`. The DC's font is selected because the new memory DC has its own default.
  HBITMAP bmp = CreateBitmap(cx, cy, 1, 32, nullptr);
  HGDIOBJ oldBmp = SelectObject(mem, bmp);
  SelectObject(mem, dc->st.font.get());
  RECT all{0, 0, cx, cy};
  FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(mem, RGB(0, 0, 0));
  render(mem, 0, 0);
  std::vector<bool> ink(static_cast<size_t>(cx) * cy);
  {
    auto bm = LookupBitmap(bmp);
    for (size_t i = 0; i < ink.size(); ++i) ink[i] = (bm->pixels[i] & 0xFFFFFF) != 0xFFFFFF;
  }
  SelectObject(mem, oldBmp);
  DeleteObject(bmp);
  DeleteDC(mem);

  Canvas cv(dc.get());
  // The highlight goes one pixel down and right first, then the shadow on top at (x, y), so the
  // shadow wins where the two overlap.
  if (uFlags & DSS_DISABLED) {
    PaintInk(cv, ink, x + 1, y + 1, cx, cy, SysPixel(COLOR_3DHILIGHT));
    PaintInk(cv, ink, x, y, cx, cy, SysPixel(COLOR_3DSHADOW));
  } else {
    auto br = LookupBrush(hbrFore);
    // A solid brush gives the ink colour; any other brush, or none, falls back to the DC's text
    // colour.
    COLORREF fore = br && br->lb.lbStyle == BS_SOLID ? br->lb.lbColor : dc->st.textColor;
    PaintInk(cv, ink, x, y, cx, cy, cv.Pixel(fore));
  }
  return TRUE;
}
