// Shell links through the COM calls the program makes: Windows shortcuts
// built byte by byte (local, Unicode, item-list-only, network and relative
// targets), damaged and hostile shortcuts that must fail cleanly, and
// freedesktop .desktop entries.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <objbase.h>
#include <shlobj.h>
#include <windows.h>

#include "ShellTestEnv.h"
#include "shell_private.h"

namespace {

namespace fs = std::filesystem;
using bftest::WinPathOf;
using bftest::WriteFileBytes;

// Values are written little-endian: U16(0x1234) gives the bytes 0x34 then 0x12, and U32 writes its
// low half before its high half.
std::string U16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string U32(uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }
// Each UTF-16 unit is written little-endian with no terminator. Callers append U16(0) where the
// format needs one.
std::string Wide(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += U16(c);
  return out;
}
// The program's own converter produces the CP932 bytes, and a failed conversion fails the test.
std::string Cp932(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(bfwin::Utf8ToCp932(utf8, &out));
  return out;
}

// Link flags.
const uint32_t kIdList = 0x01, kLinkInfo = 0x02, kRelativePath = 0x08, kWorkingDir = 0x10, kArguments = 0x20,
               kIconLocation = 0x40, kUnicode = 0x80;

// A shortcut: the header, then whichever parts are given, in file order.
struct Shortcut {
  // Bytes puts the list's 2-byte size in front, counting itself, and a 2-byte zero after.
  std::string idList;  // the items, without the list's size and end
  std::string linkInfo;
  std::u16string relativePath, workingDir, arguments, iconLocation;
  uint32_t attributes = FILE_ATTRIBUTE_ARCHIVE;
  uint32_t fileSize = 1234;
  int iconIndex = 0;

  // kUnicode is always set, so the counted strings are UTF-16. The other flags follow from which
  // parts are non-empty. The header is 4+16+4+4+24+4+4+4+2+2+4+4 = 76 bytes, which matches the
  // 0x4C written first.
  std::string Bytes() const {
    uint32_t flags = kUnicode;
    if (!idList.empty()) flags |= kIdList;
    if (!linkInfo.empty()) flags |= kLinkInfo;
    if (!relativePath.empty()) flags |= kRelativePath;
    if (!workingDir.empty()) flags |= kWorkingDir;
    if (!arguments.empty()) flags |= kArguments;
    if (!iconLocation.empty()) flags |= kIconLocation;
    std::string s = U32(0x4C);
    s += std::string("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
    s += U32(flags) + U32(attributes);
    // There are three file times, each written low half then high half. The third is checked as
    // fd.ftLastWriteTime.
    s += U32(0x11111111) + U32(0x01C00000) + U32(0x22222222) + U32(0x01C00000) + U32(0x33333333) + U32(0x01C00000);
    s += U32(fileSize) + U32(static_cast<uint32_t>(iconIndex)) + U32(SW_SHOWNORMAL_) + U16(0) + U16(0) + U32(0) + U32(0);
    // For example, a 40-byte idList is written as size 42, then the items, then a zero U16.
    if (!idList.empty()) s += U16(static_cast<uint16_t>(idList.size() + 2)) + idList + U16(0);
    s += linkInfo;
    // Each string is counted in UTF-16 units, not bytes, and has no terminator. The strings appear
    // in the fixed order relative path, working folder, arguments, icon.
    for (const std::u16string* str : {&relativePath, &workingDir, &arguments, &iconLocation})
      if (!str->empty()) s += U16(static_cast<uint16_t>(str->size())) + Wide(*str);
    return s + U32(0);  // no extra data
  }
  static const uint32_t SW_SHOWNORMAL_ = 1;
};

// Link information with a local path in the ANSI code page.
std::string LocalInfo(const std::string& ansiBase, const std::string& suffix = "") {
  // The header is seven U32s (0x1C bytes), followed by the 17-byte volume block, the base path
  // with its NUL, and the suffix with its NUL. For a 4-byte base "C:\a": volumeOffset is 28,
  // baseOffset is 45, suffixOffset is 50, and size is 51.
  const std::string volume = U32(0x11) + U32(3) + U32(0x12345678) + U32(0x10) + std::string(1, '\0');
  const uint32_t volumeOffset = 0x1C, baseOffset = volumeOffset + (uint32_t)volume.size();
  const uint32_t suffixOffset = baseOffset + (uint32_t)ansiBase.size() + 1;
  const uint32_t size = suffixOffset + (uint32_t)suffix.size() + 1;
  return U32(size) + U32(0x1C) + U32(1) + U32(volumeOffset) + U32(baseOffset) + U32(0) + U32(suffixOffset) + volume +
         ansiBase + '\0' + suffix + '\0';
}

// Link information with Unicode forms of the paths (a header of 0x24 bytes).
std::string UnicodeInfo(const std::u16string& base) {
  // The header is nine U32s (0x24 bytes). The ANSI base is "?" and the ANSI suffix is empty, so
  // only the wide fields hold the real path. For the 12-unit base used below: ansiBase is 53,
  // wideBase is 56, wideSuffix is 56 + 13×2 = 82, and size is 84.
  const std::string volume = U32(0x11) + U32(3) + U32(0) + U32(0x10) + std::string(1, '\0');
  const uint32_t volumeOffset = 0x24, ansiBase = volumeOffset + (uint32_t)volume.size();
  const uint32_t ansiSuffix = ansiBase + 2, wideBase = ansiSuffix + 1;
  const uint32_t wideSuffix = wideBase + (uint32_t)(base.size() + 1) * 2;
  const uint32_t size = wideSuffix + 2;
  return U32(size) + U32(0x24) + U32(1) + U32(volumeOffset) + U32(ansiBase) + U32(0) + U32(ansiSuffix) +
         U32(wideBase) + U32(wideSuffix) + volume + std::string("?\0\0", 3) + Wide(base) + U16(0) + U16(0);
}

// Link information for a network share, with a local path as well.
std::string NetworkInfo(const std::string& share, const std::string& localBase, const std::string& suffix) {
  // The network block's size is 0x14 plus the share and its NUL, and the share sits at offset 0x14
  // inside the block. For "\\server\share" (14 chars) that size is 35. The block is placed between
  // the local base and the suffix.
  const std::string network = U32(0x14 + (uint32_t)share.size() + 1) + U32(0) + U32(0x14) + U32(0) + U32(0x20000) +
                              share + '\0';
  const std::string volume = U32(0x11) + U32(4) + U32(0) + U32(0x10) + std::string(1, '\0');
  const uint32_t volumeOffset = 0x1C, baseOffset = volumeOffset + (uint32_t)volume.size();
  const uint32_t networkOffset = baseOffset + (uint32_t)localBase.size() + 1;
  const uint32_t suffixOffset = networkOffset + (uint32_t)network.size();
  const uint32_t size = suffixOffset + (uint32_t)suffix.size() + 1;
  return U32(size) + U32(0x1C) + U32(3) + U32(volumeOffset) + U32(baseOffset) + U32(networkOffset) +
         U32(suffixOffset) + volume + localBase + '\0' + network + suffix + '\0';
}

std::string MyComputerItem() {
  // This is a fixed 20-byte item: the size 0x14 counts its own two bytes plus the 18 that follow.
  return U16(0x14) + "\x1F\x50" + std::string("\xE0\x4F\xD0\x20\xEA\x3A\x69\x10\xA2\xD8\x08\x00\x2B\x30\x30\x9D", 16);
}
std::string VolumeItem(const std::string& drive) {
  // The body is a marker byte plus the drive, padded with NULs to 23 bytes, so the item is 25
  // bytes. The drive must be at most 22 characters.
  std::string body = "\x2F" + drive + std::string(22 - drive.size(), '\0');
  return U16(static_cast<uint16_t>(body.size() + 2)) + body;
}
// A folder or file entry: its short name, and its long name in an
// extension block of the given version (0: none).
std::string FileEntry(bool folder, const std::string& shortName, const std::u16string& longName, int version) {
  std::string body = std::string(1, folder ? '\x31' : '\x32') + '\0' + U32(0) + U32(0x5A215A21) + U16(folder ? 0x10 : 0x20);
  body += shortName + '\0';
  // Padding makes the entry length even, so any extension block starts on an even offset.
  if ((body.size() + 2) % 2) body += '\0';
  if (version == 0) return U16(static_cast<uint16_t>(body.size() + 2)) + body;
  // blockOffset is where the block starts within the entry; it is written as the block's last
  // field.
  const uint16_t blockOffset = static_cast<uint16_t>(body.size() + 2);
  std::string block = U16(static_cast<uint16_t>(version)) + U32(0xBEEF0004) + U32(0x5A215A21) + U32(0x5A215A21);
  // The version chooses the long name's offset within the block. Padding grows the block to
  // nameOffset − 2 bytes, so with the 2-byte size in front the name lands exactly there. For
  // version 3: 16 bytes of fields, 2 of padding, name at 20.
  const size_t nameOffset = version >= 9 ? 46 : version == 8 ? 42 : version == 7 ? 38 : 20;
  block += U16(static_cast<uint16_t>(nameOffset));
  block += std::string(nameOffset - 2 - block.size(), '\0');
  block += Wide(longName) + U16(0) + U16(blockOffset);
  body += U16(static_cast<uint16_t>(block.size() + 2)) + block;
  return U16(static_cast<uint16_t>(body.size() + 2)) + body;
}

// Every test runs with COM initialised once by SetUp. TearDown's single CoUninitialize assumes any
// test that changes the count restores it.
class ShellLinkTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(S_OK, CoInitialize(nullptr)); }
  void TearDown() override { CoUninitialize(); }

  // The file goes in the temporary folder, and its Windows form is returned because that is what
  // Load takes.
  std::string Save(const std::string& name, const std::string& bytes) {
    WriteFileBytes(m_home.Dir().PosixPath(name), bytes);
    return WinPathOf(m_home.Dir().PosixPath(name));
  }

  // The program's steps: create, ask for the persist interface, load,
  // resolve, read the target. "(load failed)" and the like on the way.
  std::string TargetOf(const std::string& winPath, DWORD flags = SLGP_UNCPRIORITY, WIN32_FIND_DATA* fd = nullptr,
                       int cch = 1040) {
    IShellLink* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLink,
                                reinterpret_cast<void**>(&link))))
      return "(no object)";
    IPersistFile* file = nullptr;
    std::string result;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      result = "(no persist)";
    } else {
      WCHAR wide[MAX_PATH];
      // The path is widened from the ANSI code page, as the program does.
      MultiByteToWideChar(CP_ACP, 0, winPath.c_str(), -1, wide, MAX_PATH);
      std::vector<char> buf(static_cast<size_t>(cch), 'x');
      if (FAILED(file->Load(wide, STGM_READ)))
        result = "(load failed)";
      else if (FAILED(link->Resolve(nullptr, SLR_ANY_MATCH | SLR_NO_UI)))
        result = "(resolve failed)";
      else if (link->GetPath(buf.data(), cch, fd, flags) != S_OK)
        result = "(no path: " + std::string(buf.data()) + ")";
      else
        result = buf.data();
      file->Release();
    }
    link->Release();
    return result;
  }

  bftest::TempHome m_home;
};

TEST_F(ShellLinkTest, LocalTargetArgumentsFolderAndIconOfAShortcut) {
  Shortcut s;
  s.linkInfo = LocalInfo(Cp932("C:\\テスト\\表.txt"));
  s.workingDir = u"C:\\テスト";
  s.arguments = u"/x \"a b\"";
  s.iconLocation = u"%SystemRoot%\\system32\\shell32.dll";
  s.iconIndex = 3;
  const std::string path = Save("a.lnk", s.Bytes());

  WIN32_FIND_DATA fd;
  // Besides the path, fd is filled from the header fields: attributes, the 1234 size, the third
  // file time, and the last path component as cFileName.
  EXPECT_EQ("C:\\テスト\\表.txt", TargetOf(path, SLGP_UNCPRIORITY, &fd)) << "CP932 paths from Japanese Windows";
  EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE), fd.dwFileAttributes);
  EXPECT_EQ(1234u, fd.nFileSizeLow);
  EXPECT_EQ(0x33333333u, fd.ftLastWriteTime.dwLowDateTime);
  EXPECT_STREQ("表.txt", fd.cFileName);

  // A second object reads the remaining strings right after Load, without calling Resolve.
  IShellLink* link;
  IPersistFile* file;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLink,
                                   reinterpret_cast<void**>(&link)));
  ASSERT_EQ(S_OK, link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)));
  WCHAR w[MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, w, MAX_PATH);
  ASSERT_EQ(S_OK, file->Load(w, STGM_READ));
  char buf[MAX_PATH];
  int icon = -1;
  EXPECT_EQ(S_OK, link->GetArguments(buf, sizeof buf));
  EXPECT_STREQ("/x \"a b\"", buf);
  EXPECT_EQ(S_OK, link->GetWorkingDirectory(buf, sizeof buf));
  EXPECT_STREQ("C:\\テスト", buf);
  EXPECT_EQ(S_OK, link->GetIconLocation(buf, sizeof buf, &icon));
  EXPECT_STREQ("%SystemRoot%\\system32\\shell32.dll", buf);
  EXPECT_EQ(3, icon);
  // The seed is non-null so the test can see an unsupported interface clear it.
  void* other = &icon;
  EXPECT_EQ(E_NOINTERFACE, link->QueryInterface(IID_IMalloc, &other));
  EXPECT_EQ(nullptr, other);
  file->Release();
  link->Release();
}

TEST_F(ShellLinkTest, EachWayOfNamingTheTarget) {
  Shortcut unicode;
  unicode.linkInfo = UnicodeInfo(u"D:\\データ\\x.bin");

  Shortcut items;  // no link information: the item ID list alone
  // The path is rebuilt from the volume item and then each entry's long name. APP.EXE has no
  // extension block, so its short name is used.
  items.idList = MyComputerItem() + VolumeItem("C:\\") + FileEntry(true, "PROGRA~1", u"Program Files", 3) +
                 FileEntry(true, "BRINEF~1", u"BrineFarrow 用", 8) + FileEntry(false, "APP.EXE", u"", 0);

  Shortcut itemsWin10;
  itemsWin10.idList = MyComputerItem() + VolumeItem("E:\\") + FileEntry(false, "LONGNA~1.TXT", u"long name.txt", 9);

  Shortcut network;
  network.linkInfo = NetworkInfo("\\\\server\\share", "Z:\\", "dir\\f.txt");

  Shortcut relative;
  relative.relativePath = u"..\\other\\r.txt";

  const std::string folder = WinPathOf(m_home.Dir().Posix());
  struct Case {
    const char* what;
    std::string bytes;
    DWORD flags;
    std::string expected;
  } cases[] = {
      {"Unicode link information", unicode.Bytes(), SLGP_UNCPRIORITY, "D:\\データ\\x.bin"},
      {"item ID list", items.Bytes(), 0, "C:\\Program Files\\BrineFarrow 用\\APP.EXE"},
      {"item ID list of Windows 10", itemsWin10.Bytes(), 0, "E:\\long name.txt"},
      {"network, preferring the share", network.Bytes(), SLGP_UNCPRIORITY, "\\\\server\\share\\dir\\f.txt"},
      {"network, preferring the local drive", network.Bytes(), 0, "Z:\\dir\\f.txt"},
      {"relative path only", relative.Bytes(), 0, folder + "\\..\\other\\r.txt"},
  };
  // Every case overwrites the same case.lnk.
  for (const Case& c : cases) EXPECT_EQ(c.expected, TargetOf(Save("case.lnk", c.bytes), c.flags)) << c.what;
}

TEST_F(ShellLinkTest, AShortBufferIsCutAtACharacterBoundary) {
  Shortcut s;
  s.linkInfo = LocalInfo(Cp932("C:\\設定"));
  // With cch 6, at most five bytes plus the NUL fit. The copy stops after "C:\" instead of keeping
  // part of the next character, and the call still returns S_OK.
  EXPECT_EQ("C:\\", TargetOf(Save("a.lnk", s.Bytes()), 0, nullptr, 6)) << "5 bytes would split 設";
}

TEST_F(ShellLinkTest, WhatIsNotAShortcutFailsToLoad) {
  // Text, an empty file, a missing file and a directory all fail at Load.
  EXPECT_EQ("(load failed)", TargetOf(Save("text.lnk", "just text\n")));
  EXPECT_EQ("(load failed)", TargetOf(Save("empty.lnk", "")));
  EXPECT_EQ("(load failed)", TargetOf(WinPathOf(m_home.Dir().PosixPath("missing.lnk"))));
  fs::create_directory(m_home.Dir().PosixPath("folder.lnk"));
  EXPECT_EQ("(load failed)", TargetOf(WinPathOf(m_home.Dir().PosixPath("folder.lnk"))));
  Shortcut nothing;
  // A valid header that names no target passes Load but fails Resolve.
  EXPECT_EQ("(resolve failed)", TargetOf(Save("nothing.lnk", nothing.Bytes()))) << "a shortcut naming nothing";
}

TEST_F(ShellLinkTest, DamagedShortcutsFailCleanly) {
  Shortcut s;
  s.idList = MyComputerItem() + VolumeItem("C:\\") + FileEntry(true, "A", u"a folder", 8);
  s.linkInfo = NetworkInfo("\\\\server\\share", "Z:\\", "dir\\f.txt");
  s.workingDir = u"C:\\w";
  s.arguments = u"args";
  const std::string good = s.Bytes();
  // The baseline must parse before it is mutated. With the default flags the share wins.
  ASSERT_EQ("\\\\server\\share\\dir\\f.txt", TargetOf(Save("good.lnk", good)));

  // Every cut of the file, and every byte of its structure set to values
  // that make sizes and offsets point anywhere: the reader itself, for speed.
  bfwin::LinkTarget t;
  // Every prefix length from zero up to one short of the full file is tried. Any prefix that
  // parses must give an empty path or one that contains a backslash.
  for (size_t n = 0; n < good.size(); ++n) {
    if (bfwin::ParseShellLink(good.data(), n, "C:\\x", &t)) {
      EXPECT_TRUE(t.path.empty() || t.path.find('\\') != std::string::npos) << n;
    }
  }
  // The loop starts at 0x4C, the first byte after the 76-byte header, and sets each later byte to
  // five boundary values. Results are ignored; only finishing without a crash counts.
  for (size_t i = 0x4C; i < good.size(); ++i) {
    for (unsigned char v : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
      std::string bad = good;
      bad[i] = static_cast<char>(v);
      bfwin::ParseShellLink(bad.data(), bad.size(), "C:\\x", &t);
    }
  }
  // Through the COM path, the first half of the file fails at Load.
  EXPECT_EQ("(load failed)", TargetOf(Save("cut.lnk", good.substr(0, good.size() / 2))));
}

// Found by fuzzing: counted strings holding a NUL came out with the NUL inside.
TEST(ShellLinkFixtures, CountedStringsEndAtANul) {
  const std::string bytes = bftest::ReadFileBytes(bftest::FixturePath("shell/nul-inside-strings.lnk"));
  bfwin::LinkTarget t;
  ASSERT_TRUE(bfwin::ParseShellLink(bytes.data(), bytes.size(), "C:\\x", &t));
  // Every string field of the result must be free of embedded NULs.
  for (const std::string* s : {&t.path, &t.uncPath, &t.arguments, &t.workingDir, &t.iconPath})
    EXPECT_EQ(std::string::npos, s->find('\0')) << *s;
}

TEST_F(ShellLinkTest, ComNeedsInitialisingAndGivesOnlyItsOwnClass) {
  CoUninitialize();
  // The pointer is seeded non-null so the test can see the failing call clear it.
  IShellLink* link = reinterpret_cast<IShellLink*>(1);
  EXPECT_EQ(CO_E_NOTINITIALIZED, CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLink,
                                                  reinterpret_cast<void**>(&link)));
  EXPECT_EQ(nullptr, link);
  EXPECT_EQ(S_OK, CoInitialize(nullptr));
  EXPECT_EQ(S_FALSE, CoInitialize(nullptr)) << "a second call on the thread";
  // This leaves exactly one CoInitialize outstanding for TearDown's CoUninitialize.
  CoUninitialize();
  // An ID that is not the shell link class, here an interface ID used as a class ID, is refused as
  // unregistered.
  EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(IID_IMalloc, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                                  reinterpret_cast<void**>(&link)));
}

TEST_F(ShellLinkTest, DesktopEntriesGiveTheirProgramArgumentsAndFolder) {
  const std::string bin = m_home.Dir().PosixPath("bin");
  WriteFileBytes(bin + "/editor", "#!/bin/sh\n");
  // The script is made executable so the PATH lookup finds it. The relative PATH entry comes
  // first, yet the expected target is still the file in bin.
  chmod((bin + "/editor").c_str(), 0755);
  m_home.Env().Set("PATH", "relative:" + bin);
  struct Case {
    const char* what;
    std::string exec;
    std::string path;
    std::string arguments;
  } cases[] = {
      {"program on PATH, file codes dropped", "editor --new-window %F", WinPathOf(bin + "/editor"), "--new-window"},
      {"absolute program, quoted arguments", "/usr/bin/tool \"a b\" \"q\\\\\"x\" 100%%", WinPathOf("/usr/bin/tool"),
       "\"a b\" \"q\\\"x\" 100%"},
      {"codes inside an argument", "editor --icon=%i --file=%f", WinPathOf(bin + "/editor"), "--icon= --file="},
      {"program not installed", "missing-tool %u", "missing-tool", ""},
  };
  for (const Case& c : cases) {
    // Only [Desktop Entry] counts. The comment, the localised Name and the later action group's
    // Exec=x must not change the result.
    const std::string entry = "# comment\n[Desktop Entry]\nName=Editor\nName[ja]=エディタ\nType=Application\nExec=" +
                              c.exec + "\nPath=/srv/work\nIcon=accessories-text-editor\n[Desktop Action new]\nExec=x\n";
    const std::string link = Save("e.desktop", entry);
    EXPECT_EQ(c.path, TargetOf(link)) << c.what;

    IShellLink* sl;
    IPersistFile* pf;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLink,
                                     reinterpret_cast<void**>(&sl)));
    sl->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pf));
    WCHAR w[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, w, MAX_PATH);
    ASSERT_EQ(S_OK, pf->Load(w, STGM_READ));
    char buf[MAX_PATH];
    int icon;
    sl->GetArguments(buf, sizeof buf);
    EXPECT_EQ(c.arguments, buf) << c.what;
    sl->GetWorkingDirectory(buf, sizeof buf);
    // The Path key becomes the working folder in Windows form, and the Icon name comes back
    // unchanged.
    EXPECT_EQ(WinPathOf("/srv/work"), buf);
    sl->GetIconLocation(buf, sizeof buf, &icon);
    EXPECT_STREQ("accessories-text-editor", buf);
    pf->Release();
    sl->Release();
  }

  // Each of these fails at Load: an unclosed quote, an unknown %z code, a relative program path,
  // Type=Link, a missing Exec, or no [Desktop Entry] group.
  for (const char* bad : {"[Desktop Entry]\nType=Application\nExec=\"unclosed\n",
                          "[Desktop Entry]\nType=Application\nExec=tool %z\n",
                          "[Desktop Entry]\nType=Application\nExec=relative/tool\n",
                          "[Desktop Entry]\nType=Link\nURL=https://example.com/\n",
                          "[Desktop Entry]\nType=Application\n", "[Other]\nType=Application\nExec=tool\n"})
    EXPECT_EQ("(load failed)", TargetOf(Save("bad.desktop", bad))) << bad;
}

}  // namespace
