// The handle table, stock objects, pens, brushes, fonts and palettes.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "gdi_private.h"

namespace bfwin::gdi {

namespace {

std::mutex g_tableLock;
// Holds the set of live handles, each one the address of its GdiObject. The set is allocated once
// and never destroyed, so it stays usable by code that runs during static destruction.
std::unordered_set<const void*>& Table() {
  static auto* t = new std::unordered_set<const void*>;
  return *t;
}

template <class T>
T* MakeStock(T* obj) {
  obj->stock = true;
  RegisterObject(obj);
  return obj;
}

Brush* SolidBrush(COLORREF c) {
  auto* b = new Brush;
  b->lb = LOGBRUSH{BS_SOLID, c, 0};
  return b;
}

Pen* MakePen(UINT style, int width, COLORREF c) {
  auto* p = new Pen;
  p->lp = LOGPEN{style, POINT{width, 0}, c};
  return p;
}

Font* MakeFont(LONG height, LONG weight, BYTE charset, BYTE pitch, const char* face) {
  auto* f = new Font;
  f->lf.lfHeight = height;
  f->lf.lfWeight = weight;
  f->lf.lfCharSet = charset;
  f->lf.lfPitchAndFamily = pitch;
  strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
  return f;
}

struct StockSet {
  // Indexed by the stock constants from 0 to DEFAULT_GUI_FONT; slots that have no constant, such
  // as 9, stay null.
  GdiObject* objs[DEFAULT_GUI_FONT + 1] = {};
  Bitmap* defaultBitmap = nullptr;
  StockSet() {
    objs[WHITE_BRUSH] = MakeStock(SolidBrush(RGB(255, 255, 255)));
    objs[LTGRAY_BRUSH] = MakeStock(SolidBrush(RGB(192, 192, 192)));
    objs[GRAY_BRUSH] = MakeStock(SolidBrush(RGB(128, 128, 128)));
    objs[DKGRAY_BRUSH] = MakeStock(SolidBrush(RGB(64, 64, 64)));
    objs[BLACK_BRUSH] = MakeStock(SolidBrush(RGB(0, 0, 0)));
    auto* nb = new Brush;
    nb->lb = LOGBRUSH{BS_NULL, 0, 0};
    objs[NULL_BRUSH] = MakeStock(nb);
    objs[WHITE_PEN] = MakeStock(MakePen(PS_SOLID, 1, RGB(255, 255, 255)));
    objs[BLACK_PEN] = MakeStock(MakePen(PS_SOLID, 1, RGB(0, 0, 0)));
    objs[NULL_PEN] = MakeStock(MakePen(PS_NULL, 1, 0));
    // The Japanese system's faces: proportional Gothic for the interface,
    // fixed Gothic for the fixed fonts.
    const char* gothicP = "ＭＳ Ｐゴシック";
    const char* gothic = "ＭＳ ゴシック";
    objs[OEM_FIXED_FONT] = MakeStock(MakeFont(-12, FW_NORMAL, SHIFTJIS_CHARSET, FIXED_PITCH | FF_MODERN, gothic));
    objs[ANSI_FIXED_FONT] = MakeStock(MakeFont(-12, FW_NORMAL, SHIFTJIS_CHARSET, FIXED_PITCH | FF_MODERN, gothic));
    objs[ANSI_VAR_FONT] = MakeStock(MakeFont(-12, FW_NORMAL, SHIFTJIS_CHARSET, VARIABLE_PITCH | FF_SWISS, gothicP));
    objs[SYSTEM_FONT] = MakeStock(MakeFont(16, FW_NORMAL, SHIFTJIS_CHARSET, VARIABLE_PITCH | FF_SWISS, "System"));
    objs[DEVICE_DEFAULT_FONT] = MakeStock(MakeFont(16, FW_NORMAL, SHIFTJIS_CHARSET, VARIABLE_PITCH, "System"));
    objs[SYSTEM_FIXED_FONT] = MakeStock(MakeFont(16, FW_NORMAL, SHIFTJIS_CHARSET, FIXED_PITCH | FF_MODERN, gothic));
    objs[DEFAULT_GUI_FONT] = MakeStock(MakeFont(-12, FW_NORMAL, SHIFTJIS_CHARSET, VARIABLE_PITCH | FF_SWISS, gothicP));
    auto* pal = new Palette;
    // The twenty entries become the stock palette in this order, so GetNearestPaletteIndex on that
    // palette returns an index from 0 to 19.
    static const BYTE sys20[20][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    for (auto& c : sys20) pal->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
    objs[DEFAULT_PALETTE] = MakeStock(pal);
    auto* bm = new Bitmap;
    bm->width = bm->height = 1;
    bm->bpp = 1;
    bm->mono = true;
    bm->pixels.assign(1, 0);
    defaultBitmap = MakeStock(bm);
  }
};

StockSet& Stocks() {
  // The set is built on first use, which registers every stock object at that moment; C++ runs
  // that construction once even when threads race. It is never destroyed.
  static auto* s = new StockSet;
  return *s;
}

}  // namespace

void* RegisterObject(GdiObject* obj) {
  std::lock_guard<std::mutex> lock(g_tableLock);
  Table().insert(obj);
  return obj;
}

// Checks membership and takes the extra reference under one lock, so an object cannot be
// unregistered and released between the check and AddRef. A handle not in the table, including one
// already deleted, yields an empty reference.
KRef<GdiObject> Lookup(const void* h) {
  if (!h) return KRef<GdiObject>();
  std::lock_guard<std::mutex> lock(g_tableLock);
  if (!Table().count(h)) return KRef<GdiObject>();
  auto* o = static_cast<GdiObject*>(const_cast<void*>(h));
  o->AddRef();
  return KRef<GdiObject>(o);
}

bool UnregisterObject(const void* h) {
  std::lock_guard<std::mutex> lock(g_tableLock);
  return Table().erase(h) != 0;
}

KRef<GdiObject> Stock(int index) {
  // Rejects indexes outside 0 to 17 and empty slots, so GetStockObject(9) and GetStockObject(-1)
  // return null.
  if (index < 0 || index > DEFAULT_GUI_FONT || !Stocks().objs[index]) return KRef<GdiObject>();
  return Ref(Stocks().objs[index]);
}

KRef<Bitmap> DefaultBitmap() { return Ref(Stocks().defaultBitmap); }

}  // namespace bfwin::gdi

using namespace bfwin;
using namespace bfwin::gdi;

HGDIOBJ GetStockObject(int i) {
  KRef<GdiObject> o = Stock(i);
  return o.get();
}

// A selected object stays alive in its DC until it is replaced there; the
// handle itself is gone at once.
BOOL DeleteObject(HGDIOBJ ho) {
  KRef<GdiObject> o = Lookup(ho);
  // DCs go with DeleteDC and icons with DestroyIcon.
  if (!o || o->type == OBJ_DC || o->type > OBJ_MEMDC) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Stock objects stay registered and alive; deleting one succeeds and does nothing.
  if (o->stock) return TRUE;
  // Only the caller whose erase succeeds drops the reference the object was created with, so two
  // threads deleting it at once release it once. The reference in o keeps the object alive until
  // this function ends.
  if (UnregisterObject(ho)) o->Release();
  return TRUE;
}

int GetObjectType(HGDIOBJ h) {
  KRef<GdiObject> o = Lookup(h);
  if (!o || o->type > OBJ_MEMDC) return 0;
  if (o->type == OBJ_DC) return static_cast<DC*>(o.get())->memory ? OBJ_MEMDC : OBJ_DC;
  return o->type;
}

HPEN CreatePenIndirect(const LOGPEN* plpen) {
  if (!plpen) return nullptr;
  auto* p = new Pen;
  p->lp = *plpen;
  // A width of 0 or less becomes 1, so a pen from CreatePen(PS_SOLID, 0, c) reads back from
  // GetObject with width 1.
  if (p->lp.lopnWidth.x < 1) p->lp.lopnWidth.x = 1;
  return static_cast<HPEN>(RegisterObject(p));
}

HPEN CreatePen(int iStyle, int cWidth, COLORREF color) {
  LOGPEN lp{static_cast<UINT>(iStyle), POINT{cWidth, 0}, color};
  return CreatePenIndirect(&lp);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush) {
  if (!plbrush) return nullptr;
  if (plbrush->lbStyle == BS_PATTERN) return CreatePatternBrush(reinterpret_cast<HBITMAP>(plbrush->lbHatch));
  if (plbrush->lbStyle != BS_SOLID && plbrush->lbStyle != BS_NULL && plbrush->lbStyle != BS_HATCHED) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Hatch indexes 0 to HS_DIAGCROSS (5) are accepted, and 6 and above fail with
  // ERROR_INVALID_PARAMETER. Because lbHatch is unsigned, a negative index given to
  // CreateHatchBrush converts to a large value and fails too.
  if (plbrush->lbStyle == BS_HATCHED && plbrush->lbHatch > HS_DIAGCROSS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* b = new Brush;
  b->lb = *plbrush;
  return static_cast<HBRUSH>(RegisterObject(b));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  LOGBRUSH lb{BS_SOLID, color, 0};
  return CreateBrushIndirect(&lb);
}

HBRUSH CreateHatchBrush(int iHatch, COLORREF color) {
  LOGBRUSH lb{BS_HATCHED, color, static_cast<ULONG_PTR>(iHatch)};
  return CreateBrushIndirect(&lb);
}

HBRUSH CreatePatternBrush(HBITMAP hbm) {
  auto bm = LookupBitmap(hbm);
  if (!bm) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto* b = new Brush;
  b->lb = LOGBRUSH{BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(hbm)};
  bm->Load();
  PixelView v = bm->View();
  b->patWidth = v.width;
  b->patHeight = v.height;
  b->patMono = bm->mono;
  // Copies the bitmap row by row into one width x height vector, so the brush keeps its own copy
  // of the pattern; an 8 x 8 bitmap gives 64 entries. patMono records whether the bitmap was
  // monochrome.
  for (int y = 0; y < v.height; ++y) b->pattern.insert(b->pattern.end(), v.Row(y), v.Row(y) + v.width);
  return static_cast<HBRUSH>(RegisterObject(b));
}

HFONT CreateFontIndirect(const LOGFONT* lplf) {
  if (!lplf) return nullptr;
  auto* f = new Font;
  f->lf = *lplf;
  // Forces a terminator into the last face byte, so a 32-byte name with no terminator is cut to 31
  // bytes.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(RegisterObject(f));
}

HFONT CreateFont(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                 DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                 DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName) {
  // Zero-filled, so a strncpy of at most 31 bytes leaves the face name terminated, and a null face
  // name leaves it empty. Each DWORD is cut to its low byte, so a charset of 0x180 becomes 0x80.
  LOGFONT lf{};
  lf.lfHeight = cHeight;
  lf.lfWidth = cWidth;
  lf.lfEscapement = cEscapement;
  lf.lfOrientation = cOrientation;
  lf.lfWeight = cWeight;
  lf.lfItalic = static_cast<BYTE>(bItalic);
  lf.lfUnderline = static_cast<BYTE>(bUnderline);
  lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut);
  lf.lfCharSet = static_cast<BYTE>(iCharSet);
  lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
  lf.lfQuality = static_cast<BYTE>(iQuality);
  lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
  if (pszFaceName) strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

HPALETTE CreatePalette(const LOGPALETTE* plpal) {
  if (!plpal || plpal->palNumEntries == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* p = new Palette;
  p->entries.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
  return static_cast<HPALETTE>(RegisterObject(p));
}

UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries) {
  auto p = LookupAs<Palette>(hpal, OBJ_PAL);
  if (!p) return 0;
  UINT n = static_cast<UINT>(p->entries.size());
  // A null buffer asks for the count only. Otherwise the copy stops at the palette's end: with 20
  // entries, iStart 18 and cEntries 5, two entries are copied and 2 is returned.
  if (!pPalEntries) return n;
  if (iStart >= n) return 0;
  UINT c = std::min(cEntries, n - iStart);
  std::memcpy(pPalEntries, p->entries.data() + iStart, c * sizeof(PALETTEENTRY));
  return c;
}

UINT SetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, const PALETTEENTRY* pPalEntries) {
  auto p = LookupAs<Palette>(hpal, OBJ_PAL);
  // Stock palettes are read-only, and a start at or past the end changes nothing and returns 0.
  if (!p || p->stock || !pPalEntries || iStart >= p->entries.size()) return 0;
  UINT c = std::min<UINT>(cEntries, static_cast<UINT>(p->entries.size()) - iStart);
  std::memcpy(p->entries.data() + iStart, pPalEntries, c * sizeof(PALETTEENTRY));
  return c;
}

UINT GetNearestPaletteIndex(HPALETTE h, COLORREF color) {
  auto p = LookupAs<Palette>(h, OBJ_PAL);
  if (!p) return CLR_INVALID;
  UINT best = 0;
  int bestD = 1 << 30;
  // Picks the entry with the smallest squared distance in red, green and blue, and a tie keeps the
  // lower index because the test is strict. For entries (0,0,0) and (255,255,255) and the colour
  // RGB(100,100,100), the distances are 30000 and 72075, so 0 is returned.
  for (UINT i = 0; i < p->entries.size(); ++i) {
    const PALETTEENTRY& e = p->entries[i];
    int dr = e.peRed - GetRValue(color), dg = e.peGreen - GetGValue(color), db = e.peBlue - GetBValue(color);
    int d = dr * dr + dg * dg + db * db;
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

// With a null buffer this returns the full size; otherwise it copies at most c bytes and returns
// how many it copied.
static int CopyOut(const void* src, int size, int c, LPVOID pv) {
  if (!pv) return size;
  if (c < size) size = c;
  std::memcpy(pv, src, size);
  return size;
}

int GetObject(HGDIOBJ h, int c, LPVOID pv) {
  KRef<GdiObject> o = Lookup(h);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (o->type) {
    case OBJ_PEN:
      return CopyOut(&static_cast<Pen*>(o.get())->lp, sizeof(LOGPEN), c, pv);
    case OBJ_BRUSH:
      return CopyOut(&static_cast<Brush*>(o.get())->lb, sizeof(LOGBRUSH), c, pv);
    case OBJ_FONT:
      return CopyOut(&static_cast<Font*>(o.get())->lf, sizeof(LOGFONT), c, pv);
    case OBJ_PAL: {
      WORD n = static_cast<WORD>(static_cast<Palette*>(o.get())->entries.size());
      return CopyOut(&n, sizeof(WORD), c, pv);
    }
    case OBJ_BITMAP: {
      auto* bm = static_cast<Bitmap*>(o.get());
      DIBSECTION ds{};
      ds.dsBm.bmWidth = bm->width;
      ds.dsBm.bmHeight = bm->height;
      ds.dsBm.bmPlanes = 1;
      ds.dsBm.bmBitsPixel = static_cast<WORD>(bm->bpp);
      if (bm->dib) {
        ds.dsBm.bmWidthBytes = bm->dibStride;
        ds.dsBm.bmBits = bm->bits;
        ds.dsBmih = bm->header;
        // A DIB fills the whole DIBSECTION only when c is large enough. With a smaller c, or with
        // a null buffer and c of 0, it falls through to the BITMAP copy below.
        if (c >= static_cast<int>(sizeof(DIBSECTION))) return CopyOut(&ds, sizeof(DIBSECTION), c, pv);
      } else {
        // Device bitmaps report word-aligned rows, as Windows does.
        ds.dsBm.bmWidthBytes = ((bm->width * bm->bpp + 15) / 16) * 2;
      }
      // For a device bitmap 10 pixels wide at 24 bits per pixel, bmWidthBytes is (240 + 15) / 16 *
      // 2 = 30; at 1 bit per pixel it is 2. The copy is cut to c bytes.
      return CopyOut(&ds.dsBm, sizeof(BITMAP), c, pv);
    }
    default:
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
  }
}
