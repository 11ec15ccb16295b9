// Pixel buffers that device contexts draw into, for the window layer, the
// presenter and tests. Internal to platform/: program code sees only HDC.
//
// A window layer builds its DCs on this:
//   - each top-level window owns one Surface of its window size; child
//     windows draw into their top-level window's Surface;
//   - GetDC/GetWindowDC/BeginPaint create a DC with CreateSurfaceDC, giving
//     the window's (or client area's) top-left corner in Surface pixels as
//     the origin and the visible part (the update region for BeginPaint,
//     minus clipped children and siblings) as the visible region, in Surface
//     pixels; ReleaseDC/EndPaint call DeleteDC;
//   - when a window moves while a DC of it is out, SetSurfaceDCOrigin
//     updates that DC;
//   - "render a window to PNG" is WriteSurfacePng with the window's rectangle.
#pragma once

#include <cstdint>

#include "win/handle.h"
#include "win/rect.h"

namespace bfwin {

// 32-bit pixels, one uint32_t each, 0x00RRGGBB (in memory: blue, green, red,
// unused), top row first, rows Stride() bytes apart. New pixels are black.
// Reference counted: a DC keeps its Surface alive, so a window may replace
// its Surface (on a resize) while an old DC still draws into the old one.
// Drawing from several threads into one Surface is allowed (each DC belongs
// to one thread); no lock is taken on pixels.
class Surface : public KObject {
public:
  Surface(int width, int height);
  ~Surface() override;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int Stride() const { return m_width * 4; }
  uint32_t* Row(int y) { return m_pixels + static_cast<size_t>(y) * m_width; }
  const uint32_t* Row(int y) const { return m_pixels + static_cast<size_t>(y) * m_width; }
  uint32_t* Pixels() { return m_pixels; }
  const uint32_t* Pixels() const { return m_pixels; }
  uint32_t Pixel(int x, int y) const { return Row(y)[x]; }

private:
  int m_width;
  int m_height;
  uint32_t* m_pixels;
};

// A new Surface (width and height are clamped to at least 1).
KRef<Surface> CreateSurface(int width, int height);

// The pixel value of a COLORREF and back.
inline uint32_t PixelFromColor(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF ColorFromPixel(uint32_t p) {
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

// A DC drawing into `surface`. Its device point (0,0) is `origin` in Surface
// pixels; nothing is drawn outside `visible` (Surface pixels; also cut to the
// Surface). The DC starts in the Windows default state (white brush, black
// pen, SYSTEM_FONT, black text on white, OPAQUE, no clip region); GetClipBox
// and SelectClipRgn work in device coordinates relative to `origin`, as a
// window DC's do. Free it with DeleteDC.
HDC CreateSurfaceDC(const KRef<Surface>& surface, POINT origin, const RECT& visible);
// The same with a visible region (HRGN in Surface pixels; copied, so the
// caller keeps and deletes its region). A null region means the whole Surface.
HDC CreateSurfaceDCRgn(const KRef<Surface>& surface, POINT origin, HRGN visible);

// Moves a surface DC's origin and replaces its visible region (Surface
// pixels; null = the whole Surface). FALSE for a DC not made by CreateSurfaceDC.
BOOL SetSurfaceDCOrigin(HDC hdc, POINT origin, HRGN visible);

// The Surface a DC draws into (a surface DC's Surface), or empty for memory DCs.
KRef<Surface> SurfaceOfDC(HDC hdc);

// PNG files (8-bit RGB, opaque). `part` (Surface pixels, cut to the Surface)
// chooses a rectangle; null writes everything. FALSE with the last error set
// on failure. Paths are POSIX paths.
BOOL WriteSurfacePng(const Surface& surface, const RECT* part, const char* posixPath);
// What a DC draws into: a memory DC's selected bitmap, a surface DC's visible
// box (its device coordinates' area, as GetClipBox with no clip region).
BOOL WriteDCPng(HDC hdc, const char* posixPath);
BOOL WriteBitmapPng(HBITMAP hbm, const char* posixPath);

// Reads a PNG file (any PNG colour type; alpha is dropped) into a new
// Surface; empty with the last error set when it cannot be read.
KRef<Surface> ReadPng(const char* posixPath);

}  // namespace bfwin

namespace bfwin {
// The screen size GetSystemMetrics and GetDeviceCaps report (1024 x 768
// until the presenter tells the real one).
void SetScreenSize(int cx, int cy);
}  // namespace bfwin
