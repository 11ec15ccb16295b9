// Reading and writing rows of device-independent bitmaps in their own
// formats (1, 4, 8, 16, 24 and 32 bits per pixel).
#pragma once

#include <vector>

#include "gdi_private.h"

namespace bfwin::gdi {

struct DibFormat {
  int width = 0;
  int height = 0;  // rows, always positive
  int bpp = 0;
  bool topDown = false;
  int stride = 0;  // bytes per row, DWORD aligned
  std::vector<RGBQUAD> colors;
  DWORD masks[3] = {0, 0, 0};  // 16 and 32 bits: red, green, blue

  // Row y counted from the top of the picture.
  const uint8_t* Row(const void* bits, int y) const {
    int r = topDown ? y : height - 1 - y;
    return static_cast<const uint8_t*>(bits) + static_cast<size_t>(r) * stride;
  }
  uint8_t* Row(void* bits, int y) const {
    return const_cast<uint8_t*>(Row(static_cast<const void*>(bits), y));
  }
};

int DibStride(int width, int bpp);
// The format a BITMAPINFO describes; FALSE for one this layer cannot read
// (compressed, planes other than 1, unknown bit count, absurd sizes).
bool DibFormatOf(const BITMAPINFO* bmi, UINT usage, const DC* dc, DibFormat* out);
// The colour table Windows gives a depth with no table of its own.
std::vector<RGBQUAD> DefaultColors(int bpp);
void ReadDibRow(const DibFormat& f, const uint8_t* row, uint32_t* out);
// `nearest` maps a pixel to a colour table index for 1 to 8 bits.
void WriteDibRow(const DibFormat& f, const uint32_t* in, uint8_t* row);
uint32_t NearestColorIndex(const std::vector<RGBQUAD>& colors, uint32_t pixel);

}  // namespace bfwin::gdi
