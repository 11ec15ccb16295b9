// Icons taken out of files: the Windows files programs name for their
// pictures, which Linux does not have, give the layer's pictures of the
// same things; .ico files give their own; anything else gives none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <shellapi.h>
#include <shlobj.h>
#include <wingdi.h>
#include <windows.h>

#include "ShellTestEnv.h"
#include "shell_private.h"
#include "win/sysmetrics.h"
#include "win/uidraw.h"

namespace {

using bfwin::ShellIcon;

// The icon drawn on white at its own size (0 x 0 for no icon).
std::vector<DWORD> Pixels(HICON icon, int* side = nullptr) {
  // Draws the icon onto a top-down 32-bit DIB filled white, so transparent parts read as white and
  // two icons can be compared pixel by pixel. A null or unreadable icon gives an empty vector and
  // leaves *side as it was.
  if (!icon) return {};
  ICONINFO ii{};
  // GetIconInfo hands back the colour and mask bitmaps for the caller to free, so they are deleted
  // as soon as their size has been read.
  if (!GetIconInfo(icon, &ii)) return {};
  BITMAP bm{};
  // A monochrome icon has no colour bitmap, so its mask is read instead. The mask's width is still
  // the icon's width, though its height is doubled, which is why only bmWidth is used and the
  // picture is taken as square.
  GetObject(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  const int n = bm.bmWidth;
  if (side) *side = n;
  BITMAPINFO bi{};
  // The negative height makes the DIB top-down, so row 0 is the top row and the pixels read out in
  // drawing order.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), n, -n, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  RECT all{0, 0, n, n};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawIconEx(dc, 0, 0, icon, n, n, 0, nullptr, DI_NORMAL);
  // GDI may batch its drawing, so it is flushed before the DIB's memory is read directly.
  GdiFlush();
  std::vector<DWORD> out(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + n * n);
  // The top byte is cleared so that only colour is compared: two pictures that look the same on
  // white may still differ in alpha.
  for (DWORD& p : out) p &= 0xFFFFFF;
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
  return out;
}

// Draws the layer's own picture the same way, for comparison with what the extraction calls give;
// the icon is freed after drawing.
std::vector<DWORD> PixelsOf(ShellIcon picture, bool small) {
  HICON icon = bfwin::NewShellIcon(picture, small);
  std::vector<DWORD> px = Pixels(icon);
  DestroyIcon(icon);
  return px;
}

// Takes GetSystemDirectory or GetWindowsDirectory and returns the folder without a trailing
// backslash, which is why the cases add one.
std::string Folder(UINT (*get)(LPSTR, UINT)) {
  char buf[MAX_PATH] = "";
  get(buf, sizeof buf);
  return buf;
}

std::string ProgramFiles() {
  char buf[MAX_PATH] = "";
  // Unlike Folder, the result ends with a backslash. It is empty when the folder cannot be found,
  // and then the cases that need it are dropped.
  return SHGetSpecialFolderPath(nullptr, buf, CSIDL_PROGRAM_FILES, FALSE) ? std::string(buf) + "\\" : std::string();
}

// Marks cases in which both calls must find nothing.
const int kNone = -1;

TEST(ExtractIconTest, WindowsFilesTheProgramNamesGiveTheLayersPicturesOfTheSameThings) {
  const std::string system = Folder(GetSystemDirectory), windows = Folder(GetWindowsDirectory);
  const std::string programFiles = ProgramFiles();
  struct Case {
    std::string path;
    int index;
    int picture;  // a ShellIcon, or kNone
  };
  std::vector<Case> cases = {
      {system + "\\shell32.dll", 2, bfwin::kIconApplication},
      {system + "\\SHELL32.DLL", 3, bfwin::kIconFolder},  // names compare without case, as on Windows
      {system + "\\shell32.dll", 4, bfwin::kIconFolderOpen},
      {system + "\\shell32.dll", 6, bfwin::kIconDriveRemovable},
      {system + "\\shell32.dll", 8, bfwin::kIconDriveFixed},
      {system + "\\shell32.dll", 9, bfwin::kIconDriveNetwork},
      {system + "\\shell32.dll", 11, bfwin::kIconDriveCdrom},
      {system + "\\shell32.dll", 12, bfwin::kIconDriveFixed},
      {system + "\\shell32.dll", 46, bfwin::kIconFolder},
      {system + "\\shell32.dll", 47, kNone},  // past the last icon
      {system + "\\mshtml.dll", 9, bfwin::kIconHtml},
      {system + "\\mmsys.cpl", 19, bfwin::kIconDocument},
      {system + "\\mydocs.dll", 0, bfwin::kIconFolder},
      {system + "\\occache.dll", 0, bfwin::kIconFolder},
      {system + "\\mstask.dll", -100, bfwin::kIconFolder},  // by resource number
      {system + "\\mstask.dll", -99, kNone},
      {system + "\\webcheck.dll", 0, bfwin::kIconHtml},
      {system + "\\CMD.EXE", 0, bfwin::kIconApplication},
      {system + "\\calc.exe", 0, bfwin::kIconApplication},
      {system + "\\nosuch.dll", 0, kNone},
      {windows + "\\regedit.exe", 0, bfwin::kIconApplication},
      {windows + "\\NOTEPAD.EXE", 0, bfwin::kIconText},
      {windows + "\\NOTEPAD.EXE", 1, kNone},
  };
  if (!programFiles.empty()) {
    cases.push_back({programFiles + "Internet Explorer\\iexplore.exe", 0, bfwin::kIconHtml});
    cases.push_back({programFiles + "\\Windows NT\\Accessories\\wordpad.exe", 0, bfwin::kIconText});
    // Nothing here stands for it, so the program leaves its menu item out.
    cases.push_back({programFiles + "\\Windows NT\\Accessories\\ImageVue\\kodakimg.exe", 0, kNone});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.index));
    // Both calls are asked for the same path and index, so each must give the same picture.
    HICON large = ExtractIcon(nullptr, c.path.c_str(), static_cast<UINT>(c.index));
    // small has room for two icons but only one is asked for, so small[1] staying null shows the
    // call wrote no further than asked.
    HICON small[2] = {nullptr, nullptr}, big = nullptr;
    const UINT found = ExtractIconEx(c.path.c_str(), c.index, &big, small, 1);
    if (c.picture == kNone) {
      EXPECT_EQ(nullptr, large);
      EXPECT_EQ(0u, found);
      EXPECT_EQ(nullptr, small[0]);
      continue;
    }
    const auto picture = static_cast<ShellIcon>(c.picture);
    int side = 0;
    // The large icon from either call must be the layer's large picture at the system's large
    // size, and the small icon must be its small picture at the small size.
    EXPECT_EQ(PixelsOf(picture, false), Pixels(large, &side));
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), side);
    EXPECT_EQ(1u, found);
    EXPECT_EQ(PixelsOf(picture, false), Pixels(big));
    EXPECT_EQ(PixelsOf(picture, true), Pixels(small[0], &side));
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), side);
    EXPECT_EQ(nullptr, small[1]) << "only the one asked for";
    for (HICON icon : {large, big, small[0]}) DestroyIcon(icon);
  }
}

TEST(ExtractIconTest, CountsAreTheFilesIcons) {
  const std::string system = Folder(GetSystemDirectory);
  bftest::TempDir dir;
  bftest::WriteFileBytes(dir.PosixPath("notes.txt"), "text");
  struct Case {
    std::string path;
    UINT count;
  };
  // These counts agree with the index cases: shell32.dll answers 47, one past its last good index
  // 46, and mstask.dll has just the one icon found by resource number.
  const Case cases[] = {
      {system + "\\shell32.dll", 47},
      {system + "\\mstask.dll", 1},
      {system + "\\nosuch.dll", 0},
      {bftest::WinPathOf(dir.PosixPath("shell32.dll")), 0},  // missing, and no place of Windows' own
      {bftest::WinPathOf(dir.PosixPath("notes.txt")), 0},
  };
  for (const Case& c : cases) {
    // With index -1, ExtractIcon returns the file's icon count in place of a handle, hence the
    // cast. ExtractIconEx with -1 and no arrays returns the same count.
    EXPECT_EQ(c.count, reinterpret_cast<UINT_PTR>(ExtractIcon(nullptr, c.path.c_str(), static_cast<UINT>(-1)))) << c.path;
    EXPECT_EQ(c.count, ExtractIconEx(c.path.c_str(), -1, nullptr, nullptr, 0)) << c.path;
  }
}

// A 16x16 .ico file with one 32-bit image of one colour.
std::string IconFile(DWORD argb) {
  // Writes v's low bytes, lowest first, as the little-endian fields the .ico format uses.
  auto le = [](uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
    return s;
  };
  // The image is a 40-byte BITMAPINFOHEADER, then 16x16 pixels of four bytes each, then a 1-bit
  // mask whose 16 rows are each padded to four bytes: 40 + 1024 + 64 = 1128 bytes.
  const uint32_t imageSize = 40 + 16 * 16 * 4 + 16 * 4;
  // The 6-byte header: reserved 0, type 1 for an icon, and one image.
  std::string ico = le(0, 2) + le(1, 2) + le(1, 2);
  // The directory entry ends with the image's size and its offset, 22, which is the 6 header bytes
  // plus this 16-byte entry.
  ico += std::string("\x10\x10\0\0", 4) + le(1, 2) + le(32, 2) + le(imageSize, 4) + le(22, 4);
  // The bitmap header gives height 32, twice the width, since an icon image counts its colour rows
  // and mask rows together. The 24 zero bytes fill the header's remaining fields.
  ico += le(40, 4) + le(16, 4) + le(32, 4) + le(1, 2) + le(32, 2) + std::string(24, '\0');
  for (int i = 0; i < 16 * 16; ++i) ico += le(argb, 4);
  ico += std::string(16 * 4, '\0');  // the mask: all shown
  return ico;
}

TEST(ExtractIconTest, AnIconFileGivesItsOwnPictureAtBothSizes) {
  bftest::TempDir dir;
  // The colour is ARGB, opaque red. Pixels masks off the alpha, so it reads back as 0xFF0000.
  bftest::WriteFileBytes(dir.PosixPath("red.ico"), IconFile(0xFFFF0000));
  const std::string path = bftest::WinPathOf(dir.PosixPath("red.ico"));
  EXPECT_EQ(1u, ExtractIconEx(path.c_str(), -1, nullptr, nullptr, 0));
  HICON large = nullptr, small = nullptr;
  ASSERT_EQ(1u, ExtractIconEx(path.c_str(), 0, &large, &small, 1));
  int side = 0;
  // The file holds only a 16x16 image, so the 32 * 32 all-red pixels show that same image drawn at
  // the large size.
  EXPECT_EQ(std::vector<DWORD>(32 * 32, 0xFF0000), Pixels(large, &side));
  EXPECT_EQ(std::vector<DWORD>(16 * 16, 0xFF0000), Pixels(small, &side));
  DestroyIcon(large);
  DestroyIcon(small);
  // Index 1 is past the file's only image.
  EXPECT_EQ(nullptr, ExtractIcon(nullptr, path.c_str(), 1));
}

}  // namespace
