// The shell's icons, drawn as 16x16 pictures in the classic 16-colour
// palette (the 32x32 forms are the same pictures doubled), and the two
// system image lists that hold them in ShellIcon order.
#include <mutex>
#include <vector>

#include <wingdi.h>
#include <windows.h>

#include "shell_private.h"
#include "win/ctl_imagelist.h"
#include "win/uidraw.h"

namespace bfwin {
namespace {

// Pictures are drawn at 16x16; NewShellIcon doubles each pixel for the 32x32 form instead of
// keeping a second picture.
const int kArtSize = 16;
// One more byte per row holds each string literal's NUL; a literal longer than 16 letters does not
// compile, and a shorter one is caught by AllRowsFull.
typedef const char Art[kArtSize][kArtSize + 1];

// '.' is transparent; the other letters are the colours of Palette().
constexpr Art kArt[kShellIconCount] = {
    // kIconDocument
    {"................", "..kkkkkkkkk.....", "..kwwwwwwwkk....", "..kwwwwwwwkwk...", "..kwwwwwwwkkkk..",
     "..kwwwwwwwwwwk..", "..kwwwwwwwwwwk..", "..kwwwwwwwwwwk..", "..kwwwwwwwwwwk..", "..kwwwwwwwwwwk..",
     "..kwwwwwwwwwwk..", "..kwwwwwwwwwwk..", "..kwwwwwwwwwwk..", "..kwwwwwwwwwwk..", "..kkkkkkkkkkkk..",
     "................"},
    // kIconFolder
    {"................", "................", "..ddddd.........", ".dywyywd........", "dyyyyyyyddddddd.",
     "dwwwwwwwwwwwwwdk", "dwyyyyyyyyyyyydk", "dwyyyyyyyyyyyydk", "dwyyyyyyyyyyyydk", "dwyyyyyyyyyyyydk",
     "dwyyyyyyyyyyyydk", "dwyyyyyyyyyyyydk", "dwyyyyyyyyyyyydk", "dddddddddddddddk", ".kkkkkkkkkkkkkkk",
     "................"},
    // kIconFolderOpen
    {"................", "................", "..ddddd.........", ".dywyywd........", "dyyyyyyyddddddd.",
     "dyyyyyyyyyyyyyd.", "dyyykkkkkkkkkkkk", "dyykwwwwwwwwwwwk", "dyykyyyyyyyyyyk.", "dykwyyyyyyyyyyk.",
     "dykyyyyyyyyyyk..", "dkwyyyyyyyyyyk..", "dkyyyyyyyyyyk...", "kkkkkkkkkkkkk...", "................",
     "................"},
    // kIconText
    {"................", "..kkkkkkkkk.....", "..kwwwwwwwkk....", "..kwddddwwkwk...", "..kwwwwwwwkkkk..",
     "..kwddddddddwk..", "..kwwwwwwwwwwk..", "..kwddddddddwk..", "..kwwwwwwwwwwk..", "..kwddddddddwk..",
     "..kwwwwwwwwwwk..", "..kwddddddwwwk..", "..kwwwwwwwwwwk..", "..kwwwwwwwwwwk..", "..kkkkkkkkkkkk..",
     "................"},
    // kIconApplication
    {"................", "................", "kkkkkkkkkkkkkkkk", "knnnnnnnnnngkgkk", "kkkkkkkkkkkkkkkk",
     "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk",
     "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk", "kkkkkkkkkkkkkkkk", "................",
     "................"},
    // kIconZipFolder
    {"................", "................", "..ddddd.........", ".dywyywd........", "dyyyyyyyddddddd.",
     "dwwwwwwkgwwwwwdk", "dwyyyyygkyyyyydk", "dwyyyyykgyyyyydk", "dwyyyyygkyyyyydk", "dwyyyyykgyyyyydk",
     "dwyyyyygkyyyyydk", "dwyyyyykkyyyyydk", "dwyyyyykkyyyyydk", "dddddddddddddddk", ".kkkkkkkkkkkkkkk",
     "................"},
    // kIconImage
    {"................", "..kkkkkkkkk.....", "..kwwwwwwwkk....", "..kwwwwwwwkwk...", "..kwwwwwwwkkkk..",
     "..kwccccccccwk..", "..kwcccccyycwk..", "..kwcccccyycwk..", "..kwccccccccwk..", "..kwcfccccfcwk..",
     "..kwfffccfffwk..", "..kwffffffffwk..", "..kwwwwwwwwwwk..", "..kwwwwwwwwwwk..", "..kkkkkkkkkkkk..",
     "................"},
    // kIconHtml
    {"................", "..kkkkkkkkk.....", "..kwwwwwwwkk....", "..kwwwwwwwkwk...", "..kwwwwwwwkkkk..",
     "..kwwwbbbwwwwk..", "..kwwbefbbbwwk..", "..kwbeefbbbbwk..", "..kwbbeffbbbwk..", "..kwbbbeebbbwk..",
     "..kwwbbbebbwwk..", "..kwwwbbbbwwwk..", "..kwwwwwwwwwwk..", "..kwwwwwwwwwwk..", "..kkkkkkkkkkkk..",
     "................"},
    // kIconDriveFixed
    {"................", "................", "................", "................", "................",
     "................", ".kkkkkkkkkkkkkk.", "kwwwwwwwwwwwwwdk", "kwgggggggggggddk", "kwgggggggggegddk",
     "kwgggggggggggddk", "kddddddddddddddk", ".kkkkkkkkkkkkkk.", "................", "................",
     "................"},
    // kIconDriveRemovable
    {"................", "................", "................", "................", "................",
     "................", ".kkkkkkkkkkkkkk.", "kwwwwwwwwwwwwwdk", "kwgggggggggggddk", "kwgkkkkkkkkggddk",
     "kwgggggggggegddk", "kddddddddddddddk", ".kkkkkkkkkkkkkk.", "................", "................",
     "................"},
    // kIconDriveCdrom
    {"................", "................", "................", "................", "................",
     "................", ".kkkkkkkkkkkkkk.", "kwwwwwwwwwwwwwdk", "kwgggggggggggddk", "kwgddddddddgeddk",
     "kwgggggggggggddk", "kddddddddddddddk", ".kkkkkkkkkkkkkk.", "................", "................",
     "................"},
    // kIconDriveNetwork
    {"................", "................", "................", "................", "................",
     ".kkkkkkkkkkkkkk.", "kwwwwwwwwwwwwwdk", "kwgggggggggggddk", "kwgggggggggegddk", "kwgggggggggggddk",
     "kddddddddddddddk", ".kkkkkkkkkkkkkk.", ".......kk.......", ".......kk.......", "..kkkkkkkkkkkk..",
     "................"},
    // kIconDesktop
    {"................", ".kkkkkkkkkkkkkk.", ".kggggggggggggk.", ".kgkkkkkkkkkkgk.", ".kgktttttttttgk.",
     ".kgktwwwwtttkgk.", ".kgktwnnwtttkgk.", ".kgktwwwwtttkgk.", ".kgktttttttttgk.", ".kgkkkkkkkkkkgk.",
     ".kggggggggggggk.", ".kkkkkkkkkkkkkk.", "......kggk......", "....kkkkkkkk....", "................",
     "................"},
    // kIconComputer
    {"................", "..kkkkkkkkkkkk..", "..kggggggggggk..", "..kgkkkkkkkkgk..", "..kgkttttttkgk..",
     "..kgkttttttkgk..", "..kgkttttttkgk..", "..kgkkkkkkkkgk..", "..kggggggggggk..", "..kkkkkkkkkkkk..",
     "....kggggggk....", ".kkkkkkkkkkkkkk.", ".kggggggggggegk.", ".kggggggggggggk.", ".kkkkkkkkkkkkkk.",
     "................"},
    // kIconRecycleBin
    {"................", "...kkkkkkkkkk...", "..kggggggggggk..", "..kkkkkkkkkkkk..", "...kgdgdgdgdk...",
     "...kgdgdgdgdk...", "...kgdgdgdgdk...", "...kgdgdgdgdk...", "...kgdgdgdgdk...", "...kgdgdgdgdk...",
     "...kgdgdgdgdk...", "...kgdgdgdgdk...", "....kgdgdgdk....", "....kkkkkkkk....", "................",
     "................"},
    // kIconArchive: three books held by a belt
    {"................", "................", "..kkkkkyykkkkk..", "..kbbbbyybbbbk..", "..kbbbbyybbbbk..",
     "..kkkkkyykkkkk..", "..kmmmmyymmmmk..", "..kmmmmyymmmmk..", "..kkkkkyykkkkk..", "..kffffyyffffk..",
     "..kffffyyffffk..", "..kkkkkyykkkkk..", "................", "................", "................",
     "................"},
};

// Runs at compile time: a row written with fewer than 16 letters leaves a NUL among its first 16
// bytes, which would otherwise be drawn as the default white pixel.
constexpr bool AllRowsFull() {
  for (const auto& art : kArt)
    for (const auto& row : art)
      for (int x = 0; x < kArtSize; ++x)
        if (row[x] == '\0') return false;
  return true;
}
// A short row fails the build here instead of showing as a wrong picture.
static_assert(AllRowsFull(), "every picture row is 16 pixels");

// Maps a picture letter to its colour; any letter not listed, including 'w', comes out white, so a
// mistyped letter shows as white rather than failing.
COLORREF Palette(char c) {
  switch (c) {
    case 'k': return RGB(0, 0, 0);
    case 'm': return RGB(128, 0, 0);
    case 'f': return RGB(0, 128, 0);
    case 'o': return RGB(128, 128, 0);
    case 'n': return RGB(0, 0, 128);
    case 'p': return RGB(128, 0, 128);
    case 't': return RGB(0, 128, 128);
    case 'g': return RGB(192, 192, 192);
    case 'd': return RGB(128, 128, 128);
    case 'r': return RGB(255, 0, 0);
    case 'e': return RGB(0, 255, 0);
    case 'y': return RGB(255, 255, 0);
    case 'b': return RGB(0, 0, 255);
    case 'c': return RGB(0, 255, 255);
    default: return RGB(255, 255, 255);
  }
}

// A bitmap's pixel as CreateBitmap's 32-bit rows hold it (blue in the low byte).
DWORD PixelOf(COLORREF c) { return (DWORD)GetRValue(c) << 16 | (DWORD)GetGValue(c) << 8 | GetBValue(c); }

// The two system image lists, indexed by ShellIcon; built once and never destroyed.
struct SystemLists {
  HIMAGELIST small = nullptr, large = nullptr;
};

// Builds both lists on first use and returns the same object after that.
SystemLists& Lists() {
  static SystemLists lists;
  static std::once_flag once;
  // call_once lets several threads ask for the lists at the same time while they are filled only
  // once.
  std::call_once(once, [] {
    // Room for kShellIconCount images with a grow step of 0, since exactly that many are added.
    lists.small = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, kShellIconCount, 0);
    lists.large = ImageList_Create(32, 32, ILC_COLOR32 | ILC_MASK, kShellIconCount, 0);
    // Icons go in ShellIcon order, so image index i in either list is ShellIcon i, as
    // SystemImageList's callers expect.
    for (int i = 0; i < kShellIconCount; ++i) {
      for (bool small : {true, false}) {
        HICON icon = NewShellIcon(static_cast<ShellIcon>(i), small);
        ImageList_AddIcon(small ? lists.small : lists.large, icon);
        // The icon is destroyed right after it is added, so the list has to keep its own copy of
        // the image.
        DestroyIcon(icon);
      }
    }
  });
  return lists;
}

}  // namespace

// Builds a fresh icon from kArt on every call; the caller owns it and destroys it.
HICON NewShellIcon(ShellIcon id, bool small) {
  // An id outside the enum returns null before it could index past kArt.
  if (id < 0 || id >= kShellIconCount) return nullptr;
  // Example: small gives size 16 and scale 1; large gives size 32 and scale 2.
  const int scale = small ? 1 : 2, size = kArtSize * scale;
  // Monochrome bitmap rows are padded to a multiple of 16 bits: 2 bytes per row at 16 pixels, 4
  // bytes at 32.
  const int maskStride = ((size + 15) / 16) * 2;
  // Colour starts at 0 everywhere, so transparent pixels stay black under the mask.
  std::vector<DWORD> color(static_cast<size_t>(size) * size, 0);
  // Mask starts all 0 (opaque); only transparent pixels get their bit set.
  std::vector<BYTE> mask(static_cast<size_t>(maskStride) * size, 0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Integer division maps each output pixel back to its art pixel; at scale 2, x = 5 and x = 4
      // both read art column 2.
      char c = kArt[id][y / scale][x / scale];
      // A '.' sets the mask bit, most significant bit first within each byte; with the colour left
      // at 0, the background shows through there.
      if (c == '.')
        mask[static_cast<size_t>(y) * maskStride + x / 8] |= (BYTE)(0x80 >> (x % 8));
      else
        color[static_cast<size_t>(y) * size + x] = PixelOf(Palette(c));
    }
  }
  ICONINFO ii{};
  ii.fIcon = TRUE;
  // The colour rows use PixelOf's order, blue in the low byte, so yellow RGB(255,255,0) becomes
  // 0x00FFFF00 with a zero top byte.
  ii.hbmColor = CreateBitmap(size, size, 1, 32, color.data());
  ii.hbmMask = CreateBitmap(size, size, 1, 1, mask.data());
  // Both bitmaps are needed; if either could not be made the result is null.
  HICON icon = (ii.hbmColor && ii.hbmMask) ? CreateIconIndirect(&ii) : nullptr;
  // The bitmaps are freed whether or not the icon was made, so the icon must not rely on them
  // after CreateIconIndirect returns.
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  if (ii.hbmMask) DeleteObject(ii.hbmMask);
  return icon;
}

// Either size goes through Lists(), so the first call for either one builds both lists.
HIMAGELIST SystemImageList(bool small) { return small ? Lists().small : Lists().large; }

}  // namespace bfwin
