#include "WebPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ximage.h"

namespace web {

namespace {

struct WebFont {
  HFONT hFont = NULL;
  int nHeight = 0;
};

COLORREF ColorOf(const litehtml::web_color& c) { return RGB(c.red, c.green, c.blue); }

RECT RectOf(const litehtml::position& p) { return RECT{p.x, p.y, p.x + p.width, p.y + p.height}; }

void FillBox(HDC hdc, const RECT& rc, COLORREF color) {
  HBRUSH hBrush = ::CreateSolidBrush(color);
  ::FillRect(hdc, &rc, hBrush);
  ::DeleteObject(hBrush);
}

// One dotted or dashed side of a box's border: the band it covers, along its
// length when bAcross. Dots are squares of the border's width, dashes three
// widths long. Only the marks in the clip box are drawn, however long the side.
void DrawBrokenSide(HDC hdc, const RECT& band, bool bAcross, const litehtml::border& b) {
  RECT clip;
  if (::GetClipBox(hdc, &clip) == ERROR) return;
  const long long w = b.width;
  const long long mark = b.style == litehtml::border_style_dotted ? w : 3 * w, step = mark + w;
  const long long from = bAcross ? band.left : band.top, to = bAcross ? band.right : band.bottom;
  const long long seen = bAcross ? clip.left : clip.top, seenTo = bAcross ? clip.right : clip.bottom;
  const long long first = seen > from ? from + (seen - from) / step * step : from;
  for (long long at = first; at < to && at < seenTo; at += step) {
    RECT piece = band;
    if (bAcross) {
      piece.left = static_cast<LONG>(at);
      piece.right = static_cast<LONG>(std::min(at + mark, to));
    } else {
      piece.top = static_cast<LONG>(at);
      piece.bottom = static_cast<LONG>(std::min(at + mark, to));
    }
    FillBox(hdc, piece, ColorOf(b.color));
  }
}

enum BoxSide { kTop, kRight, kBottom, kLeft };

struct PointF {
  double x, y;
};

// The convex polygon cut to the rectangle (Sutherland and Hodgman's way, one
// edge of the rectangle at a time).
std::vector<PointF> ClippedTo(const RECT& rc, std::vector<PointF> poly) {
  const double bounds[4] = {static_cast<double>(rc.left), static_cast<double>(rc.top),
                            static_cast<double>(rc.right), static_cast<double>(rc.bottom)};
  for (int edge = 0; edge < 4 && !poly.empty(); edge++) {
    const bool bX = edge % 2 == 0, bMin = edge < 2;
    auto inside = [&](const PointF& p) {
      const double v = bX ? p.x : p.y;
      return bMin ? v >= bounds[edge] : v <= bounds[edge];
    };
    std::vector<PointF> out;
    for (size_t i = 0; i < poly.size(); i++) {
      const PointF& a = poly[i];
      const PointF& b = poly[(i + 1) % poly.size()];
      if (inside(a)) out.push_back(a);
      if (inside(a) != inside(b)) {
        const double t = ((bX ? a.x : a.y) - bounds[edge]) / ((bX ? a.x : a.y) - (bX ? b.x : b.y));
        out.push_back(PointF{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
      }
    }
    poly = std::move(out);
  }
  return poly;
}

// The part of one side's band from depth from to depth to, in parts of its
// width from the outer edge (0 to parts is all of it), with its ends cut on the
// diagonal where it meets the next sides, as browsers join two sides. The band
// is cut to the clip box first, so that a side reaching far past the pane
// costs no more to fill than what shows of it.
void FillSideBand(HDC hdc, const RECT& box, const int widths[4], BoxSide side, int from, int to, int parts,
                  COLORREF color) {
  RECT clip;
  if (::GetClipBox(hdc, &clip) == ERROR || clip.left >= clip.right || clip.top >= clip.bottom) return;
  // The box's corners clockwise from the top left, and where each moves as the band deepens.
  const double outer[4][2] = {{static_cast<double>(box.left), static_cast<double>(box.top)},
                              {static_cast<double>(box.right), static_cast<double>(box.top)},
                              {static_cast<double>(box.right), static_cast<double>(box.bottom)},
                              {static_cast<double>(box.left), static_cast<double>(box.bottom)}};
  const int inward[4][2] = {{widths[kLeft], widths[kTop]},
                            {-widths[kRight], widths[kTop]},
                            {-widths[kRight], -widths[kBottom]},
                            {widths[kLeft], -widths[kBottom]}};
  // Rounded to the nearest pixel, halves away from the edge.
  auto scaled = [parts](int v, int part) {
    const double depth = static_cast<double>((std::llabs(v) * part * 2 + parts) / (2 * parts));
    return v < 0 ? -depth : depth;
  };
  auto at = [&](int corner, int part) {
    return PointF{outer[corner][0] + scaled(inward[corner][0], part),
                  outer[corner][1] + scaled(inward[corner][1], part)};
  };
  const int first = side, second = (side + 1) % 4;
  // A pixel past the clip box on each side, so that no cut edge falls where it shows.
  const RECT reach = {clip.left - 1, clip.top - 1, clip.right + 1, clip.bottom + 1};
  const std::vector<PointF> band =
      ClippedTo(reach, {at(first, from), at(second, from), at(second, to), at(first, to)});
  if (band.size() < 3) return;
  std::vector<POINT> points;
  for (const PointF& p : band)
    points.push_back(POINT{static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))});
  HBRUSH hBrush = ::CreateSolidBrush(color);
  HGDIOBJ oldBrush = ::SelectObject(hdc, hBrush);
  HGDIOBJ oldPen = ::SelectObject(hdc, ::GetStockObject(NULL_PEN));
  ::Polygon(hdc, points.data(), static_cast<int>(points.size()));
  ::SelectObject(hdc, oldPen);
  ::SelectObject(hdc, oldBrush);
  ::DeleteObject(hBrush);
}

// The shades the 3D styles are drawn in, as Firefox makes them: the border's
// own colour is the lighter and two thirds of it the darker; black, which has
// no darker shade, becomes two greys.
COLORREF ShadeOf(const litehtml::web_color& c, bool bDark) {
  if (c.red == 0 && c.green == 0 && c.blue == 0) return bDark ? RGB(77, 77, 77) : RGB(179, 179, 179);
  if (!bDark) return ColorOf(c);
  auto darker = [](int v) { return (v * 2 + 1) / 3; };
  return RGB(darker(c.red), darker(c.green), darker(c.blue));
}

// One side of a box's border. All but dotted and dashed sides are cut on the
// diagonal at the corners. A double line is two lines of a third of the width
// at its edges. An inset side is dark at the top and left and light at the
// bottom and right, as if the box were sunk into the page, an outset one the
// other way round; groove and ridge are an inset and an outset half in one
// band, a groove's outer half sunk, a ridge's raised.
void DrawSide(HDC hdc, const RECT& box, const int widths[4], BoxSide side, const litehtml::border& b) {
  const bool bTopLeft = side == kTop || side == kLeft;
  const COLORREF color = ColorOf(b.color);
  switch (b.style) {
    case litehtml::border_style_dotted:
    case litehtml::border_style_dashed: {
      RECT band = box;
      if (side == kTop) band.bottom = box.top + widths[side];
      if (side == kRight) band.left = box.right - widths[side];
      if (side == kBottom) band.top = box.bottom - widths[side];
      if (side == kLeft) band.right = box.left + widths[side];
      DrawBrokenSide(hdc, band, side == kTop || side == kBottom, b);
      return;
    }
    case litehtml::border_style_double:
      if (widths[side] < 3) break;  // no room for two lines and a gap
      FillSideBand(hdc, box, widths, side, 0, 1, 3, color);
      FillSideBand(hdc, box, widths, side, 2, 3, 3, color);
      return;
    case litehtml::border_style_inset:
      FillSideBand(hdc, box, widths, side, 0, 1, 1, ShadeOf(b.color, bTopLeft));
      return;
    case litehtml::border_style_outset:
      FillSideBand(hdc, box, widths, side, 0, 1, 1, ShadeOf(b.color, !bTopLeft));
      return;
    case litehtml::border_style_groove:
    case litehtml::border_style_ridge: {
      const bool bOuterSunk = b.style == litehtml::border_style_groove;
      FillSideBand(hdc, box, widths, side, 0, 1, 2, ShadeOf(b.color, bTopLeft == bOuterSunk));
      FillSideBand(hdc, box, widths, side, 1, 2, 2, ShadeOf(b.color, bTopLeft != bOuterSunk));
      return;
    }
    default: break;
  }
  FillSideBand(hdc, box, widths, side, 0, 1, 1, color);
}

std::string Trimmed(std::string s) {
  const char* blanks = " \t\r\n\"'";
  s.erase(0, s.find_first_not_of(blanks));
  const size_t last = s.find_last_not_of(blanks);
  s.erase(last == std::string::npos ? 0 : last + 1);
  return s;
}

// The face to ask the GDI for: the first of the page's list, the generic
// families by the Windows faces a browser there gives them.
std::string FaceFor(const char* faceList) {
  std::string first = faceList != NULL ? faceList : "";
  const size_t comma = first.find(',');
  if (comma != std::string::npos) first.erase(comma);
  first = Trimmed(first);
  static const struct {
    const char* generic;
    const char* face;
  } kGeneric[] = {{"sans-serif", "Arial"}, {"serif", "Times New Roman"}, {"monospace", "Courier New"},
                  {"cursive", "Arial"}, {"fantasy", "Arial"}};
  for (const auto& g : kGeneric)
    if (lstrcmpi(first.c_str(), g.generic) == 0) return g.face;
  if (first.empty() || first.size() >= LF_FACESIZE) return "ＭＳ Ｐゴシック";
  return first;
}

// The picture format its first bytes tell.
DWORD PictureFormatOf(const std::string& b) {
  auto starts = [&](const char* sig, size_t n) { return b.size() >= n && memcmp(b.data(), sig, n) == 0; };
  if (starts("\x89PNG\r\n\x1A\n", 8)) return CXIMAGE_FORMAT_PNG;
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return CXIMAGE_FORMAT_GIF;
  if (starts("\xFF\xD8\xFF", 3)) return CXIMAGE_FORMAT_JPG;
  if (starts("BM", 2)) return CXIMAGE_FORMAT_BMP;
  if (starts("II*\0", 4) || starts("MM\0*", 4)) return CXIMAGE_FORMAT_TIF;
  if (starts("\0\0\1\0", 4)) return CXIMAGE_FORMAT_ICO;
  return CXIMAGE_FORMAT_UNKNOWN;
}

}  // namespace

CWebPainter::CWebPainter(const std::string& pageFolder)
    : CWebPainter(pageFolder.empty() ? CPageResources() : CPageResources::ForLocalPage(pageFolder)) {}

CWebPainter::CWebPainter(CPageResources resources) : m_resources(std::move(resources)) {
  m_hdcMeasure = ::CreateCompatibleDC(NULL);
}

CWebPainter::~CWebPainter() {
  for (auto& p : m_pictures)
    if (p.second.hBitmap != NULL) ::DeleteObject(p.second.hBitmap);
  if (m_hdcMeasure != NULL) ::DeleteDC(m_hdcMeasure);
}

const CWebPainter::Picture* CWebPainter::FindPicture(const std::string& src, const char* baseurl) const {
  const auto it = m_pictures.find(m_resources.AddressOf(src, baseurl != NULL ? baseurl : ""));
  return it == m_pictures.end() || it->second.hBitmap == NULL ? NULL : &it->second;
}

int CWebPainter::SaveAndClip(HDC hdc) const {
  const int saved = ::SaveDC(hdc);
  for (const RECT& rc : m_clips) ::IntersectClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);
  return saved;
}

litehtml::uint_ptr CWebPainter::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                            litehtml::font_style italic, unsigned int decoration,
                                            litehtml::font_metrics* fm) {
  LOGFONT lf = {};
  lf.lfHeight = -std::max(1, size);
  lf.lfWeight = weight;
  lf.lfItalic = italic == litehtml::fontStyleItalic;
  lf.lfUnderline = (decoration & litehtml::font_decoration_underline) != 0;
  lf.lfStrikeOut = (decoration & litehtml::font_decoration_linethrough) != 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  const std::string face = FaceFor(faceName);
  lstrcpyn(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  auto* font = new WebFont;
  font->hFont = ::CreateFontIndirect(&lf);
  TEXTMETRIC tm = {};
  HGDIOBJ old = ::SelectObject(m_hdcMeasure, font->hFont);
  ::GetTextMetrics(m_hdcMeasure, &tm);
  ::SelectObject(m_hdcMeasure, old);
  font->nHeight = tm.tmHeight;
  if (fm != NULL) {
    fm->ascent = tm.tmAscent;
    fm->descent = tm.tmDescent;
    fm->height = tm.tmHeight;
    fm->x_height = tm.tmAscent / 2;
    fm->draw_spaces = lf.lfItalic || decoration != 0;
  }
  return reinterpret_cast<litehtml::uint_ptr>(font);
}

void CWebPainter::delete_font(litehtml::uint_ptr hFont) {
  auto* font = reinterpret_cast<WebFont*>(hFont);
  if (font == NULL) return;
  ::DeleteObject(font->hFont);
  delete font;
}

int CWebPainter::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
  auto* font = reinterpret_cast<WebFont*>(hFont);
  if (font == NULL || text == NULL) return 0;
  HGDIOBJ old = ::SelectObject(m_hdcMeasure, font->hFont);
  SIZE sz = {};
  ::GetTextExtentPoint32(m_hdcMeasure, text, lstrlen(text), &sz);
  ::SelectObject(m_hdcMeasure, old);
  return sz.cx;
}

void CWebPainter::draw_text(litehtml::uint_ptr hdcPtr, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                            litehtml::web_color color, const litehtml::position& pos) {
  auto* font = reinterpret_cast<WebFont*>(hFont);
  HDC hdc = reinterpret_cast<HDC>(hdcPtr);
  if (font == NULL || text == NULL || hdc == NULL) return;
  const int saved = SaveAndClip(hdc);
  HGDIOBJ old = ::SelectObject(hdc, font->hFont);
  ::SetBkMode(hdc, TRANSPARENT);
  ::SetTextColor(hdc, ColorOf(color));
  // The text sits on the bottom of its box, as the line's baseline puts it.
  ::TextOut(hdc, pos.x, pos.bottom() - font->nHeight, text, lstrlen(text));
  ::SelectObject(hdc, old);
  ::RestoreDC(hdc, saved);
}

int CWebPainter::pt_to_px(int pt) const { return (pt * 96 + 36) / 72; }

int CWebPainter::get_default_font_size() const { return 16; }

const litehtml::tchar_t* CWebPainter::get_default_font_name() const { return "ＭＳ Ｐゴシック"; }

void CWebPainter::draw_list_marker(litehtml::uint_ptr hdcPtr, const litehtml::list_marker& marker) {
  HDC hdc = reinterpret_cast<HDC>(hdcPtr);
  if (hdc == NULL) return;
  const int saved = SaveAndClip(hdc);
  const Picture* pic = marker.image.empty() ? NULL : FindPicture(marker.image, marker.baseurl);
  const RECT rc = RectOf(marker.pos);
  if (pic != NULL) {
    DrawPicture(hdc, *pic, rc.left, rc.top, pic->cx, pic->cy);
  } else if (marker.marker_type == litehtml::list_style_type_square) {
    FillBox(hdc, rc, ColorOf(marker.color));
  } else if (marker.marker_type == litehtml::list_style_type_disc ||
             marker.marker_type == litehtml::list_style_type_circle) {
    HPEN hPen = ::CreatePen(PS_SOLID, 1, ColorOf(marker.color));
    HBRUSH hBrush = marker.marker_type == litehtml::list_style_type_disc ? ::CreateSolidBrush(ColorOf(marker.color))
                                                                         : NULL;
    HGDIOBJ oldPen = ::SelectObject(hdc, hPen);
    HGDIOBJ oldBrush = ::SelectObject(hdc, hBrush != NULL ? static_cast<HGDIOBJ>(hBrush) : ::GetStockObject(NULL_BRUSH));
    ::Ellipse(hdc, rc.left, rc.top, rc.right, rc.bottom);
    ::SelectObject(hdc, oldBrush);
    ::SelectObject(hdc, oldPen);
    if (hBrush != NULL) ::DeleteObject(hBrush);
    ::DeleteObject(hPen);
  }
  ::RestoreDC(hdc, saved);
}

void CWebPainter::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                             bool /*redraw_on_ready*/) {
  if (src == NULL) return;
  const std::string address = m_resources.AddressOf(src, baseurl != NULL ? baseurl : "");
  if (address.empty() || m_pictures.count(address) != 0) return;
  Picture& pic = m_pictures[address];  // a picture that cannot be read is not tried again
  std::string bytes;
  if (!m_resources.ReadPicture(address, &bytes)) return;
  CxImage image;
  if (!image.Decode(reinterpret_cast<BYTE*>(&bytes[0]), static_cast<DWORD>(bytes.size()), PictureFormatOf(bytes)))
    return;
  const std::vector<DWORD>& pixels = image.Pixels();
  pic.bAlpha = std::any_of(pixels.begin(), pixels.end(), [](DWORD v) { return v >> 24 != 255; });
  if (pic.bAlpha) {
    // The page shows through: the pixels premultiplied, as AlphaBlend takes them.
    void* bits = NULL;
    pic.hBitmap = CreatePictureDib(static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()), &bits);
    if (pic.hBitmap == NULL || bits == NULL) return;
    DWORD* dst = static_cast<DWORD*>(bits);
    for (size_t i = 0; i < pixels.size(); ++i) {
      const DWORD v = pixels[i], a = v >> 24;
      auto scaled = [a](DWORD c) { return (c * a + 127) / 255; };
      dst[i] = a << 24 | scaled((v >> 16) & 0xFF) << 16 | scaled((v >> 8) & 0xFF) << 8 | scaled(v & 0xFF);
    }
  } else {
    pic.hBitmap = image.MakeBitmap();
  }
  if (pic.hBitmap == NULL) return;
  pic.cx = static_cast<int>(image.GetWidth());
  pic.cy = static_cast<int>(image.GetHeight());
}

void CWebPainter::DrawPicture(HDC hdc, const Picture& pic, int x, int y, int cx, int cy) {
  HDC hdcPic = ::CreateCompatibleDC(hdc);
  HGDIOBJ old = ::SelectObject(hdcPic, pic.hBitmap);
  if (pic.bAlpha)
    ::AlphaBlend(hdc, x, y, cx, cy, hdcPic, 0, 0, pic.cx, pic.cy, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
  else if (cx == pic.cx && cy == pic.cy)
    ::BitBlt(hdc, x, y, cx, cy, hdcPic, 0, 0, SRCCOPY);
  else
    ::StretchBlt(hdc, x, y, cx, cy, hdcPic, 0, 0, pic.cx, pic.cy, SRCCOPY);
  ::SelectObject(hdcPic, old);
  ::DeleteDC(hdcPic);
}

void CWebPainter::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                                 litehtml::size& sz) {
  const Picture* pic = src != NULL ? FindPicture(src, baseurl) : NULL;
  sz.width = pic != NULL ? pic->cx : 0;
  sz.height = pic != NULL ? pic->cy : 0;
}

void CWebPainter::draw_background(litehtml::uint_ptr hdcPtr, const litehtml::background_paint& bg) {
  HDC hdc = reinterpret_cast<HDC>(hdcPtr);
  if (hdc == NULL) return;
  const int saved = SaveAndClip(hdc);
  const RECT clip = RectOf(bg.clip_box);
  ::IntersectClipRect(hdc, clip.left, clip.top, clip.right, clip.bottom);
  if (bg.color.alpha > 0) FillBox(hdc, clip, ColorOf(bg.color));
  const Picture* pic = bg.image.empty() ? NULL : FindPicture(bg.image, bg.baseurl.c_str());
  const int cx = bg.image_size.width, cy = bg.image_size.height;
  if (pic != NULL && cx > 0 && cy > 0) {
    int x0 = bg.position_x, y0 = bg.position_y, x1 = x0 + cx, y1 = y0 + cy;
    const bool bRepeatX = bg.repeat == litehtml::background_repeat_repeat ||
                          bg.repeat == litehtml::background_repeat_repeat_x;
    const bool bRepeatY = bg.repeat == litehtml::background_repeat_repeat ||
                          bg.repeat == litehtml::background_repeat_repeat_y;
    if (bRepeatX) {
      while (x0 > clip.left) x0 -= cx;
      x1 = clip.right;
    }
    if (bRepeatY) {
      while (y0 > clip.top) y0 -= cy;
      y1 = clip.bottom;
    }
    ::SetStretchBltMode(hdc, HALFTONE);
    for (int y = y0; y < y1; y += cy)
      for (int x = x0; x < x1; x += cx) {
        if (x + cx <= clip.left || y + cy <= clip.top) continue;
        DrawPicture(hdc, *pic, x, y, cx, cy);
      }
  }
  ::RestoreDC(hdc, saved);
}

void CWebPainter::draw_borders(litehtml::uint_ptr hdcPtr, const litehtml::borders& borders,
                               const litehtml::position& pos, bool /*root*/) {
  HDC hdc = reinterpret_cast<HDC>(hdcPtr);
  if (hdc == NULL) return;
  const litehtml::border* sides[4] = {&borders.top, &borders.right, &borders.bottom, &borders.left};
  // A side with no style takes no room at the corners it shares.
  int widths[4];
  for (int i = 0; i < 4; i++)
    widths[i] = sides[i]->style == litehtml::border_style_none || sides[i]->style == litehtml::border_style_hidden
                    ? 0
                    : std::max(0, sides[i]->width);
  const RECT box = RectOf(pos);
  const int saved = SaveAndClip(hdc);
  for (int i = 0; i < 4; i++)
    if (widths[i] > 0 && sides[i]->color.alpha > 0) DrawSide(hdc, box, widths, static_cast<BoxSide>(i), *sides[i]);
  ::RestoreDC(hdc, saved);
}

void CWebPainter::set_caption(const litehtml::tchar_t* caption) { m_title = caption != NULL ? caption : ""; }

void CWebPainter::set_base_url(const litehtml::tchar_t* base_url) {
  m_baseUrl = base_url != NULL ? base_url : "";
  m_resources.SetBaseUrl(m_baseUrl);
}

// What else a page links to (icons, feeds, scripts) is not read: a preview
// shows the page, not what a browser would do with it.
void CWebPainter::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) {}

void CWebPainter::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) {
  if (url != NULL && m_onClick) m_onClick(url);
}

void CWebPainter::set_cursor(const litehtml::tchar_t* cursor) { m_cursor = cursor != NULL ? cursor : ""; }

void CWebPainter::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
  if (text.empty()) return;
  if (tt == litehtml::text_transform_uppercase) {
    ::CharUpperBuff(&text[0], static_cast<DWORD>(text.size()));
  } else if (tt == litehtml::text_transform_lowercase) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  } else if (tt == litehtml::text_transform_capitalize) {
    if (text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  }
}

void CWebPainter::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) {
  std::string base = baseurl;
  text.clear();
  if (m_resources.ImportStyleSheet(url, &base, &text)) baseurl = base;
}

void CWebPainter::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool valid_x,
                           bool valid_y) {
  RECT rc = RectOf(pos);
  // An axis the clip does not limit reaches as far as any drawing can.
  if (!valid_x) rc.left = -0x3FFFFFFF, rc.right = 0x3FFFFFFF;
  if (!valid_y) rc.top = -0x3FFFFFFF, rc.bottom = 0x3FFFFFFF;
  m_clips.push_back(rc);
}

void CWebPainter::del_clip() {
  if (!m_clips.empty()) m_clips.pop_back();
}

void CWebPainter::get_client_rect(litehtml::position& client) const {
  client = litehtml::position(0, 0, m_cxClient, m_cyClient);
}

std::shared_ptr<litehtml::element> CWebPainter::create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                               const std::shared_ptr<litehtml::document>&) {
  return nullptr;
}

void CWebPainter::get_media_features(litehtml::media_features& media) const {
  media.type = litehtml::media_type_screen;
  media.width = m_cxClient;
  media.height = m_cyClient;
  media.device_width = ::GetSystemMetrics(SM_CXSCREEN);
  media.device_height = ::GetSystemMetrics(SM_CYSCREEN);
  media.color = 8;
  media.color_index = 0;
  media.monochrome = 0;
  media.resolution = 96;
}

void CWebPainter::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
  language = "ja";
  culture = "JP";
}

}  // namespace web
