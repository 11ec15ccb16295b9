// PNG files of surfaces, DCs and bitmaps (libpng), and reading them back.
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "gdi_private.h"

namespace bfwin {

namespace {

// Closes the file when the scope ends. This covers every return path, including the ones taken
// after a libpng error. A null pointer is left alone.
struct FileCloser {
  FILE* f;
  ~FileCloser() {
    if (f) fclose(f);
  }
};

// libpng's own handler prints to stderr; failures are reported through the
// last error instead.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are dropped entirely; only errors, through PngError, end an operation.
void PngWarning(png_structp, png_const_charp) {}

// Clips part to the view and writes it as 8-bit RGB rows. A part that misses the view, or a null
// path, fails before any file is opened. Pixels are read as 0x00RRGGBB, and the top byte is not
// stored.
BOOL WriteViewPng(const gdi::PixelView& v, RECT part, const char* path) {
  RECT all{0, 0, v.width, v.height};
  if (!IntersectRect(&part, &part, &all) || !path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FILE* f = fopen(path, "wb");
  if (!f) return FailFromErrno();
  FileCloser closer{f};
  // Errors inside libpng go to PngError, which longjmps back to the setjmp below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  // If the write struct could not be made, info stays null, so one check covers both allocations.
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  int w = part.right - part.left, h = part.bottom - part.top;
  // One packed RGB row, three bytes per pixel, reused for every line. It is made before setjmp, so
  // it is still in scope when a longjmp lands.
  std::vector<png_byte> row(static_cast<size_t>(w) * 3);
  // A nonzero return means libpng failed after this point. The structs are freed here, and the
  // closer closes the partly written file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = part.top; y < part.bottom; ++y) {
    const uint32_t* src = v.Row(y) + part.left;
    for (int x = 0; x < w; ++x) {
      // For the pixel 0x00336699 the three bytes written are 0x33, 0x66 and 0x99.
      row[3 * x] = static_cast<png_byte>(src[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Flushing here makes a failed buffered write show up as an error; the closer only closes.
  if (fflush(f) != 0) return FailFromErrno();
  return TRUE;
}

// Points the view at the surface's own pixel memory, so the view is only good while the surface
// lives.
gdi::PixelView ViewOf(Surface& s) {
  gdi::PixelView v;
  v.top = reinterpret_cast<uint8_t*>(s.Pixels());
  v.width = s.Width();
  v.height = s.Height();
  v.stride = s.Stride();
  return v;
}

}  // namespace

BOOL WriteSurfacePng(const Surface& surface, const RECT* part, const char* posixPath) {
  Surface& s = const_cast<Surface&>(surface);
  // A null part means the whole surface; the cast above only serves ViewOf, and the pixels are
  // only read.
  RECT r = part ? *part : RECT{0, 0, s.Width(), s.Height()};
  return WriteViewPng(ViewOf(s), r, posixPath);
}

BOOL WriteBitmapPng(HBITMAP hbm, const char* posixPath) {
  auto bm = gdi::LookupBitmap(hbm);
  if (!bm) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Load runs before the view is taken from the bitmap.
  bm->Load();
  return WriteViewPng(bm->View(), RECT{0, 0, bm->width, bm->height}, posixPath);
}

BOOL WriteDCPng(HDC hdc, const char* posixPath) {
  auto dc = gdi::LookupDC(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A memory DC is saved as the bitmap selected into it.
  if (dc->memory) return WriteBitmapPng(gdi::AsHandle<HBITMAP>(dc->st.bitmap.get()), posixPath);
  // Other DCs save the bounding box of their visible region, or the whole surface when visibleAll
  // is set. WriteViewPng then clips that box to the surface.
  RECT box = dc->visibleAll ? RECT{0, 0, dc->surface->Width(), dc->surface->Height()} : dc->visible.Box();
  return WriteViewPng(ViewOf(*dc->surface.get()), box, posixPath);
}

// Decodes the open file into a new surface of 0x00RRGGBB pixels. On failure it sets the last error
// and returns an empty reference.
static KRef<Surface> ReadPngFile(FILE* f) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return KRef<Surface>();
  }
  KRef<Surface> result;
  // Declared before setjmp, so that a longjmp skips no destructor.
  std::vector<png_byte> image;
  std::vector<png_bytep> rows;
  // Reached again with a nonzero value on any libpng error, including the png_error calls below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    SetLastError(ERROR_INVALID_DATA);
    return KRef<Surface>();
  }
  png_init_io(png, f);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  // Each side must be 1 to 32768. At the limit, the RGB buffer is 32768 * 32768 * 3 = 3221225472
  // bytes.
  if (w == 0 || h == 0 || w > 32768 || h > 32768) png_error(png, "size");
  // Everything becomes 8-bit RGB.
  png_set_expand(png);
  // After expansion, 16-bit samples drop to 8 bits and alpha is removed. Gray is copied into three
  // channels, and png_read_image merges interlaced passes.
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  // Applies the transforms to info, so rowbytes below is the transformed row size.
  png_read_update_info(png, info);
  // Anything that did not end up as exactly three bytes per pixel is rejected.
  if (png_get_rowbytes(png, info) != w * 3) png_error(png, "format");
  image.resize(static_cast<size_t>(w) * 3 * h);
  rows.resize(h);
  // Row pointers into one contiguous buffer, with row y starting at y * w * 3.
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = image.data() + static_cast<size_t>(y) * w * 3;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  // The libpng structs are freed before the surface is allocated, so a bad_alloc from
  // CreateSurface leaves none of them behind.
  png_destroy_read_struct(&png, &info, nullptr);
  result = CreateSurface(static_cast<int>(w), static_cast<int>(h));
  for (png_uint_32 y = 0; y < h; ++y) {
    uint32_t* dst = result->Row(static_cast<int>(y));
    const png_byte* src = rows[y];
    for (png_uint_32 x = 0; x < w; ++x)
      dst[x] = (static_cast<uint32_t>(src[3 * x]) << 16) | (src[3 * x + 1] << 8) | src[3 * x + 2];
  }
  return result;
}

KRef<Surface> ReadPng(const char* posixPath) {
  // A null path takes the same failure path as a failed fopen.
  FILE* f = posixPath ? fopen(posixPath, "rb") : nullptr;
  if (!f) {
    FailFromErrno();
    return KRef<Surface>();
  }
  FileCloser closer{f};
  return ReadPngFile(f);
}

}  // namespace bfwin
