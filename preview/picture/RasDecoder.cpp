// Sun raster files: 1, 8, 24 and 32 bits, with or without a colour map,
// plain or byte-run coded; rows are padded to 16 bits.
#include <algorithm>

#include "PictureDecoders.h"

namespace {

// The signature the first big-endian word must hold; any other value fails as "not a Sun raster
// file".
constexpr DWORD kMagic = 0x59A66A95;
// Only kTypeByteEncoded goes through Unpack. Only kTypeRgb reads true-colour bytes red first; the
// other types read them blue first.
constexpr DWORD kTypeOld = 0, kTypeStandard = 1, kTypeByteEncoded = 2, kTypeRgb = 3;

// The byte runs: 0x80 n v gives n + 1 copies of v, 0x80 0 a single 0x80.
std::vector<BYTE> Unpack(const BYTE* s, const BYTE* end, size_t want) {
  // The output never grows past want, and the resize below pads it, so the result always has
  // exactly want bytes, even when the stream is short.
  std::vector<BYTE> out;
  out.reserve(want);
  while (out.size() < want && s < end) {
    if (*s != 0x80) {
      out.push_back(*s++);
      continue;
    }
    // A lone 0x80 as the last byte is dropped.
    if (end - s < 2) break;
    if (s[1] == 0) {
      out.push_back(0x80);
      s += 2;
      continue;
    }
    if (end - s < 3) break;
    // The run is clipped to the room left. With 2 bytes to go, 0x80 5 v adds only 2 copies of v,
    // not 6.
    out.insert(out.end(), std::min<size_t>(s[1] + 1u, want - out.size()), s[2]);
    s += 3;
  }
  out.resize(want, 0);  // a cut stream leaves the rest at 0
  return out;
}

}  // namespace

bool DecodeRasPicture(const BYTE* data, size_t size, CxImage* image) {
  // The header is eight big-endian words, 32 bytes in all.
  if (size < 32 || PictureBe32(data) != kMagic) return image->Fail("not a Sun raster file");
  const DWORD width = PictureBe32(data + 4), height = PictureBe32(data + 8), depth = PictureBe32(data + 12);
  const DWORD type = PictureBe32(data + 20), mapType = PictureBe32(data + 24), mapLength = PictureBe32(data + 28);
  if (depth != 1 && depth != 8 && depth != 24 && depth != 32) return image->Fail("unsupported raster depth");
  if (type != kTypeOld && type != kTypeStandard && type != kTypeByteEncoded && type != kTypeRgb)
    return image->Fail("unsupported raster type");
  // The map must fit in the bytes after the header. A map of type 1 is three equal planes, so its
  // length must divide by 3.
  if (mapType > 1 || mapLength > size - 32 || (mapType == 1 && mapLength % 3))
    return image->Fail("damaged raster colour map");
  if (width == 0 || height == 0) return image->Fail("the picture has no pixels");
  // Rows round up to whole 16-bit words. Width 10 at depth 1 gives (10 + 15) / 16 = 1 word, so 2
  // bytes. Width 3 at depth 24 gives 87 / 16 = 5 words, so 10 bytes.
  const size_t stride = ((static_cast<size_t>(width) * depth + 15) / 16) * 2;
  const size_t at = 32 + static_cast<size_t>(mapType == 1 ? mapLength : 0);
  const size_t avail = size - at;
  // Dividing instead of multiplying stride by height cannot overflow. Stride is never 0 here,
  // because width and depth are both non-zero.
  if (type != kTypeByteEncoded && avail / stride < height) return image->Fail("the raster file is cut short");
  // A run of three bytes gives at most 256.
  if (type == kTypeByteEncoded && static_cast<double>(stride) * height > 86.0 * static_cast<double>(avail) + 65536.0)
    return image->Fail("the raster file is cut short");
  if (!image->Create(width, height, static_cast<WORD>(depth))) return false;

  const DWORD mapColours = mapType == 1 ? mapLength / 3 : 0;
  const BYTE* map = data + 32;
  // Without a map, a 1-bit 0 is white, a 1-bit 1 is black, and an 8-bit value is the grey of that
  // level. With a map, the index picks from three planes (reds, then greens, then blues), and an
  // index past the map gives black.
  auto indexed = [&](DWORD i) -> DWORD {
    if (mapColours == 0) return depth == 1 ? (i ? PictureRgb(0, 0, 0) : PictureRgb(255, 255, 255)) : PictureRgb(i, i, i);
    if (i >= mapColours) return PictureRgb(0, 0, 0);
    return PictureRgb(map[i], map[mapColours + i], map[2 * mapColours + i]);
  };
  std::vector<BYTE> unpacked;
  const BYTE* pixels = data + at;
  if (type == kTypeByteEncoded) {
    // Unpacking exactly stride * height bytes lets the row loop below read every row without
    // further checks.
    unpacked = Unpack(data + at, data + size, stride * height);
    pixels = unpacked.data();
  }
  const bool rgbOrder = type == kTypeRgb;
  for (DWORD y = 0; y < height; ++y) {
    const BYTE* row = pixels + stride * y;
    DWORD* dst = image->Row(y);
    for (DWORD x = 0; x < width; ++x) {
      if (depth == 1) {
        // Bits are read most significant first, so pixel 0 is bit 7 of byte 0.
        dst[x] = indexed((row[x / 8] >> (7 - x % 8)) & 1);
      } else if (depth == 8) {
        dst[x] = indexed(row[x]);
      } else {
        // 32-bit pixels lead with a pad byte.
        const BYTE* p = row + (depth / 8) * static_cast<size_t>(x) + (depth == 32 ? 1 : 0);
        dst[x] = rgbOrder ? PictureRgb(p[0], p[1], p[2]) : PictureRgb(p[2], p[1], p[0]);
      }
    }
  }
  return true;
}
