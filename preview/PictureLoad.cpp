#include "PictureLoad.h"

LoadedPicture LoadPictureFile(LPCTSTR lpszPath, int nFormat) {
  LoadedPicture picture;
  // Only the Windows bitmap reads here until the picture loader joins.
  if (nFormat != 1) return picture;
  HBITMAP hBitmap = static_cast<HBITMAP>(
      ::LoadImage(NULL, lpszPath, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (hBitmap == NULL) return picture;
  BITMAP bm = {};
  ::GetObject(hBitmap, sizeof bm, &bm);
  picture.hBitmap = hBitmap;
  picture.nWidth = bm.bmWidth;
  picture.nHeight = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
  picture.nDepth = bm.bmBitsPixel;
  return picture;
}

HBITMAP ScaleBitmap(HBITMAP hSource, int cx, int cy) {
  if (hSource == NULL || cx <= 0 || cy <= 0) return NULL;
  BITMAP bm = {};
  if (::GetObject(hSource, sizeof bm, &bm) == 0) return NULL;
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = cx;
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
