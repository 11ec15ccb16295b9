// The picture loader the preview draws with: one object per picture, loaded
// from a file by format id, asked for its size and depth, turned into a bitmap
// for the picture view. BMP, ICO, TGA, PCX, WBMP, PNM, RAS and PGX are read by
// our own decoders; JPEG, PNG, GIF, TIFF and JPEG 2000 by Debian's libraries;
// WMF and EMF are replayed through the GDI.
//
// Every file is outside input: a damaged or cut file gives an invalid picture
// (IsValid false, GetLastError says why), never a read past what was read.
#pragma once

#include <windows.h>
#include <wingdi.h>

#include <vector>

// Format ids, as the preview passes them.
enum {
  CXIMAGE_FORMAT_UNKNOWN = 0,
  CXIMAGE_FORMAT_BMP = 1,
  CXIMAGE_FORMAT_GIF = 2,
  CXIMAGE_FORMAT_JPG = 3,
  CXIMAGE_FORMAT_PNG = 4,
  CXIMAGE_FORMAT_ICO = 5,
  CXIMAGE_FORMAT_TIF = 6,
  CXIMAGE_FORMAT_TGA = 7,
  CXIMAGE_FORMAT_PCX = 8,
  CXIMAGE_FORMAT_WBMP = 9,
  CXIMAGE_FORMAT_WMF = 10,
  CXIMAGE_FORMAT_JP2 = 11,
  CXIMAGE_FORMAT_JPC = 12,
  CXIMAGE_FORMAT_PGX = 13,
  CXIMAGE_FORMAT_PNM = 14,
  CXIMAGE_FORMAT_RAS = 15,
  CMAX_IMAGE_FORMATS = 16
};

class CxImage {
public:
  // The format given here is used when Load is given 0.
  explicit CxImage(DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
  ~CxImage();
  CxImage(const CxImage&) = delete;
  CxImage& operator=(const CxImage&) = delete;

  // Reads the file (a Windows path) and decodes it as the given format. False
  // leaves an invalid picture whose size is 0 x 0.
  bool Load(LPCTSTR filename, DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
  // The same from bytes in memory (the fuzz targets and tests use it).
  bool Decode(const BYTE* buffer, DWORD size, DWORD imagetype);
  // Whether the library for the format was built in (the five outside ones
  // are optional); an absent one makes Load fail with "cannot show".
  static bool IsFormatSupported(DWORD imagetype);

  // A hint for a picture that is only shown smaller: a decoder that can
  // decode at a reduced scale (JPEG) may give a picture no smaller than
  // maxWidth x maxHeight. GetSrcWidth/GetSrcHeight keep the file's full size.
  // 0 x 0 (the default) decodes at full size.
  void SetMaxDecodeSize(DWORD maxWidth, DWORD maxHeight);

  bool IsValid() const { return !m_pixels.empty(); }
  DWORD GetType() const { return m_type; }
  DWORD GetWidth() const { return m_width; }
  DWORD GetHeight() const { return m_height; }
  // Bits per pixel of the picture as the file stores it (1, 4, 8, 16, 24, 32,
  // 48, 64), as the information pane shows it.
  WORD GetBpp() const { return m_bpp; }
  DWORD GetSrcWidth() const { return m_srcWidth; }
  DWORD GetSrcHeight() const { return m_srcHeight; }
  // The reason the last Load or Decode failed; "" after a success.
  const char* GetLastError() const { return m_error; }

  // The pixel at (x, y), y counted from the top; alpha in rgbReserved
  // (255 where the file has no transparency). Outside the picture: all 0.
  RGBQUAD GetPixelColor(long x, long y) const;

  // A 32-bit top-down DIB section holding the picture (transparent parts over
  // white, as the view shows them); the caller deletes it. NULL when invalid.
  HBITMAP MakeBitmap(HDC hdc = NULL) const;

  // Pixels as 0xAARRGGBB, top row first; decoders fill them through Create.
  const std::vector<DWORD>& Pixels() const { return m_pixels; }
  // Sizes the picture (all pixels 0) for a decoder; false when the size is
  // empty or beyond what the loader holds (kMaxPixels).
  bool Create(DWORD width, DWORD height, WORD bpp);
  DWORD* Row(DWORD y) { return m_pixels.data() + static_cast<size_t>(y) * m_width; }
  void SetSrcSize(DWORD width, DWORD height) {
    m_srcWidth = width;
    m_srcHeight = height;
  }
  void SetBpp(WORD bpp) { m_bpp = bpp; }
  // Records the reason and empties the picture; returns false for the caller.
  bool Fail(const char* reason);

  // 128 megapixels: room for any photograph, far below what memory holds.
  static constexpr size_t kMaxPixels = size_t{1} << 27;

private:
  void Clear();

  DWORD m_type = 0;
  DWORD m_width = 0, m_height = 0, m_srcWidth = 0, m_srcHeight = 0;
  DWORD m_maxDecodeWidth = 0, m_maxDecodeHeight = 0;
  WORD m_bpp = 0;
  const char* m_error = "";
  std::vector<DWORD> m_pixels;
};

// A 32-bit top-down DIB section of the given size (what MakeBitmap returns,
// what metafiles are drawn on); NULL when it cannot be made.
HBITMAP CreatePictureDib(int width, int height, void** bits);
// The header of such a bitmap: 32 bits a pixel, rows top-down.
BITMAPINFO PictureDibInfo(int width, int height);
