// PNG through libpng's simplified reader; the depth shown is the file's own
// (bit depth times channels), from its header.
#include "PictureDecoders.h"

#ifdef BF_HAVE_LIBPNG

#include <algorithm>
#include <cstring>
#include <vector>

#include <png.h>

bool DecodePngPicture(const BYTE* data, size_t size, CxImage* image) {
  static const BYTE kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 33 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
    return image->Fail("not a PNG file");
  const DWORD bitDepth = data[24], colourType = data[25];
  const DWORD channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
  // Deflate gives at most 1032 bytes for one: rows that the rest of the file
  // could not hold mean a damaged header, not a picture to allocate for.
  const double rowBytes = (static_cast<double>(PictureBe32(data + 16)) * bitDepth * channels + 7) / 8 + 1;
  if (rowBytes * PictureBe32(data + 20) > 1032.0 * static_cast<double>(size) + 65536.0)
    return image->Fail("the PNG file is cut short");
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) return image->Fail("damaged PNG file");
  if (!image->Create(png.width, png.height, static_cast<WORD>(bitDepth * channels))) {
    png_image_free(&png);
    return false;
  }
  if (bitDepth < 16) {
    // BGRA bytes read as a little-endian DWORD are 0xAARRGGBB.
    png.format = PNG_FORMAT_BGRA;
    if (!png_image_finish_read(&png, nullptr, image->Row(0), 0, nullptr)) {
      png_image_free(&png);
      return image->Fail("damaged PNG file");
    }
    return true;
  }
  // libpng takes 16-bit samples as linear light and would gamma-encode them
  // on the way to 8 bits; read them as they are (premultiplied) and narrow.
  png.format = PNG_FORMAT_LINEAR_RGB_ALPHA;
  std::vector<png_uint_16> wide(static_cast<size_t>(png.width) * png.height * 4);
  if (!png_image_finish_read(&png, nullptr, wide.data(), 0, nullptr)) {
    png_image_free(&png);
    return image->Fail("damaged PNG file");
  }
  DWORD* dst = image->Row(0);
  for (size_t i = 0, n = static_cast<size_t>(png.width) * png.height; i < n; ++i) {
    const png_uint_16* s = &wide[4 * i];
    const DWORD a = s[3];
    auto narrow = [a](DWORD v) -> DWORD {
      if (a == 0) return 0;
      const DWORD straight = a == 65535 ? v : std::min<DWORD>(65535, (v * 65535 + a / 2) / a);
      return (straight * 255 + 32767) / 65535;
    };
    dst[i] = PictureRgb(narrow(s[0]), narrow(s[1]), narrow(s[2]), (a * 255 + 32767) / 65535);
  }
  return true;
}

#else

bool DecodePngPicture(const BYTE*, size_t, CxImage* image) { return image->Fail("cannot show: built without libpng"); }

#endif
