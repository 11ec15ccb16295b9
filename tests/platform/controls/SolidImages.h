// Image lists of solid 16 x 16 squares, so that a test can tell by a
// pixel's colour which image a control drew where.
#pragma once

#include <cstdint>

#include "commctrl.h"

namespace ctltest {

const uint32_t kSolidColours[] = {0xFFFF0000, 0xFF00C000, 0xFF0000FF, 0xFFC0C000, 0xFF00C0C0, 0xFFC000C0};
const int kSolidCount = 6;

inline COLORREF SolidRef(int image) {
  uint32_t argb = kSolidColours[image];
  return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// Image i is kSolidColours[i].
inline HIMAGELIST SolidImages() {
  const int size = 16;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = kSolidCount * size;
  bi.bmiHeader.biHeight = -size;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  uint32_t* bits = nullptr;
  HBITMAP bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < kSolidCount * size; ++x) bits[y * kSolidCount * size + x] = kSolidColours[x / size];
  HIMAGELIST iml = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, kSolidCount, 0);
  ImageList_Add(iml, bm, nullptr);
  DeleteObject(bm);
  return iml;
}

}  // namespace ctltest
