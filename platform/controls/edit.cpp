// The "Edit" control: a text buffer with a line index, the caret and the
// selection, scrolling, one level of undo, the clipboard keys and the EN_
// notifications in the order Windows sends them.
//
// The line index keeps, for every shown line, where it starts in the text
// and how many bytes it shows. A change lays out again only the paragraphs
// it touched and shifts the lines after them, so appending to a long log
// costs what the new lines cost.

#include "win/ctl_edit.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ctlguard.h"
#include "win/caret.h"
#include "win/clipboard.h"
#include "win/ctl_combobox.h"
#include "win/ctl_scrollbar.h"
#include "win/dialog.h"
#include "win/gdi.h"
#include "win/system.h"
#include "win/text.h"

namespace {

// The text limit is counted in bytes.
const size_t kDefaultLimit = 30000;  // every edit control starts with it, as on Windows
// The limits EM_LIMITTEXT sets when it is given zero: the first for a single-line edit, the second
// for a multi-line one.
const size_t kMaxLimitSingle = 0x7FFFFFFE;
const size_t kMaxLimitMulti = 0xFFFFFFFF;
// While a drag is outside the text, this timer scrolls it every 100 ms.
const UINT_PTR kDragScrollTimer = 1;
const UINT kDragScrollDelay = 100;
// The number of lines one wheel notch scrolls.
const int kWheelLines = 3;
// Pixels of margin on each side of the text. EC_USEFONTINFO also gives this value.
const int kDefaultMargin = 1;

// One shown line: its byte offset into the text and its byte length. The width in pixels is cached
// here.
struct EditLine {
  size_t start = 0;
  size_t length = 0;  // bytes shown, without the line break
  int width = -1;     // pixels; -1 until measured
};

enum class UndoKind { Typing, Erasing, Other };

// The last change, kept so that it can be taken back; taking it back makes
// the reverse change the one to undo, as on Windows.
struct EditUndo {
  bool valid = false;
  // Typing and erasing runs merge into one undo step; any other change is a step of its own.
  UndoKind kind = UndoKind::Other;
  size_t pos = 0;
  size_t inserted = 0;  // bytes the change put in at pos
  std::string removed;  // what it took out there
};

// The edit's state. The text is held as bytes and read as UTF-8. All positions are byte offsets
// into it, and the line index is kept in step with every change.
struct Edit : bfwin::ctl::GuardedState {
  DWORD style = 0;
  bool inCombo = false;
  std::string text;
  std::vector<EditLine> lines;
  // The selection runs between anchor and caret. The anchor is its fixed end and the caret its
  // moving end; when the two are equal there is no selection.
  size_t anchor = 0;
  size_t caret = 0;
  // The caret sits at the end of a wrapped line rather than at the start of
  // the next one, which is the same position in the text.
  bool caretAtLineEnd = false;
  size_t limit = kDefaultLimit;
  bool modified = false;
  UINT passwordChar = 0;
  HFONT font = nullptr;
  // Taken from the font's metrics. These values hold only until WM_CREATE sets the system font.
  int lineHeight = 16;
  int aveCharWidth = 8;
  int leftMargin = kDefaultMargin;
  int rightMargin = kDefaultMargin;
  RECT format{};  // the text area in client coordinates
  // The index of the first line shown at the top of the text area.
  size_t topLine = 0;
  int xOffset = 0;   // pixels scrolled to the left
  int wantedX = -1;  // where Up and Down aim, kept across short lines
  int wheelDelta = 0;
  EditUndo undo;
  bool focused = false;
  bool tracking = false;
  bool swallowReturn = false;
  std::vector<int> tabStops;  // pixels; empty: every 32 dialog units
  std::string typed;          // a character arriving byte by byte, so far
  // Every layout increments version, which marks the one cached line of measurements (measuredLine
  // and measured) as out of date.
  uint64_t version = 1;       // changes whenever measurements may
  size_t measuredLine = SIZE_MAX;
  uint64_t measuredVersion = 0;
  std::vector<int> measured;  // x before each byte of measuredLine
};

Edit* Edit_Get(HWND hwnd) { return bfwin::ctl::StateOf<Edit>(hwnd); }

bool Edit_IsMulti(const Edit& e) { return (e.style & ES_MULTILINE) != 0; }
// A multi-line edit wraps its lines unless it scrolls sideways, which ES_AUTOHSCROLL or a
// horizontal bar turn on.
bool Edit_Wraps(const Edit& e) { return Edit_IsMulti(e) && !(e.style & (ES_AUTOHSCROLL | WS_HSCROLL)); }
// A password character takes effect only in a single-line edit.
bool Edit_IsPassword(const Edit& e) { return !Edit_IsMulti(e) && e.passwordChar != 0; }
bool Edit_ReadOnly(const Edit& e) { return (e.style & ES_READONLY) != 0; }
size_t Edit_SelStart(const Edit& e) { return std::min(e.anchor, e.caret); }
size_t Edit_SelEnd(const Edit& e) { return std::max(e.anchor, e.caret); }

// ---------------------------------------------------------------------------
// Characters

size_t NextPos(const std::string& s, size_t i) {
  if (i >= s.size()) return s.size();
  // CharNextA steps over one whole character, however many bytes it has.
  return static_cast<size_t>(CharNextA(s.c_str() + i) - s.c_str());
}

size_t PrevPos(const std::string& s, size_t i) {
  if (i == 0) return 0;
  // The position is clamped to the end of the text before stepping back.
  return static_cast<size_t>(CharPrevA(s.c_str(), s.c_str() + std::min(i, s.size())) - s.c_str());
}

// The start of the character holding byte i.
size_t CharStart(const std::string& s, size_t i) {
  if (i >= s.size()) return s.size();
  // Walks back over up to three continuation bytes (10xxxxxx) to the byte that leads the
  // character.
  for (size_t back = 1; back <= 3 && back <= i; ++back) {
    size_t p = i - back;
    if ((static_cast<BYTE>(s[p]) & 0xC0) == 0x80) continue;
    // Example: "é" is C3 A9. For byte 1, the lead byte C3 is at 0 and its character ends at 2,
    // past 1, so the answer is 0.
    return NextPos(s, p) > i ? p : i;
  }
  return i;
}

// The longest start of `s` within `room` bytes that ends between characters.
std::string_view FitBytes(std::string_view s, size_t room) {
  if (s.size() <= room) return s;
  std::string str(s);
  // Example: "aé" (3 bytes) with room for 2 keeps only "a", since byte 2 is inside "é".
  return s.substr(0, CharStart(str, room));
}

std::string Utf8Of(UINT cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // Surrogate code points give no bytes, and neither does anything past U+10FFFF. The caller
    // then types nothing.
    if (cp >= 0xD800 && cp < 0xE000) return out;
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x110000) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

UINT CodePointAt(const std::string& s, size_t i) {
  BYTE b = static_cast<BYTE>(s[i]);
  size_t n = NextPos(s, i) - i;
  if (n == 1) return b;
  // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. For C3 A9 the result is (0x03 << 6) | 0x29 = 0xE9.
  UINT cp = b & (0xFF >> (n + 1));
  for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<BYTE>(s[i + k]) & 0x3F);
  return cp;
}

// Word classes: blanks part words; within text, Japanese scripts part from
// each other and from ASCII, so Ctrl+arrows step over a run of kana or kanji
// as Japanese Windows does.
int CharClass(const std::string& s, size_t i) {
  // Classes: 0 blanks (the ideographic space too), 1 other ASCII, 2 hiragana, 3 katakana in full
  // and half width, 4 kanji, 5 CJK punctuation, 6 full-width forms, 7 anything else.
  UINT c = CodePointAt(s, i);
  if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0x3000) return 0;
  if (c < 0x80) return 1;
  if (c >= 0x3040 && c <= 0x309F) return 2;
  if ((c >= 0x30A0 && c <= 0x30FF) || (c >= 0xFF66 && c <= 0xFF9F)) return 3;
  if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || c == 0x3005) return 4;
  if (c >= 0x3001 && c <= 0x303F) return 5;
  if (c >= 0xFF01 && c <= 0xFF5E) return 6;
  return 7;
}

// ---------------------------------------------------------------------------
// Measuring

class EditDC {
public:
  // A memory DC holding the edit's font, or the system font without one, so that text can be
  // measured outside of painting.
  explicit EditDC(const Edit& e) : m_dc(CreateCompatibleDC(nullptr)) {
    m_old = SelectObject(m_dc, e.font ? static_cast<HGDIOBJ>(e.font) : GetStockObject(SYSTEM_FONT));
  }
  ~EditDC() {
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
  }
  // A copy would select the old font back and delete the same DC twice.
  EditDC(const EditDC&) = delete;
  EditDC& operator=(const EditDC&) = delete;
  operator HDC() const { return m_dc; }

private:
  HDC m_dc;
  HGDIOBJ m_old;
};

// The mask character as UTF-8. It is drawn once for each character of the text.
std::string Edit_Mask(const Edit& e) { return Utf8Of(e.passwordChar); }

int Edit_NextTabStop(const Edit& e, int x) {
  // With no tab stop, or only one, tabs follow a fixed step, which is eight average characters
  // when none is set or the set value is not positive. Example: with a step of 64, x = 70 goes to
  // 128.
  if (e.tabStops.size() == 1 || e.tabStops.empty()) {
    int step = e.tabStops.empty() ? 8 * e.aveCharWidth : e.tabStops[0];
    if (step <= 0) step = 8 * e.aveCharWidth;
    return (x / step + 1) * step;
  }
  for (int stop : e.tabStops)
    if (stop > x) return stop;
  // Past the last of several stops, a tab is one average character wide.
  return x + e.aveCharWidth;
}

// xs[i] = the x of the boundary before byte i of [start, start+len), from 0.
void Edit_Measure(const Edit& e, HDC hdc, size_t start, size_t len, std::vector<int>& xs) {
  xs.assign(len + 1, 0);
  if (len == 0) return;
  // Each character is one mask wide. All bytes of a multi-byte character get the x after it.
  if (Edit_IsPassword(e)) {
    std::string mask = Edit_Mask(e);
    SIZE sz{};
    GetTextExtentPoint32(hdc, mask.c_str(), static_cast<int>(mask.size()), &sz);
    int x = 0;
    for (size_t i = 0; i < len;) {
      size_t next = NextPos(e.text, start + i) - start;
      x += sz.cx;
      for (size_t k = i + 1; k <= next && k <= len; ++k) xs[k] = x;
      i = next;
    }
    return;
  }
  const char* s = e.text.c_str() + start;
  std::vector<int> dx;
  int x = 0;
  size_t i = 0;
  while (i < len) {
    // Tabs are expanded only in a multi-line edit. A single-line edit measures them as the font's
    // glyphs.
    const void* tab = Edit_IsMulti(e) ? memchr(s + i, '\t', len - i) : nullptr;
    size_t end = tab ? static_cast<size_t>(static_cast<const char*>(tab) - s) : len;
    if (end > i) {
      dx.resize(end - i);
      // Partial extents: dx[k] is the width of the run's first k+1 bytes, so xs follows the text
      // byte by byte.
      GetTextExtentExPoint(hdc, s + i, static_cast<int>(end - i), -1, nullptr, dx.data(), nullptr);
      for (size_t k = 0; k < end - i; ++k) xs[i + k + 1] = x + dx[k];
      x += dx[end - i - 1];
    }
    if (end < len) {
      // Example: "ab\tc" with 7-pixel letters and a 64-pixel step gives xs 0, 7, 14, 64, 71.
      x = Edit_NextTabStop(e, x);
      xs[end + 1] = x;
      ++end;
    }
    i = end;
  }
}

const std::vector<int>& Edit_LineXs(Edit& e, size_t line) {
  // Only one line is cached and its vector is reused, so the reference returned holds only until a
  // different line is measured.
  if (e.measuredLine != line || e.measuredVersion != e.version) {
    EditDC dc(e);
    Edit_Measure(e, dc, e.lines[line].start, e.lines[line].length, e.measured);
    e.measuredLine = line;
    e.measuredVersion = e.version;
    // Measuring a line also fills its cached width, which is the x after its last byte.
    e.lines[line].width = e.measured.back();
  }
  return e.measured;
}

int Edit_LineWidth(Edit& e, size_t line) {
  if (e.lines[line].width < 0) Edit_LineXs(e, line);
  return e.lines[line].width;
}

// At least 1 pixel, so that divisions and scroll ranges stay positive.
int Edit_FormatWidth(const Edit& e) { return std::max<int>(1, e.format.right - e.format.left); }

// At least one line, even when the text area is shorter than a line.
int Edit_VisibleLines(const Edit& e) {
  if (!Edit_IsMulti(e)) return 1;
  return std::max<int>(1, (e.format.bottom - e.format.top) / e.lineHeight);
}

// ---------------------------------------------------------------------------
// The line index

// Breaks [p, end) of one paragraph into shown lines: after the last blank
// that fits, between Japanese characters, or inside a word too long for
// the line. Blanks at a break stay on the line they end.
void Edit_WrapParagraph(Edit& e, HDC hdc, size_t p, size_t end, std::vector<EditLine>& out) {
  // A paragraph that does not wrap, or is empty, is one line. Its width is measured when first
  // needed.
  if (!Edit_Wraps(e) || end == p) {
    out.push_back({p, end - p, -1});
    return;
  }
  std::vector<int> xs;
  Edit_Measure(e, hdc, p, end - p, xs);
  const int width = Edit_FormatWidth(e);
  const std::string& s = e.text;
  size_t start = p;
  while (start < end) {
    size_t fit = start;
    // The fit grows for as long as the next character boundary still lies within the width,
    // measured from the line's start.
    for (size_t next = NextPos(s, fit); next <= end && xs[next - p] - xs[start - p] <= width; next = NextPos(s, next)) {
      fit = next;
      if (next == end) break;
    }
    if (fit == end) {
      out.push_back({start, end - start, xs[end - p] - xs[start - p]});
      return;
    }
    if (fit == start) fit = NextPos(s, start);  // at least one character a line
    size_t brk = fit;
    // When the first character that does not fit is not a blank, the break moves back to the last
    // place after a blank, or to a boundary beside a non-ASCII byte.
    if (s[fit] != ' ' && s[fit] != '\t') {
      for (size_t b = fit; b > start; b = PrevPos(s, b)) {
        size_t before = PrevPos(s, b);
        BYTE cb = static_cast<BYTE>(s[before]);
        if (cb == ' ' || cb == '\t' || cb >= 0x80 || static_cast<BYTE>(s[b]) >= 0x80) {
          brk = b;
          break;
        }
      }
    }
    while (brk < end && (s[brk] == ' ' || s[brk] == '\t')) ++brk;
    // The width counts only up to the fitting part, so trailing blanks beyond the edge add
    // nothing. Example: at 10 pixels a letter, a 50-pixel area and "aaa bbbb" break into "aaa "
    // (40 pixels) and "bbbb".
    out.push_back({start, brk - start, xs[std::min(fit, brk) - p] - xs[start - p]});
    start = brk;
  }
  // The text ended exactly at a wrap: no empty line follows a soft break.
}

// Lays out [from, to): `from` starts a paragraph and `to` is either the
// start of a paragraph left as it was or the end of the text.
void Edit_LayoutParagraphs(Edit& e, size_t from, size_t to, std::vector<EditLine>& out) {
  EditDC dc(e);
  if (!Edit_IsMulti(e)) {
    // A single-line edit is one line holding the whole text, break bytes included.
    out.push_back({0, e.text.size(), -1});
    return;
  }
  size_t p = from;
  for (;;) {
    size_t nl = e.text.find('\n', p);
    bool last = nl == std::string::npos || nl >= to;
    // A "\r" before the "\n" is not shown: "ab\r\ncd" gives lines of length 2 starting at 0 and at
    // 4.
    size_t shown = last ? to : (nl > p && e.text[nl - 1] == '\r' ? nl - 1 : nl);
    Edit_WrapParagraph(e, dc, p, shown, out);
    if (last) return;
    p = nl + 1;
    // Layout stops at `to` when that begins a paragraph that is kept. At the end of the text the
    // loop runs once more, so text ending in a line break gets an empty last line.
    if (p == to && to < e.text.size()) return;
  }
}

void Edit_LayoutAll(Edit& e) {
  e.lines.clear();
  Edit_LayoutParagraphs(e, 0, e.text.size(), e.lines);
  // The new version makes the cached line measurements out of date.
  ++e.version;
}

bool Edit_SoftBreakAfter(const Edit& e, size_t line) {
  // A soft break: the next line starts exactly where this one ends, with no break bytes between
  // them. Empty lines never count as one.
  return line + 1 < e.lines.size() && e.lines[line].start + e.lines[line].length == e.lines[line + 1].start &&
         e.lines[line].length > 0;
}

size_t Edit_LineOf(const Edit& e, size_t pos) {
  // The last line starting at or before pos. A position at a wrap belongs to the later line, and
  // caretAtLineEnd is what moves the caret back to the earlier one.
  auto it = std::upper_bound(e.lines.begin(), e.lines.end(), pos,
                             [](size_t p, const EditLine& l) { return p < l.start; });
  return it == e.lines.begin() ? 0 : static_cast<size_t>(it - e.lines.begin()) - 1;
}

size_t Edit_CaretLine(const Edit& e) {
  size_t line = Edit_LineOf(e, e.caret);
  if (e.caretAtLineEnd && line > 0 && e.lines[line].start == e.caret && Edit_SoftBreakAfter(e, line - 1)) --line;
  return line;
}

// Lays out again after [pos, pos+removed) became `inserted` bytes.
void Edit_Relayout(Edit& e, size_t pos, size_t removed, size_t inserted) {
  if (!Edit_IsMulti(e)) {
    Edit_LayoutAll(e);
    return;
  }
  // A change may rewrap anything in its paragraph, so the range widens back to the paragraph's
  // first line and forward to its last.
  size_t first = Edit_LineOf(e, pos);
  while (first > 0 && Edit_SoftBreakAfter(e, first - 1)) --first;
  size_t last = Edit_LineOf(e, pos + removed);
  while (Edit_SoftBreakAfter(e, last)) ++last;
  const ptrdiff_t delta = static_cast<ptrdiff_t>(inserted) - static_cast<ptrdiff_t>(removed);
  // oldEnd is in old offsets. When the change reaches the last line, the old end is the new text
  // size minus delta.
  size_t oldEnd = last + 1 < e.lines.size() ? e.lines[last + 1].start : e.text.size() - delta;
  std::vector<EditLine> fresh;
  // Example: lines start at 0, 6 and 12, and 2 bytes are inserted at 7. The range [6, 14) is laid
  // out again, and the next line moves to 14.
  Edit_LayoutParagraphs(e, e.lines[first].start, oldEnd + delta, fresh);
  for (size_t i = last + 1; i < e.lines.size(); ++i) e.lines[i].start += delta;
  // Lines before `first` keep their starts, because they all lie before pos.
  e.lines.erase(e.lines.begin() + first, e.lines.begin() + last + 1);
  e.lines.insert(e.lines.begin() + first, fresh.begin(), fresh.end());
  ++e.version;
}

// ---------------------------------------------------------------------------
// Geometry: the text area, scrolling, the caret

int Edit_AlignOffset(Edit& e, size_t line) {
  if (!(e.style & (ES_CENTER | ES_RIGHT))) return 0;
  int room = Edit_FormatWidth(e) - Edit_LineWidth(e, line);
  if (room <= 0) return 0;
  return (e.style & ES_RIGHT) ? room - 1 : room / 2;
}

int Edit_XOf(Edit& e, size_t line, size_t pos) {
  const std::vector<int>& xs = Edit_LineXs(e, line);
  // Positions inside a line's break bytes map to the end of the line.
  size_t off = std::min(pos - e.lines[line].start, e.lines[line].length);
  return xs[off] + Edit_AlignOffset(e, line);
}

// The character boundary of a line nearest to x (text coordinates).
size_t Edit_PosAtX(Edit& e, size_t line, int x, bool* atEnd) {
  const std::vector<int>& xs = Edit_LineXs(e, line);
  const EditLine& l = e.lines[line];
  x -= Edit_AlignOffset(e, line);
  size_t off = 0;
  while (off < l.length) {
    size_t next = NextPos(e.text, l.start + off) - l.start;
    if (next > l.length) break;
    // The answer is the nearest boundary: x stops before a character once it is left of that
    // character's midpoint. Example: with xs 0, 10, 20, x = 14 is below (10+20+1)/2 = 15, so off
    // stays 1.
    if (x < (xs[off] + xs[next] + 1) / 2) break;
    off = next;
  }
  // A click past the end of a wrapped line stays on that line.
  if (atEnd) *atEnd = off == l.length && Edit_SoftBreakAfter(e, line);
  return l.start + off;
}

void Edit_SetFormatRect(Edit& e) {
  RECT rc;
  GetClientRect(e.hwnd, &rc);
  e.format = rc;
  e.format.left += e.leftMargin;
  e.format.right -= e.rightMargin;
  // The text area stays at least one pixel wide.
  if (e.format.right <= e.format.left) e.format.right = e.format.left + 1;
  if (!Edit_IsMulti(e)) {
    int h = rc.bottom - rc.top;
    // A single line is centred vertically. Example: a 24-pixel client area with 16-pixel lines
    // gives top 4 and bottom 20.
    e.format.top = std::max(0, (h - e.lineHeight) / 2);
    e.format.bottom = e.format.top + e.lineHeight;
  }
}

int Edit_TextWidth(Edit& e) {
  int widest = 0;
  // This measures every line, which is a full pass over the text.
  for (size_t i = 0; i < e.lines.size(); ++i) widest = std::max(widest, Edit_LineWidth(e, i));
  return widest;
}

size_t Edit_MaxTopLine(const Edit& e) {
  size_t visible = static_cast<size_t>(Edit_VisibleLines(e));
  // Example: 10 lines with 4 visible allow a top line of at most 6.
  return e.lines.size() > visible ? e.lines.size() - visible : 0;
}

void Edit_UpdateScrollBars(Edit& e) {
  if (!Edit_IsMulti(e)) return;
  DWORD style = static_cast<DWORD>(GetWindowLong(e.hwnd, GWL_STYLE));
  if (style & WS_VSCROLL) {
    // The vertical bar counts in lines, with a page being the visible lines.
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0,
                  static_cast<int>(e.lines.size()) - 1, static_cast<UINT>(Edit_VisibleLines(e)),
                  static_cast<int>(e.topLine), 0};
    SetScrollInfo(e.hwnd, SB_VERT, &si, TRUE);
  }
  if ((style & WS_HSCROLL) && !Edit_Wraps(e)) {
    // The horizontal bar counts in pixels, from 0 to the widest line's width.
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, Edit_TextWidth(e),
                  static_cast<UINT>(Edit_FormatWidth(e)), e.xOffset, 0};
    SetScrollInfo(e.hwnd, SB_HORZ, &si, TRUE);
  }
}

void Edit_UpdateCaret(Edit& e) {
  // The caret exists only while the edit has the focus; WM_SETFOCUS creates it.
  if (!e.focused) return;
  size_t line = Edit_CaretLine(e);
  int x = e.format.left + Edit_XOf(e, line, e.caret) - e.xOffset;
  int y = e.format.top + (static_cast<int>(line) - static_cast<int>(e.topLine)) * e.lineHeight;
  SetCaretPos(x, y);
}

void Edit_Invalidate(Edit& e) { InvalidateRect(e.hwnd, nullptr, TRUE); }

// Scrolls so the caret shows: by whole lines, and sideways by a quarter of
// the width (a third in a single-line edit) so typing does not scroll at
// every character.
void Edit_ScrollCaret(Edit& e) {
  size_t line = Edit_CaretLine(e);
  size_t top = e.topLine;
  int xOffset = e.xOffset;
  if (Edit_IsMulti(e)) {
    size_t visible = static_cast<size_t>(Edit_VisibleLines(e));
    if (line < top) top = line;
    else if (line >= top + visible) top = line - visible + 1;
  }
  if (!Edit_Wraps(e)) {
    int fw = Edit_FormatWidth(e);
    // Example: a multi-line area 200 pixels wide jumps 50. With the caret at 230 and no offset,
    // the new offset is 230-200+50+1 = 81.
    int jump = Edit_IsMulti(e) ? fw / 4 : fw / 3;
    int x = Edit_XOf(e, line, e.caret);
    if (x < xOffset) xOffset = std::max(0, x - jump);
    else if (x >= xOffset + fw) xOffset = x - fw + jump + 1;
    // A single-line edit whose text fits never scrolls sideways.
    if (!Edit_IsMulti(e) && Edit_LineWidth(e, 0) < fw) xOffset = 0;
  }
  if (top != e.topLine || xOffset != e.xOffset) {
    e.topLine = top;
    e.xOffset = xOffset;
    Edit_Invalidate(e);
    Edit_UpdateScrollBars(e);
  }
}

// Scrolls to a line and a sideways offset (clamped); true when anything moved.
bool Edit_ScrollTo(Edit& e, ptrdiff_t top, int xOffset) {
  top = std::clamp<ptrdiff_t>(top, 0, static_cast<ptrdiff_t>(Edit_MaxTopLine(e)));
  // Wrapped text never scrolls sideways.
  if (Edit_Wraps(e)) xOffset = 0;
  xOffset = std::max(0, xOffset);
  if (static_cast<size_t>(top) == e.topLine && xOffset == e.xOffset) return false;
  e.topLine = static_cast<size_t>(top);
  e.xOffset = xOffset;
  Edit_Invalidate(e);
  Edit_UpdateScrollBars(e);
  Edit_UpdateCaret(e);
  return true;
}

// ---------------------------------------------------------------------------
// Notifications and colours

// Tells the parent; false when the window went away meanwhile.
bool Edit_Notify(Edit& e, WORD code) {
  HWND hwnd = e.hwnd;
  bfwin::ctl::NotifyParent(hwnd, code);
  // The parent may destroy the edit inside its handler. DispatchGuarded keeps the state alive
  // until the message ends, so comparing it with the window's state tells whether it is still this
  // edit.
  return IsWindow(hwnd) && Edit_Get(hwnd) == &e;
}

// Read-only and disabled edits are coloured as statics, as from Windows 2000 on.
HBRUSH Edit_Brush(Edit& e, HDC hdc) {
  bool disabled = !IsWindowEnabled(e.hwnd);
  UINT msg = (disabled || Edit_ReadOnly(e)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  HBRUSH brush = bfwin::ctl::ParentBrush(e.hwnd, msg, hdc);
  // This runs after the parent has answered, so the grey replaces any text colour the parent
  // chose.
  if (disabled) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  return brush;
}

// ---------------------------------------------------------------------------
// Changing the text

enum class UndoMode { Typing, Erasing, Record, Forget };

// Typing merges with earlier typing, and Erasing with earlier erasing. Record always starts a new
// undo step, and Forget drops the undo step entirely.
void Edit_RecordUndo(Edit& e, size_t from, const std::string& removed, size_t inserted, UndoMode mode) {
  EditUndo& u = e.undo;
  if (mode == UndoMode::Forget) {
    u = EditUndo();
    return;
  }
  // Example: typing "a" at 5 records pos 5 with 1 byte inserted. Typing "b" at 6 then makes it 2
  // bytes.
  if (mode == UndoMode::Typing && u.valid && u.kind == UndoKind::Typing && removed.empty() &&
      from == u.pos + u.inserted) {
    u.inserted += inserted;
    return;
  }
  if (mode == UndoMode::Erasing && u.valid && u.kind == UndoKind::Erasing && inserted == 0) {
    // Example: erasing "c" at 7 after "d" was erased at 8 makes the step pos 7 with "cd" removed.
    if (from + removed.size() == u.pos) {  // Backspace again
      u.pos = from;
      u.removed.insert(0, removed);
      return;
    }
    if (from == u.pos) {  // Delete again
      u.removed += removed;
      return;
    }
  }
  u.valid = true;
  u.kind = mode == UndoMode::Typing ? UndoKind::Typing : mode == UndoMode::Erasing ? UndoKind::Erasing
                                                                                    : UndoKind::Other;
  u.pos = from;
  u.inserted = inserted;
  u.removed = removed;
}

void Edit_Splice(Edit& e, size_t from, size_t to, std::string_view ins) {
  // The text changes first, because Relayout lays out the new text using the old line starts.
  e.text.replace(from, to - from, ins.data(), ins.size());
  Edit_Relayout(e, from, to - from, ins.size());
}

bool Edit_FitsWidth(Edit& e, const std::string& text) {
  EditDC dc(e);
  // A throwaway state holding only what measuring reads (the style and the password character).
  // The font comes from e's DC.
  Edit probe;
  probe.style = e.style;
  probe.passwordChar = e.passwordChar;
  probe.text = text;
  std::vector<int> xs;
  Edit_Measure(probe, dc, 0, text.size(), xs);
  return xs.back() <= Edit_FormatWidth(e);
}

// Replaces [from, to) with `ins`, within the text limit (and, for typing in
// a single-line edit that does not scroll, within its width; EN_MAXTEXT
// tells what was cut). The caret goes after the new text. No notification
// of the change itself: Edit_Changed sends those.
bool Edit_Replace(Edit& e, size_t from, size_t to, std::string_view ins, UndoMode mode, bool byUser, bool* gone) {
  *gone = false;
  size_t kept = e.text.size() - (to - from);
  // Example: with limit 10, an 8-byte text and 2 bytes selected, 6 bytes are kept, so at most 4
  // can go in.
  std::string_view fit = FitBytes(ins, e.limit > kept ? e.limit - kept : 0);
  std::string piece(fit);
  if (byUser && !Edit_IsMulti(e) && !(e.style & ES_AUTOHSCROLL)) {
    std::string after = e.text;
    after.replace(from, to - from, piece);
    // The new piece is cut one character at a time from its end until the text fits the width.
    while (!piece.empty() && !Edit_FitsWidth(e, after)) {
      size_t cut = PrevPos(piece, piece.size());
      after.erase(from + cut, piece.size() - cut);
      piece.erase(cut);
    }
  }
  // EN_MAXTEXT is sent only when something was cut. If the window went away meanwhile, nothing
  // more happens.
  if (piece.size() < ins.size() && !Edit_Notify(e, EN_MAXTEXT)) {
    *gone = true;
    return false;
  }
  // Nothing removed and nothing to insert: there is no change and no notification.
  if (from == to && piece.empty()) return false;
  // The undo step is recorded before the splice, because the removed text is read from the old
  // text.
  Edit_RecordUndo(e, from, e.text.substr(from, to - from), piece.size(), mode);
  Edit_Splice(e, from, to, piece);
  e.anchor = e.caret = from + piece.size();
  e.caretAtLineEnd = false;
  e.wantedX = -1;
  e.modified = true;
  return true;
}

// After a change: EN_UPDATE once the text is laid out, the new text on the
// screen, then EN_CHANGE, as on Windows.
void Edit_Changed(Edit& e, bool notify = true) {
  Edit_ScrollCaret(e);
  // The text may have shrunk below the line that was scrolled to.
  if (e.topLine > Edit_MaxTopLine(e)) e.topLine = Edit_MaxTopLine(e);
  Edit_UpdateScrollBars(e);
  Edit_Invalidate(e);
  HWND hwnd = e.hwnd;
  // EN_UPDATE comes before the screen is painted. Its handler may destroy the edit.
  if (notify && !Edit_Notify(e, EN_UPDATE)) return;
  UpdateWindow(hwnd);
  // Painting can reach the parent through WM_CTLCOLOR*, so the edit is checked again.
  if (Edit_Get(hwnd) != &e) return;
  Edit_UpdateCaret(e);
  if (notify) Edit_Notify(e, EN_CHANGE);
}

void Edit_ReplaceSel(Edit& e, std::string_view ins, UndoMode mode, bool byUser) {
  bool gone;
  if (Edit_Replace(e, Edit_SelStart(e), Edit_SelEnd(e), ins, mode, byUser, &gone)) Edit_Changed(e);
}

void Edit_SetText(Edit& e, const char* text, bool notify) {
  e.text = text ? text : "";
  e.anchor = e.caret = 0;
  e.caretAtLineEnd = false;
  e.topLine = 0;
  e.xOffset = 0;
  e.wantedX = -1;
  e.modified = false;
  // Setting the text cannot be undone: it clears the undo step and the modified flag.
  e.undo = EditUndo();
  Edit_LayoutAll(e);
  Edit_Changed(e, notify);
}

// Takes back the last change; the restored text ends up selected.
bool Edit_Undo(Edit& e) {
  if (!e.undo.valid) return false;
  EditUndo u = e.undo;
  std::string current = e.text.substr(u.pos, u.inserted);
  Edit_Splice(e, u.pos, u.pos + u.inserted, u.removed);
  // The reverse change is recorded as a step of its own, so the next undo redoes. Example: after
  // "abc" typed at 5 is undone, the step becomes pos 5 with nothing inserted and "abc" removed.
  e.undo = EditUndo{true, UndoKind::Other, u.pos, u.removed.size(), current};
  e.anchor = u.pos;
  e.caret = u.pos + u.removed.size();
  e.caretAtLineEnd = false;
  e.modified = true;
  Edit_Changed(e);
  return true;
}

// ---------------------------------------------------------------------------
// The clipboard

void Edit_Copy(Edit& e) {
  // Password text is never copied.
  if (Edit_IsPassword(e) || e.anchor == e.caret) return;
  std::string sel = e.text.substr(Edit_SelStart(e), Edit_SelEnd(e) - Edit_SelStart(e));
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, sel.size() + 1);
  if (!mem) return;
  memcpy(GlobalLock(mem), sel.c_str(), sel.size() + 1);
  GlobalUnlock(mem);
  if (!OpenClipboard(e.hwnd)) {
    GlobalFree(mem);
    return;
  }
  EmptyClipboard();
  // When SetClipboardData succeeds, the clipboard owns the memory. When it fails, the memory is
  // freed here.
  if (!SetClipboardData(CF_TEXT, mem)) GlobalFree(mem);
  CloseClipboard();
}

void Edit_Clear(Edit& e, UndoMode mode = UndoMode::Record) {
  if (Edit_ReadOnly(e) || e.anchor == e.caret) return;
  Edit_ReplaceSel(e, "", mode, true);
}

// A single-line edit takes the first line of what is pasted, as on Windows.
void Edit_Paste(Edit& e) {
  if (Edit_ReadOnly(e) || !OpenClipboard(e.hwnd)) return;
  std::string text;
  if (HANDLE mem = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(mem))) {
      // strnlen is bounded by the block's size, so unterminated data is read only within the
      // block.
      text.assign(p, strnlen(p, GlobalSize(mem)));
      GlobalUnlock(mem);
    }
  }
  CloseClipboard();
  size_t cut = text.find_first_of("\r\n");
  if (!Edit_IsMulti(e) && cut != std::string::npos) text.erase(cut);
  if (!text.empty()) Edit_ReplaceSel(e, text, UndoMode::Record, true);
}

// ---------------------------------------------------------------------------
// Moving the caret

void Edit_MoveCaret(Edit& e, size_t pos, bool extend, bool atLineEnd = false) {
  bool hadSel = e.anchor != e.caret;
  // Any position is snapped to the start of the character holding it.
  e.caret = CharStart(e.text, pos);
  if (!extend) e.anchor = e.caret;
  e.caretAtLineEnd = atLineEnd;
  // The view is repainted only when a selection was shown or is shown now; moving the caret alone
  // needs no repaint.
  if (hadSel || e.anchor != e.caret) Edit_Invalidate(e);
  Edit_ScrollCaret(e);
  Edit_UpdateCaret(e);
}

size_t Edit_LineEnd(const Edit& e, size_t line) { return e.lines[line].start + e.lines[line].length; }

// Across a line break in one step: "\r\n" is one character to the user.
size_t Edit_Right(const Edit& e, size_t pos) {
  if (pos >= e.text.size()) return pos;
  size_t line = Edit_LineOf(e, pos);
  // At the end of a line with a hard break, the caret skips the break bytes. At a soft break, the
  // next line starts at the same offset.
  if (Edit_IsMulti(e) && pos == Edit_LineEnd(e, line) && line + 1 < e.lines.size()) return e.lines[line + 1].start;
  return NextPos(e.text, pos);
}

size_t Edit_Left(const Edit& e, size_t pos) {
  if (pos == 0) return 0;
  size_t line = Edit_LineOf(e, pos);
  if (Edit_IsMulti(e) && pos == e.lines[line].start && line > 0) {
    size_t end = Edit_LineEnd(e, line - 1);
    // After a hard break, the caret goes to the previous line's end, before the "\r\n". At a soft
    // break the end is the same offset, so it steps one character back instead.
    return end < pos ? end : PrevPos(e.text, pos);
  }
  return PrevPos(e.text, pos);
}

size_t Edit_WordRight(const Edit& e, size_t pos) {
  const std::string& s = e.text;
  size_t line = Edit_LineOf(e, pos);
  size_t end = Edit_LineEnd(e, line);
  // At a line's end, word movement steps over the break as Right does.
  if (pos >= end) return Edit_Right(e, pos);
  int cls = CharClass(s, pos);
  // The caret skips the run of its character's class, then any blanks. Example: in "abc  def" it
  // goes from 0 to 5.
  if (cls != 0)
    while (pos < end && CharClass(s, pos) == cls) pos = NextPos(s, pos);
  while (pos < end && CharClass(s, pos) == 0) pos = NextPos(s, pos);
  return pos;
}

size_t Edit_WordLeft(const Edit& e, size_t pos) {
  const std::string& s = e.text;
  size_t line = Edit_LineOf(e, pos);
  size_t start = e.lines[line].start;
  if (pos <= start) return Edit_Left(e, pos);
  while (pos > start && CharClass(s, PrevPos(s, pos)) == 0) pos = PrevPos(s, pos);
  if (pos == start) return pos;
  int cls = CharClass(s, PrevPos(s, pos));
  while (pos > start && CharClass(s, PrevPos(s, pos)) == cls) pos = PrevPos(s, pos);
  return pos;
}

void Edit_SelectWordAt(Edit& e, size_t pos) {
  const std::string& s = e.text;
  size_t line = Edit_LineOf(e, pos);
  size_t start = e.lines[line].start, end = Edit_LineEnd(e, line);
  if (pos >= end) {
    Edit_MoveCaret(e, pos, false);
    return;
  }
  int cls = CharClass(s, pos);
  size_t a = pos, b = pos;
  while (a > start && CharClass(s, PrevPos(s, a)) == cls) a = PrevPos(s, a);
  while (b < end && CharClass(s, b) == cls) b = NextPos(s, b);
  // A double-clicked word takes its trailing blanks with it. A double-clicked run of blanks does
  // not.
  if (cls != 0)
    while (b < end && CharClass(s, b) == 0) b = NextPos(s, b);
  e.anchor = a;
  Edit_MoveCaret(e, b, true);
}

void Edit_MoveVertically(Edit& e, ptrdiff_t lines, bool extend) {
  size_t line = Edit_CaretLine(e);
  ptrdiff_t target = std::clamp<ptrdiff_t>(static_cast<ptrdiff_t>(line) + lines, 0,
                                           static_cast<ptrdiff_t>(e.lines.size()) - 1);
  // The wanted x is kept across moves, so passing through a short line returns to the same column
  // afterwards.
  int x = e.wantedX >= 0 ? e.wantedX : Edit_XOf(e, line, e.caret);
  bool atEnd = false;
  size_t pos = Edit_PosAtX(e, static_cast<size_t>(target), x, &atEnd);
  Edit_MoveCaret(e, pos, extend, atEnd);
  e.wantedX = x;
}

// The position under a client point; points above or below the text give
// the line beyond the visible ones, so dragging there scrolls.
size_t Edit_HitTest(Edit& e, POINT pt, bool* atEnd) {
  ptrdiff_t line = 0;
  if (Edit_IsMulti(e)) {
    int dy = pt.y - e.format.top;
    // A point above the text gives the line above the top one, so dragging there scrolls up.
    line = static_cast<ptrdiff_t>(e.topLine) + (dy < 0 ? -1 : dy / e.lineHeight);
    line = std::clamp<ptrdiff_t>(line, 0, static_cast<ptrdiff_t>(e.lines.size()) - 1);
  }
  return Edit_PosAtX(e, static_cast<size_t>(line), pt.x - e.format.left + e.xOffset, atEnd);
}

// ---------------------------------------------------------------------------
// Painting

void Edit_DrawPiece(Edit& e, HDC hdc, size_t line, size_t a, size_t b, int x0, int y) {
  if (a >= b) return;
  const EditLine& l = e.lines[line];
  const std::vector<int>& xs = Edit_LineXs(e, line);
  if (Edit_IsPassword(e)) {
    std::string mask = Edit_Mask(e), shown;
    // One mask character is drawn for each character, starting at the x of the first byte.
    for (size_t i = l.start + a; i < l.start + b; i = NextPos(e.text, i)) shown += mask;
    TextOut(hdc, x0 + xs[a], y, shown.c_str(), static_cast<int>(shown.size()));
    return;
  }
  const char* s = e.text.c_str() + l.start;
  while (a < b) {
    // Tabs are not drawn. Each run between tabs is drawn at its measured x, which leaves the tab's
    // width blank.
    const void* tab = memchr(s + a, '\t', b - a);
    size_t end = tab ? static_cast<size_t>(static_cast<const char*>(tab) - s) : b;
    if (end > a) TextOut(hdc, x0 + xs[a], y, s + a, static_cast<int>(end - a));
    a = tab ? end + 1 : b;
  }
}

void Edit_PaintLine(Edit& e, HDC hdc, size_t line, int y, COLORREF textColor) {
  const EditLine& l = e.lines[line];
  int x0 = e.format.left + Edit_AlignOffset(e, line) - e.xOffset;
  size_t selA = 0, selB = 0;
  // The selection is shown only while focused, or always with ES_NOHIDESEL.
  if (e.focused || (e.style & ES_NOHIDESEL)) {
    selA = std::clamp(Edit_SelStart(e), l.start, l.start + l.length) - l.start;
    selB = std::clamp(Edit_SelEnd(e), l.start, l.start + l.length) - l.start;
  }
  SetTextColor(hdc, textColor);
  // The unselected parts are drawn first. The highlight and the selected part are drawn over them.
  Edit_DrawPiece(e, hdc, line, 0, selA, x0, y);
  Edit_DrawPiece(e, hdc, line, selB, l.length, x0, y);
  if (selA < selB) {
    const std::vector<int>& xs = Edit_LineXs(e, line);
    RECT hl{x0 + xs[selA], y, x0 + xs[selB], y + e.lineHeight};
    FillRect(hdc, &hl, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    Edit_DrawPiece(e, hdc, line, selA, selB, x0, y);
  }
}

// The caret is taken off while painting, so its inverted pixels are not
// painted over and then inverted back into a mark.
void Edit_Paint(Edit& e) {
  HideCaret(e.hwnd);
  bfwin::ctl::PaintControl(e.hwnd, [&e](HDC hdc, const RECT& update) {
    HBRUSH brush = Edit_Brush(e, hdc);
    // Read after the parent's WM_CTLCOLOR* answer, which may have set the text colour.
    COLORREF textColor = GetTextColor(hdc);
    RECT client;
    GetClientRect(e.hwnd, &client);
    FillRect(hdc, &client, brush);
    HGDIOBJ oldFont = SelectObject(hdc, e.font ? static_cast<HGDIOBJ>(e.font) : GetStockObject(SYSTEM_FONT));
    SetBkMode(hdc, TRANSPARENT);
    // Clipping to the text area's sides keeps scrolled text out of the margins.
    IntersectClipRect(hdc, e.format.left, client.top, e.format.right, client.bottom);
    int y = e.format.top;
    for (size_t line = e.topLine; line < e.lines.size() && y < client.bottom; ++line, y += e.lineHeight)
      if (y + e.lineHeight > update.top && y < update.bottom) Edit_PaintLine(e, hdc, line, y, textColor);
    SelectObject(hdc, oldFont);
  });
  ShowCaret(e.hwnd);
}

// ---------------------------------------------------------------------------
// Keyboard and typing

bool Edit_InDialog(const Edit& e) {
  char cls[16] = {};
  HWND parent = GetParent(e.hwnd);
  // "#32770" is the dialog box's window class.
  return parent && GetClassName(parent, cls, sizeof(cls)) && strcmp(cls, "#32770") == 0;
}

// Enter in a multi-line edit of a dialog without ES_WANTRETURN presses the
// dialog's default button, as on Windows.
void Edit_PressDefaultButton(Edit& e) {
  HWND dlg = GetParent(e.hwnd);
  DWORD def = static_cast<DWORD>(SendMessage(dlg, DM_GETDEFID, 0, 0));
  // DM_GETDEFID puts DC_HASDEFID in its high word only when a default button exists.
  if (HIWORD(def) != DC_HASDEFID) return;
  HWND button = GetDlgItem(dlg, LOWORD(def));
  // The dialog gets BN_CLICKED from the default button, as if the button had been clicked.
  SendMessage(dlg, WM_COMMAND, MAKEWPARAM(LOWORD(def), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

bool Edit_ComboDropped(const Edit& e) {
  return e.inCombo && SendMessage(GetParent(e.hwnd), CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void Edit_TypeText(Edit& e, std::string text) {
  if (Edit_ReadOnly(e)) {
    MessageBeep(0);
    return;
  }
  // With ES_NUMBER, anything other than ASCII digits beeps and types nothing.
  if ((e.style & ES_NUMBER) && text.find_first_not_of("0123456789") != std::string::npos) {
    MessageBeep(0);
    return;
  }
  for (char& c : text) {
    // Only ASCII letters change case.
    if ((e.style & ES_UPPERCASE) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((e.style & ES_LOWERCASE) && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  Edit_ReplaceSel(e, text, UndoMode::Typing, true);
}

// Backspace (backward) and Delete: the selection, else one character.
void Edit_Erase(Edit& e, bool forward) {
  if (Edit_ReadOnly(e)) return;
  if (e.anchor != e.caret) {
    Edit_Clear(e, UndoMode::Erasing);
    return;
  }
  // Left and Right step over "\r\n" as one character, so Backspace at a line's start removes both
  // bytes.
  size_t from = forward ? e.caret : Edit_Left(e, e.caret);
  size_t to = forward ? Edit_Right(e, e.caret) : e.caret;
  if (from == to) return;
  bool gone;
  if (Edit_Replace(e, from, to, "", UndoMode::Erasing, true, &gone)) Edit_Changed(e);
}

void Edit_Char(Edit& e, WPARAM ch) {
  // A value above 0xFF is a whole code point, not one byte.
  if (ch > 0xFF) {
    e.typed.clear();
    std::string s = Utf8Of(static_cast<UINT>(ch));
    if (!s.empty()) Edit_TypeText(e, s);
    return;
  }
  BYTE b = static_cast<BYTE>(ch);
  if (b >= 0x80) {
    // One byte of a UTF-8 character; it goes in when its last byte arrives.
    if ((b & 0xC0) == 0x80) {
      // A continuation byte with no lead byte before it is dropped.
      if (e.typed.empty()) return;
      e.typed += static_cast<char>(b);
    } else {
      e.typed.assign(1, static_cast<char>(b));
    }
    BYTE lead = static_cast<BYTE>(e.typed[0]);
    // A lead byte outside C2..F4 cannot start a valid character, so the bytes collected so far are
    // dropped.
    if (lead < 0xC2 || lead > 0xF4) {
      e.typed.clear();
      return;
    }
    // E0..EF leads take three bytes, F0 and above four, and the rest two.
    size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (e.typed.size() < need) return;
    std::string c;
    c.swap(e.typed);
    // The complete sequence is checked as a whole, and an invalid one is dropped.
    if (bfwin::IsValidUtf8(c)) Edit_TypeText(e, c);
    return;
  }
  e.typed.clear();
  switch (b) {
    // The control codes of Backspace, Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z.
    case 0x08: Edit_Erase(e, false); return;
    case 0x03: Edit_Copy(e); return;
    case 0x16: Edit_Paste(e); return;
    case 0x18:
      if (!Edit_ReadOnly(e)) {
        Edit_Copy(e);
        Edit_Clear(e);
      }
      return;
    case 0x1A:
      if (!Edit_ReadOnly(e)) Edit_Undo(e);
      return;
    case '\r':
      // Set when Enter pressed the dialog's default button. The WM_CHAR that follows that key is
      // then dropped.
      if (e.swallowReturn) {
        e.swallowReturn = false;
        return;
      }
      if (Edit_IsMulti(e)) Edit_TypeText(e, "\r\n");
      return;
    case '\n':  // Ctrl+Enter: a new line even where Enter belongs to the dialog
      if (Edit_IsMulti(e)) Edit_TypeText(e, "\r\n");
      return;
    case '\t':
      if (Edit_IsMulti(e)) Edit_TypeText(e, "\t");
      return;
  }
  if (b < 0x20 || b == 0x7F) return;  // other control characters (Ctrl+A and the like) do nothing
  Edit_TypeText(e, std::string(1, static_cast<char>(b)));
}

// Keys a combo box's edit leaves to its combo box: opening and closing the
// list, and moving through it.
bool Edit_ForwardToCombo(Edit& e, UINT msg, WPARAM vk, LPARAM lParam) {
  if (!e.inCombo) return false;
  // These keys always go to the combo box.
  bool forward = vk == VK_F4 || vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT;
  // Enter and Escape go to the combo box only while its list is open.
  if (msg == WM_KEYDOWN && (vk == VK_RETURN || vk == VK_ESCAPE)) forward = Edit_ComboDropped(e);
  // With Alt held, only Up and Down go to the combo box.
  if (msg == WM_SYSKEYDOWN) forward = vk == VK_UP || vk == VK_DOWN;
  if (!forward) return false;
  SendMessage(GetParent(e.hwnd), msg, vk, lParam);
  return true;
}

void Edit_KeyDown(Edit& e, WPARAM vk, LPARAM lParam) {
  if (Edit_ForwardToCombo(e, WM_KEYDOWN, vk, lParam)) return;
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  bool multi = Edit_IsMulti(e);
  switch (vk) {
    case VK_LEFT:
      Edit_MoveCaret(e, ctrl ? Edit_WordLeft(e, e.caret) : Edit_Left(e, e.caret), shift);
      break;
    case VK_RIGHT:
      Edit_MoveCaret(e, ctrl ? Edit_WordRight(e, e.caret) : Edit_Right(e, e.caret), shift);
      break;
    case VK_UP:
      if (multi) Edit_MoveVertically(e, -1, shift);
      else Edit_MoveCaret(e, Edit_Left(e, e.caret), shift);
      break;
    case VK_DOWN:
      if (multi) Edit_MoveVertically(e, 1, shift);
      else Edit_MoveCaret(e, Edit_Right(e, e.caret), shift);
      break;
    case VK_PRIOR:
    case VK_NEXT:
      if (multi) {
        ptrdiff_t page = Edit_VisibleLines(e);
        ptrdiff_t by = vk == VK_PRIOR ? -page : page;
        // The view scrolls a page first, then the caret moves the same number of lines.
        Edit_ScrollTo(e, static_cast<ptrdiff_t>(e.topLine) + by, e.xOffset);
        Edit_MoveVertically(e, by, shift);
      }
      break;
    case VK_HOME:
      // Home goes to the start of the line, or to the start of the text with Ctrl or in a
      // single-line edit.
      Edit_MoveCaret(e, ctrl || !multi ? 0 : e.lines[Edit_CaretLine(e)].start, shift);
      break;
    case VK_END:
      if (ctrl || !multi) {
        Edit_MoveCaret(e, e.text.size(), shift);
      } else {
        size_t line = Edit_CaretLine(e);
        // End on a wrapped line keeps the caret at that line's end rather than at the start of the
        // next line.
        Edit_MoveCaret(e, Edit_LineEnd(e, line), shift, Edit_SoftBreakAfter(e, line));
      }
      break;
    case VK_DELETE:
      // Shift+Delete cuts. Ctrl+Insert copies, and Shift+Insert pastes.
      if (shift) {
        if (!Edit_ReadOnly(e)) {
          Edit_Copy(e);
          Edit_Clear(e);
        }
      } else {
        Edit_Erase(e, true);
      }
      break;
    case VK_INSERT:
      if (ctrl) Edit_Copy(e);
      else if (shift) Edit_Paste(e);
      break;
    case VK_RETURN:
      if (multi && !(e.style & ES_WANTRETURN) && Edit_InDialog(e)) {
        e.swallowReturn = true;
        Edit_PressDefaultButton(e);
      }
      break;
  }
}

LRESULT Edit_GetDlgCode(Edit& e, const MSG* msg) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  // A multi-line edit takes every key, Tab and Enter included, except as limited below.
  if (Edit_IsMulti(e)) code |= DLGC_WANTALLKEYS;
  if (msg && msg->message == WM_KEYDOWN) {
    // Enter and Escape stay the dialog's unless the edit takes Enter for new
    // lines, or a combo box's list is open.
    if (Edit_IsMulti(e) && msg->wParam == VK_ESCAPE) code &= ~DLGC_WANTALLKEYS;
    if (Edit_IsMulti(e) && msg->wParam == VK_RETURN && !(e.style & ES_WANTRETURN)) code &= ~DLGC_WANTALLKEYS;
    if ((msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) && Edit_ComboDropped(e)) code |= DLGC_WANTALLKEYS;
  }
  return code;
}

// ---------------------------------------------------------------------------
// Mouse

// Outside the text the caret goes one step beyond the visible part at a
// time, so the timer scrolls at a steady pace.
void Edit_TrackTo(Edit& e, POINT pt) {
  // x is clamped to one average character past each side, so while the pointer is outside, each
  // timer tick moves the caret one step beyond the visible part.
  POINT hit{std::clamp<LONG>(pt.x, e.format.left - e.aveCharWidth, e.format.right + e.aveCharWidth), pt.y};
  bool atEnd = false;
  size_t pos = Edit_HitTest(e, hit, &atEnd);
  Edit_MoveCaret(e, pos, true, atEnd);
  RECT client;
  GetClientRect(e.hwnd, &client);
  bool outside = pt.x < e.format.left || pt.x >= e.format.right || pt.y < client.top || pt.y >= client.bottom;
  if (outside) SetTimer(e.hwnd, kDragScrollTimer, kDragScrollDelay, nullptr);
  else KillTimer(e.hwnd, kDragScrollTimer);
}

void Edit_ButtonDown(Edit& e, POINT pt, bool doubleClick) {
  HWND hwnd = e.hwnd;
  if (GetFocus() != hwnd) {
    SetFocus(hwnd);
    // SetFocus sends EN_SETFOCUS to the parent, which may destroy the edit or move the focus
    // elsewhere.
    if (Edit_Get(hwnd) != &e || GetFocus() != hwnd) return;
  }
  bool atEnd = false;
  size_t pos = Edit_HitTest(e, pt, &atEnd);
  if (doubleClick) {
    Edit_SelectWordAt(e, pos);
    return;
  }
  // Shift+click extends the selection from the anchor.
  Edit_MoveCaret(e, pos, GetKeyState(VK_SHIFT) < 0, atEnd);
  e.wantedX = -1;
  e.tracking = true;
  // The capture keeps mouse messages coming while the pointer is dragged outside.
  SetCapture(hwnd);
}

void Edit_StopTracking(Edit& e) {
  e.tracking = false;
  KillTimer(e.hwnd, kDragScrollTimer);
}

// ---------------------------------------------------------------------------
// Line messages

LRESULT Edit_LineIndex(Edit& e, WPARAM line) {
  // -1 asks for the start of the caret's line.
  if (line == static_cast<WPARAM>(-1)) return static_cast<LRESULT>(e.lines[Edit_CaretLine(e)].start);
  if (line >= e.lines.size()) return -1;
  return static_cast<LRESULT>(e.lines[line].start);
}

LRESULT Edit_LineLength(Edit& e, WPARAM pos) {
  if (!Edit_IsMulti(e)) return static_cast<LRESULT>(e.text.size());
  if (pos == static_cast<WPARAM>(-1)) {
    // The unselected characters of the lines the selection touches.
    size_t a = Edit_SelStart(e), b = Edit_SelEnd(e);
    size_t la = Edit_LineOf(e, a), lb = Edit_LineOf(e, b);
    // Example: a selection from 3 to 8, whose first line starts at 0 and whose last line ends at
    // 10, gives 3 + 2 = 5.
    return static_cast<LRESULT>((a - e.lines[la].start) + (Edit_LineEnd(e, lb) - std::min(b, Edit_LineEnd(e, lb))));
  }
  return static_cast<LRESULT>(e.lines[Edit_LineOf(e, std::min<size_t>(pos, e.text.size()))].length);
}

LRESULT Edit_LineFromChar(Edit& e, WPARAM pos) {
  if (!Edit_IsMulti(e)) return 0;
  if (pos == static_cast<WPARAM>(-1))
    return static_cast<LRESULT>(e.anchor != e.caret ? Edit_LineOf(e, Edit_SelStart(e)) : Edit_CaretLine(e));
  return static_cast<LRESULT>(Edit_LineOf(e, std::min<size_t>(pos, e.text.size())));
}

// The first WORD of the buffer is its size; no terminator is written.
LRESULT Edit_GetLine(Edit& e, WPARAM line, LPSTR buffer) {
  if (!buffer) return 0;
  WORD size;
  // The size is read from the buffer's first WORD before the text overwrites it. Example: with 5
  // there and the line "hello world", the buffer gets "hello" and 5 is returned.
  memcpy(&size, buffer, sizeof(size));
  if (!Edit_IsMulti(e)) line = 0;
  if (line >= e.lines.size()) return 0;
  const EditLine& l = e.lines[line];
  std::string_view part = FitBytes(std::string_view(e.text).substr(l.start, l.length), size);
  memcpy(buffer, part.data(), part.size());
  return static_cast<LRESULT>(part.size());
}

LRESULT Edit_SetSel(Edit& e, WPARAM start, LPARAM end) {
  const size_t len = e.text.size();
  size_t a, c;
  // A start of -1 drops the selection and keeps the caret where it is.
  if (static_cast<int>(start) == -1) {
    a = c = e.caret;  // deselect, keeping the caret
  } else {
    a = std::min<size_t>(static_cast<size_t>(start), len);
    // An end of -1 selects to the end of the text. Positions past the text are clamped to its
    // length.
    c = static_cast<int>(end) == -1 ? len : std::min<size_t>(static_cast<size_t>(end), len);
  }
  // The anchor is snapped to a character start here; MoveCaret snaps the caret.
  e.anchor = CharStart(e.text, a);
  Edit_MoveCaret(e, c, true);
  return 1;
}

void Edit_Scroll(Edit& e, int bar, int code, int thumb) {
  if (bar == SB_VERT) {
    ptrdiff_t top = static_cast<ptrdiff_t>(e.topLine), page = Edit_VisibleLines(e);
    switch (code) {
      case SB_LINEUP: --top; break;
      case SB_LINEDOWN: ++top; break;
      case SB_PAGEUP: top -= page; break;
      case SB_PAGEDOWN: top += page; break;
      case SB_THUMBTRACK:
      // The thumb position is 16 bits.
      case SB_THUMBPOSITION: top = thumb; break;
      case SB_TOP: top = 0; break;
      case SB_BOTTOM: top = static_cast<ptrdiff_t>(Edit_MaxTopLine(e)); break;
      default: return;
    }
    Edit_ScrollTo(e, top, e.xOffset);
  } else {
    int x = e.xOffset, page = Edit_FormatWidth(e);
    switch (code) {
      case SB_LINELEFT: x -= e.aveCharWidth; break;
      case SB_LINERIGHT: x += e.aveCharWidth; break;
      case SB_PAGELEFT: x -= page; break;
      case SB_PAGERIGHT: x += page; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: x = thumb; break;
      case SB_LEFT: x = 0; break;
      case SB_RIGHT: x = std::max(0, Edit_TextWidth(e) - page); break;
      default: return;
    }
    // The sideways offset is kept within the widest line's width minus one page.
    Edit_ScrollTo(e, static_cast<ptrdiff_t>(e.topLine), std::min(x, std::max(0, Edit_TextWidth(e) - page)));
  }
}

// ---------------------------------------------------------------------------
// Font, size and style

void Edit_SetFont(Edit& e, HFONT font) {
  // A null font stands for the system font, whose metrics are used.
  e.font = font;
  EditDC dc(e);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  e.lineHeight = std::max<int>(1, tm.tmHeight);
  e.aveCharWidth = std::max<int>(1, tm.tmAveCharWidth);
}

// After the size, the font or the margins changed.
void Edit_Resized(Edit& e, bool relayout) {
  Edit_SetFormatRect(e);
  // A change of size lays the text out again only when it wraps.
  if (relayout || Edit_Wraps(e)) Edit_LayoutAll(e);
  if (e.topLine > Edit_MaxTopLine(e)) e.topLine = Edit_MaxTopLine(e);
  Edit_UpdateScrollBars(e);
  Edit_Invalidate(e);
  if (e.focused) {
    // The caret is created again so that it matches the new line height.
    CreateCaret(e.hwnd, nullptr, 1, e.lineHeight);
    Edit_UpdateCaret(e);
    ShowCaret(e.hwnd);
  }
}

void Edit_SetStyleBit(Edit& e, DWORD bit, bool on) {
  DWORD style = static_cast<DWORD>(GetWindowLong(e.hwnd, GWL_STYLE));
  SetWindowLong(e.hwnd, GWL_STYLE, static_cast<LONG>(on ? style | bit : style & ~bit));
  // The style is read back, so the cached style is what the window really has.
  e.style = static_cast<DWORD>(GetWindowLong(e.hwnd, GWL_STYLE));
}

void Edit_SetPasswordChar(Edit& e, UINT ch) {
  // A multi-line edit has no password character.
  if (Edit_IsMulti(e)) return;
  e.passwordChar = ch;
  Edit_SetStyleBit(e, ES_PASSWORD, ch != 0);
  Edit_LayoutAll(e);
  // Masking changes every width, so the sideways offset starts again from zero.
  e.xOffset = 0;
  Edit_ScrollCaret(e);
  Edit_Invalidate(e);
  Edit_UpdateCaret(e);
}

bool Edit_Create(Edit& e, const CREATESTRUCT* cs) {
  e.style = static_cast<DWORD>(cs->style);
  if (Edit_IsMulti(e)) {
    e.style &= ~ES_PASSWORD;
  } else {
    e.style &= ~(ES_WANTRETURN | ES_AUTOVSCROLL);
    // ES_PASSWORD alone masks with '*'.
    if (e.style & ES_PASSWORD) e.passwordChar = '*';
  }
  char cls[16] = {};
  // A parent of class "ComboBox" (in any case) makes this the combo box's edit.
  e.inCombo = cs->hwndParent && GetClassName(cs->hwndParent, cls, sizeof(cls)) && lstrcmpiA(cls, "ComboBox") == 0;
  Edit_SetFont(e, nullptr);
  Edit_SetFormatRect(e);
  // lpszName may be a resource ordinal (IS_INTRESOURCE), which is not text.
  e.text = cs->lpszName && !IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : "";
  Edit_LayoutAll(e);
  Edit_UpdateScrollBars(e);
  return true;
}

// ---------------------------------------------------------------------------
// The window procedure

LRESULT Edit_Handle(Edit* pe, UINT msg, WPARAM wParam, LPARAM lParam) {
  Edit& e = *pe;
  const HWND hwnd = e.hwnd;
  switch (msg) {
    case WM_CREATE:
      return Edit_Create(e, reinterpret_cast<const CREATESTRUCT*>(lParam)) ? 0 : -1;
    case WM_DESTROY:
      // The caret exists only while focused, so it is destroyed only then.
      if (e.focused) DestroyCaret();
      return 0;
    case WM_GETDLGCODE:
      return Edit_GetDlgCode(e, reinterpret_cast<const MSG*>(lParam));
    case WM_SETTEXT:
      // A multi-line edit does not report text set this way, as on Windows.
      Edit_SetText(e, reinterpret_cast<LPCSTR>(lParam), !Edit_IsMulti(e));
      return TRUE;
    case WM_GETTEXT: {
      if (!lParam || wParam == 0) return 0;
      // One byte is kept for the terminator, and the text is cut between characters. Example: with
      // wParam 4, "hello" gives "hel" and the answer 3.
      std::string_view part = FitBytes(e.text, wParam - 1);
      memcpy(reinterpret_cast<char*>(lParam), part.data(), part.size());
      reinterpret_cast<char*>(lParam)[part.size()] = '\0';
      return static_cast<LRESULT>(part.size());
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(e.text.size());
    case WM_SETFONT:
      Edit_SetFont(e, reinterpret_cast<HFONT>(wParam));
      Edit_Resized(e, true);
      // A nonzero low word of lParam asks for the edit to be redrawn at once.
      if (LOWORD(lParam)) UpdateWindow(hwnd);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(e.font);
    case WM_SIZE:
      Edit_Resized(e, false);
      return 0;
    case WM_STYLECHANGED:
      // Keeps the cached style in step with styles changed from outside, as through SetWindowLong.
      if (wParam == static_cast<WPARAM>(GWL_STYLE)) e.style = reinterpret_cast<const STYLESTRUCT*>(lParam)->styleNew;
      return 0;
    case WM_ENABLE:
      Edit_Invalidate(e);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills with the parent's brush
    case WM_PAINT:
      Edit_Paint(e);
      return 0;
    case WM_SETFOCUS:
      e.focused = true;
      CreateCaret(hwnd, nullptr, 1, e.lineHeight);
      Edit_UpdateCaret(e);
      ShowCaret(hwnd);
      // The selection is hidden while unfocused, so it is drawn again once focused.
      if (e.anchor != e.caret) Edit_Invalidate(e);
      Edit_Notify(e, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      e.focused = false;
      // A partly typed UTF-8 character is dropped when the focus leaves.
      e.typed.clear();
      DestroyCaret();
      if (e.anchor != e.caret && !(e.style & ES_NOHIDESEL)) Edit_Invalidate(e);
      Edit_Notify(e, EN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      Edit_KeyDown(e, wParam, lParam);
      return 0;
    case WM_SYSKEYDOWN:
      if (Edit_ForwardToCombo(e, msg, wParam, lParam)) return 0;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CHAR:
    case WM_IME_CHAR:
      // An IME character above ASCII is a code point rather than a byte.
      if (msg == WM_IME_CHAR && wParam >= 0x80) {
        std::string s = Utf8Of(static_cast<UINT>(wParam));
        if (!s.empty()) Edit_TypeText(e, s);
        return 0;
      }
      Edit_Char(e, wParam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      Edit_ButtonDown(e, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, msg == WM_LBUTTONDBLCLK);
      return 0;
    case WM_MOUSEMOVE:
      if (e.tracking) Edit_TrackTo(e, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONUP:
      if (e.tracking && GetCapture() == hwnd) ReleaseCapture();
      Edit_StopTracking(e);
      return 0;
    case WM_CAPTURECHANGED:
      // lParam is the window taking the capture. Losing the capture to another window ends the
      // drag.
      if (reinterpret_cast<HWND>(lParam) != hwnd) Edit_StopTracking(e);
      return 0;
    case WM_TIMER:
      if (wParam == kDragScrollTimer && e.tracking) {
        POINT pt;
        GetCursorPos(&pt);
        ScreenToClient(hwnd, &pt);
        Edit_TrackTo(e, pt);
      }
      return 0;
    case WM_MOUSEWHEEL:
      if (!Edit_IsMulti(e)) return DefWindowProc(hwnd, msg, wParam, lParam);
      e.wheelDelta += GET_WHEEL_DELTA_WPARAM(wParam);
      // Partial deltas add up. Example: two 60-unit moves make one notch, which scrolls up 3
      // lines.
      if (int notches = e.wheelDelta / WHEEL_DELTA) {
        e.wheelDelta -= notches * WHEEL_DELTA;
        Edit_ScrollTo(e, static_cast<ptrdiff_t>(e.topLine) - notches * kWheelLines, e.xOffset);
      }
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      // EN_VSCROLL or EN_HSCROLL comes before the scroll. If the window went away meanwhile,
      // nothing more happens.
      if (!Edit_Notify(e, msg == WM_VSCROLL ? EN_VSCROLL : EN_HSCROLL)) return 0;
      Edit_Scroll(e, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
      return 0;
    case WM_COPY:
      Edit_Copy(e);
      return 0;
    case WM_CUT:
      // A password edit does nothing on WM_CUT.
      if (!Edit_ReadOnly(e) && !Edit_IsPassword(e)) {
        Edit_Copy(e);
        Edit_Clear(e);
      }
      return 0;
    case WM_PASTE:
      Edit_Paste(e);
      return 0;
    case WM_CLEAR:
      Edit_Clear(e);
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      return Edit_Undo(e);
    case EM_CANUNDO:
      return e.undo.valid;
    case EM_EMPTYUNDOBUFFER:
      e.undo = EditUndo();
      return 0;
    case EM_GETSEL: {
      DWORD a = static_cast<DWORD>(Edit_SelStart(e)), b = static_cast<DWORD>(Edit_SelEnd(e));
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = a;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = b;
      // When a position does not fit 16 bits, the answer is -1; the pointers still get the full
      // values.
      return a > 0xFFFF || b > 0xFFFF ? -1 : static_cast<LRESULT>(MAKELONG(a, b));
    }
    case EM_SETSEL:
      return Edit_SetSel(e, wParam, lParam);
    case EM_REPLACESEL: {
      LPCSTR text = reinterpret_cast<LPCSTR>(lParam);
      // A nonzero wParam makes the change undoable. byUser false skips the width trimming that
      // typing gets.
      Edit_ReplaceSel(e, text ? text : "", wParam ? UndoMode::Record : UndoMode::Forget, false);
      return 0;
    }
    case EM_LIMITTEXT:
      // Zero sets the maximum limit for the edit's kind.
      e.limit = wParam ? static_cast<size_t>(wParam) : Edit_IsMulti(e) ? kMaxLimitMulti : kMaxLimitSingle;
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(e.limit);
    case EM_GETMODIFY:
      return e.modified;
    case EM_SETMODIFY:
      e.modified = wParam != 0;
      return 0;
    case EM_GETLINECOUNT:
      return static_cast<LRESULT>(e.lines.size());
    case EM_LINEINDEX:
      return Edit_LineIndex(e, wParam);
    case EM_LINELENGTH:
      return Edit_LineLength(e, wParam);
    case EM_LINEFROMCHAR:
      return Edit_LineFromChar(e, wParam);
    case EM_GETLINE:
      return Edit_GetLine(e, wParam, reinterpret_cast<LPSTR>(lParam));
    case EM_GETFIRSTVISIBLELINE:
      if (Edit_IsMulti(e)) return static_cast<LRESULT>(e.topLine);
      // For a single-line edit, the answer is the character at the text area's left edge.
      return static_cast<LRESULT>(Edit_PosAtX(e, 0, e.xOffset, nullptr));
    case EM_LINESCROLL:
      if (!Edit_IsMulti(e)) return FALSE;
      Edit_ScrollTo(e, static_cast<ptrdiff_t>(e.topLine) + static_cast<int>(lParam),
                    e.xOffset + static_cast<int>(wParam) * e.aveCharWidth);
      return TRUE;
    case EM_SCROLL: {
      if (!Edit_IsMulti(e)) return FALSE;
      size_t before = e.topLine;
      Edit_Scroll(e, SB_VERT, static_cast<int>(wParam), 0);
      // The low word holds the number of lines actually scrolled, and the high word TRUE.
      return MAKELRESULT(static_cast<WORD>(static_cast<ptrdiff_t>(e.topLine) - static_cast<ptrdiff_t>(before)), TRUE);
    }
    case EM_SCROLLCARET:
      Edit_ScrollCaret(e);
      Edit_UpdateCaret(e);
      return TRUE;
    case EM_GETRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = e.format;
      return 0;
    case EM_SETPASSWORDCHAR:
      Edit_SetPasswordChar(e, static_cast<UINT>(wParam));
      return 0;
    case EM_GETPASSWORDCHAR:
      return e.passwordChar;
    case EM_SETREADONLY:
      Edit_SetStyleBit(e, ES_READONLY, wParam != 0);
      Edit_Invalidate(e);
      return TRUE;
    case EM_SETMARGINS:
      if (wParam & EC_LEFTMARGIN) e.leftMargin = LOWORD(lParam) == EC_USEFONTINFO ? kDefaultMargin : LOWORD(lParam);
      if (wParam & EC_RIGHTMARGIN)
        e.rightMargin = HIWORD(lParam) == EC_USEFONTINFO ? kDefaultMargin : HIWORD(lParam);
      Edit_Resized(e, true);
      return 0;
    case EM_GETMARGINS:
      return MAKELRESULT(e.leftMargin, e.rightMargin);
    case EM_SETTABSTOPS: {
      if (!Edit_IsMulti(e)) return FALSE;
      e.tabStops.clear();
      const int* stops = reinterpret_cast<const int*>(lParam);
      // Stops come in dialog units, four to an average character. Example: 32 becomes 64 pixels
      // with 8-pixel characters.
      for (WPARAM i = 0; stops && i < wParam; ++i) e.tabStops.push_back(stops[i] * e.aveCharWidth / 4);
      Edit_LayoutAll(e);
      Edit_Invalidate(e);
      return TRUE;
    }
    case EM_POSFROMCHAR: {
      size_t pos = std::min<size_t>(wParam, e.text.size());
      size_t line = Edit_LineOf(e, pos);
      int x = e.format.left + Edit_XOf(e, line, pos) - e.xOffset;
      int y = e.format.top + (static_cast<int>(line) - static_cast<int>(e.topLine)) * e.lineHeight;
      return MAKELRESULT(static_cast<WORD>(x), static_cast<WORD>(y));
    }
    case EM_CHARFROMPOS: {
      size_t pos = Edit_HitTest(e, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, nullptr);
      // The low word holds the position and the high word its line.
      return MAKELRESULT(static_cast<WORD>(pos), static_cast<WORD>(Edit_LineOf(e, pos)));
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return bfwin::ctl::DispatchGuarded<Edit>(hwnd, msg, wParam, lParam, Edit_Handle);
}

}  // namespace

namespace bfwin {

// CS_DBLCLKS makes the class receive WM_LBUTTONDBLCLK, which selects a word. The cursor is the
// I-beam.
void RegisterEditClass() { ctl::RegisterControlClass("Edit", EditProc, CS_DBLCLKS, IDC_IBEAM); }

}  // namespace bfwin
