// SHGetFileInfo beyond the executable type: type names of Japanese Windows,
// display names of files, drives and special folders, the icons and the
// system image lists.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <shellapi.h>
#include <shlobj.h>
#include <wingdi.h>
#include <windows.h>

#include "ShellTestEnv.h"
#include "win/ctl_imagelist.h"
#include "win/uidraw.h"

namespace {

namespace fs = std::filesystem;
using bftest::WinPathOf;
using bftest::WriteFileBytes;

// SHGFI_USEFILEATTRIBUTES makes the call answer from the name and attributes alone, so nothing
// needs to exist. A failed call gives "(failed)", which matches no expected name.
std::string TypeName(const std::string& name, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
  SHFILEINFO sfi{};
  if (!SHGetFileInfo(name.c_str(), attributes, &sfi, sizeof sfi, SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME))
    return "(failed)";
  return sfi.szTypeName;
}

// The icon's size, from its colour bitmap.
int IconSize(HICON icon) {
  // Returns 0 when the icon cannot be read and -1 when it is not square. An icon with no colour
  // bitmap leaves bm zeroed, so it also gives 0.
  ICONINFO ii{};
  if (!GetIconInfo(icon, &ii)) return 0;
  BITMAP bm{};
  GetObject(ii.hbmColor, sizeof bm, &bm);
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  return bm.bmWidth == bm.bmHeight ? bm.bmWidth : -1;
}

TEST(FileInfo, TypeNamesAreThoseOfJapaneseWindows) {
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {".txt", "テキスト ドキュメント"},
      {"readme.TXT", "テキスト ドキュメント"},
      {"setup.exe", "アプリケーション"},
      {"a.zip", "圧縮 (zip 形式) フォルダ"},
      {".html", "HTML ドキュメント"},
      {"photo.jpeg", "JPEG イメージ"},
      {"archive.lzh", "LZH ファイル"},
      {"x.tar.gz", "GZ ファイル"},
      {"名前.あいう", "あいう ファイル"},
      {"Makefile", "ファイル"},
  };
  // Only the last extension counts, and case is ignored: "x.tar.gz" is named by GZ. An
  // unregistered extension is named as the extension followed by ファイル, and a name with no
  // extension gets plain ファイル.
  for (const Case& c : cases) EXPECT_EQ(c.expected, TypeName(c.name)) << c.name;
  // The directory attribute wins over the .zip extension.
  EXPECT_EQ("ファイル フォルダ", TypeName("folder.zip", FILE_ATTRIBUTE_DIRECTORY));
}

TEST(FileInfo, DisplayNamesOfFilesDrivesAndSpecialFolders) {
  bftest::TempHome home;
  WriteFileBytes(home.Path("a file.txt"), "x");
  SHFILEINFO sfi{};
  ASSERT_NE(0u, SHGetFileInfo(WinPathOf(home.Path("a file.txt")).c_str(), 0, &sfi, sizeof sfi,
                              SHGFI_DISPLAYNAME | SHGFI_TYPENAME));
  EXPECT_STREQ("a file.txt", sfi.szDisplayName);
  EXPECT_STREQ("テキスト ドキュメント", sfi.szTypeName);
  // Without SHGFI_USEFILEATTRIBUTES the file must exist, so a missing one returns 0.
  EXPECT_EQ(0u, SHGetFileInfo(WinPathOf(home.Path("missing.txt")).c_str(), 0, &sfi, sizeof sfi, SHGFI_DISPLAYNAME));

  ASSERT_NE(0u, SHGetFileInfo("C:\\", 0, &sfi, sizeof sfi, SHGFI_DISPLAYNAME));
  const std::string drive = sfi.szDisplayName;
  // Only the end of the name is fixed; the drive's label before " (C:)" may be anything.
  EXPECT_EQ(" (C:)", drive.substr(drive.size() - 5)) << drive;

  struct Case {
    int csidl;
    const char* name;
  } cases[] = {{CSIDL_DESKTOP, "デスクトップ"}, {CSIDL_DRIVES, "マイ コンピュータ"}, {CSIDL_BITBUCKET, "ごみ箱"}};
  for (const Case& c : cases) {
    LPITEMIDLIST pidl = nullptr;
    // Special folders have no path, so they are passed as item ID lists with SHGFI_PIDL, and each
    // list is freed with CoTaskMemFree after use.
    ASSERT_EQ(S_OK, SHGetSpecialFolderLocation(nullptr, c.csidl, &pidl));
    ASSERT_NE(0u, SHGetFileInfo(reinterpret_cast<LPCSTR>(pidl), 0, &sfi, sizeof sfi,
                                SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_TYPENAME));
    EXPECT_STREQ(c.name, sfi.szDisplayName);
    EXPECT_STREQ("システム フォルダ", sfi.szTypeName);
    CoTaskMemFree(pidl);
  }
}

TEST(FileInfo, IconsComeInBothSizesFromTheSystemImageLists) {
  bftest::TempHome home;
  fs::create_directories(home.Path("dir"));
  SHFILEINFO sfi{};
  // With SHGFI_SYSICONINDEX the return value is the system image list's handle, the small list
  // when SHGFI_SMALLICON is given, and iIcon is the index within it.
  const DWORD_PTR small = SHGetFileInfo(".html", FILE_ATTRIBUTE_NORMAL, &sfi, sizeof sfi,
                                        SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_ICON | SHGFI_SMALLICON);
  ASSERT_NE(0u, small);
  ASSERT_NE(nullptr, sfi.hIcon);
  EXPECT_EQ(16, IconSize(sfi.hIcon));
  DestroyIcon(sfi.hIcon);
  const int htmlIcon = sfi.iIcon;

  const HIMAGELIST smallList = reinterpret_cast<HIMAGELIST>(small);
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(smallList, &cx, &cy));
  EXPECT_EQ(16, cx);
  // The index given for .html must lie inside the list.
  EXPECT_GT(ImageList_GetImageCount(smallList), htmlIcon);

  const std::string dir = WinPathOf(home.Path("dir"));
  // Without SHGFI_SMALLICON the large list comes back, under a different handle, and the icon is
  // 32 pixels.
  const DWORD_PTR large = SHGetFileInfo(dir.c_str(), 0, &sfi, sizeof sfi, SHGFI_SYSICONINDEX | SHGFI_ICON);
  EXPECT_NE(small, large);
  EXPECT_EQ(32, IconSize(sfi.hIcon));
  DestroyIcon(sfi.hIcon);
  const int closedFolder = sfi.iIcon;
  // SHGFI_OPENICON gives the same list but another index, for the open folder.
  EXPECT_EQ(large, SHGetFileInfo(dir.c_str(), 0, &sfi, sizeof sfi, SHGFI_SYSICONINDEX | SHGFI_OPENICON));
  EXPECT_NE(closedFolder, sfi.iIcon) << "an open folder has its own picture";
  EXPECT_NE(closedFolder, htmlIcon);

  EXPECT_EQ(small, SHGetFileInfo("x.unknown", FILE_ATTRIBUTE_NORMAL, &sfi, sizeof sfi,
                                 SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON))
      << "one system list for everyone";
}

TEST(FileInfo, ArchivesOfEveryFormatLookLikeArchives) {
  auto iconOf = [](const char* name, std::string* type = nullptr) {
    SHFILEINFO sfi{};
    SHGetFileInfo(name, FILE_ATTRIBUTE_NORMAL, &sfi, sizeof sfi,
                  SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_TYPENAME);
    if (type) *type = sfi.szTypeName;
    return sfi.iIcon;
  };
  // iconOf returns an index in the small list, so equal indexes mean the same picture.
  const int plain = iconOf("x.unknown"), zip = iconOf("x.zip");
  EXPECT_NE(plain, zip);
  for (const char* name : {"a.lzh", "a.LHA", "a.cab", "a.tgz", "a.tar.gz", "a.tar.bz2", "a.tbz", "a.7z", "a.rar",
                           "a.gca", "a.tar"}) {
    const int icon = iconOf(name);
    EXPECT_NE(plain, icon) << name;
    // Every listed archive, .cab included, shares the .lzh picture; only .zip has its own.
    EXPECT_EQ(iconOf("a.lzh"), icon) << name << ": one picture for the archives Windows has no own for";
  }
  std::string type;
  iconOf("a.lzh", &type);
  EXPECT_EQ("LZH ファイル", type) << "named as any type nobody registered";
  iconOf("a.cab", &type);
  EXPECT_EQ("キャビネット ファイル", type);
}

TEST(FileInfo, ALinuxProgramIsAnApplication) {
  bftest::TempHome home;
  WriteFileBytes(home.Path("tool"), "#!/bin/sh\n");
  // A shell script with no extension, marked executable with mode 0755, must still be named as an
  // application.
  chmod(home.Path("tool").c_str(), 0755);
  EXPECT_EQ("アプリケーション", [&] {
    SHFILEINFO sfi{};
    SHGetFileInfo(WinPathOf(home.Path("tool")).c_str(), 0, &sfi, sizeof sfi, SHGFI_TYPENAME);
    return std::string(sfi.szTypeName);
  }());
}

}  // namespace
