// GIF through giflib: the first frame on its logical screen, its transparent
// colour (from the graphics control block) and the screen outside the frame
// transparent.
#include "PictureDecoders.h"

#ifdef BF_HAVE_GIF

#include <algorithm>
#include <cstring>
#include <vector>

#include <gif_lib.h>

namespace {

struct GifSource {
  const BYTE* p;
  size_t left;
};

int ReadGif(GifFileType* gif, GifByteType* buf, int n) {
  GifSource* s = static_cast<GifSource*>(gif->UserData);
  const size_t take = std::min(s->left, static_cast<size_t>(n < 0 ? 0 : n));
  std::memcpy(buf, s->p, take);
  s->p += take;
  s->left -= take;
  return static_cast<int>(take);
}

// The first frame, read record by record so that its size is checked before
// anything is allocated for it and the frames after it are never read.
bool ReadFirstFrame(GifFileType* gif, CxImage* image) {
  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) != GIF_OK) return false;
    if (type == TERMINATE_RECORD_TYPE) return false;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) != GIF_OK) return false;
      GraphicsControlBlock gcb;
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK)
        transparent = gcb.TransparentColor;
      while (ext) {
        if (DGifGetExtensionNext(gif, &ext) != GIF_OK) return false;
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) != GIF_OK) return false;
    const GifImageDesc& d = gif->Image;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map || d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0) return false;
    // LZW gives at most 4096 pixels for a 12-bit code: a frame bigger than the
    // bytes left could hold is a damaged header, not a picture to allocate for.
    const GifSource* src = static_cast<const GifSource*>(gif->UserData);
    const double framePixels = static_cast<double>(d.Width) * d.Height;
    if (framePixels > 2731.0 * static_cast<double>(src->left) + 65536.0) return false;
    // The frame on its screen; a frame reaching past the screen widens the
    // picture, as viewers show it. A screen or an offset out of all proportion
    // to the frame is ignored: the picture is the frame alone.
    DWORD width = std::max<DWORD>(static_cast<DWORD>(std::max(0, gif->SWidth)), static_cast<DWORD>(d.Left + d.Width));
    DWORD height = std::max<DWORD>(static_cast<DWORD>(std::max(0, gif->SHeight)), static_cast<DWORD>(d.Top + d.Height));
    int left = d.Left, top = d.Top;
    if (static_cast<double>(width) * height > 64.0 * framePixels + (1 << 20)) {
      width = static_cast<DWORD>(d.Width);
      height = static_cast<DWORD>(d.Height);
      left = top = 0;
    }
    const WORD bpp = static_cast<WORD>(map->BitsPerPixel <= 1 ? 1 : map->BitsPerPixel <= 4 ? 4 : 8);
    if (!image->Create(width, height, bpp)) return false;
    std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
    // Interlaced frames come in four passes of rows.
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    const int passes = d.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      for (int y = d.Interlace ? kStart[pass] : 0; y < d.Height; y += d.Interlace ? kStep[pass] : 1) {
        // A frame cut short keeps the rows read; outside them the picture stays transparent.
        if (DGifGetLine(gif, line.data(), d.Width) != GIF_OK) return true;
        DWORD* row = image->Row(static_cast<DWORD>(top + y));
        for (int x = 0; x < d.Width; ++x) {
          const int i = line[static_cast<size_t>(x)];
          if (i == transparent || i >= map->ColorCount) continue;
          const GifColorType& c = map->Colors[i];
          row[left + x] = PictureRgb(c.Red, c.Green, c.Blue);
        }
      }
    }
    return true;
  }
}

}  // namespace

bool DecodeGifPicture(const BYTE* data, size_t size, CxImage* image) {
  if (size < 13 || std::memcmp(data, "GIF8", 4) != 0) return image->Fail("not a GIF file");
  GifSource src{data, size};
  int error = 0;
  GifFileType* gif = DGifOpen(&src, ReadGif, &error);
  if (!gif) return image->Fail("damaged GIF file");
  const bool ok = ReadFirstFrame(gif, image);
  DGifCloseFile(gif, &error);
  if (ok) return true;
  return image->GetLastError()[0] ? false : image->Fail("damaged GIF file");
}

#else

bool DecodeGifPicture(const BYTE*, size_t, CxImage* image) { return image->Fail("cannot show: built without giflib"); }

#endif
