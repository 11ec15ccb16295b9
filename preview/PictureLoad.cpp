/*
 * Turns a picture file into a GDI bitmap through CxImage and makes resized 32-bit copies of
 * bitmaps for the preview pane. LoadPictureFile reports the file's own size and depth, not the
 * decoded bitmap's, and ScaleBitmap leaves the source bitmap as it was.
 */
#include "PictureLoad.h"

#include "ximage.h"

LoadedPicture LoadPictureFile(LPCTSTR lpszPath, int nFormat, int cxFit, int cyFit) {
  LoadedPicture picture;
  CxImage image;
  // The decode limit is set only when both sides are positive, so 0 x 0 decodes at full size.
  if (cxFit > 0 && cyFit > 0) image.SetMaxDecodeSize(static_cast<DWORD>(cxFit), static_cast<DWORD>(cyFit));
  if (!image.Load(lpszPath, static_cast<DWORD>(nFormat)) || !image.IsValid()) return picture;
  picture.hBitmap = image.MakeBitmap();
  if (picture.hBitmap == NULL) return picture;
  picture.nWidth = static_cast<int>(image.GetSrcWidth());
  picture.nHeight = static_cast<int>(image.GetSrcHeight());
  picture.nDepth = image.GetBpp();
  return picture;
}

HBITMAP ScaleBitmap(HBITMAP hSource, int cx, int cy) {
  if (hSource == NULL || cx <= 0 || cy <= 0) return NULL;
  BITMAP bm = {};
  if (::GetObject(hSource, sizeof bm, &bm) == 0) return NULL;
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = cx;
  // A negative height makes the section top-down: its first row in memory is the picture's top.
  bi.bmiHeader.biHeight = -cy;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* pBits = NULL;
  HBITMAP hCopy = ::CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, &pBits, NULL, 0);
  if (hCopy == NULL) return NULL;
  HDC hSrc = ::CreateCompatibleDC(NULL), hDst = ::CreateCompatibleDC(NULL);
  HGDIOBJ oldSrc = ::SelectObject(hSrc, hSource), oldDst = ::SelectObject(hDst, hCopy);
  ::SetStretchBltMode(hDst, HALFTONE);
  ::StretchBlt(hDst, 0, 0, cx, cy, hSrc, 0, 0, bm.bmWidth, bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight, SRCCOPY);
  ::SelectObject(hSrc, oldSrc);
  ::SelectObject(hDst, oldDst);
  ::DeleteDC(hSrc);
  ::DeleteDC(hDst);
  return hCopy;
}
