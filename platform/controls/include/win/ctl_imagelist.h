// Image lists: rows of same-sized images with their masks (or alpha),
// drawn into a DC in the classic styles.
#pragma once

#include "win/ctl_common.h"
#include "wingdi.h"

#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
#define ILC_COLORDDB 0x000000FE
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020

#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001
#define ILD_MASK 0x00000010
#define ILD_IMAGE 0x00000020
#define ILD_BLEND25 0x00000002
#define ILD_BLEND50 0x00000004
#define ILD_FOCUS ILD_BLEND25
#define ILD_SELECTED ILD_BLEND50
#define ILD_BLEND ILD_BLEND50

typedef struct _IMAGEINFO {
  HBITMAP hbmImage;
  HBITMAP hbmMask;
  int Unused1;
  int Unused2;
  RECT rcImage;
} IMAGEINFO, *LPIMAGEINFO;

// Every colour depth is kept as 32-bit pixels; ILC_MASK gives each image a
// mask. cGrow only reserves room, as cInitial does.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
BOOL ImageList_Destroy(HIMAGELIST himl);
// A new list with the same images, mask and background colour.
HIMAGELIST ImageList_Duplicate(HIMAGELIST himl);

int ImageList_GetImageCount(HIMAGELIST himl);
// Growing adds blank (transparent) images, shrinking drops the last ones.
BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT uNewCount);
BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy);
// Copies of the list's image and mask bitmaps (the caller deletes them);
// rcImage is image i's place in them.
BOOL ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* pImageInfo);

// The bitmap holds as many images side by side as its width allows; the
// monochrome mask (white = transparent) may be null. Both stay the
// caller's. The index of the first new image, or -1.
int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask);
// Pixels of crMask become transparent.
int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask);
BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask);
// i == -1 appends. The icon is scaled to the list's size and stays the
// caller's. The image's index, or -1.
int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon);
#define ImageList_AddIcon(himl, hicon) ImageList_ReplaceIcon(himl, -1, hicon)
// i == -1 removes every image.
BOOL ImageList_Remove(HIMAGELIST himl, int i);
#define ImageList_RemoveAll(himl) ImageList_Remove(himl, -1)

// CLR_NONE (the default of masked lists) draws ILD_NORMAL images
// transparently; another colour fills their transparent pixels.
COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk);
COLORREF ImageList_GetBkColor(HIMAGELIST himl);

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle);
// dx, dy: how much of the image (0 = all of it); rgbBk: the background of
// ILD_NORMAL (CLR_DEFAULT: the list's own); rgbFg: the blend colour of
// ILD_BLEND25/50 (CLR_DEFAULT: the highlight colour). The blend is the
// classic dither: every second pixel (BLEND50) or every fourth (BLEND25)
// takes the colour.
BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy, COLORREF rgbBk,
                      COLORREF rgbFg, UINT fStyle);
// A new icon of image i (drawn with fStyle), which the caller destroys.
HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT flags);
#define ImageList_ExtractIcon(hi, himl, i) ImageList_GetIcon(himl, i, ILD_NORMAL)
