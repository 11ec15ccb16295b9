// One picture decoder on arbitrary bytes; the fuzz build makes one target per
// format from this file (FUZZ_PICTURE_FORMAT names it). A decoder must fail
// or give a picture whose pixels it filled, never read outside the bytes.
#include <cstdlib>

#include "ximage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CxImage image;
  // Half the time with a smaller-decode hint, for the JPEG scaled path.
  if (size > 0 && (data[size - 1] & 1)) image.SetMaxDecodeSize(1 + data[size - 1] % 64, 1 + data[0] % 64);
  if (!image.Decode(data, static_cast<DWORD>(size), FUZZ_PICTURE_FORMAT)) {
    if (image.IsValid() || image.GetWidth() || image.GetHeight()) abort();
    return 0;
  }
  if (image.GetWidth() == 0 || image.GetHeight() == 0 ||
      image.Pixels().size() != static_cast<size_t>(image.GetWidth()) * image.GetHeight() ||
      image.Pixels().size() > CxImage::kMaxPixels)
    abort();
  // Every pixel is read, so one never written shows under MemorySanitizer too.
  DWORD sum = 0;
  for (DWORD v : image.Pixels()) sum += v;
  return sum == 0x12345678 ? 0 : 0;
}
