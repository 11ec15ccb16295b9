/*
 * CxImage keeps one decoded picture as width × height 32-bit pixels in row order, with blue in the
 * low byte and alpha in the top byte. Load reads a whole file and hands it to Decode, which picks
 * a format decoder and passes it this object to fill. Each Load, Decode or Create starts from
 * Clear, and a failure leaves its reason in m_error. MakeBitmap turns the pixels into a top-down
 * 32-bit DIB for display, blending partly transparent pixels over white.
 */
#include "ximage.h"

#include <algorithm>
#include <cstring>

#include "PictureDecoders.h"

namespace {

// Far beyond any picture file the preview is asked to show; a bigger file is
// refused before anything is read.
constexpr ULONGLONG kMaxFileBytes = ULONGLONG{1} << 30;

bool ReadWholeFile(LPCTSTR path, std::vector<BYTE>* out, const char** error) {
  // FILE_SHARE_WRITE lets the file open while another program still has it open for writing.
  HANDLE h = CreateFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *error = "cannot open the file";
    return false;
  }
  LARGE_INTEGER size;
  // With the 1 GiB cap, the size fits both size_t and the DWORD that Decode later takes.
  bool ok = GetFileSizeEx(h, &size) && size.QuadPart >= 0 && static_cast<ULONGLONG>(size.QuadPart) <= kMaxFileBytes;
  if (!ok) *error = "the file is too big";
  if (ok) {
    out->resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < out->size()) {
      // ReadFile takes a DWORD count, so each call asks for at most 1 GiB; a short read just goes
      // round the loop again.
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(out->size() - done, 1u << 30)), got = 0;
      // got == 0 means the file ended early (it shrank), which ends the loop instead of spinning.
      if (!ReadFile(h, out->data() + done, chunk, &got, nullptr) || got == 0) break;
      done += got;
    }
    // A file cut while it was read is decoded as far as it goes.
    out->resize(done);
  }
  CloseHandle(h);
  return ok;
}

}  // namespace

// The type given here is the one Decode uses when it is asked for CXIMAGE_FORMAT_UNKNOWN.
CxImage::CxImage(DWORD imagetype) : m_type(imagetype) {}

CxImage::~CxImage() = default;

void CxImage::Clear() {
  m_width = m_height = m_srcWidth = m_srcHeight = 0;
  m_bpp = 0;
  m_pixels.clear();
  // shrink_to_fit frees the buffer too, so a cleared large picture does not keep its memory;
  // m_error and m_type are left as they are.
  m_pixels.shrink_to_fit();
}

// It returns false so that callers can end with return Fail(...).
bool CxImage::Fail(const char* reason) {
  Clear();
  m_error = reason;
  return false;
}

bool CxImage::Create(DWORD width, DWORD height, WORD bpp) {
  Clear();
  if (width == 0 || height == 0) return Fail("the picture has no pixels");
  // The product is taken in size_t: in DWORD, 70000 × 70000 would wrap to about 605 million and
  // pass the check.
  if (static_cast<size_t>(width) * height > kMaxPixels) return Fail("the picture is too big");
  m_pixels.assign(static_cast<size_t>(width) * height, 0);
  m_width = m_srcWidth = width;
  m_height = m_srcHeight = height;
  m_bpp = bpp;
  return true;
}

void CxImage::SetMaxDecodeSize(DWORD maxWidth, DWORD maxHeight) {
  m_maxDecodeWidth = maxWidth;
  m_maxDecodeHeight = maxHeight;
}

// Formats whose library macro is not defined fall through to the false case together with UNKNOWN;
// without BF_HAVE_LIBPNG, for example, PNG gives false.
bool CxImage::IsFormatSupported(DWORD imagetype) {
  switch (imagetype) {
#ifndef BF_HAVE_LIBJPEG
    case CXIMAGE_FORMAT_JPG:
#endif
#ifndef BF_HAVE_LIBPNG
    case CXIMAGE_FORMAT_PNG:
#endif
#ifndef BF_HAVE_GIF
    case CXIMAGE_FORMAT_GIF:
#endif
#ifndef BF_HAVE_LIBTIFF_4
    case CXIMAGE_FORMAT_TIF:
#endif
#ifndef BF_HAVE_LIBOPENJP2
    case CXIMAGE_FORMAT_JP2:
    case CXIMAGE_FORMAT_JPC:
#endif
    case CXIMAGE_FORMAT_UNKNOWN:
      return false;
    default:
      return imagetype < CMAX_IMAGE_FORMATS;
  }
}

bool CxImage::Load(LPCTSTR filename, DWORD imagetype) {
  Clear();
  m_error = "";
  std::vector<BYTE> bytes;
  // m_error was just emptied, so a non-empty value here is ReadWholeFile's own reason; a null
  // filename gets "cannot open".
  if (!filename || !ReadWholeFile(filename, &bytes, &m_error)) return Fail(m_error[0] ? m_error : "cannot open");
  return Decode(bytes.data(), static_cast<DWORD>(bytes.size()), imagetype);
}

bool CxImage::Decode(const BYTE* buffer, DWORD size, DWORD imagetype) {
  Clear();
  m_error = "";
  if (imagetype == CXIMAGE_FORMAT_UNKNOWN) imagetype = m_type;
  m_type = imagetype;
  if (!buffer) return Fail("no data");
  if (!IsFormatSupported(imagetype)) return Fail("cannot show: no decoder for this format was built in");
  bool ok = false;
  switch (imagetype) {
    case CXIMAGE_FORMAT_BMP: ok = DecodeBmpPicture(buffer, size, this); break;
    case CXIMAGE_FORMAT_ICO: ok = DecodeIcoPicture(buffer, size, this); break;
    case CXIMAGE_FORMAT_TGA: ok = DecodeTgaPicture(buffer, size, this); break;
    case CXIMAGE_FORMAT_PCX: ok = DecodePcxPicture(buffer, size, this); break;
    case CXIMAGE_FORMAT_WBMP: ok = DecodeWbmpPicture(buffer, size, this); break;
    case CXIMAGE_FORMAT_PNM: ok = DecodePnmPicture(buffer, size, this); break;
    case CXIMAGE_FORMAT_RAS: ok = DecodeRasPicture(buffer, size, this); break;
    case CXIMAGE_FORMAT_PGX: ok = DecodePgxPicture(buffer, size, this); break;
    case CXIMAGE_FORMAT_WMF: ok = DecodeWmfPicture(buffer, size, this); break;
    // Only the JPEG decoder is given the limit set by SetMaxDecodeSize.
    case CXIMAGE_FORMAT_JPG: ok = DecodeJpegPicture(buffer, size, m_maxDecodeWidth, m_maxDecodeHeight, this); break;
    case CXIMAGE_FORMAT_PNG: ok = DecodePngPicture(buffer, size, this); break;
    case CXIMAGE_FORMAT_GIF: ok = DecodeGifPicture(buffer, size, this); break;
    case CXIMAGE_FORMAT_TIF: ok = DecodeTiffPicture(buffer, size, this); break;
    case CXIMAGE_FORMAT_JP2: ok = DecodeJpeg2000Picture(buffer, size, false, this); break;
    case CXIMAGE_FORMAT_JPC: ok = DecodeJpeg2000Picture(buffer, size, true, this); break;
  }
  // A decoder that set its own reason keeps it; otherwise the generic reason is given, and Fail
  // drops any pixels the decoder left.
  if (!ok) return m_error[0] ? false : Fail("the file is damaged");
  m_error = "";
  return true;
}

RGBQUAD CxImage::GetPixelColor(long x, long y) const {
  RGBQUAD q{};
  // A point outside the picture gives all zeros.
  if (x < 0 || y < 0 || static_cast<DWORD>(x) >= m_width || static_cast<DWORD>(y) >= m_height) return q;
  DWORD v = m_pixels[static_cast<size_t>(y) * m_width + static_cast<size_t>(x)];
  q.rgbBlue = static_cast<BYTE>(v);
  q.rgbGreen = static_cast<BYTE>(v >> 8);
  q.rgbRed = static_cast<BYTE>(v >> 16);
  q.rgbReserved = static_cast<BYTE>(v >> 24);
  return q;
}

// Both the pixels and the DIB are top-down with the same width, so index i maps one-to-one. Opaque
// pixels are copied with the alpha byte cleared.
HBITMAP CxImage::MakeBitmap(HDC) const {
  if (!IsValid()) return nullptr;
  void* bits = nullptr;
  HBITMAP bm = CreatePictureDib(static_cast<int>(m_width), static_cast<int>(m_height), &bits);
  if (!bm || !bits) return bm;
  DWORD* dst = static_cast<DWORD*>(bits);
  for (size_t i = 0; i < m_pixels.size(); ++i) {
    DWORD v = m_pixels[i], a = v >> 24;
    if (a == 255) {
      dst[i] = v & 0x00FFFFFF;
      continue;
    }
    // Over white, as the picture view's background.
    auto mix = [a](DWORD c) { return (c * a + 255 * (255 - a) + 127) / 255; };
    dst[i] = (mix((v >> 16) & 0xFF) << 16) | (mix((v >> 8) & 0xFF) << 8) | mix(v & 0xFF);
  }
  return bm;
}

BITMAPINFO PictureDibInfo(int width, int height) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so row 0 is the top, as in m_pixels.
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  // At 32 bits and BI_RGB there is no palette, and rows need no padding.
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return bi;
}

HBITMAP CreatePictureDib(int width, int height, void** bits) {
  const BITMAPINFO bi = PictureDibInfo(width, height);
  // The pixel memory returned in *bits belongs to the bitmap and lives as long as it does.
  return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
}
