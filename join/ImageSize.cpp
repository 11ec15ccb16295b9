#include "ImageSize.h"

#include "ImageSizeMark.h"

// Volatile, so the value is read from the file as patched, never folded in
// from the zero the compiler sees here.
extern "C" __attribute__((used)) volatile const DivideImageSizeMark g_divideImageSize = {DIVIDE_IMAGE_MARK, {0}};

ULONGLONG DivideImageSize() {
  ULONGLONG nSize = 0;
  for (int i = 7; i >= 0; --i) nSize = (nSize << 8) | g_divideImageSize.size[i];
  return nSize;
}
