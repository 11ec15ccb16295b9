// Bitmaps, icons and cursors of resources and files, decoded into plain
// pixels with every size and offset checked, for the Load* calls that turn
// them into GDI objects.
#pragma once

#include <cstddef>
#include <vector>

#include "win/base.h"

namespace bfwin {

// Top-down rows of 32-bit pixels laid out as in a 32-bit DIB: bytes B, G, R,
// A (the DWORD 0xAARRGGBB). Sources below 32 bits leave A at 0.
struct DecodedImage {
  int width = 0;
  int height = 0;
  int bitCount = 0;            // the source's depth
  std::vector<DWORD> pixels;   // width * height
  // Icons and cursors: the AND mask, one byte per pixel, 1 where the screen shows through.
  std::vector<BYTE> mask;
  bool alpha = false;          // the pixels carry real alpha (32-bit icon images, PNG images)
  int hotspotX = 0, hotspotY = 0;  // cursors
};

// Where the parts of a packed DIB (a bitmap resource: header, masks,
// colour table, pixels) lie; checked against its size.
struct DibLayout {
  int width = 0;
  int height = 0;       // always positive
  bool topDown = false;
  int bitCount = 0;
  DWORD compression = 0;  // BI_RGB or BI_BITFIELDS
  DWORD masks[3] = {0, 0, 0};  // red, green, blue for BI_BITFIELDS
  size_t colorsAt = 0;    // RGBQUAD colour table
  size_t colorCount = 0;
  size_t bitsAt = 0;
  size_t stride = 0;      // bytes per row, DWORD-aligned
};

// 1, 4, 8, 16, 24 and 32 bits per pixel, BI_RGB or BI_BITFIELDS; FALSE with
// ERROR_INVALID_DATA for anything else or anything cut short.
BOOL CheckDib(const void* data, size_t size, DibLayout* layout);
BOOL DecodeDib(const void* data, size_t size, DecodedImage* out);
// A .bmp file: BITMAPFILEHEADER, then a DIB whose pixels start where the
// header says; as a packed DIB (pixels right after the colours), or decoded.
BOOL PackedDibFromBmpFile(const void* data, size_t size, std::vector<BYTE>* dib);
BOOL DecodeBmpFile(const void* data, size_t size, DecodedImage* out);

// An .ico or .cur file (an icon or cursor resource holds one): the image
// closest to cx x cy (larger ones first, then the deepest), scaled to that
// size when none has it. cx and cy 0 take the largest image as it is.
// Images are DIBs with an AND mask, or PNG.
BOOL DecodeIconFile(const void* data, size_t size, int cx, int cy, DecodedImage* out);

// The image of an .ico file's bytes nearest cx x cy (chosen as
// DecodeIconFile chooses, 0 for the system icon size) as a new icon; NULL
// when the bytes hold none.
HICON IconFromIconFile(const void* data, size_t size, int cx, int cy);

// Nearest-pixel scaling of the pixels, the mask and the hot spot.
void ScaleImage(DecodedImage* img, int cx, int cy);

}  // namespace bfwin
