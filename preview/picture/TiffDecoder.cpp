// TIFF through libtiff: the first directory, through libtiff's RGBA reader
// (every photometric kind and compression libtiff knows).
#include "PictureDecoders.h"

#ifdef BF_HAVE_LIBTIFF_4

#include <algorithm>
#include <cstring>

#include <tiffio.h>

namespace {

struct TiffSource {
  const BYTE* data;
  toff_t size;
  toff_t pos;
};

tmsize_t TiffRead(thandle_t h, void* buf, tmsize_t n) {
  TiffSource* s = static_cast<TiffSource*>(h);
  if (n <= 0 || s->pos >= s->size) return 0;
  const toff_t take = std::min<toff_t>(static_cast<toff_t>(n), s->size - s->pos);
  std::memcpy(buf, s->data + s->pos, take);
  s->pos += take;
  return static_cast<tmsize_t>(take);
}
tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
  TiffSource* s = static_cast<TiffSource*>(h);
  toff_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->size : 0;
  if (off > ~toff_t{0} - base) return static_cast<toff_t>(-1);
  s->pos = base + off;
  return s->pos;
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TiffSource*>(h)->size; }
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

// libtiff reports to stderr by default; the preview shows an empty picture instead.
void Quiet(const char*, const char*, va_list) {}

}  // namespace

bool DecodeTiffPicture(const BYTE* data, size_t size, CxImage* image) {
  if (size < 8 || (std::memcmp(data, "II", 2) != 0 && std::memcmp(data, "MM", 2) != 0))
    return image->Fail("not a TIFF file");
  TIFFSetErrorHandler(Quiet);
  TIFFSetWarningHandler(Quiet);
  TiffSource src{data, static_cast<toff_t>(size), 0};
  // libtiff sizes its strip buffers from the header's word alone: a damaged sample
  // count asks for gigabytes. No buffer of a picture this program shows needs more
  // than its largest picture at eight bytes a pixel.
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(CxImage::kMaxPixels * 8));
  TIFF* tif = TIFFClientOpenExt("picture", "rm", &src, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                TiffUnmap, options);
  TIFFOpenOptionsFree(options);
  if (!tif) return image->Fail("damaged TIFF file");
  uint32_t width = 0, height = 0;
  uint16_t bits = 1, samples = 1;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  bool ok = image->Create(width, height, static_cast<WORD>(std::min<DWORD>(64, static_cast<DWORD>(bits) * samples)));
  // The RGBA reader gives R in the low byte: 0xAABBGGRR.
  if (ok && !TIFFReadRGBAImageOriented(tif, width, height, reinterpret_cast<uint32_t*>(image->Row(0)),
                                       ORIENTATION_TOPLEFT, 0)) {
    ok = image->Fail("damaged TIFF file");
  }
  TIFFClose(tif);
  if (!ok) return false;
  DWORD* p = image->Row(0);
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
    const DWORD v = p[i];
    p[i] = (v & 0xFF00FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF);
  }
  return true;
}

#else

bool DecodeTiffPicture(const BYTE*, size_t, CxImage* image) { return image->Fail("cannot show: built without libtiff"); }

#endif
