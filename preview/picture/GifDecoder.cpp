// GIF through giflib: the first frame on its logical screen, its transparent
// colour (from the graphics control block) transparent.
#include "PictureDecoders.h"

#ifdef BF_HAVE_GIF

#include <algorithm>
#include <cstring>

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

}  // namespace

bool DecodeGifPicture(const BYTE* data, size_t size, CxImage* image) {
  if (size < 13 || std::memcmp(data, "GIF8", 4) != 0) return image->Fail("not a GIF file");
  GifSource src{data, size};
  int error = 0;
  GifFileType* gif = DGifOpen(&src, ReadGif, &error);
  if (!gif) return image->Fail("damaged GIF file");
  // A file cut inside a later frame still shows its first.
  DGifSlurp(gif);
  bool ok = false;
  if (gif->ImageCount > 0 && gif->SavedImages[0].RasterBits) {
    const SavedImage& frame = gif->SavedImages[0];
    const GifImageDesc& d = frame.ImageDesc;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    DWORD width = gif->SWidth > 0 ? static_cast<DWORD>(gif->SWidth) : 0;
    DWORD height = gif->SHeight > 0 ? static_cast<DWORD>(gif->SHeight) : 0;
    // A frame larger than the screen it claims widens the picture, as viewers show it.
    width = std::max<DWORD>(width, static_cast<DWORD>(std::max(0, d.Left + d.Width)));
    height = std::max<DWORD>(height, static_cast<DWORD>(std::max(0, d.Top + d.Height)));
    GraphicsControlBlock gcb;
    int transparent = -1;
    if (DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
    const WORD bpp = static_cast<WORD>(map ? (map->BitsPerPixel <= 1 ? 1 : map->BitsPerPixel <= 4 ? 4 : 8) : 8);
    if (map && d.Width > 0 && d.Height > 0 && image->Create(width, height, bpp)) {
      // Outside the frame: the background, taken as transparent as browsers do.
      for (int y = 0; y < d.Height; ++y) {
        DWORD* row = image->Row(static_cast<DWORD>(d.Top + y));
        const GifByteType* s = frame.RasterBits + static_cast<size_t>(y) * d.Width;
        for (int x = 0; x < d.Width; ++x) {
          const int i = s[x];
          if (i == transparent || i >= map->ColorCount) continue;
          const GifColorType& c = map->Colors[i];
          row[d.Left + x] = PictureRgb(c.Red, c.Green, c.Blue);
        }
      }
      ok = true;
    }
  }
  DGifCloseFile(gif, &error);
  return ok || image->Fail("damaged GIF file");
}

#else

bool DecodeGifPicture(const BYTE*, size_t, CxImage* image) { return image->Fail("cannot show: built without giflib"); }

#endif
