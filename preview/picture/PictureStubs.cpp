/*
 * Defines the decoders named here as functions that decode nothing: each returns what
 * CxImage::Fail returns for a "cannot show" message, ignoring its bytes.
 */
#include "PictureDecoders.h"

// Defines a decoder with the common signature; only the image is used.
#define BF_STUB(name) \
  bool name(const BYTE*, size_t, CxImage* image) { return image->Fail("cannot show: not yet"); }
BF_STUB(DecodeBmpPicture)
BF_STUB(DecodeIcoPicture)
BF_STUB(DecodeTgaPicture)
BF_STUB(DecodePcxPicture)
BF_STUB(DecodeWbmpPicture)
BF_STUB(DecodePnmPicture)
BF_STUB(DecodeRasPicture)
BF_STUB(DecodePgxPicture)
BF_STUB(DecodeWmfPicture)
BF_STUB(DecodePngPicture)
BF_STUB(DecodeGifPicture)
BF_STUB(DecodeTiffPicture)
bool DecodeJpegPicture(const BYTE*, size_t, DWORD, DWORD, CxImage* image) { return image->Fail("cannot show"); }
// The extra arguments (size hint, codestream flag) go unused.
bool DecodeJpeg2000Picture(const BYTE*, size_t, bool, CxImage* image) { return image->Fail("cannot show"); }
