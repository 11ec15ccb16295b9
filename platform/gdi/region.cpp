// Regions: banded rectangle lists and the HRGN calls.
#include <algorithm>
#include <cstring>

#include "gdi_private.h"

namespace bfwin::gdi {

namespace {

// A half-open horizontal run: x0 is inside and x1 is outside.
struct Span {
  LONG x0, x1;
};

// The x spans of a region over the band starting at y (bands never straddle
// an edge of either operand, so a rectangle touching y covers the band).
void SpansAt(const Rgn& r, LONG y, std::vector<Span>& out) {
  // Relies on rects being sorted by top; the scan stops at the first rectangle starting below y.
  out.clear();
  for (const RECT& rc : r.rects) {
    if (rc.top > y) break;
    if (rc.bottom > y) out.push_back({rc.left, rc.right});
  }
}

bool Inside(const std::vector<Span>& s, LONG x) {
  for (const Span& sp : s)
    if (x >= sp.x0 && x < sp.x1) return true;
  return false;
}

// Decides whether a cell belongs to the result from whether it lies in a and in b. An unknown mode
// keeps a's cells.
bool Keep(int mode, bool a, bool b) {
  switch (mode) {
    case RGN_AND: return a && b;
    case RGN_OR: return a || b;
    case RGN_XOR: return a != b;
    case RGN_DIFF: return a && !b;
    default: return a;
  }
}

}  // namespace

// An empty or inverted rectangle gives an empty region, so rects never holds an empty rectangle.
Rgn Rgn::FromRect(const RECT& rc) {
  Rgn r;
  if (rc.left < rc.right && rc.top < rc.bottom) r.rects.push_back(rc);
  return r;
}

// Sweeps the plane in bands between successive top and bottom edges of both operands. Each band is
// split at the span edges of both, and the cells chosen by Keep are kept. Touching cells and
// identical adjacent bands are merged. The output is sorted by top, band by band, with each band's
// spans running left to right and never touching.
Rgn Rgn::Combine(const Rgn& a, const Rgn& b, int mode) {
  // The copy, and cases with an empty operand, return an operand directly without sweeping.
  if (mode == RGN_COPY) return a;
  if (mode == RGN_AND && (a.Empty() || b.Empty())) return Rgn();
  if ((mode == RGN_OR || mode == RGN_XOR) && b.Empty()) return a;
  if ((mode == RGN_OR || mode == RGN_XOR) && a.Empty()) return b;
  if (mode == RGN_DIFF && (a.Empty() || b.Empty())) return a;

  std::vector<LONG> ys;
  for (const Rgn* r : {&a, &b})
    for (const RECT& rc : r->rects) {
      ys.push_back(rc.top);
      ys.push_back(rc.bottom);
    }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

  Rgn out;
  std::vector<Span> sa, sb, result, prev;
  size_t prevStart = 0;
  LONG prevBottom = 0;
  // For a = {0,0,10,10} OR b = {5,5,15,15}, the edges are 0,5,10,15. The result is three
  // rectangles: {0,0,10,5}, {0,5,15,10} and {5,10,15,15}.
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    LONG y0 = ys[i], y1 = ys[i + 1];
    SpansAt(a, y0, sa);
    SpansAt(b, y0, sb);
    std::vector<LONG> xs;
    for (const Span& s : sa) xs.insert(xs.end(), {s.x0, s.x1});
    for (const Span& s : sb) xs.insert(xs.end(), {s.x0, s.x1});
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    result.clear();
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
      // Testing a cell at its left edge is enough, since no span edge falls inside a cell.
      if (!Keep(mode, Inside(sa, xs[k]), Inside(sb, xs[k]))) continue;
      // A cell touching the last kept one extends it, so spans never abut.
      if (!result.empty() && result.back().x1 == xs[k]) result.back().x1 = xs[k + 1];
      else result.push_back({xs[k], xs[k + 1]});
    }
    // An empty band clears prev, so the next band starts new rectangles.
    if (result.empty()) {
      prev.clear();
      continue;
    }
    // A band equal to the one just above it only lengthens that one.
    bool same = prevBottom == y0 && prev.size() == result.size() &&
                std::equal(prev.begin(), prev.end(), result.begin(),
                           [](const Span& p, const Span& q) { return p.x0 == q.x0 && p.x1 == q.x1; });
    if (same) {
      // The rectangles from prevStart on are exactly the previous band's, so all of them are
      // stretched down to y1.
      for (size_t k = prevStart; k < out.rects.size(); ++k) out.rects[k].bottom = y1;
    } else {
      prevStart = out.rects.size();
      for (const Span& s : result) out.rects.push_back(RECT{s.x0, y0, s.x1, y1});
      prev = result;
    }
    prevBottom = y1;
  }
  return out;
}

// The top comes from the first rectangle because the rectangles are in band order. An empty region
// gives the all-zero box.
RECT Rgn::Box() const {
  if (rects.empty()) return RECT{0, 0, 0, 0};
  RECT b = rects.front();
  for (const RECT& r : rects) {
    b.left = std::min(b.left, r.left);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

void Rgn::Offset(int dx, int dy) {
  for (RECT& r : rects) OffsetRect(&r, dx, dy);
}

// Half-open like the rectangles, so a point on a right or bottom edge is outside.
bool Rgn::Contains(int x, int y) const {
  for (const RECT& r : rects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

}  // namespace bfwin::gdi

using namespace bfwin;
using namespace bfwin::gdi;

// Corners (10,20) and (0,5) give {0,5,10,20}. Equal x or equal y values give an empty region.
HRGN CreateRectRgn(int x1, int y1, int x2, int y2) {
  auto* r = new Region;
  // Windows accepts the corners in any order.
  r->rgn = Rgn::FromRect(RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
  return static_cast<HRGN>(RegisterObject(r));
}

HRGN CreateRectRgnIndirect(const RECT* lprect) {
  if (!lprect) return nullptr;
  return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom) {
  auto r = LookupRegion(hrgn);
  if (!r) return FALSE;
  r->rgn = Rgn::FromRect(
      RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
  return TRUE;
}

// The destination may also be a source, because Combine builds a new Rgn before it is assigned.
// The second source is looked up only for modes other than RGN_COPY.
int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
  auto d = LookupRegion(hrgnDst);
  auto a = LookupRegion(hrgnSrc1);
  if (!d || !a || iMode < RGN_AND || iMode > RGN_COPY) return ERROR;
  if (iMode == RGN_COPY) {
    d->rgn = a->rgn;
  } else {
    auto b = LookupRegion(hrgnSrc2);
    if (!b) return ERROR;
    d->rgn = Rgn::Combine(a->rgn, b->rgn, iMode);
  }
  return d->rgn.Kind();
}

BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2) {
  auto a = LookupRegion(hrgn1);
  auto b = LookupRegion(hrgn2);
  if (!a || !b) return FALSE;
  // Combined regions are canonical, so equal areas give equal lists.
  return Rgn::Combine(a->rgn, b->rgn, RGN_XOR).Empty();
}

// Shifting every rectangle by the same amount keeps the band order.
int OffsetRgn(HRGN hrgn, int x, int y) {
  auto r = LookupRegion(hrgn);
  if (!r) return ERROR;
  r->rgn.Offset(x, y);
  return r->rgn.Kind();
}

int GetRgnBox(HRGN hrgn, LPRECT lprc) {
  auto r = LookupRegion(hrgn);
  if (!r || !lprc) return ERROR;
  *lprc = r->rgn.Box();
  return r->rgn.Kind();
}

BOOL PtInRegion(HRGN hrgn, int x, int y) {
  auto r = LookupRegion(hrgn);
  return r && r->rgn.Contains(x, y);
}

BOOL RectInRegion(HRGN hrgn, const RECT* lprect) {
  auto r = LookupRegion(hrgn);
  if (!r || !lprect) return FALSE;
  return !r->rgn.Intersect(*lprect).Empty();
}

// Returns the bytes needed: the header plus one RECT per rectangle. With no buffer, or a smaller
// one, it writes nothing and returns the same size, so a caller can ask first and call again.
DWORD GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData) {
  auto r = LookupRegion(hrgn);
  if (!r) return 0;
  const DWORD rectBytes = static_cast<DWORD>(r->rgn.rects.size() * sizeof(RECT));
  const DWORD need = static_cast<DWORD>(sizeof(RGNDATAHEADER)) + rectBytes;
  if (!lpRgnData || nCount < need) return need;
  lpRgnData->rdh = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(r->rgn.rects.size()),
                                 rectBytes, r->rgn.Box()};
  std::memcpy(lpRgnData->Buffer, r->rgn.rects.data(), rectBytes);
  return need;
}
