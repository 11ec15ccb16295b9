/*
 * Decodes bitmaps, icons and cursors into DecodedImage: 32-bit pixels with red in bits 16 to 23,
 * top row first, plus an optional per-pixel AND mask and a hotspot. CheckDib validates a packed
 * DIB and computes its DibLayout of offsets and stride, and DecodeRows relies on that layout to
 * convert any supported depth without bounds checks of its own. DecodeIconFile scores the
 * directory entries of an .ico or .cur file, decodes the chosen one through libpng or as an icon
 * DIB whose height includes the mask, sets the hotspot and scales the result with ScaleImage.
 * Every failure reports ERROR_INVALID_DATA through Invalid, except where a nested call already
 * failed.
 */
#include "win/resimage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <png.h>

namespace bfwin {

namespace {

constexpr DWORD kBiRgb = 0, kBiBitfields = 3;
// Bigger pictures than any resource or file the program loads; refusing
// them keeps a damaged header from asking for gigabytes.
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;
// Largest icon side accepted, both for requested sizes and for PNG images.
constexpr int kMaxIconSide = 1024;

uint32_t Le16(const BYTE* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

BOOL Invalid() {
  SetLastError(ERROR_INVALID_DATA);
  return FALSE;
}

// A channel of a BI_BITFIELDS pixel, widened to 8 bits.
DWORD Channel(DWORD v, DWORD mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  DWORD m = mask >> shift, c = (v & mask) >> shift;
  int width = 0;
  while (width < 32 && ((m >> width) & 1)) ++width;  // a full 32-bit mask ends the count, not a shift past it
  // Wider fields keep their top 8 bits: a 10-bit value of 1023 gives 255.
  if (width >= 8) return c >> (width - 8);
  // Repeat the bits so that full scale gives 255.
  DWORD out = 0;
  for (int filled = 0; filled < 8; filled += width) out = (out << width) | c;
  // extra is how far the repeated bits overshoot 8 bits: for width 5, two copies make 10 bits, so
  // extra is 2.
  int extra = ((8 + width - 1) / width) * width - 8;
  return (out >> extra) & 0xFF;
}

// The colour rows of a checked DIB, top row first.
void DecodeRows(const BYTE* dib, const DibLayout& l, DecodedImage* out) {
  // Requires a DibLayout from CheckDib for the same bytes, because row and table reads here are
  // not bounds-checked.
  out->width = l.width;
  out->height = l.height;
  out->bitCount = l.bitCount;
  out->pixels.assign(static_cast<size_t>(l.width) * static_cast<size_t>(l.height), 0);
  const BYTE* colors = dib + l.colorsAt;
  for (int y = 0; y < l.height; ++y) {
    // A bottom-up DIB stores the last picture row first, so output row y reads stored row height -
    // 1 - y.
    const BYTE* row = dib + l.bitsAt + l.stride * static_cast<size_t>(l.topDown ? y : l.height - 1 - y);
    DWORD* dst = &out->pixels[static_cast<size_t>(y) * static_cast<size_t>(l.width)];
    for (int x = 0; x < l.width; ++x) {
      DWORD px = 0;
      if (l.bitCount <= 8) {
        size_t bit = static_cast<size_t>(x) * static_cast<size_t>(l.bitCount);
        // Packed indices are read from the most significant bits first: at 4 bits, x = 3 is the
        // low nibble of byte 1.
        DWORD index = (row[bit / 8] >> (8 - l.bitCount - bit % 8)) & ((1u << l.bitCount) - 1);
        // An index past the table is black, as Windows draws it.
        if (index < l.colorCount) px = Le32(colors + 4 * index) & 0x00FFFFFF;
      } else if (l.bitCount == 16) {
        DWORD v = Le16(row + 2 * x);
        if (l.compression == kBiBitfields) {
          px = (Channel(v, l.masks[0]) << 16) | (Channel(v, l.masks[1]) << 8) | Channel(v, l.masks[2]);
        } else {
          // Plain 16-bit pixels are 5-5-5, with the top bit unused.
          px = (Channel(v, 0x7C00) << 16) | (Channel(v, 0x03E0) << 8) | Channel(v, 0x001F);
        }
      } else if (l.bitCount == 24) {
        const BYTE* p = row + 3 * x;
        // 24-bit pixels are stored blue, green, red.
        px = p[0] | (p[1] << 8) | (p[2] << 16);
      } else {
        DWORD v = Le32(row + 4 * x);
        // Plain 32-bit pixels keep their top byte, which the icon path reads as alpha.
        px = l.compression == kBiBitfields
                 ? (Channel(v, l.masks[0]) << 16) | (Channel(v, l.masks[1]) << 8) | Channel(v, l.masks[2])
                 : v;
      }
      dst[x] = px;
    }
  }
}

// An icon image in DIB form: the header's height covers the colour rows and
// the AND mask rows below them.
BOOL DecodeIconDib(const BYTE* p, size_t size, DecodedImage* out) {
  if (size < 40) return Invalid();
  uint32_t headerSize = Le32(p);
  int32_t height = static_cast<int32_t>(Le32(p + 8));
  // The height must be positive and even, since it counts both the colour and mask rows.
  if (headerSize < 40 || headerSize > size || height <= 0 || height % 2) return Invalid();
  // Check the colour part as a DIB of half the height.
  std::vector<BYTE> header(p, p + headerSize);
  // The height at offset 8 gets half its value, turning the copy into an ordinary DIB that
  // CheckDib can check: 64 becomes 32 for a 32x32 icon.
  header[8] = static_cast<BYTE>(height / 2);
  header[9] = static_cast<BYTE>((height / 2) >> 8);
  header[10] = static_cast<BYTE>((height / 2) >> 16);
  header[11] = 0;
  std::vector<BYTE> copy(header);
  copy.insert(copy.end(), p + headerSize, p + size);
  DibLayout l;
  // Top-down icon DIBs are refused.
  if (!CheckDib(copy.data(), copy.size(), &l) || l.topDown) return Invalid();
  DecodeRows(copy.data(), l, out);
  // A 32-bit image counts as having alpha only if some pixel has a nonzero top byte. An all-zero
  // alpha channel leaves the mask in charge.
  if (l.bitCount == 32)
    out->alpha = std::any_of(out->pixels.begin(), out->pixels.end(), [](DWORD v) { return (v >> 24) != 0; });
  size_t maskStride = (static_cast<size_t>(l.width) + 31) / 32 * 4;
  size_t maskAt = l.bitsAt + l.stride * static_cast<size_t>(l.height);
  out->mask.assign(out->pixels.size(), 0);
  // The mask is read only if all its rows follow the colour rows; a mask value of 1 marks a
  // transparent pixel.
  if (copy.size() - maskAt >= maskStride * static_cast<size_t>(l.height)) {
    for (int y = 0; y < l.height; ++y) {
      // Mask rows are stored bottom-up, like the colour rows.
      const BYTE* row = copy.data() + maskAt + maskStride * static_cast<size_t>(l.height - 1 - y);
      for (int x = 0; x < l.width; ++x)
        out->mask[static_cast<size_t>(y) * static_cast<size_t>(l.width) + x] = (row[x / 8] >> (7 - x % 8)) & 1;
    }
  } else if (out->alpha) {
    // Some tools leave the mask out of alpha images; the alpha says the same.
    for (size_t i = 0; i < out->pixels.size(); ++i) out->mask[i] = (out->pixels[i] >> 24) == 0;
  } else {
    return Invalid();
  }
  return TRUE;
}

// begin reads only the header, so the size is checked before anything is allocated. Each failure
// after begin succeeds calls png_image_free.
BOOL DecodeIconPng(const BYTE* p, size_t size, DecodedImage* out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, p, size)) return Invalid();
  if (image.width == 0 || image.height == 0 || image.width > kMaxIconSide || image.height > kMaxIconSide) {
    png_image_free(&image);
    return Invalid();
  }
  image.format = PNG_FORMAT_BGRA;
  std::vector<DWORD> pixels(static_cast<size_t>(image.width) * image.height);
  // A row stride of 0 lets libpng use packed rows of width pixels.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return Invalid();
  }
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->bitCount = 32;
  out->alpha = true;
  // The bytes B, G, R, A read back as a little-endian DWORD are 0xAARRGGBB.
  out->pixels.resize(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) out->pixels[i] = Le32(reinterpret_cast<const BYTE*>(&pixels[i]));
  out->mask.resize(pixels.size());
  // Only fully transparent pixels get mask 1; any alpha above zero leaves the mask clear.
  for (size_t i = 0; i < pixels.size(); ++i) out->mask[i] = (out->pixels[i] >> 24) == 0;
  return TRUE;
}

}  // namespace

// Nearest-neighbour resize: destination (x, y) takes source (x * w / cx, y * h / cy), so 4 columns
// scaled to 2 take columns 0 and 2. Nonpositive or unchanged sizes leave the image as it is, and
// the hotspot scales by the same ratio, truncated.
void ScaleImage(DecodedImage* img, int cx, int cy) {
  if ((img->width == cx && img->height == cy) || img->width <= 0 || img->height <= 0 || cx <= 0 || cy <= 0) return;
  // An image without a mask, such as a bitmap, stays without one.
  bool hasMask = !img->mask.empty();
  std::vector<DWORD> pixels(static_cast<size_t>(cx) * static_cast<size_t>(cy));
  std::vector<BYTE> mask(pixels.size());
  for (int y = 0; y < cy; ++y) {
    size_t sy = static_cast<size_t>(y) * static_cast<size_t>(img->height) / static_cast<size_t>(cy);
    for (int x = 0; x < cx; ++x) {
      size_t sx = static_cast<size_t>(x) * static_cast<size_t>(img->width) / static_cast<size_t>(cx);
      size_t from = sy * static_cast<size_t>(img->width) + sx, to = static_cast<size_t>(y) * static_cast<size_t>(cx) + x;
      pixels[to] = img->pixels[from];
      if (hasMask) mask[to] = img->mask[from];
    }
  }
  img->hotspotX = img->hotspotX * cx / img->width;
  img->hotspotY = img->hotspotY * cy / img->height;
  img->width = cx;
  img->height = cy;
  img->pixels.swap(pixels);
  if (hasMask) img->mask.swap(mask);
}

// Checks every field that DecodeRows and the pixel copies rely on, and finds where the colour
// table and rows start. On success the whole stride * height block lies within size.
BOOL CheckDib(const void* data, size_t size, DibLayout* layout) {
  const BYTE* p = static_cast<const BYTE*>(data);
  if (!p || size < 40) return Invalid();
  uint32_t headerSize = Le32(p);
  if (headerSize < 40 || headerSize > size) return Invalid();
  int32_t width = static_cast<int32_t>(Le32(p + 4)), height = static_cast<int32_t>(Le32(p + 8));
  uint32_t planes = Le16(p + 12), bits = Le16(p + 14), compression = Le32(p + 16), used = Le32(p + 32);
  // INT32_MIN is refused because its negation overflows.
  if (width <= 0 || height == 0 || height == INT32_MIN || planes != 1) return Invalid();
  DibLayout l;
  l.width = width;
  l.topDown = height < 0;
  l.height = height < 0 ? -height : height;
  l.bitCount = static_cast<int>(bits);
  l.compression = compression;
  // The product is taken in 64 bits so a huge width times height cannot wrap.
  if (static_cast<uint64_t>(l.width) * static_cast<uint64_t>(l.height) > kMaxPixels) return Invalid();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return Invalid();
  // Only BI_RGB and 16- or 32-bit BI_BITFIELDS are accepted; compressed formats are refused.
  if (compression != kBiRgb && !(compression == kBiBitfields && (bits == 16 || bits == 32))) return Invalid();
  size_t at = headerSize;
  if (compression == kBiBitfields) {
    // A 40-byte header has the masks after it; the later headers inside.
    size_t masksAt = headerSize == 40 ? at : 40;
    if (masksAt + 12 > size) return Invalid();
    for (int i = 0; i < 3; ++i) l.masks[i] = Le32(p + masksAt + 4 * i);
    if (headerSize == 40) at += 12;
  }
  if (bits <= 8 && used > (1u << bits)) return Invalid();
  // With biClrUsed of 0, a paletted DIB gets its full table (256 entries at 8 bits) and a deeper
  // one gets none. A nonzero count above what the depth allows was refused just above.
  l.colorCount = used ? used : bits <= 8 ? (1u << bits) : 0;
  if (l.colorCount > 65536) return Invalid();
  l.colorsAt = at;
  l.bitsAt = at + 4 * l.colorCount;
  // Rows are padded to 4 bytes: 24 bits at width 5 gives (120 + 31) / 32 * 4 = 16.
  l.stride = (static_cast<size_t>(l.width) * bits + 31) / 32 * 4;
  // Dividing instead of multiplying keeps the row-count check from overflowing; the stride is at
  // least 4.
  if (l.bitsAt > size || (size - l.bitsAt) / l.stride < static_cast<size_t>(l.height)) return Invalid();
  *layout = l;
  return TRUE;
}

BOOL DecodeDib(const void* data, size_t size, DecodedImage* out) {
  DibLayout l;
  if (!CheckDib(data, size, &l)) return FALSE;
  *out = DecodedImage();
  DecodeRows(static_cast<const BYTE*>(data), l, out);
  return TRUE;
}

// Joins the header and colour table with the rows found at the file header's offset into one
// contiguous packed DIB, dropping any gap between them.
BOOL PackedDibFromBmpFile(const void* data, size_t size, std::vector<BYTE>* dib) {
  const BYTE* p = static_cast<const BYTE*>(data);
  if (!p || size < 14 + 40 || p[0] != 'B' || p[1] != 'M') return Invalid();
  uint32_t bitsAt = Le32(p + 10);
  DibLayout l;
  if (!CheckDib(p + 14, size - 14, &l)) return FALSE;
  // The file header says where the pixels are; gaps before them are allowed.
  if (bitsAt < 14 + l.bitsAt || bitsAt > size || (size - bitsAt) / l.stride < static_cast<size_t>(l.height))
    return Invalid();
  dib->assign(p + 14, p + 14 + l.bitsAt);
  dib->insert(dib->end(), p + bitsAt, p + bitsAt + l.stride * static_cast<size_t>(l.height));
  return TRUE;
}

BOOL DecodeBmpFile(const void* data, size_t size, DecodedImage* out) {
  std::vector<BYTE> dib;
  return PackedDibFromBmpFile(data, size, &dib) && DecodeDib(dib.data(), dib.size(), out);
}

BOOL DecodeIconFile(const void* data, size_t size, int cx, int cy, DecodedImage* out) {
  const BYTE* p = static_cast<const BYTE*>(data);
  // Accepts type 1 (icon) and type 2 (cursor) files, and checks every directory entry's range
  // before one is chosen.
  if (!p || size < 6 || Le16(p) != 0 || (Le16(p + 2) != 1 && Le16(p + 2) != 2)) return Invalid();
  if (cx < 0 || cy < 0 || cx > kMaxIconSide || cy > kMaxIconSide) return Invalid();
  bool cursor = Le16(p + 2) == 2;
  size_t count = Le16(p + 4);
  if (count == 0 || 6 + 16 * count > size) return Invalid();
  for (size_t i = 0; i < count; ++i) {
    uint32_t imageSize = Le32(p + 6 + 16 * i + 8), imageAt = Le32(p + 6 + 16 * i + 12);
    if (imageAt > size || imageSize > size - imageAt) return Invalid();  // a damaged file is refused whole
  }

  // Choose by the directory: the nearest size, larger before smaller, then the deepest.
  size_t best = count;
  long bestScore = 0;
  for (size_t i = 0; i < count; ++i) {
    const BYTE* e = p + 6 + 16 * i;
    // A zero width or height byte means 256.
    int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    // Cursor entries hold the hotspot where icons keep planes and bit count, so depth plays no
    // part for cursors.
    uint32_t bits = cursor ? 0 : Le16(e + 6);
    long score;
    if (cx == 0 && cy == 0) {
      // With no size asked, larger images score lower, so the biggest entry wins.
      score = -static_cast<long>(w) * h * 64;
    } else {
      long dw = w - (cx ? cx : w), dh = h - (cy ? cy : h);
      // Each pixel of difference costs 64, and being smaller on either side adds 100000, so an
      // entry at least as large on both sides beats any smaller one. Asking for 32x32, a 48x48
      // entry scores 2048 and a 16x16 entry 102048.
      score = (dw < 0 || dh < 0 ? 100000 : 0) + (std::labs(dw) + std::labs(dh)) * 64;
    }
    // Depth, capped at 32, only breaks ties, since it is less than one pixel step. On equal scores
    // the earlier entry stays.
    score -= std::min<uint32_t>(bits, 32);
    if (best == count || score < bestScore) {
      best = i;
      bestScore = score;
    }
  }
  const BYTE* e = p + 6 + 16 * best;
  uint32_t imageSize = Le32(e + 8), imageAt = Le32(e + 12);
  const BYTE* image = p + imageAt;
  DecodedImage img;
  static const BYTE kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Images beginning with the kPng bytes go to the PNG decoder; all others are icon DIBs.
  BOOL ok = imageSize >= sizeof kPng && std::memcmp(image, kPng, sizeof kPng) == 0
                ? DecodeIconPng(image, imageSize, &img)
                : DecodeIconDib(image, imageSize, &img);
  if (!ok) return FALSE;
  if (cursor) {
    // For cursors, the entry's planes and bit-count fields carry the hotspot.
    img.hotspotX = static_cast<int>(Le16(e + 4));
    img.hotspotY = static_cast<int>(Le16(e + 6));
  } else {
    img.hotspotX = img.width / 2;
    img.hotspotY = img.height / 2;
  }
  // A zero side keeps the image's own size: cx = 48 and cy = 0 on a 32x32 image gives 48x32.
  if (cx || cy) ScaleImage(&img, cx ? cx : img.width, cy ? cy : img.height);
  *out = std::move(img);
  return TRUE;
}

}  // namespace bfwin
