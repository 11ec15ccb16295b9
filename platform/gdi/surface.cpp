// Surfaces and the DCs that draw into them.
#include <cstdlib>
#include <new>
#include <utility>

#include "gdi_private.h"

namespace bfwin {

// Sizes below 1 become 1. calloc zero-fills, so every pixel of a new surface is 0. A failed
// allocation throws bad_alloc.
Surface::Surface(int width, int height)
    : m_width(width < 1 ? 1 : width), m_height(height < 1 ? 1 : height) {
  m_pixels = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(m_width) * m_height, 4));
  if (!m_pixels) throw std::bad_alloc();
}

Surface::~Surface() { std::free(m_pixels); }

KRef<Surface> CreateSurface(int width, int height) { return KRef<Surface>(new Surface(width, height)); }

// A null handle means the whole surface: all is set and out is left as it was. A handle that names
// no region fails.
static bool VisibleRegion(HRGN visible, gdi::Rgn* out, bool* all) {
  *all = visible == nullptr;
  if (!visible) return true;
  auto r = gdi::LookupRegion(visible);
  if (!r) return false;
  *out = r->rgn;
  return true;
}

static HDC NewSurfaceDC(const KRef<Surface>& surface, POINT origin, gdi::Rgn visible, bool all) {
  if (!surface) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* dc = new gdi::DC;
  dc->surface = surface;
  dc->origin = origin;
  dc->visible = std::move(visible);
  dc->visibleAll = all;
  return gdi::NewDC(dc);
}

HDC CreateSurfaceDCRgn(const KRef<Surface>& surface, POINT origin, HRGN visible) {
  gdi::Rgn rgn;
  bool all;
  if (!VisibleRegion(visible, &rgn, &all)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return NewSurfaceDC(surface, origin, std::move(rgn), all);
}

// The rectangle form never means the whole surface; an empty rectangle gives an empty visible
// region.
HDC CreateSurfaceDC(const KRef<Surface>& surface, POINT origin, const RECT& visible) {
  return NewSurfaceDC(surface, origin, gdi::Rgn::FromRect(visible), false);
}

BOOL SetSurfaceDCOrigin(HDC hdc, POINT origin, HRGN visible) {
  auto dc = gdi::LookupDC(hdc);
  // Memory DCs are refused.
  if (!dc || dc->memory) return FALSE;
  gdi::Rgn rgn;
  bool all;
  // The region is checked before anything is set, so a bad handle leaves the DC as it was.
  if (!VisibleRegion(visible, &rgn, &all)) return FALSE;
  dc->origin = origin;
  dc->visible = rgn;
  dc->visibleAll = all;
  return TRUE;
}

KRef<Surface> SurfaceOfDC(HDC hdc) {
  auto dc = gdi::LookupDC(hdc);
  // A memory DC gives an empty reference.
  if (!dc || dc->memory) return KRef<Surface>();
  return dc->surface;
}

}  // namespace bfwin
