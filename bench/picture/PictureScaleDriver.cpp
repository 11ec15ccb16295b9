// Shows a picture file in a pane the way the preview does, without a window:
// loads it with the pane size as the decode hint, finds the whole percent from
// 100 down at which it fits the pane, and stretches its bitmap to that size.
//
//   bench_picture_scale <picture> <format id> <pane width> <pane height>
//
// Prints the picture's size and the size shown. For bench/picture_vs_peers.sh.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>
#include <wingdi.h>

#include "win/paths.h"
#include "ximage.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s picture format pane-width pane-height\n", argv[0]);
    return 2;
  }
  const std::string path = bfwin::PosixToWin(argv[1]);
  const DWORD format = static_cast<DWORD>(std::atoi(argv[2]));
  const long paneW = std::atol(argv[3]), paneH = std::atol(argv[4]);
  CxImage image;
  image.SetMaxDecodeSize(static_cast<DWORD>(paneW), static_cast<DWORD>(paneH));
  if (!image.Load(path.c_str(), format)) {
    std::fprintf(stderr, "cannot load: %s\n", image.GetLastError());
    return 1;
  }
  const long long w = image.GetSrcWidth(), h = image.GetSrcHeight();
  long percent = 100;
  while (percent > 1 && (w * percent / 100 > paneW || h * percent / 100 > paneH)) --percent;
  const int cx = static_cast<int>(w * percent / 100), cy = static_cast<int>(h * percent / 100);

  HBITMAP picture = image.MakeBitmap(nullptr);
  void* bits = nullptr;
  HBITMAP shown = CreatePictureDib(cx, cy, &bits);
  HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFrom = SelectObject(from, picture), oldTo = SelectObject(to, shown);
  SetStretchBltMode(to, HALFTONE);
  StretchBlt(to, 0, 0, cx, cy, from, 0, 0, static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()),
             SRCCOPY);
  SelectObject(from, oldFrom);
  SelectObject(to, oldTo);
  DeleteDC(from);
  DeleteDC(to);
  std::printf("%lldx%lld decoded %lux%lu shown %dx%d (%ld %%)\n", w, h, static_cast<unsigned long>(image.GetWidth()),
              static_cast<unsigned long>(image.GetHeight()), cx, cy, percent);
  DeleteObject(picture);
  DeleteObject(shown);
  return 0;
}
