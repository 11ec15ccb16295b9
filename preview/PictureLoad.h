// The picture preview's bitmaps: a picture file loaded by the loader's format
// id, and a copy of a bitmap at another size.
#pragma once

#include <afxwin.h>

struct LoadedPicture {
  HBITMAP hBitmap = NULL;  // the caller's; NULL when the file could not be read
  int nWidth = 0;          // of the picture in the file
  int nHeight = 0;
  int nDepth = 0;  // bits per pixel as the file stores them
};

// A picture that cannot be read leaves everything 0: the view shows nothing.
// The bitmap may be decoded smaller than the file's size, but never below
// cxFit x cyFit (0 x 0: at full size).
LoadedPicture LoadPictureFile(LPCTSTR lpszPath, int nFormat, int cxFit = 0, int cyFit = 0);

// A new 32-bit bitmap of cx x cy pixels, smoothed where it shrinks; the
// source stays the caller's. NULL for a size without pixels.
HBITMAP ScaleBitmap(HBITMAP hSource, int cx, int cy);
