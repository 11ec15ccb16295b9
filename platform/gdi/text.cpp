// Fonts and text through Pango and Cairo: face mapping, Windows metrics,
// cached layouts, and TextOut, ExtTextOut, extents and metrics calls.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <unordered_map>

#include "textengine.h"
#include "utf8seq.h"
#include "win/screen.h"

namespace bfwin::gdi {

// A realized font: its Pango description, Windows-style metrics, and the offsets of the underline
// and strike-out lines. FaceFor caches faces and never deletes them, so a FontFace pointer stays
// valid.
struct FontFace {
  PangoFontDescription* desc = nullptr;
  TEXTMETRIC tm{};
  int underlinePos = 1;  // pixels below the baseline
  // Height of both the underline and the strike-out line, at least one pixel for real faces.
  int lineThickness = 1;
  int strikePos = 4;     // pixels above the baseline
  bool underline = false;
  bool strikeout = false;
  // Measured by rule, with no font file behind it (no screen to show it on).
  bool approximate = false;
  int halfWidth = 0;  // an approximate face's advance of a half-width character
};

namespace {

// Held through TextLock by the text calls below while they use faces and layouts.
std::mutex g_lock;

// One Pango font map and context shared by all text, with a least-recently-used cache of layouts
// keyed by face and text.
struct Engine {
  PangoFontMap* map = nullptr;
  PangoContext* ctx = nullptr;
  PangoLanguage* lang = nullptr;
  std::map<std::string, FontFace*> faces;  // by LOGFONT bytes; kept for the process

  struct Key {
    const FontFace* face;
    std::string text;
    bool operator==(const Key& o) const { return face == o.face && text == o.text; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<std::string>()(k.text) ^ (reinterpret_cast<uintptr_t>(k.face) * 0x9E3779B97F4A7C15ull);
    }
  };
  using Lru = std::list<std::pair<Key, PangoLayout*>>;
  // The most recently used layout is at the front. layouts maps each key to its list node, so a
  // hit moves it without a search.
  Lru lru;
  std::unordered_map<Key, Lru::iterator, KeyHash> layouts;
  // Past this many layouts, the least recently used one is released.
  static constexpr size_t kMaxLayouts = 2048;

  // Gray antialiasing, slight hinting and hinted metrics apply to every layout. The context
  // language is set to "ja", and the same language is used for metrics.
  Engine() {
    map = pango_cairo_font_map_new();
    // Windows measures fonts at 96 dots per inch.
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 96.0);
    ctx = pango_font_map_create_context(map);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(ctx, fo);
    cairo_font_options_destroy(fo);
    lang = pango_language_from_string("ja");
    pango_context_set_language(ctx, lang);
    pango_context_set_round_glyph_positions(ctx, TRUE);
  }

  PangoLayout* Layout(const FontFace* face, std::string_view text) {
    Key key{face, std::string(text)};
    auto it = layouts.find(key);
    if (it != layouts.end()) {
      // A hit moves the node to the front without copying the layout.
      lru.splice(lru.begin(), lru, it->second);
      return it->second->second;
    }
    PangoLayout* l = pango_layout_new(ctx);
    pango_layout_set_font_description(l, face->desc);
    pango_layout_set_single_paragraph_mode(l, TRUE);
    pango_layout_set_text(l, key.text.data(), static_cast<int>(key.text.size()));
    lru.emplace_front(key, l);
    layouts.emplace(std::move(key), lru.begin());
    // Eviction drops the back entry's map entry and its reference. A returned layout must
    // therefore not be kept past later Layout calls.
    if (lru.size() > kMaxLayouts) {
      layouts.erase(lru.back().first);
      g_object_unref(lru.back().second);
      lru.pop_back();
    }
    return l;
  }
};

// Created on first use and never destroyed.
Engine& TheEngine() {
  static auto* e = new Engine;
  return *e;
}

struct FaceRule {
  const char* windowsName;
  const char* family;
};

// The faces the program and the layer ask for, and what stands in for them.
const FaceRule kFaces[] = {
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"MS PGothic", "IPAPGothic"},
    {"MS UI Gothic", "IPAPGothic"},
    {"MS Shell Dlg", "IPAPGothic"},
    {"MS Shell Dlg 2", "IPAPGothic"},
    {"MS Sans Serif", "IPAPGothic"},
    {"System", "IPAPGothic"},
    {"ＭＳ Ｐ明朝", "IPAPGothic"},
    {"ＭＳ ゴシック", "IPAGothic"},
    {"MS Gothic", "IPAGothic"},
    {"ＭＳ 明朝", "IPAGothic"},
    {"Terminal", "IPAGothic"},
    {"FixedSys", "IPAGothic"},
    {"Courier", "IPAGothic"},
    {"Arial", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},
    {"Verdana", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"Lucida Sans Unicode", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},
    {"Times New Roman", "Liberation Serif"},
};

// Names are matched case-insensitively against kFaces first. Otherwise the fallback is the fixed
// Gothic for a fixed pitch or modern family, and the proportional one for anything else. An
// unknown name becomes a two-family list such as "Foo,IPAPGothic".
std::string FamilyFor(const LOGFONT& lf) {
  const char* name = lf.lfFaceName;
  for (const FaceRule& r : kFaces)
    if (strcasecmp(name, r.windowsName) == 0) return r.family;
  bool fixed = (lf.lfPitchAndFamily & 3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN;
  const char* fallback = fixed ? "IPAGothic" : "IPAPGothic";
  if (!*name) return fallback;
  // An unknown face: fontconfig finds it when installed, else the Gothic.
  return std::string(name) + "," + fallback;
}

// Rounds Pango units to pixels. With PANGO_SCALE 1024, 1536 becomes (1536 + 512) / 1024 = 2.
int Px(int pangoUnits) { return (pangoUnits + PANGO_SCALE / 2) / PANGO_SCALE; }

// What the font's name and flags tell, alike for real and approximate faces.
void SetFaceTraits(const LOGFONT& lf, const std::string& family, TEXTMETRIC& tm) {
  tm.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = lf.lfItalic ? 255 : 0;
  tm.tmUnderlined = lf.lfUnderline ? 255 : 0;
  tm.tmStruckOut = lf.lfStrikeOut ? 255 : 0;
  // A starts-with test on the family list: only lists headed by IPAGothic or Liberation Mono count
  // as fixed, and IPAPGothic does not match.
  bool fixed = family.rfind("IPAGothic", 0) == 0 || family.rfind("Liberation Mono", 0) == 0;
  // TMPF_FIXED_PITCH set means a variable pitch, as Windows has it.
  tm.tmPitchAndFamily = static_cast<BYTE>((lf.lfPitchAndFamily & 0xF0) | TMPF_TRUETYPE | TMPF_VECTOR |
                                          (fixed ? 0 : TMPF_FIXED_PITCH));
  // A zero charset is reported as SHIFTJIS_CHARSET.
  tm.tmCharSet = lf.lfCharSet ? lf.lfCharSet : SHIFTJIS_CHARSET;
}

// Builds a Pango description from the LOGFONT and sizes it. It then loads the font once to read
// the ascent, descent and line positions, and measures the average and maximum widths through the
// layout cache.
FontFace* MakeFace(Engine& e, const LOGFONT& lf) {
  auto* f = new FontFace;
  f->desc = pango_font_description_new();
  std::string family = FamilyFor(lf);
  pango_font_description_set_family(f->desc, family.c_str());
  LONG weight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
  // LOGFONT and Pango weights share the 100 to 1000 scale, so the value passes through clamped.
  pango_font_description_set_weight(f->desc, static_cast<PangoWeight>(std::clamp<LONG>(weight, 100, 1000)));
  pango_font_description_set_style(f->desc, lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  f->underline = lf.lfUnderline != 0;
  f->strikeout = lf.lfStrikeOut != 0;

  // A negative height is the em size, a positive one the cell height
  // (ascent + descent), as Windows maps them; 0 is the default size.
  int em = lf.lfHeight < 0 ? -lf.lfHeight : 12;
  if (lf.lfHeight > 0) {
    // A positive height is solved for by loading the face at 100 pixels and scaling. If its cell
    // there is 120 pixels, a height of 16 gives em = round(1600 / 120) = 13.
    pango_font_description_set_absolute_size(f->desc, 100.0 * PANGO_SCALE);
    PangoFont* probe = pango_font_map_load_font(e.map, e.ctx, f->desc);
    PangoFontMetrics* pm = probe ? pango_font_get_metrics(probe, e.lang) : nullptr;
    double cell = pm ? (pango_font_metrics_get_ascent(pm) + pango_font_metrics_get_descent(pm)) /
                           static_cast<double>(PANGO_SCALE)
                     : 100.0;
    if (pm) pango_font_metrics_unref(pm);
    if (probe) g_object_unref(probe);
    em = std::max(1, static_cast<int>(std::lround(lf.lfHeight * 100.0 / cell)));
  }
  em = std::clamp(em, 1, 2048);
  pango_font_description_set_absolute_size(f->desc, static_cast<double>(em) * PANGO_SCALE);

  PangoFont* font = pango_font_map_load_font(e.map, e.ctx, f->desc);
  PangoFontMetrics* m = font ? pango_font_get_metrics(font, e.lang) : nullptr;
  TEXTMETRIC& tm = f->tm;
  if (m) {
    tm.tmAscent = Px(pango_font_metrics_get_ascent(m));
    tm.tmDescent = Px(pango_font_metrics_get_descent(m));
    f->underlinePos = std::max(1, Px(-pango_font_metrics_get_underline_position(m)));
    f->lineThickness = std::max(1, Px(pango_font_metrics_get_underline_thickness(m)));
    f->strikePos = std::max(1, Px(pango_font_metrics_get_strikethrough_position(m)));
    pango_font_metrics_unref(m);
  } else {
    // Without metrics, the ascent is 7/8 of the em: em 16 gives ascent 14 and descent 2.
    tm.tmAscent = em * 7 / 8;
    tm.tmDescent = em - tm.tmAscent;
  }
  if (font) g_object_unref(font);
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  // Internal leading is the amount by which the cell exceeds the em, never negative.
  tm.tmInternalLeading = std::max(0, static_cast<int>(tm.tmHeight) - em);
  tm.tmExternalLeading = 0;
  // The average width as dialog base units take it: the mean of the 52 letters.
  auto width = [&](const char* s) {
    PangoRectangle logical;
    pango_layout_get_pixel_extents(e.Layout(f, s), nullptr, &logical);
    return logical.width;
  };
  // Adding 26 before dividing by 52 rounds to nearest, so a total of 390 pixels, 7.5 on average,
  // gives 8.
  tm.tmAveCharWidth = (width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") + 26) / 52;
  // The maximum is the widest of a Latin W, a full-width W and a kanji, and is never below the
  // average.
  tm.tmMaxCharWidth = std::max({width("W"), width("Ｗ"), width("漢"), static_cast<int>(tm.tmAveCharWidth)});
  SetFaceTraits(lf, family, tm);
  return f;
}

// A character of the Japanese faces that takes a full cell: CJK, kana and
// full-width forms (the half-width katakana and forms excepted).
bool FullWidth(char32_t c) {
  if (c >= 0x1100 && c <= 0x115F) return true;
  // Below U+2E80, only U+1100 to U+115F counts. From U+2E80 up, everything counts except U+FF61 to
  // U+FFDC and U+FFE8 to U+FFEE.
  if (c < 0x2E80) return false;
  return !(c >= 0xFF61 && c <= 0xFFDC) && !(c >= 0xFFE8 && c <= 0xFFEE);
}

// The mapped faces set the em square in the requested height, a cell about
// one pixel taller and Latin letters of 7/12 of the em on average, so that
// dialogs come out the size they have with the faces themselves; every
// half-width character takes that width and a full-width one twice it.
FontFace* ApproximateFace(const LOGFONT& lf) {
  // For lfHeight -12: em 12, half width 7, height 13, descent 2, ascent 11, internal leading 1.
  auto* f = new FontFace;
  f->approximate = true;
  f->underline = lf.lfUnderline != 0;
  f->strikeout = lf.lfStrikeOut != 0;
  // A negative height is the em, a positive one the cell, as for real faces.
  const int asked = std::clamp<int>(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight > 0 ? lf.lfHeight : 12, 1, 2048);
  // A positive height is the cell, so the em is slightly smaller: for 16, em = 16 - 1 - 0 = 15.
  const int em = lf.lfHeight > 0 ? std::max(1, asked - 1 - asked / 20) : asked;
  // Rounds up: em 12 gives (84 + 6) / 12 = 7, and em 15 gives 111 / 12 = 9.
  f->halfWidth = std::max(1, (em * 7 + 6) / 12);
  TEXTMETRIC& tm = f->tm;
  tm.tmHeight = lf.lfHeight > 0 ? asked : em + 1 + em / 20;
  // The descent is about an eighth of the cell, rounded, and at least 1: a height of 13 gives 17 /
  // 8 = 2.
  tm.tmDescent = std::max(1, (static_cast<int>(tm.tmHeight) + 4) / 8);
  tm.tmAscent = tm.tmHeight - tm.tmDescent;
  tm.tmInternalLeading = tm.tmHeight - em;
  tm.tmExternalLeading = 0;
  tm.tmAveCharWidth = f->halfWidth;
  tm.tmMaxCharWidth = 2 * f->halfWidth;
  SetFaceTraits(lf, FamilyFor(lf), tm);
  return f;
}

// Decodes one character at byte at and stores its byte length. A byte that does not decode counts
// as one byte.
int ApproximateWidth(const FontFace* face, std::string_view s, size_t at, size_t* len) {
  char32_t c = '?';
  *len = Utf8SeqLen(reinterpret_cast<const unsigned char*>(s.data() + at), s.size() - at, &c);
  if (!*len) *len = 1;
  return FullWidth(c) ? 2 * face->halfWidth : face->halfWidth;
}

// The cache key is the LOGFONT's raw bytes with everything after the face name's terminator
// zeroed. Names that differ only past their end therefore share a face.
FontFace* FaceFor(const LOGFONT& lf) {
  LOGFONT key = lf;
  size_t n = strnlen(key.lfFaceName, LF_FACESIZE);
  std::memset(key.lfFaceName + n, 0, LF_FACESIZE - n);
  std::string bytes(reinterpret_cast<const char*>(&key), sizeof(key));
  // With no screen, faces come from the approximate set, built by rule and never through Pango.
  if (NoScreen()) {
    // Kept apart from the real faces: a picture taken later measures anew.
    static auto* approximate = new std::map<std::string, FontFace*>;
    auto it = approximate->find(bytes);
    if (it != approximate->end()) return it->second;
    FontFace* f = ApproximateFace(key);
    approximate->emplace(bytes, f);
    return f;
  }
  Engine& e = TheEngine();
  auto it = e.faces.find(bytes);
  if (it != e.faces.end()) return it->second;
  FontFace* f = MakeFace(e, key);
  e.faces.emplace(bytes, f);
  return f;
}

// Mixes color over d with coverage a out of 255, rounding to nearest. For a = 128 and a channel of
// 255 over 0, the result is (32640 + 127) / 255 = 128. Only the bits in keepMask change, and full
// coverage copies the color.
void Blend(uint32_t& d, uint32_t color, unsigned a, uint32_t keepMask) {
  if (a == 255) {
    d = (color & keepMask) | (d & ~keepMask);
    return;
  }
  unsigned na = 255 - a;
  uint32_t r = (((color >> 16) & 0xFF) * a + ((d >> 16) & 0xFF) * na + 127) / 255;
  uint32_t g = (((color >> 8) & 0xFF) * a + ((d >> 8) & 0xFF) * na + 127) / 255;
  uint32_t b = ((color & 0xFF) * a + (d & 0xFF) * na + 127) / 255;
  d = (((r << 16) | (g << 8) | b) & keepMask) | (d & ~keepMask);
}

}  // namespace

Font::~Font() {}

// TextLock holds g_lock for its lifetime. Every text call below takes one before it reaches a face
// or a layout.
TextLock::TextLock() { g_lock.lock(); }
TextLock::~TextLock() { g_lock.unlock(); }

// With no font selected, the stock SYSTEM_FONT's LOGFONT picks the face.
FontFace* FaceOf(const DC* dc) {
  const Font* f = dc->st.font.get();
  if (!f) {
    KRef<GdiObject> sys = Stock(SYSTEM_FONT);
    return FaceFor(static_cast<Font*>(sys.get())->lf);
  }
  return FaceFor(f->lf);
}

const TEXTMETRIC& FaceMetrics(const FontFace* face) { return face->tm; }

// The width of the layout's logical extents in pixels. Approximate faces add up per-character
// widths instead and make no Pango call.
int TextWidth(FontFace* face, std::string_view s) {
  if (s.empty()) return 0;
  if (face->approximate) {
    int width = 0;
    for (size_t i = 0, n; i < s.size(); i += n) width += ApproximateWidth(face, s, i, &n);
    return width;
  }
  PangoRectangle logical;
  pango_layout_get_pixel_extents(TheEngine().Layout(face, s), nullptr, &logical);
  return logical.width;
}

// Fills xs with the x at which each byte's character starts, plus the total width at xs[size]. For
// an approximate face with half width 7, "aあb" gives 0, 7, 7, 7, 21, then 28.
void CharPositions(FontFace* face, std::string_view s, std::vector<int>& xs) {
  xs.assign(s.size() + 1, 0);
  if (s.empty()) return;
  if (face->approximate) {
    int x = 0;
    for (size_t i = 0, n; i < s.size(); i += n) {
      const int w = ApproximateWidth(face, s, i, &n);
      for (size_t k = i; k < i + n && k < s.size(); ++k) xs[k] = x;
      x += w;
    }
    xs[s.size()] = x;
    return;
  }
  PangoLayout* l = TheEngine().Layout(face, s);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(l, nullptr, &logical);
  // known marks the bytes that start a cluster; the rest are filled in afterwards.
  std::vector<bool> known(s.size() + 1, false);
  PangoLayoutIter* it = pango_layout_get_iter(l);
  do {
    int idx = pango_layout_iter_get_index(it);
    PangoRectangle cl;
    pango_layout_iter_get_cluster_extents(it, nullptr, &cl);
    if (idx >= 0 && static_cast<size_t>(idx) < s.size() && !known[idx]) {
      // Takes the cluster's left edge whichever way its width runs; only the first cluster seen at
      // a byte index is used.
      xs[idx] = Px(std::min(cl.x, cl.x + cl.width));
      known[idx] = true;
    }
  } while (pango_layout_iter_next_cluster(it));
  pango_layout_iter_free(it);
  xs[s.size()] = logical.width;
  known[s.size()] = true;
  // Bytes inside a cluster take the cluster's start.
  for (size_t i = 1; i < s.size(); ++i)
    if (!known[i]) xs[i] = xs[i - 1];
}

// Renders one line into an 8-bit coverage mask the size of the visible ink, then blends it into
// the canvas through each clip rectangle. top is the cell top, and the layout is placed so that
// its baseline falls tmAscent below it.
void DrawRun(Canvas& cv, FontFace* face, std::string_view s, int x, int top, uint32_t color, const RECT* clip) {
  // An approximate face has no glyphs; it only exists where nobody looks.
  if (s.empty() || cv.clip.Empty() || face->approximate) return;
  PangoLayout* l = TheEngine().Layout(face, s);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(l, &ink, &logical);
  int baseline = top + face->tm.tmAscent;
  int layoutBaseline = Px(pango_layout_get_baseline(l));
  int ox = x, oy = baseline - layoutBaseline;  // where the layout's top-left goes
  RECT area{ox + ink.x, oy + ink.y, ox + ink.x + ink.width, oy + ink.y + ink.height};
  // Decorations widen the area to the whole advance and extend it down past the underline.
  if (face->underline || face->strikeout) {
    area.left = std::min<LONG>(area.left, x);
    area.right = std::max<LONG>(area.right, x + logical.width);
    area.bottom = std::max<LONG>(area.bottom, baseline + face->underlinePos + face->lineThickness);
  }
  RECT box = cv.clip.Box();
  // Nothing is drawn when the optional clip or the canvas clip leaves no overlap.
  if (clip && !IntersectRect(&box, &box, clip)) return;
  if (!IntersectRect(&area, &area, &box)) return;
  int w = area.right - area.left, h = area.bottom - area.top;
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* cr = cairo_create(mask);
  // Mask coordinates are target coordinates shifted by the area's top-left corner.
  cairo_translate(cr, -area.left, -area.top);
  cairo_move_to(cr, ox, baseline);
  pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(l, 0));
  // Font underline and strike-out lines, over the run's advance.
  if (face->underline) cairo_rectangle(cr, x, baseline + face->underlinePos, logical.width, face->lineThickness);
  if (face->strikeout) cairo_rectangle(cr, x, baseline - face->strikePos, logical.width, face->lineThickness);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(mask);
  const unsigned char* data = cairo_image_surface_get_data(mask);
  int stride = cairo_image_surface_get_stride(mask);
  for (const RECT& c : cv.clip.rects) {
    RECT r;
    if (!IntersectRect(&r, &area, &c)) continue;
    for (int y = r.top; y < r.bottom; ++y) {
      // m is offset by -area.left so that it can be indexed with target x directly.
      const unsigned char* m = data + static_cast<size_t>(y - area.top) * stride - area.left;
      uint32_t* row = cv.view.Row(y);
      for (int px = r.left; px < r.right; ++px) {
        unsigned a = m[px];
        if (!a) continue;
        // A monochrome target takes the pixels at least half covered.
        if (cv.mono) {
          if (a >= 128) row[px] = color;
        } else {
          Blend(row[px], color, a, cv.keepMask);
        }
      }
    }
  }
  cairo_surface_destroy(mask);
}

std::string ValidUtf8(const char* s, size_t len) {
  std::string out(s, len);
  // Invalid bytes become '?' one for one, so byte offsets stay the caller's.
  auto p = reinterpret_cast<const unsigned char*>(out.data());
  for (size_t at = 0; at < out.size();) {
    size_t n = Utf8SeqLen(p + at, out.size() - at);
    if (n && out[at] != '\0') {
      at += n;
      continue;
    }
    // A NUL becomes a space and any other undecodable byte a '?', so "a\0b" turns into "a b".
    out[at] = out[at] == '\0' ? ' ' : '?';
    ++at;
  }
  return out;
}

// A byte that does not decode advances by one, so loops over the text always make progress.
size_t CharLength(std::string_view s, size_t at) {
  size_t n = Utf8SeqLen(reinterpret_cast<const unsigned char*>(s.data() + at), s.size() - at);
  return n ? n : 1;
}

size_t CharCount(std::string_view s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); i += CharLength(s, i)) ++count;
  return count;
}

}  // namespace bfwin::gdi

using namespace bfwin;
using namespace bfwin::gdi;

namespace {

// A negative count means a NUL-terminated string.
size_t Length(LPCSTR s, int c) { return c < 0 ? strlen(s) : static_cast<size_t>(c); }

}  // namespace

// Works in a fixed order: the ETO_OPAQUE fill, alignment, the current-position update, the OPAQUE
// background cell, then the glyphs. The text passes through ValidUtf8 first, so byte counts stay
// the caller's.
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString, UINT c,
                const INT* lpDx) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  std::string text = lpString ? ValidUtf8(lpString, c) : std::string();
  Canvas cv(dc.get());
  const DCState& st = dc->st;
  // With TA_UPDATECP, the given point is ignored and drawing starts at the current position.
  if (st.textAlign & TA_UPDATECP) {
    x = st.cur.x;
    y = st.cur.y;
  }
  if ((options & ETO_OPAQUE) && lprect) FillSolid(cv, cv.ToTarget(*lprect), cv.Pixel(st.bkColor));
  TextLock lock;
  FontFace* face = FaceOf(dc.get());
  const TEXTMETRIC& tm = face->tm;
  int width = TextWidth(face, text) + st.charExtra * static_cast<int>(CharCount(text));
  int left = x;
  // TA_CENTER includes the TA_RIGHT bit, so masking with it yields left, right or center. With x
  // 100 and width 40, right gives left 60 and center gives left 80.
  switch (st.textAlign & TA_CENTER) {
    case TA_RIGHT: left = x - width; break;
    case TA_CENTER: left = x - width / 2; break;
    default: break;
  }
  int top = y;
  // TA_BASELINE includes the TA_BOTTOM bit, so it is tested first.
  if ((st.textAlign & TA_BASELINE) == TA_BASELINE) top = y - tm.tmAscent;
  else if (st.textAlign & TA_BOTTOM) top = y - tm.tmHeight;
  if (st.textAlign & TA_UPDATECP) {
    // The new current x is left for right-aligned text, x for centered text, and left + width
    // otherwise. Only x moves.
    int nx = (st.textAlign & TA_CENTER) == TA_RIGHT ? left : (st.textAlign & TA_CENTER) == TA_CENTER ? x : left + width;
    dc->st.cur.x = nx;
  }
  RECT clipT;
  const RECT* clip = nullptr;
  if ((options & ETO_CLIPPED) && lprect) {
    clipT = cv.ToTarget(*lprect);
    clip = &clipT;
  }
  // tx and ty are target coordinates, offset by the canvas's dx and dy.
  int tx = left + cv.dx, ty = top + cv.dy;
  // The cell fill is skipped when ETO_OPAQUE has already painted the rectangle.
  if (st.bkMode == OPAQUE && !(options & ETO_OPAQUE)) {
    RECT cell{tx, ty, tx + width, ty + tm.tmHeight};
    if (!clip || IntersectRect(&cell, &cell, clip)) FillSolid(cv, cell, cv.Pixel(st.bkColor));
  }
  uint32_t color = cv.Pixel(st.textColor);
  // Per-character drawing: lpDx is read once per character, with k counting characters, not bytes.
  // Without lpDx, each advance is the character's width plus charExtra.
  if (lpDx || st.charExtra) {
    // Caller-given advances: each character at its own place.
    int pos = tx;
    size_t i = 0, k = 0;
    while (i < text.size()) {
      size_t n = CharLength(text, i);
      std::string_view ch(text.data() + i, n);
      DrawRun(cv, face, ch, pos, ty, color, clip);
      pos += lpDx ? lpDx[k] : TextWidth(face, ch) + st.charExtra;
      i += n;
      ++k;
    }
    return TRUE;
  }
  DrawRun(cv, face, text, tx, ty, color, clip);
  return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpString, int c) {
  // A negative count is refused before the cast to UINT.
  if (c < 0) return FALSE;
  return ExtTextOut(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
  auto dc = LookupDC(hdc);
  if (!dc || !psizl || c < 0 || (!lpString && c > 0)) return FALSE;
  std::string text = c ? ValidUtf8(lpString, Length(lpString, c)) : std::string();
  TextLock lock;
  FontFace* face = FaceOf(dc.get());
  // charExtra is added once per character, so 3 characters with charExtra 2 are 6 pixels wider.
  psizl->cx = TextWidth(face, text) + dc->st.charExtra * static_cast<int>(CharCount(text));
  psizl->cy = face->tm.tmHeight;
  return TRUE;
}

// Extents per byte: the bytes of one character share its extent.
BOOL GetTextExtentExPoint(HDC hdc, LPCSTR lpszString, int cchString, int nMaxExtent, LPINT lpnFit, LPINT lpnDx,
                          LPSIZE lpSize) {
  auto dc = LookupDC(hdc);
  if (!dc || cchString < 0 || (!lpszString && cchString > 0)) return FALSE;
  std::string text = cchString ? ValidUtf8(lpszString, static_cast<size_t>(cchString)) : std::string();
  TextLock lock;
  FontFace* face = FaceOf(dc.get());
  std::vector<int> xs;
  CharPositions(face, text, xs);
  int fit = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t n = CharLength(text, i);
    int ext = xs[i + n];
    for (size_t k = i; k < i + n; ++k)
      if (lpnDx) lpnDx[k] = ext;
    // fit counts bytes up to the last character that ends within nMaxExtent. A negative nMaxExtent
    // fits everything.
    if (nMaxExtent < 0 || ext <= nMaxExtent) fit = static_cast<int>(i + n);
    i += n;
  }
  if (lpnFit) *lpnFit = fit;
  // The size is the whole string's width, however much of it fits.
  if (lpSize) *lpSize = SIZE{xs[text.size()], face->tm.tmHeight};
  return TRUE;
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC lptm) {
  auto dc = LookupDC(hdc);
  if (!dc || !lptm) return FALSE;
  TextLock lock;
  *lptm = FaceOf(dc.get())->tm;
  return TRUE;
}

int GetTextFace(HDC hdc, int c, LPSTR lpName) {
  auto dc = LookupDC(hdc);
  if (!dc) return 0;
  // Without a selected font, the name reported is "System".
  const char* name = dc->st.font ? dc->st.font->lf.lfFaceName : "System";
  int n = static_cast<int>(strlen(name));
  // With no buffer, the length plus the terminator is returned. Otherwise at most c - 1 bytes are
  // copied and terminated, and their count is returned.
  if (!lpName) return n + 1;
  if (c <= 0) return 0;
  int k = std::min(n, c - 1);
  std::memcpy(lpName, name, k);
  lpName[k] = 0;
  return k;
}
