// Icons and bitmaps of the program's resources, or of files, as GDI objects.
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "win/gdi.h"
#include "win/paths.h"
#include "win/resimage.h"
#include "win/resource.h"
#include "win/sysmetrics.h"
#include "win/uidraw.h"

namespace bfwin {

namespace {

// Larger than any icon or bitmap the program asks for; a bigger size is a mistake.
constexpr int kMaxSide = 4096;

// A top-down DIB section: 32 bits, or 1 bit with black and white.
HBITMAP TopDownDib(int width, int height, int bits, void** pixels) {
  // A BITMAPINFOHEADER followed by two palette entries: the memset leaves entry 0 black and entry
  // 1 is set to white, the table a 1-bit section reads, while a 32-bit section ignores it.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } info;
  std::memset(&info, 0, sizeof info);
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  // A negative height makes row 0 the top row, the same order as DecodedImage pixels, so the
  // pixels copy in one block.
  info.header.biHeight = -height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bits);
  info.header.biCompression = BI_RGB;
  info.colors[1] = RGBQUAD{255, 255, 255, 0};
  return CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, pixels, nullptr, 0);
}

// Builds a 32-bit colour bitmap and a 1-bit AND mask from the decoded image and passes both to
// CreateIconIndirect. Both bitmaps are deleted after the call, whether or not an icon was made.
HICON IconFromImage(const DecodedImage& img) {
  void* colorBits = nullptr;
  void* maskBits = nullptr;
  HBITMAP color = TopDownDib(img.width, img.height, 32, &colorBits);
  HBITMAP mask = TopDownDib(img.width, img.height, 1, &maskBits);
  HICON icon = nullptr;
  if (color && mask) {
    std::memcpy(colorBits, img.pixels.data(), img.pixels.size() * sizeof(DWORD));
    // Mask rows are padded to 32 bits: a width of 20 gives (20 + 31) / 32 * 4 = 4 bytes per row.
    size_t stride = (static_cast<size_t>(img.width) + 31) / 32 * 4;
    BYTE* m = static_cast<BYTE*>(maskBits);
    // Bit 7 of each mask byte is the leftmost pixel, and a mask value of 1 sets the bit. For
    // example, x = 10 sets 0x80 >> 2 = 0x20 in byte 1 of its row.
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (img.mask[static_cast<size_t>(y) * img.width + x]) m[y * stride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    // The TRUE marks an icon, and the hotspot comes from the decoded image.
    ICONINFO info = {TRUE, static_cast<DWORD>(img.hotspotX), static_cast<DWORD>(img.hotspotY), mask, color};
    icon = CreateIconIndirect(&info);
  }
  if (color) DeleteObject(color);
  if (mask) DeleteObject(mask);
  return icon;
}

// A DIB section keeping the source's depth and colours: a clean 40-byte
// header, the masks or colour table, and the rows as they were.
HBITMAP DibSectionFrom(const BYTE* dib, const DibLayout& l) {
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER));
  BITMAPINFOHEADER h;
  std::memset(&h, 0, sizeof h);
  h.biSize = sizeof h;
  h.biWidth = l.width;
  // Keeps the source's row order so the rows copy unchanged.
  h.biHeight = l.topDown ? -l.height : l.height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(l.bitCount);
  h.biCompression = l.compression;
  h.biClrUsed = static_cast<DWORD>(l.colorCount);
  std::memcpy(info.data(), &h, sizeof h);
  // The three masks go right after the 40-byte header, where a BI_BITFIELDS header of that size
  // expects them.
  if (l.compression == BI_BITFIELDS)
    info.insert(info.end(), reinterpret_cast<const BYTE*>(l.masks), reinterpret_cast<const BYTE*>(l.masks) + 12);
  // The table holds colorCount entries of 4 bytes each. It is empty for deeper DIBs that give no
  // biClrUsed.
  info.insert(info.end(), dib + l.colorsAt, dib + l.colorsAt + 4 * l.colorCount);
  info.resize(info.size() + 4);  // room for the one-entry table BITMAPINFO declares
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
  // Copies stride * height bytes, the block CheckDib verified lies after bitsAt.
  if (bm) std::memcpy(bits, dib + l.bitsAt, l.stride * static_cast<size_t>(l.height));
  return bm;
}

// Returns either a top-down 32-bit DIB section or a 32-bit bitmap made by CreateBitmap, both from
// the same top-first pixel rows.
HBITMAP BitmapFromImage(const DecodedImage& img, bool dibSection) {
  if (dibSection) {
    void* bits = nullptr;
    HBITMAP bm = TopDownDib(img.width, img.height, 32, &bits);
    if (bm) std::memcpy(bits, img.pixels.data(), img.pixels.size() * sizeof(DWORD));
    return bm;
  }
  return CreateBitmap(img.width, img.height, 1, 32, img.pixels.data());
}

// Any failure to open the converted path is reported as ERROR_FILE_NOT_FOUND. An empty file
// succeeds with empty data, which the decoders then refuse.
bool ReadWholeFile(LPCSTR winPath, std::vector<BYTE>* out) {
  std::string posix;
  if (!WinToPosix(winPath, &posix)) return false;
  std::ifstream f(posix, std::ios::binary);
  if (!f) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

// Copies the resource bytes into out, so the decoders work on a buffer the caller owns.
bool ResourceData(HINSTANCE hInst, LPCSTR name, LPCSTR type, std::vector<BYTE>* out) {
  HRSRC res = FindResource(hInst, name, type);
  if (!res) return false;
  const BYTE* p = static_cast<const BYTE*>(LockResource(LoadResource(hInst, res)));
  out->assign(p, p + SizeofResource(hInst, res));
  return true;
}

HANDLE LoadIconImage(const std::vector<BYTE>& data, int cx, int cy) { return IconFromIconFile(data.data(), data.size(), cx, cy); }

// Resource bitmaps are already packed DIBs, while files go through PackedDibFromBmpFile first.
HANDLE LoadBitmapImage(const std::vector<BYTE>& data, bool fromFile, int cx, int cy, UINT fuLoad) {
  // A .bmp file is its DIB after the 14-byte file header, with the pixels where that header says.
  std::vector<BYTE> dib;
  if (!fromFile) dib = data;
  else if (!PackedDibFromBmpFile(data.data(), data.size(), &dib)) return nullptr;
  DibLayout l;
  if (!CheckDib(dib.data(), dib.size(), &l)) return nullptr;
  // A zero side means keep that side, so scaled is true only when a nonzero size differs. For
  // example, cx = 0 and cy = 32 on a 32x16 DIB is scaled.
  bool scaled = (cx && cx != l.width) || (cy && cy != l.height);
  // An unscaled DIB-section request keeps the source's depth and palette. Every other request
  // decodes to 32-bit pixels.
  if ((fuLoad & LR_CREATEDIBSECTION) && !scaled) return DibSectionFrom(dib.data(), l);
  DecodedImage img;
  if (!DecodeDib(dib.data(), dib.size(), &img)) return nullptr;
  ScaleImage(&img, cx ? cx : img.width, cy ? cy : img.height);
  return BitmapFromImage(img, (fuLoad & LR_CREATEDIBSECTION) != 0);
}

}  // namespace

// Zero sides take the system icon size, so a default-size request still picks and scales an entry
// for a definite size.
HICON IconFromIconFile(const void* data, size_t size, int cx, int cy) {
  if (cx == 0) cx = GetSystemMetrics(SM_CXICON);
  if (cy == 0) cy = GetSystemMetrics(SM_CYICON);
  DecodedImage img;
  if (!DecodeIconFile(data, size, cx, cy, &img)) return nullptr;
  return IconFromImage(img);
}

}  // namespace bfwin

HANDLE LoadImage(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  using namespace bfwin;
  // Sides above kMaxSide and any type other than bitmap or icon are refused, so cursor requests
  // fail here.
  if (!name || cx < 0 || cy < 0 || cx > kMaxSide || cy > kMaxSide || (type != IMAGE_BITMAP && type != IMAGE_ICON)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool fromFile = (fuLoad & LR_LOADFROMFILE) != 0;
  // Resources need a module, and a null hInst is accepted only when loading from a file.
  if (!fromFile && hInst == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  std::vector<BYTE> data;
  // For icons the RT_GROUP_ICON data goes to the .ico parser, so it must be laid out as a whole
  // .ico file to decode.
  bool found = fromFile ? ReadWholeFile(name, &data)
                        : ResourceData(hInst, name, type == IMAGE_ICON ? RT_GROUP_ICON : RT_BITMAP, &data);
  if (!found) return nullptr;
  return type == IMAGE_ICON ? LoadIconImage(data, cx, cy) : LoadBitmapImage(data, fromFile, cx, cy, fuLoad);
}

HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName) {
  return static_cast<HICON>(LoadImage(hInstance, lpIconName, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR lpBitmapName) {
  return static_cast<HBITMAP>(LoadImage(hInstance, lpBitmapName, IMAGE_BITMAP, 0, 0, 0));
}
