// The GDI objects behind the handles, shared by the module's sources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "wingdi.h"
#include "win/gdi_surface.h"

namespace bfwin::gdi {

// 32-bit pixels seen through a stride that may be negative (bottom-up DIBs).
struct PixelView {
  uint8_t* top = nullptr;
  int width = 0;
  int height = 0;
  ptrdiff_t stride = 0;
  uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(top + y * stride); }
};

// A region as y-x bands of non-overlapping rectangles, sorted by top and
// then left; rectangles of one band share top and bottom.
struct Rgn {
  std::vector<RECT> rects;

  static Rgn FromRect(const RECT& rc);
  static Rgn Combine(const Rgn& a, const Rgn& b, int mode);
  bool Empty() const { return rects.empty(); }
  RECT Box() const;
  int Kind() const { return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }
  void Offset(int dx, int dy);
  bool Contains(int x, int y) const;
  Rgn Intersect(const RECT& rc) const { return Combine(*this, FromRect(rc), RGN_AND); }
};

struct GdiObject : KObject {
  explicit GdiObject(int t) : type(t) {}
  int type;
  bool stock = false;
};

struct Pen : GdiObject {
  Pen() : GdiObject(OBJ_PEN) {}
  LOGPEN lp{};
};

struct Bitmap;

struct Brush : GdiObject {
  Brush() : GdiObject(OBJ_BRUSH) {}
  LOGBRUSH lb{};
  // BS_PATTERN: the tile, as pixels; a monochrome tile keeps 0 and 0xFFFFFF
  // and takes the DC's colours when used.
  std::vector<uint32_t> pattern;
  int patWidth = 0;
  int patHeight = 0;
  bool patMono = false;
};

struct FontFace;  // the text engine's data for a font, made on first use

struct Font : GdiObject {
  Font() : GdiObject(OBJ_FONT) {}
  ~Font() override;
  LOGFONT lf{};
  FontFace* face = nullptr;
};

struct Palette : GdiObject {
  Palette() : GdiObject(OBJ_PAL) {}
  std::vector<PALETTEENTRY> entries;
};

struct Region : GdiObject {
  Region() : GdiObject(OBJ_REGION) {}
  Rgn rgn;
};

// Device bitmaps keep 32-bit pixels (a monochrome one only black and white).
// DIB sections keep their bits in the caller's format; those of fewer than
// 32 bits are converted to a 32-bit copy around each use.
struct Bitmap : GdiObject {
  Bitmap() : GdiObject(OBJ_BITMAP) {}
  ~Bitmap() override;
  int width = 0;
  int height = 0;
  int bpp = 32;
  bool mono = false;
  bool dib = false;
  std::vector<uint32_t> pixels;
  // DIB sections
  uint8_t* bits = nullptr;
  int dibStride = 0;
  bool topDown = false;
  std::vector<RGBQUAD> colors;
  DWORD masks[3] = {0, 0, 0};
  BITMAPINFOHEADER header{};
  std::vector<uint32_t> loaded;  // the 32-bit copy as last loaded, to keep unchanged indexes

  bool Direct() const { return !dib || bpp == 32; }
  PixelView View();
  void Load();   // DIB bits -> 32-bit copy (no-op when Direct)
  void Store();  // 32-bit copy -> DIB bits
  uint32_t NearestIndex(uint32_t pixel) const;
};

struct DCState {
  KRef<Pen> pen;
  KRef<Brush> brush;
  KRef<Font> font;
  KRef<Palette> palette;
  KRef<Bitmap> bitmap;
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  UINT textAlign = 0;
  int rop2 = R2_COPYPEN;
  int polyFillMode = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  int charExtra = 0;
  POINT vpOrg{};
  POINT winOrg{};
  POINT brushOrg{};
  POINT cur{};
  bool hasClip = false;
  Rgn clip;  // device coordinates
};

struct DC : GdiObject {
  DC() : GdiObject(OBJ_DC) {}
  bool memory = false;
  KRef<Surface> surface;
  POINT origin{};      // device (0,0) in Surface pixels
  bool visibleAll = true;
  Rgn visible;         // Surface pixels
  DCState st;
  std::vector<DCState> saved;

  // Logical to device coordinates.
  int DevX(int x) const { return x - st.winOrg.x + st.vpOrg.x; }
  int DevY(int y) const { return y - st.winOrg.y + st.vpOrg.y; }
  // The target's size in pixels.
  int TargetWidth() const;
  int TargetHeight() const;
  // Where drawing may go, in target pixels.
  Rgn ClipInTarget() const;
  bool Mono() const { return memory && st.bitmap && st.bitmap->mono; }
};

// Where one drawing call paints: the target's pixels, the clip in target
// pixels and the shift from logical coordinates. A DIB section of fewer
// than 32 bits is written back when the canvas goes.
class Canvas {
public:
  explicit Canvas(DC* dc);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  DC* dc;
  PixelView view;
  Rgn clip;
  int dx = 0;  // target x = logical x + dx
  int dy = 0;
  int devDx = 0;  // target x = device x + devDx
  int devDy = 0;
  uint32_t keepMask = 0x00FFFFFF;  // bits of the result kept (a 32-bit DIB keeps its alpha byte)
  bool mono = false;

  RECT ToTarget(const RECT& logical) const {
    return RECT{logical.left + dx, logical.top + dy, logical.right + dx, logical.bottom + dy};
  }
  // The pixel a colour becomes on this target (black or white on monochrome).
  uint32_t Pixel(COLORREF c) const;

private:
  Bitmap* m_writeBack = nullptr;
};

// Handle table: every live GDI object, so that stale handles fail cleanly.
void* RegisterObject(GdiObject* obj);  // takes the caller's reference
KRef<GdiObject> Lookup(const void* h);
// Takes the handle out of the table; TRUE when it was there (the caller
// then drops the table's reference).
bool UnregisterObject(const void* h);
template <class T>
KRef<T> LookupAs(const void* h, int type) {
  KRef<GdiObject> o = Lookup(h);
  if (!o || o->type != type) return KRef<T>();
  o->AddRef();
  return KRef<T>(static_cast<T*>(o.get()));
}
inline KRef<DC> LookupDC(HDC h) { return LookupAs<DC>(h, OBJ_DC); }
inline KRef<Bitmap> LookupBitmap(HBITMAP h) { return LookupAs<Bitmap>(h, OBJ_BITMAP); }
inline KRef<Brush> LookupBrush(HBRUSH h) { return LookupAs<Brush>(h, OBJ_BRUSH); }
inline KRef<Region> LookupRegion(HRGN h) { return LookupAs<Region>(h, OBJ_REGION); }
inline KRef<Font> LookupFont(HFONT h) { return LookupAs<Font>(h, OBJ_FONT); }
// The handle of an object (handles are the objects' addresses).
template <class H>
H AsHandle(const void* p) {
  return static_cast<H>(const_cast<void*>(p));
}
template <class T>
KRef<T> Ref(T* p) {
  p->AddRef();
  return KRef<T>(p);
}

// Stock objects, as objects.
KRef<GdiObject> Stock(int index);
KRef<Bitmap> DefaultBitmap();  // the 1 x 1 monochrome bitmap of a new memory DC
HDC NewDC(DC* dc);             // default state, registered
void ResetState(DCState& st);

// Pixel work (draw.cpp, blit.cpp)
uint32_t Rop2(int rop2, uint32_t pen, uint32_t dst);
uint32_t Rop3(BYTE rop, uint32_t pat, uint32_t src, uint32_t dst);
// The brush's pixel at target (x, y); `solid` tells that every pixel is `color`.
struct BrushPaint {
  bool null = true;
  bool solid = true;
  uint32_t color = 0;
  const Brush* brush = nullptr;
  uint32_t fore = 0, back = 0;  // hatch and monochrome colours
  bool opaqueHatch = true;
  int orgX = 0, orgY = 0;       // target pixel where the pattern starts
  bool At(int x, int y, uint32_t* out) const;  // FALSE where a transparent hatch leaves the pixel
};
BrushPaint PrepareBrush(const Canvas& cv, const Brush* br);
// Fills a target rectangle (already in target pixels) through the clip.
void FillTargetRect(Canvas& cv, const RECT& rc, const BrushPaint& bp, BYTE rop3 = 0xF0);
void FillTargetRgn(Canvas& cv, const Rgn& rgn, const BrushPaint& bp, BYTE rop3 = 0xF0);
void FillSolid(Canvas& cv, const RECT& rc, uint32_t pixel);
// A logical-coordinates fill with any brush, as FillRect.
BOOL FillLogicalRect(HDC hdc, const RECT& rc, HBRUSH hbr);

// Reads a rectangle of a DC's target as 32-bit pixels (for blits with
// overlapping source and destination and for the icon code).
std::vector<uint32_t> ReadTarget(Canvas& cv, int x, int y, int w, int h);

// Text engine (text.cpp)
void LockText();
void UnlockText();

// System colours as pixels.
uint32_t SysPixel(int index);

}  // namespace bfwin::gdi
