// JPEG 2000 through OpenJPEG: JP2 files and bare code streams; one grey
// component, or three colour components (with a fourth as alpha), each
// narrowed to 8 bits; sub-sampled components are spread over the picture.
#include "PictureDecoders.h"

#ifdef BF_HAVE_LIBOPENJP2

#include <algorithm>
#include <cstring>

#include <openjpeg.h>

namespace {

struct Jp2Source {
  const BYTE* data;
  OPJ_UINT64 size;
  OPJ_UINT64 pos;
};

OPJ_SIZE_T Jp2Read(void* buf, OPJ_SIZE_T n, void* user) {
  Jp2Source* s = static_cast<Jp2Source*>(user);
  if (s->pos >= s->size) return static_cast<OPJ_SIZE_T>(-1);
  const OPJ_UINT64 take = std::min<OPJ_UINT64>(n, s->size - s->pos);
  std::memcpy(buf, s->data + s->pos, take);
  s->pos += take;
  return static_cast<OPJ_SIZE_T>(take);
}
OPJ_OFF_T Jp2Skip(OPJ_OFF_T n, void* user) {
  Jp2Source* s = static_cast<Jp2Source*>(user);
  if (n < 0 || static_cast<OPJ_UINT64>(n) > s->size - s->pos) return -1;
  s->pos += static_cast<OPJ_UINT64>(n);
  return n;
}
OPJ_BOOL Jp2Seek(OPJ_OFF_T n, void* user) {
  Jp2Source* s = static_cast<Jp2Source*>(user);
  if (n < 0 || static_cast<OPJ_UINT64>(n) > s->size) return OPJ_FALSE;
  s->pos = static_cast<OPJ_UINT64>(n);
  return OPJ_TRUE;
}
void Quiet(const char*, void*) {}

DWORD Narrow(const opj_image_comp_t& c, OPJ_INT32 v) {
  long long x = v;
  if (c.sgnd && c.prec > 0) x += 1ll << (c.prec - 1);
  const long long maxval = c.prec >= 1 && c.prec <= 31 ? (1ll << c.prec) - 1 : 255;
  x = std::clamp(x, 0ll, maxval);
  return static_cast<DWORD>((x * 255 + maxval / 2) / maxval);
}

unsigned long long Be(const BYTE* p, int n) {
  unsigned long long v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

// The SIZ segment's tile grid, read before OpenJPEG sees the stream: OpenJPEG sets up every tile
// while it reads the header, so a stream of a few hundred bytes that claims tens of thousands of
// tiles costs seconds and hundreds of megabytes before anything can be refused. Every tile has at
// least one tile-part, an SOT segment and an SOD marker of 14 bytes, so no honest stream has more
// tiles than that allows. Returns false for a stream whose SIZ segment cannot be found or is wrong.
bool TileGridFits(const BYTE* data, size_t size, bool codestream) {
  size_t pos = 0, end = size;
  if (!codestream) {
    // The code stream is the contents of the first top-level 'jp2c' box.
    for (;;) {
      if (end - pos < 8) return false;
      unsigned long long len = Be(data + pos, 4), head = 8;
      if (len == 1) {
        if (end - pos < 16) return false;
        len = Be(data + pos + 8, 8);
        head = 16;
      } else if (len == 0) {
        len = end - pos;
      }
      if (len < head || len > end - pos) return false;
      if (std::memcmp(data + pos + 4, "jp2c", 4) == 0) {
        end = pos + len;
        pos += head;
        break;
      }
      pos += len;
    }
  }
  const BYTE* p = data + pos;
  if (end - pos < 2 + 4 + 36 || Be(p, 2) != 0xFF4F || Be(p + 2, 2) != 0xFF51) return false;
  const unsigned long long xsiz = Be(p + 8, 4), ysiz = Be(p + 12, 4), xtsiz = Be(p + 24, 4),
                           ytsiz = Be(p + 28, 4), xtosiz = Be(p + 32, 4), ytosiz = Be(p + 36, 4);
  if (xtsiz == 0 || ytsiz == 0 || xtosiz >= xsiz || ytosiz >= ysiz) return false;
  const unsigned long long tiles = ((xsiz - xtosiz + xtsiz - 1) / xtsiz) * ((ysiz - ytosiz + ytsiz - 1) / ytsiz);
  return tiles <= (end - pos) / 14;
}

}  // namespace

bool DecodeJpeg2000Picture(const BYTE* data, size_t size, bool codestream, CxImage* image) {
  if (!TileGridFits(data, size, codestream)) return image->Fail("damaged JPEG 2000 file");
  opj_codec_t* codec = opj_create_decompress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
  if (!codec) return image->Fail("cannot show: OpenJPEG failed to start");
  opj_set_error_handler(codec, Quiet, nullptr);
  opj_set_warning_handler(codec, Quiet, nullptr);
  opj_set_info_handler(codec, Quiet, nullptr);
  opj_dparameters_t params;
  opj_set_default_decoder_parameters(&params);
  opj_stream_t* stream = opj_stream_default_create(OPJ_TRUE);
  Jp2Source src{data, size, 0};
  opj_stream_set_user_data(stream, &src, nullptr);
  opj_stream_set_user_data_length(stream, size);
  opj_stream_set_read_function(stream, Jp2Read);
  opj_stream_set_skip_function(stream, Jp2Skip);
  opj_stream_set_seek_function(stream, Jp2Seek);
  opj_image_t* img = nullptr;
  bool ok = opj_setup_decoder(codec, &params) && opj_read_header(stream, codec, &img) && img;
  if (ok) {
    // Refuse a claimed size the loader cannot hold before OpenJPEG allocates
    // for it (a 32-bit sample per component, as much again as our pixels).
    const unsigned long long w = img->x1 > img->x0 ? img->x1 - img->x0 : 0;
    const unsigned long long h = img->y1 > img->y0 ? img->y1 - img->y0 : 0;
    ok = w > 0 && h > 0 && img->numcomps > 0 && img->numcomps <= 4 && w * h * img->numcomps <= CxImage::kMaxPixels;
  }
  ok = ok && opj_decode(codec, stream, img) && opj_end_decompress(codec, stream);
  if (ok) {
    const OPJ_UINT32 comps = img->numcomps;
    const DWORD width = img->x1 - img->x0, height = img->y1 - img->y0;
    const opj_image_comp_t* c = img->comps;
    const bool colour = comps >= 3;
    for (OPJ_UINT32 i = 0; i < comps && ok; ++i) ok = c[i].data && c[i].w > 0 && c[i].h > 0 && c[i].dx > 0 && c[i].dy > 0;
    ok = ok && image->Create(width, height, static_cast<WORD>(std::min<DWORD>(64, c[0].prec * comps)));
    for (DWORD y = 0; ok && y < height; ++y) {
      DWORD* row = image->Row(y);
      for (DWORD x = 0; x < width; ++x) {
        DWORD v[4] = {0, 0, 0, 255};
        for (OPJ_UINT32 i = 0; i < std::min<OPJ_UINT32>(comps, 4); ++i) {
          const OPJ_UINT32 cx = std::min<OPJ_UINT32>(x / c[i].dx, c[i].w - 1);
          const OPJ_UINT32 cy = std::min<OPJ_UINT32>(y / c[i].dy, c[i].h - 1);
          v[i] = Narrow(c[i], c[i].data[static_cast<size_t>(cy) * c[i].w + cx]);
        }
        const DWORD alpha = colour ? (comps == 4 ? v[3] : 255) : (comps == 2 ? v[1] : 255);
        row[x] = colour ? PictureRgb(v[0], v[1], v[2], alpha) : PictureRgb(v[0], v[0], v[0], alpha);
      }
    }
  }
  if (img) opj_image_destroy(img);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  if (!ok) return image->GetLastError()[0] ? false : image->Fail("damaged JPEG 2000 file");
  return true;
}

#else

bool DecodeJpeg2000Picture(const BYTE*, size_t, bool, CxImage* image) {
  return image->Fail("cannot show: built without OpenJPEG");
}

#endif
