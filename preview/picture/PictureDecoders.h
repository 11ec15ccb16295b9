// One decoder per format, each in its own file: bytes in, pixels of the
// picture out. Each checks every size and offset against the bytes it was
// given and fails through CxImage::Fail.
#pragma once

#include "ximage.h"

bool DecodeBmpPicture(const BYTE* data, size_t size, CxImage* image);
bool DecodeIcoPicture(const BYTE* data, size_t size, CxImage* image);
bool DecodeTgaPicture(const BYTE* data, size_t size, CxImage* image);
bool DecodePcxPicture(const BYTE* data, size_t size, CxImage* image);
bool DecodeWbmpPicture(const BYTE* data, size_t size, CxImage* image);
bool DecodePnmPicture(const BYTE* data, size_t size, CxImage* image);
bool DecodeRasPicture(const BYTE* data, size_t size, CxImage* image);
bool DecodePgxPicture(const BYTE* data, size_t size, CxImage* image);
// A Windows metafile, placeable or not; an enhanced metafile given as one is
// handed to DecodeEmfPicture.
bool DecodeWmfPicture(const BYTE* data, size_t size, CxImage* image);
bool IsEnhancedMetafile(const BYTE* data, size_t size);
bool DecodeEmfPicture(const BYTE* data, size_t size, CxImage* image);

// Over the outside libraries; each fails with "cannot show" when its library
// was not built in. maxWidth x maxHeight is the hint of SetMaxDecodeSize.
bool DecodeJpegPicture(const BYTE* data, size_t size, DWORD maxWidth, DWORD maxHeight, CxImage* image);
bool DecodePngPicture(const BYTE* data, size_t size, CxImage* image);
bool DecodeGifPicture(const BYTE* data, size_t size, CxImage* image);
bool DecodeTiffPicture(const BYTE* data, size_t size, CxImage* image);
bool DecodeJpeg2000Picture(const BYTE* data, size_t size, bool codestream, CxImage* image);

// Helpers shared by the decoders.
inline DWORD PictureRgb(DWORD r, DWORD g, DWORD b, DWORD a = 255) {
  return (a << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}
inline DWORD PictureLe16(const BYTE* p) { return p[0] | (p[1] << 8); }
inline DWORD PictureLe32(const BYTE* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
}
inline DWORD PictureBe16(const BYTE* p) { return (p[0] << 8) | p[1]; }
inline DWORD PictureBe32(const BYTE* p) {
  return (static_cast<DWORD>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
