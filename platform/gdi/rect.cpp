// Rectangle helpers.
#include <algorithm>

#include "win/rect.h"

// Stores the corners as given, without ordering them; a rectangle with right < left is simply
// empty.
BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) {
  if (!lprc) return FALSE;
  *lprc = RECT{xLeft, yTop, xRight, yBottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT lprc) { return SetRect(lprc, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc) {
  if (!lprcDst || !lprcSrc) return FALSE;
  *lprcDst = *lprcSrc;
  return TRUE;
}

// Moves every side outward by dx and dy, so {10,10,20,20} with 2,3 becomes {8,7,22,23}. Negative
// values shrink it.
BOOL InflateRect(LPRECT lprc, int dx, int dy) {
  if (!lprc) return FALSE;
  lprc->left -= dx;
  lprc->top -= dy;
  lprc->right += dx;
  lprc->bottom += dy;
  return TRUE;
}

BOOL OffsetRect(LPRECT lprc, int dx, int dy) {
  if (!lprc) return FALSE;
  lprc->left += dx;
  lprc->right += dx;
  lprc->top += dy;
  lprc->bottom += dy;
  return TRUE;
}

// A null pointer counts as empty, as does any zero or negative width or height.
BOOL IsRectEmpty(const RECT* lprc) {
  return !lprc || lprc->left >= lprc->right || lprc->top >= lprc->bottom;
}

// The overlap is the larger left and top with the smaller right and bottom: {0,0,10,10} and
// {5,5,20,20} give {5,5,10,10}. An empty input or an empty overlap stores an all-zero rectangle
// and returns FALSE.
BOOL IntersectRect(LPRECT lprcDst, const RECT* a, const RECT* b) {
  if (!lprcDst || !a || !b) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(a) || IsRectEmpty(b) || IsRectEmpty(&r)) {
    SetRectEmpty(lprcDst);
    return FALSE;
  }
  *lprcDst = r;
  return TRUE;
}

BOOL UnionRect(LPRECT lprcDst, const RECT* a, const RECT* b) {
  if (!lprcDst || !a || !b) return FALSE;
  // An empty input is ignored rather than stretching the union toward it.
  bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
  if (ea && eb) {
    SetRectEmpty(lprcDst);
    return FALSE;
  }
  if (ea) {
    *lprcDst = *b;
  } else if (eb) {
    *lprcDst = *a;
  } else {
    *lprcDst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
  }
  return TRUE;
}

// As on Windows, the result shrinks only when the second rectangle covers a
// whole side of the first.
BOOL SubtractRect(LPRECT lprcDst, const RECT* a, const RECT* b) {
  if (!lprcDst || !a || !b) return FALSE;
  RECT r = *a;
  RECT cut;
  if (IsRectEmpty(a)) {
    SetRectEmpty(lprcDst);
    return FALSE;
  }
  // For a = {0,0,10,10}, b = {0,0,10,4} spans the full width from the top, so the result is
  // {0,4,10,10}. A middle band {0,3,10,6} leaves a unchanged. A b covering all of a leaves
  // nothing, and the call returns FALSE.
  if (IntersectRect(&cut, a, b)) {
    if (cut.left <= r.left && cut.right >= r.right) {
      if (cut.top <= r.top) r.top = std::min(cut.bottom, r.bottom);
      else if (cut.bottom >= r.bottom) r.bottom = std::max(cut.top, r.top);
    } else if (cut.top <= r.top && cut.bottom >= r.bottom) {
      if (cut.left <= r.left) r.left = std::min(cut.right, r.right);
      else if (cut.right >= r.right) r.right = std::max(cut.left, r.left);
    }
  }
  if (IsRectEmpty(&r)) {
    SetRectEmpty(lprcDst);
    return FALSE;
  }
  *lprcDst = r;
  return TRUE;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
  if (!a || !b) return FALSE;
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL PtInRect(const RECT* lprc, POINT pt) {
  if (!lprc) return FALSE;
  // Left and top edges are inside; right and bottom edges are outside.
  return pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom;
}
