/*
 * Tests GetFileVersionInfoSize, GetFileVersionInfo and VerQueryValue on the test program itself,
 * on files with no version block, and on a Windows executable built in memory, plus the bfwin PE
 * resource readers on that executable. MakePe lays out a minimal 32-bit PE image with one .rsrc
 * section whose directory tree it works out from a sorted resource list. SampleResources fills it
 * with an icon image, an icon group and a UTF-16 version block built by Node16. The damage tests
 * write the file truncated or with single fields overwritten and expect the readers to fail
 * without reading past the data.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "test_resource.h"
#include "win/paths.h"
#include "win/peresource.h"
#include "win/resimage.h"
#include "win/resource.h"

namespace {

std::vector<BYTE> VersionBlockOf(const std::string& winPath) {
  // Seeded with 1 so the check shows that the call writes 0 into the handle.
  DWORD handle = 1;
  DWORD size = GetFileVersionInfoSize(winPath.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  if (size == 0) return {};
  std::vector<BYTE> block(size);
  EXPECT_TRUE(GetFileVersionInfo(winPath.c_str(), 0, size, block.data()));
  return block;
}

std::string QueryString(const std::vector<BYTE>& block, const char* path) {
  LPVOID p = nullptr;
  // Seeded with 99 so the length check shows VerQueryValue sets it: the character count plus NUL,
  // or 0 for an empty value.
  UINT len = 99;
  if (!VerQueryValue(block.data(), path, &p, &len)) return "<missing>";
  std::string s(static_cast<const char*>(p));
  EXPECT_EQ(len, s.empty() ? 0u : s.size() + 1) << path;
  return s;
}

VS_FIXEDFILEINFO FixedInfo(const std::vector<BYTE>& block) {
  VS_FIXEDFILEINFO fixed{};
  LPVOID p = nullptr;
  UINT len = 0;
  // The root path gives the fixed VS_FIXEDFILEINFO part; it is copied only when the length is
  // exactly its size.
  EXPECT_TRUE(VerQueryValue(block.data(), "\\", &p, &len));
  EXPECT_EQ(len, sizeof fixed);
  if (len == sizeof fixed) std::memcpy(&fixed, p, sizeof fixed);
  return fixed;
}

// The language and code page pairs, as stored.
std::string Translation(const std::vector<BYTE>& block) {
  LPVOID p = nullptr;
  UINT len = 0;
  if (!VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &p, &len)) return "<missing>";
  // Taken as raw bytes of the returned length, since the pairs are binary WORDs, not text.
  return std::string(static_cast<const char*>(p), len);
}

std::string ProgramPath() {
  char path[MAX_PATH];
  // n is the length written, so the string takes no bytes past the path.
  DWORD n = GetModuleFileName(nullptr, path, MAX_PATH);
  return std::string(path, n);
}

TEST(VersionInfo, ProgramReadsItsOwnBlock) {
  std::vector<BYTE> block = VersionBlockOf(ProgramPath());
  ASSERT_FALSE(block.empty());

  VS_FIXEDFILEINFO fixed = FixedInfo(block);
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00000003u);
  EXPECT_EQ(fixed.dwFileVersionLS, 0x00020001u);
  EXPECT_EQ(fixed.dwProductVersionMS, 0x00000003u);
  EXPECT_EQ(fixed.dwProductVersionLS, 0u);
  EXPECT_EQ(fixed.dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed.dwFileOS, 4u);
  EXPECT_EQ(fixed.dwFileType, 1u);

  EXPECT_EQ(Translation(block), std::string("\x11\x04\xB0\x04", 4));  // 0x411, 1200

  EXPECT_EQ(QueryString(block, "\\StringFileInfo\\041104b0\\CompanyName"), "ﾌﾞﾗｲﾝ工房");
  // A lower-case section name and an upper-case key still match, so path parts compare without
  // case.
  EXPECT_EQ(QueryString(block, "\\stringfileinfo\\041104B0\\FILEVERSION"), "0, 3, 2, 1");
  // An empty value is found and reads as empty, unlike an absent key.
  EXPECT_EQ(QueryString(block, "\\StringFileInfo\\041104b0\\Comments"), "");
  EXPECT_EQ(QueryString(block, "\\StringFileInfo\\041104b0\\ProductName"), "<missing>");
  // A key in a translation block the file doesn't have is missing, though the same key exists in
  // the 041104b0 block.
  EXPECT_EQ(QueryString(block, "\\StringFileInfo\\040904b0\\CompanyName"), "<missing>");
}

TEST(VersionInfo, ShortBufferIsRefusedNotCut) {
  std::string path = ProgramPath();
  DWORD size = GetFileVersionInfoSize(path.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size, 0xEE);
  SetLastError(0);
  // One byte short of the reported size must fail with ERROR_INSUFFICIENT_BUFFER.
  EXPECT_FALSE(GetFileVersionInfo(path.c_str(), 0, size - 1, block.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(VersionInfo, FilesWithoutAVersionBlockGiveZero) {
  bftest::TempDir dir;
  std::string text = dir.PosixPath("notes.txt");
  // This file starts with "MZ" but carries no PE headers, and the second path doesn't exist; both
  // must give size 0 and set an error.
  bftest::WriteFileBytes(text, "MZ but nothing else");
  for (const std::string& p : {bftest::WinPathOf(text), bftest::WinPathOf(dir.PosixPath("absent.exe"))}) {
    EXPECT_EQ(GetFileVersionInfoSize(p.c_str(), nullptr), 0u) << p;
    EXPECT_NE(GetLastError(), 0u);
  }
}

// ---- a Windows executable made in memory ----

std::string Le(uint64_t v, int n) {
  std::string s;
  // Writes n bytes of v, least significant first; bytes past the eighth come out zero, so Le(0,
  // 12) is twelve zero bytes.
  for (int i = 0; i < n; ++i) s += static_cast<char>(i < 8 ? v >> (8 * i) : 0);
  return s;
}

// Appends zero bytes until the size is a multiple of 4, the alignment that version nodes and
// resource data use.
void Pad4(std::string* s) {
  while (s->size() % 4) *s += '\0';
}

std::string Utf16(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += Le(c, 2);
  // Adds the UTF-16 NUL that ends keys and string values.
  return out + Le(0, 2);
}

// A VS_VERSIONINFO node as Windows stores it: lengths, UTF-16 key, value, children.
std::string Node16(const std::u16string& key, int type, const std::string& value, uint32_t valueLength,
                   const std::vector<std::string>& children) {
  // The type word and key follow the two length words; the key is padded to 4 so the value starts
  // aligned, and each child is padded the same way.
  std::string body = Le(type, 2) + Utf16(key);
  std::string node = "....";  // lengths, filled in below
  node += body;
  Pad4(&node);
  node += value;
  for (const std::string& c : children) {
    Pad4(&node);
    node += c;
  }
  // wLength covers the whole node with all its children, known only now, so the placeholder is
  // overwritten; valueLength is passed in because its unit differs, characters for strings and
  // bytes for binary values.
  std::string lengths = Le(static_cast<uint32_t>(node.size()), 2) + Le(valueLength, 2);
  node.replace(0, 4, lengths);
  return node;
}

std::string StringNode(const std::u16string& key, const std::u16string& value) {
  // An empty string stores no value and a value length of 0; otherwise the length counts UTF-16
  // characters plus the terminator, so "Sample" gives 7.
  return Node16(key, 1, value.empty() ? "" : Utf16(value), value.empty() ? 0 : value.size() + 1, {});
}

std::string WindowsVersionBlock() {
  // The four leading DWORDs of the 52-byte VS_FIXEDFILEINFO: signature, structure version and the
  // two file version halves; the 36 zero bytes fill the other nine fields.
  std::string fixed = Le(0xFEEF04BD, 4) + Le(0x10000, 4) + Le(0x00050001, 4) + Le(0x0A280000, 4);
  fixed += std::string(36, '\0');
  return Node16(u"VS_VERSION_INFO", 0, fixed, 52,
                {Node16(u"StringFileInfo", 1, "", 0,
                        {Node16(u"041104b0", 1, "", 0,
                                {StringNode(u"CompanyName", u"ﾌﾞﾗｲﾝ工房"), StringNode(u"FileDescription", u"Sample"),
                                 StringNode(u"Comments", u"")})}),
                 Node16(u"VarFileInfo", 1, "", 0, {Node16(u"Translation", 0, Le(0x0411, 2) + Le(0x04B0, 2), 4, {})})});
}

// Resources of one language each: (type, id, data), types and ids ascending.
struct PeResource {
  WORD type, id;
  std::string data;
};

std::string MakePe(const std::vector<PeResource>& res) {
  // The section is mapped at RVA 0x1000 and stored at file offset 0x200, so a data entry's RVA is
  // kRva plus its offset within the section.
  const uint32_t kRva = 0x1000, kRaw = 0x200;
  std::vector<WORD> types;
  for (const PeResource& r : res)
    if (types.empty() || types.back() != r.type) types.push_back(r.type);
  // Root, then one name directory per type, one language directory per
  // resource, the data entries and the data.
  uint32_t at = 16 + 8 * static_cast<uint32_t>(types.size());
  std::vector<uint32_t> nameDirAt, langDirAt(res.size()), entryAt(res.size()), dataAt(res.size());
  for (WORD t : types) {
    nameDirAt.push_back(at);
    at += 16;
    // Each name directory is 16 bytes plus 8 per resource of that type.
    for (const PeResource& r : res) at += r.type == t ? 8 : 0;
  }
  // Each language directory is 16 bytes with one 8-byte entry, 24 in all, and each data entry
  // takes 16.
  for (size_t i = 0; i < res.size(); ++i, at += 24) langDirAt[i] = at;
  for (size_t i = 0; i < res.size(); ++i, at += 16) entryAt[i] = at;
  for (size_t i = 0; i < res.size(); ++i) {
    dataAt[i] = at;
    // Data is rounded up to 4 bytes, matching the Pad4 after each blob below: 10 bytes at 0xE8
    // move at to 0xF4.
    at = (at + static_cast<uint32_t>(res[i].data.size()) + 3) & ~3u;
  }
  // Root directory: 12 zero bytes of header fields, no named entries, then the count of id
  // entries.
  std::string rsrc = Le(0, 12) + Le(0, 2) + Le(static_cast<uint32_t>(types.size()), 2);
  // The high bit marks each offset as a subdirectory rather than a data entry.
  for (size_t t = 0; t < types.size(); ++t) rsrc += Le(types[t], 4) + Le(0x80000000u | nameDirAt[t], 4);
  for (WORD t : types) {
    uint32_t n = 0;
    for (const PeResource& r : res) n += r.type == t;
    rsrc += Le(0, 12) + Le(0, 2) + Le(n, 2);
    for (size_t i = 0; i < res.size(); ++i)
      if (res[i].type == t) rsrc += Le(res[i].id, 4) + Le(0x80000000u | langDirAt[i], 4);
  }
  // Each resource gets a single language, 0x411, whose offset lacks the high bit and so points at
  // a data entry.
  for (size_t i = 0; i < res.size(); ++i) rsrc += Le(0, 12) + Le(0, 2) + Le(1, 2) + Le(0x411, 4) + Le(entryAt[i], 4);
  for (size_t i = 0; i < res.size(); ++i)
    rsrc += Le(kRva + dataAt[i], 4) + Le(static_cast<uint32_t>(res[i].data.size()), 4) + Le(0, 8);
  for (const PeResource& r : res) {
    rsrc += r.data;
    Pad4(&rsrc);
  }

  // A 0x40-byte DOS header whose last field, at 0x3C, points to the PE signature at 0x40.
  std::string pe = "MZ" + std::string(0x3A, '\0') + Le(0x40, 4);
  // COFF header: i386 machine, one section, 12 zero bytes, an optional header size of 224, and the
  // characteristics.
  pe += "PE" + Le(0, 2) + Le(0x14C, 2) + Le(1, 2) + Le(0, 12) + Le(224, 2) + Le(0x0102, 2);
  // Optional header of 2 + 90 + 4 bytes, then sixteen 8-byte data directories, 224 in all as the
  // COFF header says; the last 4 bytes give that count of 16.
  std::string opt = Le(0x10B, 2) + std::string(90, '\0') + Le(16, 4);
  std::string dirs(128, '\0');
  // Data directory 2, at byte 16, is the resource table: its RVA and size.
  dirs.replace(16, 8, Le(kRva, 4) + Le(static_cast<uint32_t>(rsrc.size()), 4));
  pe += opt + dirs;
  // Section header: name padded to 8 bytes, virtual size and address, raw size and file offset,
  // then 16 bytes of zero fields, 40 in all.
  pe += ".rsrc" + std::string(3, '\0') + Le(static_cast<uint32_t>(rsrc.size()), 4) + Le(kRva, 4) +
        Le(static_cast<uint32_t>(rsrc.size()), 4) + Le(kRaw, 4) + Le(0, 16);
  // Zero-fills the headers up to kRaw so the section lands exactly at the offset its header gives.
  pe.resize(kRaw, '\0');
  return pe + rsrc;
}

// The 16 x 16 image of the test icon, as a Windows program would carry it:
// RT_ICON 1 and a group naming it.
std::vector<PeResource> SampleResources() {
  std::string ico = bftest::ReadFileBytes(RES_SOURCE_DIR "/app.ico");
  // Reads the first ICONDIRENTRY after the 6-byte header: bytes 14–15 are the low half of its size
  // and 18–19 of its file offset.
  uint32_t size = static_cast<BYTE>(ico[14]) | (static_cast<BYTE>(ico[15]) << 8);
  uint32_t offset = static_cast<BYTE>(ico[18]) | (static_cast<BYTE>(ico[19]) << 8);
  std::string image = ico.substr(offset, size);
  // A GRPICONDIR header with one entry; the entry copies the first 8 bytes of the file's entry and
  // puts RT_ICON id 1 where the file offset was.
  std::string group = Le(0, 2) + Le(1, 2) + Le(1, 2) + ico.substr(6, 8) + Le(size, 4) + Le(1, 2);
  // Types 3, 14 and 16 are RT_ICON, RT_GROUP_ICON and RT_VERSION, already in the ascending order
  // MakePe needs.
  return {{3, 1, image}, {14, 7, group}, {16, 1, WindowsVersionBlock()}};
}

TEST(VersionInfo, WindowsExecutableBlockReadsInUtf8) {
  bftest::TempDir dir;
  std::string exe = dir.PosixPath("Sample.exe");
  bftest::WriteFileBytes(exe, MakePe(SampleResources()));
  std::vector<BYTE> block = VersionBlockOf(bftest::WinPathOf(exe));
  ASSERT_FALSE(block.empty());

  VS_FIXEDFILEINFO fixed = FixedInfo(block);
  // The version halves come straight from the fixed block built in WindowsVersionBlock.
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00050001u);
  EXPECT_EQ(fixed.dwFileVersionLS, 0x0A280000u);
  EXPECT_EQ(Translation(block), std::string("\x11\x04\xB0\x04", 4));

  // The file's UTF-16 strings come back as UTF-8.
  EXPECT_EQ(QueryString(block, "\\StringFileInfo\\041104b0\\CompanyName"), "ﾌﾞﾗｲﾝ工房");
  EXPECT_EQ(QueryString(block, "\\StringFileInfo\\041104b0\\FileDescription"), "Sample");
  EXPECT_EQ(QueryString(block, "\\StringFileInfo\\041104b0\\Comments"), "");
  EXPECT_EQ(QueryString(block, "\\StringFileInfo\\041104b0\\LegalCopyright"), "<missing>");
}

TEST(PeResources, IconGroupBecomesAnIcoFile) {
  bftest::TempDir dir;
  std::string exe = dir.PosixPath("Sample.exe");
  bftest::WriteFileBytes(exe, MakePe(SampleResources()));
  std::vector<BYTE> ico;
  // Index 0 takes the first group and -7 names the group by its id 7; both must decode to the same
  // 16 x 16 image.
  for (int index : {0, -7}) {
    ASSERT_TRUE(bfwin::ReadPeIconFile(exe, index, &ico)) << index;
    bfwin::DecodedImage img;
    ASSERT_TRUE(bfwin::DecodeIconFile(ico.data(), ico.size(), 16, 16, &img));
    EXPECT_EQ(img.pixels[0], 0xFFFF0000u);
  }
  // There is no second group and no group with id 8.
  EXPECT_FALSE(bfwin::ReadPeIconFile(exe, 1, &ico));
  EXPECT_FALSE(bfwin::ReadPeIconFile(exe, -8, &ico));
  bfwin::PeResources pe;
  ASSERT_TRUE(pe.Open(exe));
  // Count takes a resource type: one icon group, no bitmaps.
  EXPECT_EQ(pe.Count(14), 1u);
  EXPECT_EQ(pe.Count(2), 0u);
}

// A group naming one 1 MB image forty times gives an .ico file within 16 MB,
// not forty copies.
TEST(PeResources, IconGroupRepeatingABigImageStaysBounded) {
  std::string group = Le(0, 2) + Le(1, 2) + Le(40, 2);
  // Each 14-byte entry names the same RT_ICON 1 and claims 1 MB for a 32 x 32, 32-bit image.
  for (int i = 0; i < 40; ++i) group += Le(32, 1) + Le(32, 1) + Le(0, 2) + Le(1, 2) + Le(32, 2) + Le(1 << 20, 4) + Le(1, 2);
  bftest::TempDir dir;
  std::string exe = dir.PosixPath("Repeat.exe");
  bftest::WriteFileBytes(exe, MakePe({{3, 1, std::string(1 << 20, '\x5A')}, {14, 1, group}}));
  std::vector<BYTE> ico;
  ASSERT_TRUE(bfwin::ReadPeIconFile(exe, 0, &ico));
  EXPECT_LE(ico.size(), size_t{17} << 20);
  // Bytes 4–5 of the .ico header hold the image count, which must be 16 rather than the 40 entries
  // the group lists.
  EXPECT_EQ(ico[4] | (ico[5] << 8), 16);
}

// A file cut anywhere or with directory offsets pointing anywhere gives no
// version block and no icon, and reads nothing outside the file.
TEST(PeResources, DamagedFilesFailCleanly) {
  std::string whole = MakePe(SampleResources());
  bftest::TempDir dir;
  std::string exe = dir.PosixPath("Damaged.exe");
  std::vector<BYTE> out;
  std::vector<BYTE> full;
  bftest::WriteFileBytes(exe, whole);
  ASSERT_TRUE(bfwin::ReadPeVersionBlock(exe, &full));
  // Goes byte by byte through the headers and the first 0x40 bytes of the section, then every
  // seventh length to keep the run short.
  for (size_t n = 0; n < whole.size(); n += (n < 0x240 ? 1 : 7)) {
    bftest::WriteFileBytes(exe, whole.substr(0, n));
    // Only the padding after the last resource may go with the block still whole.
    if (bfwin::ReadPeVersionBlock(exe, &out)) {
      EXPECT_EQ(out, full) << n;
    }
    // Must only not crash or read outside the file; its result is not checked.
    bfwin::ReadPeIconFile(exe, 0, &out);
  }
  // Offsets in the made file: the root directory at 0x200 (types 3, 14, 16),
  // the name directory of type 16 at 88 within the section.
  const uint32_t kRaw = 0x200;
  struct Poke {
    const char* name;
    size_t at;
    int width;
    uint32_t value;
  } pokes[] = {
      {"section table cut off by a huge optional header", 0x40 + 20, 2, 0xFFFF},
      {"version type directory far outside", kRaw + 16 + 8 * 2 + 4, 4, 0xFFFFFFF0},
      {"version type directory at offset 0", kRaw + 16 + 8 * 2 + 4, 4, 0x80000000},
      {"version name entry pointing back at its own directory", kRaw + 88 + 16 + 4, 4, 0x80000000 | 88},
      {"entry count larger than the section", kRaw + 14, 2, 0xFFFF},
  };
  // Each poke overwrites one little-endian field of an otherwise whole file: the optional header
  // size at offset 20 after the PE signature, the offset in the third root entry (type 16), the
  // first entry in that type's name directory at 88, and the root's id-entry count at 14.
  for (const Poke& p : pokes) {
    std::string bad = whole;
    bad.replace(p.at, static_cast<size_t>(p.width), Le(p.value, p.width));
    bftest::WriteFileBytes(exe, bad);
    EXPECT_FALSE(bfwin::ReadPeVersionBlock(exe, &out)) << p.name;
  }
}

}  // namespace
