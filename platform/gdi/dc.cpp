// Device contexts: creation, state, saved states, coordinates, clipping and
// object selection.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "gdi_private.h"
#include "win/screen.h"

namespace bfwin::gdi {

namespace {

// Stands for "no clip region": larger than any target.
const RECT kEverything{-(1 << 28), -(1 << 28), 1 << 28, 1 << 28};

// Looks up the stock object at index and returns it as a KRef of type T. The cast is not checked,
// so index must name an object that really is a T.
template <class T>
KRef<T> StockAs(int index) {
  KRef<GdiObject> o = Stock(index);
  return Ref(static_cast<T*>(o.get()));
}

}  // namespace

// Puts a state back to its defaults but keeps the selected bitmap. The whole struct is replaced
// with a fresh one, the bitmap is put back, and then the black pen, white brush, system font and
// default palette are selected. Because the bitmap is kept, a memory DC goes on drawing into the
// same pixels after a reset.
void ResetState(DCState& st) {
  KRef<Bitmap> bm = st.bitmap;
  st = DCState();
  st.bitmap = bm;
  st.pen = StockAs<Pen>(BLACK_PEN);
  st.brush = StockAs<Brush>(WHITE_BRUSH);
  st.font = StockAs<Font>(SYSTEM_FONT);
  st.palette = StockAs<Palette>(DEFAULT_PALETTE);
}

HDC NewDC(DC* dc) {
  ResetState(dc->st);
  // This runs after ResetState, so a memory DC starts with DefaultBitmap rather than no bitmap.
  // That gives TargetWidth, TargetHeight and Canvas a bitmap to work with.
  if (dc->memory) dc->st.bitmap = DefaultBitmap();
  // The DC's handle is whatever RegisterObject returns. DeleteDC later unregisters that handle and
  // releases the DC.
  return static_cast<HDC>(RegisterObject(dc));
}

// For a memory DC the target is the selected bitmap; for other DCs it is the surface. A missing
// bitmap or surface gives 0, which makes the base rectangle in ClipInTarget empty.
int DC::TargetWidth() const {
  if (memory) return st.bitmap ? st.bitmap->width : 0;
  return surface ? surface->Width() : 0;
}

int DC::TargetHeight() const {
  if (memory) return st.bitmap ? st.bitmap->height : 0;
  return surface ? surface->Height() : 0;
}

// Builds the clip in target pixels. It starts from the whole target; for a window DC that is not
// visibleAll, it is cut to the visible region; then it is intersected with the application clip.
// That clip is stored relative to the DC, so for a window DC it is shifted by origin first. For
// example, clip (0,0,10,10) with origin (100,50) becomes (100,50,110,60).
Rgn DC::ClipInTarget() const {
  Rgn base = Rgn::FromRect(RECT{0, 0, TargetWidth(), TargetHeight()});
  if (!memory && !visibleAll) base = Rgn::Combine(base, visible, RGN_AND);
  if (!st.hasClip) return base;
  Rgn c = st.clip;
  if (!memory) c.Offset(origin.x, origin.y);
  return Rgn::Combine(base, c, RGN_AND);
}

// Binds a view of the DC's pixels for one drawing call. For a memory DC the bitmap is loaded and
// viewed. For a window DC the view is the whole surface, and devDx/devDy hold the DC's place on
// it. dx and dy then map logical coordinates to target pixels as logical + origin + vpOrg −
// winOrg.
Canvas::Canvas(DC* d) : dc(d) {
  if (dc->memory) {
    Bitmap* bm = dc->st.bitmap.get();
    // Load runs before View, so the view shows the bitmap's current pixels.
    bm->Load();
    view = bm->View();
    // A bitmap that is not Direct is drawn through a separate view. Remembering it here lets the
    // destructor Store the drawn pixels back.
    if (!bm->Direct()) m_writeBack = bm;
    // For a 32-bit DIB the mask covers every bit, so drawing also replaces the top byte. Otherwise
    // keepMask keeps the value Canvas starts with, and bits outside it survive each write.
    if (bm->dib && bm->bpp == 32) keepMask = 0xFFFFFFFF;
    mono = bm->mono;
  } else {
    Surface* s = dc->surface.get();
    view.top = reinterpret_cast<uint8_t*>(s->Pixels());
    view.width = s->Width();
    view.height = s->Height();
    view.stride = s->Stride();
    devDx = dc->origin.x;
    devDy = dc->origin.y;
  }
  // For example, origin (100,50), vpOrg (10,0) and winOrg (5,5) give dx = 100+10−5 = 105 and dy =
  // 50+0−5 = 45. Logical (0,0) then lands on target (105,45).
  dx = devDx + dc->st.vpOrg.x - dc->st.winOrg.x;
  dy = devDy + dc->st.vpOrg.y - dc->st.winOrg.y;
  // Without a screen a window's pixels are never seen: drawing into them is
  // left out, while memory bitmaps (image lists, pictures) still get theirs.
  if (!dc->memory && NoScreen()) return;
  // In the early return above, clip keeps its default-constructed value instead of the DC's
  // computed clip.
  clip = dc->ClipInTarget();
}

// Stores drawn pixels back into a bitmap whose view was not direct. Until a Canvas is destroyed,
// the bitmap's own store may lag behind what was drawn.
Canvas::~Canvas() {
  if (m_writeBack) m_writeBack->Store();
}

// Turns a COLORREF into a target pixel. A top byte of 1 marks a palette index in the low 16 bits;
// an index past the DC's palette, or no palette at all, gives black. Monochrome targets threshold
// the channel sum. The largest sum is 765, so above 382 means white: RGB(128,128,128) sums to 384
// and becomes white, while RGB(127,127,127) sums to 381 and becomes black.
uint32_t Canvas::Pixel(COLORREF c) const {
  if ((c >> 24) == 0x01) {
    const Palette* pal = dc->st.palette.get();
    UINT i = c & 0xFFFF;
    c = pal && i < pal->entries.size()
            ? RGB(pal->entries[i].peRed, pal->entries[i].peGreen, pal->entries[i].peBlue)
            : 0;
  }
  // Drops the top byte, so any other flag byte is ignored from here on.
  c &= 0xFFFFFF;
  if (mono) return GetRValue(c) + GetGValue(c) + GetBValue(c) > 382 ? 0xFFFFFF : 0;
  return PixelFromColor(c);
}

}  // namespace bfwin::gdi

using namespace bfwin;
using namespace bfwin::gdi;

// hdc is not read. The result is always a memory DC, and NewDC selects the default bitmap into it.
HDC CreateCompatibleDC(HDC hdc) {
  auto* dc = new DC;
  dc->memory = true;
  return NewDC(dc);
}

// Only the DISPLAY driver is accepted, compared case-insensitively. pszDevice, pszPort and pdm are
// not read.
HDC CreateDC(LPCSTR pszDriver, LPCSTR pszDevice, LPCSTR pszPort, const void* pdm) {
  if (!pszDriver || strcasecmp(pszDriver, "DISPLAY") != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // One screen: its DCs share its pixels, made once (again when its size changes)
  // rather than for every DC taken as a reference for bitmaps and fonts.
  static std::mutex lock;
  // Created once with new and never deleted, so no destructor runs for it at exit.
  static auto* screen = new KRef<Surface>;
  KRef<Surface> surface;
  {
    std::lock_guard<std::mutex> g(lock);
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    // The surface is rebuilt whenever the screen metrics differ from its size. DCs created earlier
    // keep their own KRef to the older surface.
    if (!*screen || (*screen)->Width() != cx || (*screen)->Height() != cy) *screen = CreateSurface(cx, cy);
    surface = *screen;
  }
  // The DC covers the whole surface, starting at origin (0,0).
  return CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, surface->Width(), surface->Height()});
}

BOOL DeleteDC(HDC hdc) {
  auto dc = LookupDC(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Drop the selected objects now, so that objects deleted while selected go.
  dc->saved.clear();
  dc->st = DCState();
  dc->surface = KRef<Surface>();
  // Release runs only when UnregisterObject reports success.
  if (UnregisterObject(hdc)) dc->Release();
  return TRUE;
}

// Returns the new depth, so the first save gives 1. An unknown handle gives 0.
int SaveDC(HDC hdc) {
  auto dc = LookupDC(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->st);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int nSavedDC) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  int n = static_cast<int>(dc->saved.size());
  // A negative level counts back from the top. With 3 states saved, −1 gives 3 and −3 gives 1,
  // while −4 gives 0 and fails. Restoring level k discards it and every level above it, leaving
  // k−1 states saved.
  int level = nSavedDC < 0 ? n + nSavedDC + 1 : nSavedDC;
  if (level < 1 || level > n) return FALSE;
  dc->st = dc->saved[level - 1];
  dc->saved.resize(level - 1);
  return TRUE;
}

// Describes a 32-bit raster display at 96 pixels per logical inch, sized from the screen metrics.
// Any index not listed gives 0.
int GetDeviceCaps(HDC hdc, int index) {
  auto dc = LookupDC(hdc);
  if (!dc) return 0;
  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Millimetres at 96 pixels per inch: cx/96 inches times 25.4, kept in integers as cx*254/960.
    // For example, 1920 gives 508.
    case HORZSIZE: return cx * 254 / 960;
    case VERTSIZE: return cy * 254 / 960;
    case HORZRES: return cx;
    case VERTRES: return cy;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY: return 36;
    // This is the diagonal of a 36 by 36 step: √(36²+36²) ≈ 50.9, rounded to 51.
    case ASPECTXY: return 51;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    default: return 0;
  }
}

// Returns the selected object's pointer as the handle. Palettes use the same pointer that
// SelectPalette returns.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  auto dc = LookupDC(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->st.pen.get();
    case OBJ_BRUSH: return dc->st.brush.get();
    case OBJ_FONT: return dc->st.font.get();
    case OBJ_PAL: return dc->st.palette.get();
    case OBJ_BITMAP: return dc->st.bitmap.get();
    default: return nullptr;
  }
}

// Swaps the DC's reference to a pen, brush, font or bitmap and returns the object it replaced. A
// region instead becomes the clip: the return value is the region kind from SelectClipRgn, cast to
// a handle. Palettes and other types give null without changing anything.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  auto dc = LookupDC(hdc);
  KRef<GdiObject> o = Lookup(h);
  if (!dc || !o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  DCState& st = dc->st;
  HGDIOBJ prev = nullptr;
  switch (o->type) {
    case OBJ_PEN:
      prev = st.pen.get();
      st.pen = Ref(static_cast<Pen*>(o.get()));
      return prev;
    case OBJ_BRUSH:
      prev = st.brush.get();
      st.brush = Ref(static_cast<Brush*>(o.get()));
      return prev;
    case OBJ_FONT:
      prev = st.font.get();
      st.font = Ref(static_cast<Font*>(o.get()));
      return prev;
    case OBJ_BITMAP:
      // A window DC draws into its surface, so a bitmap cannot be selected into it. Null is
      // returned and the state stays as it was.
      if (!dc->memory) return nullptr;
      prev = st.bitmap.get();
      st.bitmap = Ref(static_cast<Bitmap*>(o.get()));
      return prev;
    case OBJ_REGION:
      return reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(SelectClipRgn(hdc, static_cast<HRGN>(h))));
    default:
      return nullptr;
  }
}

// bForceBkgd is not read. The previous palette is returned as a handle.
HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd) {
  auto dc = LookupDC(hdc);
  auto pal = LookupAs<Palette>(hPal, OBJ_PAL);
  if (!dc || !pal) return nullptr;
  HPALETTE prev = AsHandle<HPALETTE>(dc->st.palette.get());
  dc->st.palette = pal;
  return prev;
}

// Nothing is realized. Any known DC reports 0 entries, and an unknown one gives GDI_ERROR.
UINT RealizePalette(HDC hdc) { return LookupDC(hdc) ? 0 : GDI_ERROR; }

// Coordinates
#define BF_DC_OR(ret)         \
  auto dc = LookupDC(hdc);    \
  if (!dc) return ret;

// Shared body of the origin setters; which picks the DCState member to change. prev receives the
// old value before the change. With relative set, x and y are added: vpOrg (10,20) offset by
// (5,−5) becomes (15,15).
static BOOL SetOrg(HDC hdc, POINT DCState::*which, int x, int y, LPPOINT prev, bool relative) {
  BF_DC_OR(FALSE)
  POINT& p = dc->st.*which;
  if (prev) *prev = p;
  p = relative ? POINT{p.x + x, p.y + y} : POINT{x, y};
  return TRUE;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) { return SetOrg(hdc, &DCState::vpOrg, x, y, lppt, false); }
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT lppt) {
  return SetOrg(hdc, &DCState::vpOrg, dx, dy, lppt, true);
}
static BOOL GetOrg(HDC hdc, POINT DCState::*which, LPPOINT lppt) {
  BF_DC_OR(FALSE)
  if (lppt) *lppt = dc->st.*which;
  return TRUE;
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppt) { return GetOrg(hdc, &DCState::vpOrg, lppt); }
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) { return SetOrg(hdc, &DCState::winOrg, x, y, lppt, false); }
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT lppt) {
  return SetOrg(hdc, &DCState::winOrg, dx, dy, lppt, true);
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppt) { return GetOrg(hdc, &DCState::winOrg, lppt); }
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt) { return SetOrg(hdc, &DCState::brushOrg, x, y, lppt, false); }
BOOL GetBrushOrgEx(HDC hdc, LPPOINT lppt) { return GetOrg(hdc, &DCState::brushOrg, lppt); }

// Only MM_TEXT is supported. The requested mode is ignored and MM_TEXT is reported as the previous
// one, so the only mapping is by the origins.
int SetMapMode(HDC hdc, int mode) {
  BF_DC_OR(0)
  return MM_TEXT;
}
int GetMapMode(HDC hdc) {
  BF_DC_OR(0)
  return MM_TEXT;
}

// Converts c points in place; a c of 0 or less converts nothing.
BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c) {
  BF_DC_OR(FALSE)
  for (int i = 0; i < c; ++i) lppt[i] = POINT{dc->DevX(lppt[i].x), dc->DevY(lppt[i].y)};
  return TRUE;
}

// Undoes only the viewport and window origins, as logical = device − vpOrg + winOrg. The DC's own
// origin plays no part.
BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c) {
  BF_DC_OR(FALSE)
  for (int i = 0; i < c; ++i)
    lppt[i] = POINT{lppt[i].x - dc->st.vpOrg.x + dc->st.winOrg.x, lppt[i].y - dc->st.vpOrg.y + dc->st.winOrg.y};
  return TRUE;
}

// Attributes
#define BF_DC_ATTR(type, name, field, bad)      \
  type Set##name(HDC hdc, type v) {             \
    BF_DC_OR(bad)                               \
    type prev = static_cast<type>(dc->st.field); \
    dc->st.field = v;                           \
    return prev;                                \
  }                                             \
  type Get##name(HDC hdc) {                     \
    BF_DC_OR(bad)                               \
    return static_cast<type>(dc->st.field);     \
  }

// Each line defines a Set/Get pair. Set returns the old value and Get the current one, and an
// unknown DC gives the last argument. Values are stored without range checks.
BF_DC_ATTR(COLORREF, TextColor, textColor, CLR_INVALID)
BF_DC_ATTR(COLORREF, BkColor, bkColor, CLR_INVALID)
BF_DC_ATTR(UINT, TextAlign, textAlign, GDI_ERROR)
BF_DC_ATTR(int, StretchBltMode, stretchMode, 0)
BF_DC_ATTR(int, TextCharacterExtra, charExtra, 0)

// Modes outside their range are refused, as on Windows.
#define BF_DC_MODE(name, field, lo, hi) \
  int Set##name(HDC hdc, int v) {       \
    BF_DC_OR(0)                         \
    if (v < (lo) || v > (hi)) return 0; \
    int prev = dc->st.field;            \
    dc->st.field = v;                   \
    return prev;                        \
  }                                     \
  int Get##name(HDC hdc) {              \
    BF_DC_OR(0)                         \
    return dc->st.field;                \
  }

BF_DC_MODE(BkMode, bkMode, TRANSPARENT, OPAQUE)
BF_DC_MODE(ROP2, rop2, R2_BLACK, R2_WHITE)
BF_DC_MODE(PolyFillMode, polyFillMode, ALTERNATE, WINDING)

COLORREF GetNearestColor(HDC hdc, COLORREF color) {
  // Monochrome DCs use the same threshold as Canvas::Pixel. Otherwise the colour comes back
  // unchanged apart from its top byte being dropped.
  BF_DC_OR(CLR_INVALID)
  if (dc->Mono()) return GetRValue(color) + GetGValue(color) + GetBValue(color) > 382 ? RGB(255, 255, 255) : 0;
  return color & 0xFFFFFF;
}

// Clipping
static int ClipKind(DC* dc) { return dc->ClipInTarget().Kind(); }

// A null region is accepted only with RGN_COPY, and it removes the clip. RGN_COPY takes the
// region's shape as it is now. Other modes combine the region with the current clip, or with
// kEverything when there is none. The return value is the kind of the full clip in target pixels.
int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode) {
  BF_DC_OR(ERROR)
  DCState& st = dc->st;
  if (!hrgn) {
    if (mode != RGN_COPY) return ERROR;
    st.hasClip = false;
    st.clip = Rgn();
    return ClipKind(dc.get());
  }
  auto r = LookupRegion(hrgn);
  if (!r) return ERROR;
  if (mode == RGN_COPY) {
    st.clip = r->rgn;
  } else {
    // With no clip, RGN_AND gives the region itself, and RGN_DIFF gives everywhere except the
    // region.
    Rgn cur = st.hasClip ? st.clip : Rgn::FromRect(kEverything);
    st.clip = Rgn::Combine(cur, r->rgn, mode);
  }
  st.hasClip = true;
  return ClipKind(dc.get());
}

int SelectClipRgn(HDC hdc, HRGN hrgn) { return ExtSelectClipRgn(hdc, hrgn, RGN_COPY); }

// The corners are sorted before mapping, so (10,10,0,0) acts like (0,0,10,10). DevX/DevY put the
// rectangle in the same DC-relative units as the stored clip, which ClipInTarget later shifts by
// origin.
static int ClipWithRect(HDC hdc, int left, int top, int right, int bottom, int mode) {
  BF_DC_OR(ERROR)
  DCState& st = dc->st;
  RECT dev{dc->DevX(std::min(left, right)), dc->DevY(std::min(top, bottom)), dc->DevX(std::max(left, right)),
           dc->DevY(std::max(top, bottom))};
  Rgn cur = st.hasClip ? st.clip : Rgn::FromRect(kEverything);
  st.clip = Rgn::Combine(cur, Rgn::FromRect(dev), mode);
  st.hasClip = true;
  return ClipKind(dc.get());
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return ClipWithRect(hdc, left, top, right, bottom, RGN_AND);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return ClipWithRect(hdc, left, top, right, bottom, RGN_DIFF);
}

// With no clip there is nothing to move, but the current kind is still returned.
int OffsetClipRgn(HDC hdc, int x, int y) {
  BF_DC_OR(ERROR)
  if (dc->st.hasClip) dc->st.clip.Offset(x, y);
  return ClipKind(dc.get());
}

// Maps the target-pixel clip box back to logical units, the inverse of Canvas's dx/dy. With origin
// (100,50) and zero viewport and window origins, box (100,50,200,150) becomes (0,0,100,100). An
// empty clip gives an all-zero rectangle.
int GetClipBox(HDC hdc, LPRECT lprect) {
  BF_DC_OR(ERROR)
  if (!lprect) return ERROR;
  Rgn c = dc->ClipInTarget();
  RECT b = c.Box();
  int ox = dc->memory ? 0 : dc->origin.x, oy = dc->memory ? 0 : dc->origin.y;
  int sx = -ox - dc->st.vpOrg.x + dc->st.winOrg.x, sy = -oy - dc->st.vpOrg.y + dc->st.winOrg.y;
  if (c.Empty()) *lprect = RECT{0, 0, 0, 0};
  else *lprect = RECT{b.left + sx, b.top + sy, b.right + sx, b.bottom + sy};
  return c.Kind();
}

// Copies only the application clip, not the visible region or target bounds, in its stored
// DC-relative units. Returns 0 when there is no clip, 1 when copied and −1 for a bad DC or region.
int GetClipRgn(HDC hdc, HRGN hrgn) {
  BF_DC_OR(-1)
  auto r = LookupRegion(hrgn);
  if (!r) return -1;
  if (!dc->st.hasClip) return 0;
  r->rgn = dc->st.clip;
  return 1;
}

// Maps the point the same way Canvas does: DevX/DevY, plus origin for a window DC.
BOOL PtVisible(HDC hdc, int x, int y) {
  BF_DC_OR(FALSE)
  int ox = dc->memory ? 0 : dc->origin.x, oy = dc->memory ? 0 : dc->origin.y;
  return dc->ClipInTarget().Contains(dc->DevX(x) + ox, dc->DevY(y) + oy);
}

BOOL RectVisible(HDC hdc, const RECT* lprect) {
  BF_DC_OR(FALSE)
  if (!lprect) return FALSE;
  int ox = dc->memory ? 0 : dc->origin.x, oy = dc->memory ? 0 : dc->origin.y;
  // The rectangle is mapped corner by corner without sorting. The result is TRUE only if the
  // mapped rectangle shares a pixel with the clip.
  RECT t{dc->DevX(lprect->left) + ox, dc->DevY(lprect->top) + oy, dc->DevX(lprect->right) + ox,
         dc->DevY(lprect->bottom) + oy};
  return !dc->ClipInTarget().Intersect(t).Empty();
}
