// DrawText: lines, word wrapping, alignment, ellipses, tabs and '&'
// mnemonics over the text engine.
#include <algorithm>
#include <cstring>

#include "textengine.h"
#include "utf8seq.h"

namespace bfwin::gdi {

namespace {

struct Line {
  std::string text;
  int width = 0;
  int underline = -1;  // byte offset of the mnemonic character in `text`, or -1
};

// Windows breaks Japanese text between any two characters.
bool IsCjk(const std::string& s, size_t i) {
  char32_t c = 0;
  Utf8SeqLen(reinterpret_cast<const unsigned char*>(s.data() + i), s.size() - i, &c);
  return c >= 0x2E80;
}

// Removes the '&' marks: "&&" is one '&', "&x" underlines x (the last one
// counts). Returns the text and the underlined byte offset (or -1).
std::string StripPrefixes(const std::string& in, int* underline) {
  std::string out;
  *underline = -1;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '&' && i + 1 < in.size()) {
      ++i;
      if (in[i] != '&') *underline = static_cast<int>(out.size());
    } else if (in[i] == '&') {
      continue;  // a lone '&' at the end shows nothing
    }
    out += in[i];
  }
  return out;
}

std::string ExpandTabs(const std::string& in, FontFace* face, int tabWidth) {
  // Tabs become spaces up to the next stop; measured in spaces of the font.
  std::string out;
  int space = std::max(1, TextWidth(face, " "));
  int x = 0;
  size_t lineStart = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\t') {
      x = TextWidth(face, std::string_view(out).substr(lineStart));
      int next = (x / tabWidth + 1) * tabWidth;
      int n = std::max(1, (next - x + space - 1) / space);
      out.append(static_cast<size_t>(n), ' ');
      continue;
    }
    if (in[i] == '\n' || in[i] == '\r') lineStart = out.size() + 1;
    out += in[i];
  }
  return out;
}

// Splits a paragraph into lines no wider than maxWidth, at spaces and
// between Japanese characters; a word wider than the line is cut between
// characters. `offset` is the paragraph's place in the whole text, for the
// mnemonic.
void WrapParagraph(FontFace* face, const std::string& p, int maxWidth, int offset, int underline,
                   std::vector<Line>& lines) {
  std::vector<int> xs;
  CharPositions(face, p, xs);
  size_t start = 0;
  do {
    size_t lastBreak = std::string::npos;  // end of the longest fitting line found at a break
    size_t lastFit = start;                 // end of the longest fitting run of characters
    size_t i = start;
    while (i < p.size()) {
      size_t n = CharLength(p, i);
      int w = xs[i + n] - xs[start];
      if (p[i] == ' ') {
        lastBreak = i;  // the spaces at the break are dropped
      } else {
        if (w > maxWidth && i > start) break;
        if (IsCjk(p, i) && i > start) lastBreak = i;
        if (IsCjk(p, i) && w <= maxWidth) lastBreak = i + n;
      }
      if (w <= maxWidth || i == start) lastFit = i + n;
      i += n;
    }
    size_t end;
    if (i >= p.size()) end = p.size();
    else if (lastBreak != std::string::npos && lastBreak > start) end = lastBreak;
    else end = std::max(lastFit, start + CharLength(p, start));
    size_t trimmed = end;
    while (trimmed > start && p[trimmed - 1] == ' ') --trimmed;
    Line line;
    line.text = p.substr(start, trimmed - start);
    line.width = xs[trimmed] - xs[start];
    int u = underline - offset - static_cast<int>(start);
    if (underline >= 0 && u >= 0 && u < static_cast<int>(line.text.size())) line.underline = u;
    lines.push_back(std::move(line));
    start = end;
    while (start < p.size() && p[start] == ' ') ++start;
  } while (start < p.size());
}

// The longest start of `s` that fits with "..." after it.
std::string EndEllipsis(FontFace* face, const std::string& s, int maxWidth, const std::string& tail = "") {
  std::vector<int> xs;
  CharPositions(face, s, xs);
  int room = maxWidth - TextWidth(face, "..." + tail);
  size_t keep = 0;
  for (size_t i = 0; i < s.size(); i += CharLength(s, i)) {
    size_t n = CharLength(s, i);
    if (xs[i + n] > room) break;
    keep = i + n;
  }
  return s.substr(0, keep) + "..." + tail;
}

// Keeps the last path element whole and shortens what comes before it.
std::string PathEllipsis(FontFace* face, const std::string& s, int maxWidth, bool endToo) {
  size_t slash = s.find_last_of('\\');
  if (slash == std::string::npos) return endToo ? EndEllipsis(face, s, maxWidth) : s;
  std::string head = s.substr(0, slash), tail = s.substr(slash);
  std::string r = EndEllipsis(face, head, maxWidth, tail);
  if (endToo && TextWidth(face, r) > maxWidth) r = EndEllipsis(face, r, maxWidth);
  return r;
}

}  // namespace

}  // namespace bfwin::gdi

using namespace bfwin;
using namespace bfwin::gdi;

int DrawText(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  auto dc = LookupDC(hdc);
  if (!dc || !lprc || (!lpchText && cchText != 0)) return 0;
  size_t len = cchText < 0 ? (lpchText ? strlen(lpchText) : 0) : static_cast<size_t>(cchText);
  std::string text = len ? ValidUtf8(lpchText, len) : std::string();
  RECT rc = *lprc;
  int maxWidth = rc.right - rc.left;

  TextLock lock;
  FontFace* face = FaceOf(dc.get());
  const TEXTMETRIC& tm = FaceMetrics(face);
  int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);

  int underline = -1;
  if (!(format & DT_NOPREFIX)) text = StripPrefixes(text, &underline);
  if (format & DT_EXPANDTABS) {
    int tabChars = (format & DT_TABSTOP) ? static_cast<int>((format >> 8) & 0xFF) : 8;
    std::string expanded = ExpandTabs(text, face, std::max(1, tabChars) * std::max<int>(1, tm.tmAveCharWidth));
    if (expanded != text) underline = -1;  // offsets moved; tabbed texts carry no mnemonic in our callers
    text = expanded;
  }

  std::vector<Line> lines;
  if (format & DT_SINGLELINE) {
    // Line breaks do not break a single line; they show as nothing.
    std::string one;
    int u = underline;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' || text[i] == '\n') {
        if (underline >= 0 && static_cast<int>(i) < underline) --u;
        continue;
      }
      one += text[i];
    }
    Line l;
    l.text = one;
    l.width = TextWidth(face, one);
    l.underline = u;
    lines.push_back(std::move(l));
  } else {
    size_t start = 0;
    while (true) {
      size_t brk = text.find_first_of("\r\n", start);
      std::string para = text.substr(start, brk == std::string::npos ? std::string::npos : brk - start);
      if ((format & DT_WORDBREAK) && !para.empty()) {
        WrapParagraph(face, para, maxWidth, static_cast<int>(start), underline, lines);
      } else {
        Line l;
        l.text = para;
        l.width = TextWidth(face, para);
        int u = underline - static_cast<int>(start);
        if (underline >= 0 && u >= 0 && u < static_cast<int>(para.size())) l.underline = u;
        lines.push_back(std::move(l));
      }
      if (brk == std::string::npos) break;
      start = brk + ((text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n') ? 2 : 1);
    }
  }

  if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS)) {
    for (Line& l : lines) {
      if (l.width <= maxWidth) continue;
      l.text = (format & DT_PATH_ELLIPSIS) ? PathEllipsis(face, l.text, maxWidth, (format & DT_END_ELLIPSIS) != 0)
                                           : EndEllipsis(face, l.text, maxWidth);
      l.width = TextWidth(face, l.text);
      l.underline = -1;
    }
  }

  int height = lineHeight * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    int width = 0;
    for (const Line& l : lines) width = std::max(width, l.width);
    lprc->right = lprc->left + width;
    lprc->bottom = lprc->top + height;
    return height;
  }

  int top = rc.top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) top = rc.top + (rc.bottom - rc.top - lineHeight) / 2;
    else if (format & DT_BOTTOM) top = rc.bottom - lineHeight;
  }
  Canvas cv(dc.get());
  RECT clipT = cv.ToTarget(rc);
  const RECT* clip = (format & DT_NOCLIP) ? nullptr : &clipT;
  const DCState& st = dc->st;
  uint32_t color = cv.Pixel(st.textColor), bk = cv.Pixel(st.bkColor);
  int y = top;
  for (const Line& l : lines) {
    int x = rc.left;
    if (format & DT_CENTER) x = rc.left + (maxWidth - l.width) / 2;
    else if (format & DT_RIGHT) x = rc.right - l.width;
    int tx = x + cv.dx, ty = y + cv.dy;
    if (st.bkMode == OPAQUE) {
      RECT cell{tx, ty, tx + l.width, ty + lineHeight};
      if (!clip || IntersectRect(&cell, &cell, clip)) FillSolid(cv, cell, bk);
    }
    if (!(format & DT_PREFIXONLY)) DrawRun(cv, face, l.text, tx, ty, color, clip);
    if (l.underline >= 0 && !(format & DT_HIDEPREFIX)) {
      std::vector<int> xs;
      CharPositions(face, l.text, xs);
      size_t u = static_cast<size_t>(l.underline);
      size_t n = CharLength(l.text, u);
      int uy = ty + tm.tmAscent + 1;
      RECT bar{tx + xs[u], uy, tx + xs[u + n], uy + 1};
      if (!clip || IntersectRect(&bar, &bar, clip)) FillSolid(cv, bar, color);
    }
    y += lineHeight;
  }
  if (format & DT_SINGLELINE && (format & (DT_VCENTER | DT_BOTTOM))) return top - rc.top + height;
  return height;
}
