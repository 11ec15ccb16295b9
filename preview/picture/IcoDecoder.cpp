// Icon files: the largest, deepest image, its AND mask or alpha as the
// picture's transparency. The layer's icon decoder reads the directory and
// the images (DIB or PNG).
#include "PictureDecoders.h"
#include "win/resimage.h"

bool DecodeIcoPicture(const BYTE* data, size_t size, CxImage* image) {
  bfwin::DecodedImage decoded;
  if (!bfwin::DecodeIconFile(data, size, 0, 0, &decoded)) return image->Fail("damaged or unsupported icon");
  if (!image->Create(static_cast<DWORD>(decoded.width), static_cast<DWORD>(decoded.height),
                     static_cast<WORD>(decoded.bitCount)))
    return false;
  DWORD* dst = image->Row(0);
  for (size_t i = 0; i < decoded.pixels.size(); ++i) {
    DWORD v = decoded.pixels[i];
    if (!decoded.alpha) v = (v & 0x00FFFFFF) | (!decoded.mask.empty() && decoded.mask[i] ? 0 : 0xFF000000u);
    dst[i] = v;
  }
  return true;
}
