// JPEG through libjpeg-turbo: grey, YCbCr and (Adobe) CMYK pictures, decoded
// straight into the picture's rows, at a reduced DCT scale when the caller
// only shows the picture smaller.
#include "PictureDecoders.h"

#ifdef BF_HAVE_LIBJPEG

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr cinfo) {
  JpegError* e = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->text);
  longjmp(e->jump, 1);
}

// Warnings (a cut file, extra bytes) are not shown: the picture shows what was read.
void OnJpegMessage(j_common_ptr) {}

// The smallest scale n/8 whose picture still covers maxWidth x maxHeight.
unsigned ScaleFor(const jpeg_decompress_struct& cinfo, DWORD maxWidth, DWORD maxHeight) {
  if (maxWidth == 0 || maxHeight == 0) return 8;
  for (unsigned n = 1; n < 8; ++n) {
    const unsigned long long w = (static_cast<unsigned long long>(cinfo.image_width) * n + 7) / 8;
    const unsigned long long h = (static_cast<unsigned long long>(cinfo.image_height) * n + 7) / 8;
    if (w >= maxWidth && h >= maxHeight) return n;
  }
  return 8;
}

bool Decode(const BYTE* data, size_t size, DWORD maxWidth, DWORD maxHeight, CxImage* image,
            std::vector<BYTE>* cmykRow) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  err.mgr.output_message = OnJpegMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return image->Fail("damaged JPEG file");
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  cinfo.scale_num = ScaleFor(cinfo, maxWidth, maxHeight);
  cinfo.scale_denom = 8;
  jpeg_calc_output_dimensions(&cinfo);
  const WORD bpp = static_cast<WORD>(8 * cinfo.num_components);
  if (!image->Create(cinfo.output_width, cinfo.output_height, bpp)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  image->SetSrcSize(cinfo.image_width, cinfo.image_height);
  if (cmyk) cmykRow->resize(static_cast<size_t>(cinfo.output_width) * 4);
  jpeg_start_decompress(&cinfo);
  // Saved Adobe files store CMYK inverted.
  const bool inverted = cinfo.saw_Adobe_marker;
  while (cinfo.output_scanline < cinfo.output_height) {
    DWORD* row = image->Row(cinfo.output_scanline);
    JSAMPROW target = cmyk ? cmykRow->data() : reinterpret_cast<JSAMPROW>(row);
    if (jpeg_read_scanlines(&cinfo, &target, 1) != 1) break;
    if (cmyk) {
      const BYTE* p = cmykRow->data();
      for (DWORD x = 0; x < cinfo.output_width; ++x, p += 4) {
        DWORD c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        row[x] = PictureRgb(c * k / 255, m * k / 255, y * k / 255);
      }
    }
  }
  // A file that ends early leaves the rows below grey-free zeros; show them opaque.
  for (DWORD y = cinfo.output_scanline; y < cinfo.output_height; ++y) {
    DWORD* row = image->Row(y);
    for (DWORD x = 0; x < cinfo.output_width; ++x) row[x] = PictureRgb(0, 0, 0);
  }
  jpeg_abort_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

bool DecodeJpegPicture(const BYTE* data, size_t size, DWORD maxWidth, DWORD maxHeight, CxImage* image) {
  std::vector<BYTE> cmykRow;
  return Decode(data, size, maxWidth, maxHeight, image, &cmykRow);
}

#else

bool DecodeJpegPicture(const BYTE*, size_t, DWORD, DWORD, CxImage* image) {
  return image->Fail("cannot show: built without libjpeg");
}

#endif
