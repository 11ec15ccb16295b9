// CPoint, CSize and CRect: the Win32 structures with the framework's
// arithmetic. A CRect excludes its right and bottom edges, as RECT does.
#pragma once

#include "win/rect.h"

// Wraps SIZE without adding fields, so a CSize can be passed wherever a SIZE or a SIZE pointer is
// taken.
class CSize : public tagSIZE {
public:
  CSize() { cx = cy = 0; }
  CSize(int initCX, int initCY) {
    cx = initCX;
    cy = initCY;
  }
  CSize(SIZE s) {
    cx = s.cx;
    cy = s.cy;
  }
  CSize(POINT pt) {
    cx = pt.x;
    cy = pt.y;
  }
  // Low word cx, high word cy, both signed.
  explicit CSize(DWORD dwSize) {
    // The short cast sign-extends each half: a low word of 0xFFFF gives cx = -1, not 65535.
    cx = static_cast<short>(LOWORD(dwSize));
    cy = static_cast<short>(HIWORD(dwSize));
  }

  bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
  bool operator!=(SIZE s) const { return !(*this == s); }
  void operator+=(SIZE s) {
    cx += s.cx;
    cy += s.cy;
  }
  void operator-=(SIZE s) {
    cx -= s.cx;
    cy -= s.cy;
  }
  CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
  CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
  CSize operator-() const { return CSize(-cx, -cy); }
};

// Adds no fields to POINT, which is what lets CRect view its corners as CPoints.
class CPoint : public tagPOINT {
public:
  CPoint() { x = y = 0; }
  CPoint(int initX, int initY) {
    x = initX;
    y = initY;
  }
  CPoint(POINT pt) {
    x = pt.x;
    y = pt.y;
  }
  CPoint(SIZE s) {
    x = s.cx;
    y = s.cy;
  }
  // The packed form of mouse messages: signed low word x, high word y.
  explicit CPoint(LPARAM dwPoint) {
    // Coordinates left of or above the origin arrive as large unsigned words; the short cast
    // restores the sign, so a low word of 0xFFFB gives x = -5.
    x = static_cast<short>(LOWORD(dwPoint));
    y = static_cast<short>(HIWORD(dwPoint));
  }

  void Offset(int xOffset, int yOffset) {
    x += xOffset;
    y += yOffset;
  }
  void Offset(POINT pt) { Offset(pt.x, pt.y); }
  void Offset(SIZE s) { Offset(s.cx, s.cy); }
  void SetPoint(int X, int Y) {
    x = X;
    y = Y;
  }

  bool operator==(POINT pt) const { return x == pt.x && y == pt.y; }
  bool operator!=(POINT pt) const { return !(*this == pt); }
  void operator+=(SIZE s) { Offset(s); }
  void operator-=(SIZE s) { Offset(-s.cx, -s.cy); }
  void operator+=(POINT pt) { Offset(pt); }
  void operator-=(POINT pt) { Offset(-pt.x, -pt.y); }
  CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
  CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
  CPoint operator-() const { return CPoint(-x, -y); }
  CPoint operator+(POINT pt) const { return CPoint(x + pt.x, y + pt.y); }
  // The difference of two points is a distance.
  CSize operator-(POINT pt) const { return CSize(x - pt.x, y - pt.y); }
};

// Adds no fields to RECT; the edges stay in left, top, right, bottom order, which TopLeft and
// BottomRight rely on.
class CRect : public tagRECT {
public:
  CRect() { left = top = right = bottom = 0; }
  CRect(int l, int t, int r, int b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  CRect(const RECT& rc) { ::CopyRect(this, &rc); }
  CRect(LPCRECT lprc) { ::CopyRect(this, lprc); }
  CRect(POINT pt, SIZE s) {
    left = pt.x;
    top = pt.y;
    right = pt.x + s.cx;
    bottom = pt.y + s.cy;
  }
  CRect(POINT topLeft, POINT bottomRight) {
    left = topLeft.x;
    top = topLeft.y;
    right = bottomRight.x;
    bottom = bottomRight.y;
  }

  // Width and Height are plain differences and go negative for an inside-out rectangle until
  // NormalizeRect swaps its edges.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  // Views left and top as a CPoint in place, so assigning through the reference moves the edges;
  // BottomRight does the same with right and bottom.
  CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(this); }
  CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
  const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(this); }
  const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
  // Integer division truncates: left 1 and right 4 give x = 2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }

  BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
  // Unlike IsRectEmpty, which holds whenever the width or height is not positive, this needs all
  // four edges zero: CRect(5, 5, 5, 10) is empty but not null.
  BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
  BOOL PtInRect(POINT pt) const { return ::PtInRect(this, pt); }
  BOOL EqualRect(LPCRECT lprc) const { return ::EqualRect(this, lprc); }

  void SetRect(int x1, int y1, int x2, int y2) { ::SetRect(this, x1, y1, x2, y2); }
  void SetRect(POINT topLeft, POINT bottomRight) {
    ::SetRect(this, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
  }
  void SetRectEmpty() { ::SetRectEmpty(this); }
  void CopyRect(LPCRECT lpSrcRect) { ::CopyRect(this, lpSrcRect); }

  void InflateRect(int x, int y) { ::InflateRect(this, x, y); }
  void InflateRect(SIZE s) { ::InflateRect(this, s.cx, s.cy); }
  // Each field of lprc is the amount for that side, not a rectangle: {1, 2, 3, 4} turns (10, 10,
  // 20, 20) into (9, 8, 23, 24).
  void InflateRect(LPCRECT lprc) {
    left -= lprc->left;
    top -= lprc->top;
    right += lprc->right;
    bottom += lprc->bottom;
  }
  void InflateRect(int l, int t, int r, int b) {
    left -= l;
    top -= t;
    right += r;
    bottom += b;
  }
  void DeflateRect(int x, int y) { ::InflateRect(this, -x, -y); }
  void DeflateRect(SIZE s) { ::InflateRect(this, -s.cx, -s.cy); }
  // The reverse of the RECT form of InflateRect, side by side: {1, 2, 3, 4} turns (10, 10, 20, 20)
  // into (11, 12, 17, 16).
  void DeflateRect(LPCRECT lprc) {
    left += lprc->left;
    top += lprc->top;
    right -= lprc->right;
    bottom -= lprc->bottom;
  }
  void DeflateRect(int l, int t, int r, int b) {
    left += l;
    top += t;
    right -= r;
    bottom -= b;
  }
  void OffsetRect(int x, int y) { ::OffsetRect(this, x, y); }
  void OffsetRect(POINT pt) { ::OffsetRect(this, pt.x, pt.y); }
  void OffsetRect(SIZE s) { ::OffsetRect(this, s.cx, s.cy); }
  // Swaps the edges of an inside-out rectangle.
  void NormalizeRect();

  BOOL IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2) { return ::IntersectRect(this, lpRect1, lpRect2); }
  BOOL UnionRect(LPCRECT lpRect1, LPCRECT lpRect2) { return ::UnionRect(this, lpRect1, lpRect2); }
  BOOL SubtractRect(LPCRECT lpRectSrc1, LPCRECT lpRectSrc2) { return ::SubtractRect(this, lpRectSrc1, lpRectSrc2); }

  // Returns void, so assignments cannot be chained.
  void operator=(const RECT& rc) { ::CopyRect(this, &rc); }
  bool operator==(const RECT& rc) const { return ::EqualRect(this, &rc) != 0; }
  bool operator!=(const RECT& rc) const { return !(*this == rc); }
  void operator+=(POINT pt) { OffsetRect(pt); }
  void operator+=(SIZE s) { OffsetRect(s); }
  // With a rectangle operand, += and -= resize by per-side amounts; with a point or size they move
  // the rectangle instead.
  void operator+=(LPCRECT lprc) { InflateRect(lprc); }
  void operator-=(POINT pt) { OffsetRect(-pt.x, -pt.y); }
  void operator-=(SIZE s) { OffsetRect(-s.cx, -s.cy); }
  void operator-=(LPCRECT lprc) { DeflateRect(lprc); }
  // Intersection and union overwrite this rectangle; when the two do not overlap, ::IntersectRect
  // leaves it empty.
  void operator&=(const RECT& rc) { ::IntersectRect(this, this, &rc); }
  void operator|=(const RECT& rc) { ::UnionRect(this, this, &rc); }

  CRect operator+(POINT pt) const {
    CRect r(*this);
    r.OffsetRect(pt);
    return r;
  }
  CRect operator-(POINT pt) const {
    CRect r(*this);
    r.OffsetRect(-pt.x, -pt.y);
    return r;
  }
  CRect operator+(SIZE s) const {
    CRect r(*this);
    r.OffsetRect(s);
    return r;
  }
  CRect operator-(SIZE s) const {
    CRect r(*this);
    r.OffsetRect(-s.cx, -s.cy);
    return r;
  }
  CRect operator+(LPCRECT lprc) const {
    CRect r(*this);
    r.InflateRect(lprc);
    return r;
  }
  CRect operator-(LPCRECT lprc) const {
    CRect r(*this);
    r.DeflateRect(lprc);
    return r;
  }
  // Builds the result in a fresh rectangle, leaving both operands untouched.
  CRect operator&(const RECT& rc) const {
    CRect r;
    ::IntersectRect(&r, this, &rc);
    return r;
  }
  CRect operator|(const RECT& rc) const {
    CRect r;
    ::UnionRect(&r, this, &rc);
    return r;
  }
};

// Swaps each pair on its own: (10, 0, 2, 5) becomes (2, 0, 10, 5), and a rectangle already in
// order is left as it is.
inline void CRect::NormalizeRect() {
  if (left > right) {
    int t = left;
    left = right;
    right = t;
  }
  if (top > bottom) {
    int t = top;
    top = bottom;
    bottom = t;
  }
}
