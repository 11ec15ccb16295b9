// The classifier on hand-made heads: every kind it tells from content or from
// the extension, through each entry point, heads cut one byte short of what a
// test needs, and the orders of the chains where they decide.

#include <string>

#include "FileType.h"
#include "PreviewMessages.h"
#include "PreviewTestSupport.h"

using previewtest::Bytes;
using previewtest::TarHeader;

namespace {

// Passed as the count to nearly every call; at 102400 it is far above the length of any head built
// here, so the file's own length bounds what is classified unless a test passes a smaller count on
// purpose.
constexpr int kCount = 100 * 1024;

std::string Zeros(size_t n) { return std::string(n, '\0'); }

std::string ZipLocalHeader() {
  // 35 bytes: the four-byte signature, ten fixed bytes, twelve zeros, a four-byte field holding 5
  // and the five-byte name; the case table expects a head cut to 27 bytes to lose the ZIP type.
  return "PK\x03\x04" + Bytes({20, 0, 0, 0, 8, 0, 0, 0, 0x21, 0x5A}) + Zeros(12) + Bytes({5, 0, 0, 0}) + "a.txt";
}

// The forms a ZIP archive may begin with other than an entry's header: an empty
// archive's end record, the marker of a spanning tool, a nameless filler header.
std::string ZipEndRecord() { return "PK\x05\x06" + Zeros(18); }
// 36 bytes in all; alone it is not taken as ZIP, but put before a real entry header it is, and
// that row's needs of 64 is these 36 bytes plus the 28 the entry header needs.
std::string ZipFiller() { return "PK\x03\x04" + Zeros(22) + Bytes({0, 0, 6, 0}) + Zeros(6); }

// A level-0 or level-1 header carries the byte sum of its base part; the attribute
// byte is what an Amiga archiver writes, which says nothing about the format.
std::string LzhHeader(int level) {
  // 35 bytes: a leading pair, the method text, twelve zeros, the attribute byte, the level, a 5,
  // the name and eight zeros, so the level sits at offset 20 and the name at offsets 22 to 26.
  std::string h = Bytes({30, 0}) + "-lh5-" + Zeros(12) + Bytes({0x00, level, 5}) + "a.txt" + Zeros(8);
  // Kept in an unsigned char, so the sum wraps modulo 256.
  unsigned char nSum = 0;
  // Sums offsets 2 to 31, thirty bytes, which take in the whole name and five of the trailing
  // zeros.
  for (size_t i = 2; i < 32; ++i) nSum = static_cast<unsigned char>(nSum + h[i]);
  // Only levels 0 and 1 get the sum, written to the second byte; a level-2 head keeps the zero it
  // was built with there.
  if (level < 2) h[1] = static_cast<char>(nSum);
  return h;
}

std::string CabHeader() {
  // 40 bytes in all; the case table expects a head cut to 31 bytes to lose the CAB type.
  return "MSCF" + Zeros(4) + Bytes({0x40, 0, 0, 0}) + Zeros(4) + Bytes({0x2C, 0, 0, 0}) + Zeros(4) +
         Bytes({3, 1, 1, 0}) + Zeros(4) + Zeros(8);
}

// 206 bytes ending in 200 copies of 0x11, so any archive header appended after it begins at offset
// 206.
std::string MzStub() { return "MZ" + Bytes({0x90, 0, 3, 0}) + std::string(200, '\x11'); }

// One hand-made head and the code each of the three entry points must return for it, with 0
// meaning unknown.
struct ContentCase {
  // The file name Make is given; its extension matters for kinds told partly by name, as a.scr
  // against a.bin for the same executable, or a.TGA, a.wbmp and a.ppm for their images.
  const char* name;
  std::string bytes;
  int identify;   // CFileType::Identify
  int selection;  // IdentifyForSelection
  int archive;    // IdentifyArchive
  int needs;      // the bytes the test needs; one fewer is not the type (0: not checked)
};

std::vector<ContentCase> ContentCases() {
  // TarHeader's block plus 88 filler bytes; needs of 512 means a head one byte short of a full
  // block must not be taken as tar.
  const std::string tar = TarHeader("a.txt") + std::string(88, 'x');
  // Built as the full 128 bytes the PCX row needs; one byte past the first four, at offset 65, is
  // set after construction.
  std::string pcx = Bytes({0x0A, 5, 1, 8}) + Zeros(124);
  pcx[65] = 3;
  // Archives and encodings are expected from all three entry points, images and documents only
  // from Identify, the CRC list from Identify and IdentifyForSelection, and self-extracting
  // archives as the plain archive from IdentifyArchive; among the end-record rows, one whose last
  // two bytes are 4 and 0 with four bytes after it is ZIP, while the untouched record with four
  // bytes appended is not.
  return {
      {"a.bin", ZipLocalHeader(), FT_ZIP, FT_ZIP, FT_ZIP, 28},
      {"a.bin", ZipEndRecord(), FT_ZIP, FT_ZIP, FT_ZIP, 22},
      {"a.bin", ZipEndRecord().substr(0, 20) + Bytes({4, 0}) + "note", FT_ZIP, FT_ZIP, FT_ZIP, 0},
      {"a.bin", ZipEndRecord() + "more", 0, 0, 0, 0},
      {"a.bin", "PK00" + ZipLocalHeader(), FT_ZIP, FT_ZIP, FT_ZIP, 32},
      {"a.bin", "PK\x07\x08" + ZipLocalHeader(), FT_ZIP, FT_ZIP, FT_ZIP, 32},
      {"a.bin", ZipFiller() + ZipLocalHeader(), FT_ZIP, FT_ZIP, FT_ZIP, 64},
      {"a.bin", ZipFiller(), 0, 0, 0, 0},
      {"a.bin", LzhHeader(2), FT_LZH, FT_LZH, FT_LZH, 22},
      {"a.bin", LzhHeader(1), FT_LZH, FT_LZH, FT_LZH, 22},
      {"a.bin", Bytes({30, 0}) + "-lz5-" + Zeros(12) + Bytes({0x10, 0, 5}) + "a.txt", FT_LZH, FT_LZH, FT_LZH, 22},
      {"a.bin", CabHeader(), FT_CAB, FT_CAB, FT_CAB, 32},
      {"a.bin", "Rar!" + Bytes({0x1A, 7, 0}), FT_RAR, FT_RAR, FT_RAR, 4},
      {"a.bin", "GCA0", FT_GCA, FT_GCA, FT_GCA, 3},
      {"a.bin", Bytes({0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3}) + "xx", FT_GZIP, FT_GZIP, FT_GZIP, 10},
      {"a.bin", Bytes({0x1F, 0x9E, 8, 0, 0, 0, 0, 0, 0, 3}), FT_GZIP, FT_GZIP, FT_GZIP, 10},
      {"a.bin", "BZh91AY&SY", FT_BZIP2, FT_BZIP2, FT_BZIP2, 3},
      {"a.bin", Bytes({'7', 'z', 0xBC, 0xAF, 0x27, 0x1C}), FT_7Z, FT_7Z, FT_7Z, 4},
      {"a.bin", tar, FT_TAR, FT_TAR, FT_TAR, 512},
      {"a.bin", "begin-base64 644 a.zip\r\nUEsDBAoAAAAAAA==\r\n====\r\n", FT_BASE64, FT_BASE64, FT_BASE64, 0},
      {"a.bin", "begin 644 a.zip\n#4$L#\n`\nend\n", FT_UUE, FT_UUE, FT_UUE, 0},
      {"a.bin", "begin 644 a.zip\r\nh4$L#\r\n+\r\nend\r\n", FT_XXE, FT_XXE, FT_XXE, 0},
      {"a.bin", "(This file must be converted with BinHex 4.0)\r\n:" + std::string(40, 'B') + ":\r\n", FT_BINHEX,
       FT_BINHEX, FT_BINHEX, 0},
      {"a.bin", "BM" + Zeros(56), FT_BMP, 0, 0, 58},
      {"a.bin", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 16}) + "JFIF" + Zeros(10), FT_JPEG_JFIF, 0, 0, 20},
      {"a.bin", Bytes({0xFF, 0xD8, 0xFF, 0xE1, 0, 16}) + std::string("Exif\0\0II*\0\x08\0\0\0", 14), FT_JPEG_EXIF_INTEL,
       0, 0, 20},
      {"a.bin", Bytes({0xFF, 0xD8, 0xFF, 0xE1, 0, 16}) + std::string("Exif\0\0MM\0*\0\0\0\x08", 14),
       FT_JPEG_EXIF_MOTOROLA, 0, 0, 20},
      {"a.bin", "\x89PNG\r\n\x1A\n", FT_PNG, 0, 0, 8},
      {"a.bin", "GIF89a", FT_GIF, 0, 0, 6},
      {"a.bin", "GIF87a", FT_GIF, 0, 0, 6},
      {"a.bin", Bytes({0, 0, 1, 0, 1, 0}), FT_ICON, 0, 0, 6},
      {"a.bin", Bytes({0, 0, 0, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A, 0, 0, 0, 0x14, 0x66, 0x74, 0x79,
                       0x70, 0x6A, 0x70, 0x32}),
       FT_JP2, 0, 0, 23},
      {"a.bin", "II*", FT_TIFF, 0, 0, 3},
      {"a.bin", Bytes({'M', 'M', 0, 0x2A}), FT_TIFF, 0, 0, 4},
      {"a.TGA", Bytes({0, 0, 2}) + Zeros(15), FT_TARGA, 0, 0, 18},
      {"a.bin", pcx, FT_PCX, 0, 0, 128},
      {"a.wbmp", Bytes({0, 0, 8, 8}), FT_WBMP, 0, 0, 4},
      {"a.bin", Bytes({0x59, 0xA6, 0x6A, 0x95}), FT_SUN_RASTER, 0, 0, 4},
      {"a.ppm", "P6\n1 1\n255\n", FT_PNM, 0, 0, 6},
      {"a.pbm", "P1\n1 1\n", FT_PNM, 0, 0, 6},
      {"a.bin", Bytes({0xFF, 0x4F, 0xFF, 0x51, 0}), FT_J2K, 0, 0, 5},
      {"a.pgx", "PG ML + 8 1 1\n", FT_PGX, 0, 0, 2},
      {"a.bin", "FWS\x06" + Zeros(4), FT_FLASH, 0, 0, 4},
      {"a.bin", Bytes({0x3F, 0x5F, 3, 0, 1, 2, 3, 0, 0xFF, 0xFF, 0xFF, 0xFF}), FT_HLP, 0, 0, 12},
      {"a.bin", "ITSF" + Bytes({3, 0, 0, 0, 0x60, 0, 0, 0, 1, 0, 0, 0}), FT_CHM, 0, 0, 16},
      {"a.bin", Bytes({0x4C, 0, 0, 0, 1, 0x14, 2, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}), FT_SHORTCUT, 0, 0, 20},
      {"a.bin", "Name       CRC       Bytes\r\na.txt      1234ABCD  12\r\n", FT_CRC_LIST, FT_CRC_LIST, 0, 20},
      {"a.bin", MzStub(), FT_EXECUTABLE, 0, 0, 0},
      {"a.scr", MzStub(), FT_SCREEN_SAVER, 0, 0, 0},
      {"a.exe", MzStub() + ZipLocalHeader(), FT_SFX_ZIP, FT_SFX_ZIP, FT_ZIP, 0},
      {"a.exe", MzStub() + LzhHeader(2), FT_SFX_LZH, FT_SFX_LZH, FT_LZH, 0},
      {"a.exe", MzStub() + CabHeader(), FT_SFX_CAB, FT_SFX_CAB, FT_CAB, 0},
      {"a.exe", MzStub() + "GCAS" + Bytes({28, 0, 0, 0}), FT_GCA, FT_GCA, FT_GCA, 0},
      {"a.bin", "plain text, nothing else", 0, 0, 0, 0},
  };
}

// Make(name, bytes) yields the path of a file holding those bytes, Got() holds what the probes
// sent during the test, and m_dir is the folder the files go in.
class Classifier : public previewtest::ProbeTest {};

// All three entry points run on one CFileType per row, so each must give its answer whatever the
// calls before it on that object did.
TEST_F(Classifier, TellsEachKindFromContentThroughEveryEntryPoint) {
  for (const ContentCase& c : ContentCases()) {
    SCOPED_TRACE(::testing::Message() << c.name << " expected " << c.identify);
    const std::string path = Make(c.name, c.bytes);
    CFileType type;
    EXPECT_EQ(c.identify, type.Identify(path.c_str(), kCount));
    EXPECT_EQ(c.selection, type.IdentifyForSelection(path.c_str(), kCount));
    EXPECT_EQ(c.archive, type.IdentifyArchive(path.c_str(), kCount));
  }
}

// A head runs short in two ways: the file itself cut to needs-1 bytes, and the full file read with
// a count of needs-1; for the GIF row with needs 6, the five bytes "GIF89" must not be FT_GIF,
// though EXPECT_NE lets them be some other kind.
TEST_F(Classifier, HeadOneByteShortOfATestIsNotThatType) {
  for (const ContentCase& c : ContentCases()) {
    if (c.needs == 0) continue;
    SCOPED_TRACE(::testing::Message() << c.name << " cut to " << c.needs - 1 << ", not " << c.identify);
    const std::string path = Make(c.name, c.bytes.substr(0, c.needs - 1));
    EXPECT_NE(c.identify, CFileType().Identify(path.c_str(), kCount));
    // The same bytes read with a count that stops short of the test.
    const std::string whole = Make(std::string("whole_") + c.name, c.bytes);
    EXPECT_NE(c.identify, CFileType().Identify(whole.c_str(), c.needs - 1));
  }
}

// Each file is empty, so no content test can match and any kind comes from the extension alone;
// a.tga and a.pnm staying 0 shows those names alone are not enough, unlike the content rows for
// a.TGA and a.ppm.
TEST_F(Classifier, TellsMediaAndPagesByExtensionAloneWhateverTheCase) {
  const struct {
    const char* name;
    int code;
  } cases[] = {
      {"a.avi", FT_AVI},    {"a.WMV", FT_WMV},       {"a.wm", FT_WMV},      {"a.rm", FT_REAL},    {"a.ram", FT_REAL},
      {"a.ra", FT_REAL},    {"a.mpg", FT_MPEG1},     {"a.mpeg", FT_MPEG1},  {"a.m1v", FT_MPEG1},  {"a.mpe", FT_MPEG1},
      {"a.mov", FT_QUICKTIME}, {"a.qt", FT_QUICKTIME}, {"a.asf", FT_ASF},  {"a.asx", FT_ASX},    {"a.ivf", FT_IVF},
      {"a.mpv2", FT_MPV2},  {"a.wmx", FT_WMX},       {"a.wvx", FT_WVX},     {"a.wav", FT_WAV},    {"a.mid", FT_MIDI},
      {"a.midi", FT_MIDI},  {"a.mp3", FT_MP3},       {"a.MP3", FT_MP3},     {"a.rmp", FT_RMP},    {"a.wma", FT_WMA},
      {"a.cda", FT_CDA},    {"a.m3u", FT_M3U},       {"a.rmi", FT_RMI},     {"a.aif", FT_AIFF},   {"a.aiff", FT_AIFF},
      {"a.aifc", FT_AIFF},  {"a.au", FT_AU},         {"a.snd", FT_AU},      {"a.mpa", FT_MPA},    {"a.mp2", FT_MPA},
      {"a.wax", FT_WAX},    {"a.htm", FT_HTML},      {"a.html", FT_HTML},   {"a.shtml", FT_HTML}, {"a.shtm", FT_HTML},
      {"a.shm", FT_HTML},   {"a.mht", FT_MHTML},     {"a.mhtml", FT_MHTML}, {"a.url", FT_INTERNET_SHORTCUT},
      {"a.xml", FT_XML},    {"a.wmf", FT_WMF},       {"a.emf", FT_EMF},     {"a.EMF", FT_EMF},    {"a.txt", 0},
      {"noextension", 0},   {"a.tga", 0},            {"a.pnm", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Make(c.name, "");
    EXPECT_EQ(c.code, CFileType().Identify(path.c_str(), kCount));
    // None of these extensions may make an archive without content.
    EXPECT_EQ(0, CFileType().IdentifyArchive(path.c_str(), kCount));
  }
}

// Archive and image content is tested before the extension table; once it matches, the extension's
// probe is not run, so the ZIP in x.mp3 leaves no MP3 record.
TEST_F(Classifier, ArchiveContentComesBeforeEveryExtension) {
  EXPECT_EQ(FT_ZIP, CFileType().Identify(Make("x.mp3", ZipLocalHeader()).c_str(), kCount));
  EXPECT_TRUE(Got().mp3.empty());
  // GIF bytes decide even though ".wmf" appears inside the name.
  EXPECT_EQ(FT_GIF, CFileType().Identify(Make("x.wmf.gif", "GIF89a").c_str(), kCount));
  // Metafiles go by their name, whatever they hold.
  EXPECT_EQ(FT_WMF, CFileType().Identify(Make("x.wmf", "not a metafile at all").c_str(), kCount));
  // A hundred zero bytes match no content test, so the name gives EMF.
  EXPECT_EQ(FT_EMF, CFileType().Identify(Make("x.emf", Zeros(100)).c_str(), kCount));
}

TEST_F(Classifier, ZipTakesTheVersionsLowByteAndLeavesUnknownMethodsToTheReader) {
  // The version needed as Info-ZIP writes it on Unix (host byte 3), and methods the
  // reader refuses entry by entry (bzip2, LZMA, AES) in a version the APPNOTE names.
  auto header = [](int nVersion, int nMethod) {
    // Version and method go in as little-endian pairs, for example 0x032E as the bytes 0x2E then
    // 0x03, and method 99 as 99 then 0.
    return "PK\x03\x04" + Bytes({nVersion & 0xFF, nVersion >> 8, 0, 0, nMethod & 0xFF, nMethod >> 8, 0, 0, 0x21, 0x5A}) +
           Zeros(12) + Bytes({5, 0, 0, 0}) + "a.txt";
  };
  // The high byte of the version varies over 0x00, 0x03 and 0x0A without changing the outcome,
  // while low bytes up to 0x3F pass and 0x40 and 0xC8 fail; the two failures use methods 12 and
  // 99, which pass in other rows, so the method is not why they fail.
  const struct {
    int version;
    int method;
    int code;
  } cases[] = {
      {0x0314, 8, FT_ZIP},  {0x032E, 12, FT_ZIP}, {0x003F, 14, FT_ZIP}, {0x0333, 99, FT_ZIP},
      {0x0A14, 0, FT_ZIP},  {0x0300, 8, FT_ZIP},  {0x0040, 12, 0},      {0x03C8, 99, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.version << " method " << std::dec << c.method);
    EXPECT_EQ(c.code, CFileType().Identify(Make("a.bin", header(c.version, c.method)).c_str(), kCount));
  }
  // Archives of other programs whose first entry is of such a method.
  for (const char* name : {"zip/aes256.zip", "zip/unsupported_bzip2.zipx"}) {
    SCOPED_TRACE(name);
    // The entry points are given the Windows form of the fixture's path.
    EXPECT_EQ(FT_ZIP, CFileType().IdentifyArchive(bftest::WinPathOf(bftest::FixturePath(name)).c_str(), kCount));
  }
}

TEST_F(Classifier, ZipNeedsNoVersionNorDateButOneSizeForAStoredEntry) {
  // Android packages, jar tools and reproducible builds leave the version and the date
  // zero; a stored entry's two sizes are one where the header gives them.
  auto header = [](int nFlags, int nMethod, uint32_t nPacked, uint32_t nSize) {
    // Only the flags and the method are set among the first ten bytes, so version and date stay
    // zero; four zeros follow, then the two sizes with their upper two bytes zero, which holds for
    // the values used here, and 19 matches the length of "AndroidManifest.xml".
    return "PK\x03\x04" + Bytes({0, 0, nFlags, 0, nMethod, 0, 0, 0, 0, 0}) + Zeros(4) +
           Bytes({int(nPacked & 0xFF), int(nPacked >> 8), 0, 0, int(nSize & 0xFF), int(nSize >> 8), 0, 0}) +
           Bytes({19, 0, 0, 0}) + "AndroidManifest.xml";
  };
  // A stored entry passes with 300 and 300, with both sizes zero under flag 8, or under flag 1
  // with 312 against 300, but fails with 100 against 300, which a deflated entry may have.
  const struct {
    const char* what;
    std::string bytes;
    int code;
  } cases[] = {
      {"deflated", header(0, 8, 100, 300), FT_ZIP},
      {"stored", header(0, 0, 300, 300), FT_ZIP},
      {"stored, sizes after the data", header(8, 0, 0, 0), FT_ZIP},
      {"stored, encrypted", header(1, 0, 312, 300), FT_ZIP},
      {"stored, two sizes", header(0, 0, 100, 300), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.code, CFileType().IdentifyArchive(Make("app.apk", c.bytes).c_str(), kCount));
  }
}

TEST_F(Classifier, TarNeedsItsWholeFirstBlock) {
  const std::string tar = TarHeader("a.txt") + std::string(88, 'x');
  EXPECT_EQ(FT_TAR, CFileType().Identify(Make("a.tar", tar).c_str(), kCount));
  // Cut twelve bytes short of the 512-byte block, it is already unknown.
  EXPECT_EQ(0, CFileType().Identify(Make("cut.tar", tar.substr(0, 500)).c_str(), kCount));
  std::string damaged = tar;
  // Only the first byte changes; the checksum written by TarHeader stays as it was built.
  damaged[0] = 'b';
  EXPECT_EQ(0, CFileType().Identify(Make("bad.tar", damaged).c_str(), kCount));
}

TEST_F(Classifier, TarHeaderChecksumCountsItsOwnFieldAsBlanks) {
  // The checksum field as the tar programs write it and as older ones did:
  // blanks anywhere are skipped, any other character ends the number.
  const struct {
    const char* format;
    bool header;
  } cases[] = {
      {"%06o", true},      {"%07o", true},      {" %06o ", true},
      {"%06ox1", true},    {"%o", true},        {"%08o", true},      {"1%07o", false},
  };
  // Each format is handed to TarHeader for the checksum field: "%06ox1" stops reading at the x,
  // "%08o" fills all eight places, and "1%07o" puts a 1 before the digits, so the number read is
  // no longer the block's sum.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string block = TarHeader("dir/file.txt", c.format);
    EXPECT_EQ(c.header, CFileType::IsTarHeader(reinterpret_cast<const BYTE*>(block.data())));
  }
  // A block of 512 zeros must not pass as a header.
  const std::string zeros = Zeros(512);
  EXPECT_FALSE(CFileType::IsTarHeader(reinterpret_cast<const BYTE*>(zeros.data())));
}

TEST_F(Classifier, SelfExtractingArchiveIsThePlainArchiveForExtraction) {
  // The ZIP entry begins at offset 206, right after the stub, and 40 zeros follow it.
  const std::string pe = MzStub() + ZipLocalHeader() + Zeros(40);
  const std::string exe = Make("setup.exe", pe);
  const std::string dll = Make("setup.dll", pe);
  CFileType type;
  // Display and selection keep the self-extracting code, while extraction sees the plain ZIP.
  EXPECT_EQ(FT_SFX_ZIP, type.Identify(exe.c_str(), kCount));
  EXPECT_EQ(FT_SFX_ZIP, type.IdentifyForSelection(exe.c_str(), kCount));
  EXPECT_EQ(FT_ZIP, type.IdentifyArchive(exe.c_str(), kCount));
  // For an .exe name the kind depends on what the file holds: 16 here, and below 101 with no
  // archive, 17 with LZH and 18 with CAB, while .dll gives 102 from the name.
  EXPECT_EQ(16, type.KindFromExtension(exe.c_str(), kCount));
  EXPECT_EQ(102, type.KindFromExtension(dll.c_str(), kCount));
  // Beyond the head the archive is not looked for.
  EXPECT_EQ(FT_EXECUTABLE, type.Identify(exe.c_str(), static_cast<int>(MzStub().size()) + 27));
  EXPECT_EQ(101, type.KindFromExtension(Make("plain.exe", MzStub()).c_str(), kCount));
  EXPECT_EQ(17, type.KindFromExtension(Make("l.exe", MzStub() + LzhHeader(1)).c_str(), kCount));
  EXPECT_EQ(18, type.KindFromExtension(Make("c.exe", MzStub() + CabHeader()).c_str(), kCount));
  // The ".exe" look does not ask for "MZ" in front.
  EXPECT_EQ(16, type.KindFromExtension(Make("nomz.exe", "xx" + ZipLocalHeader()).c_str(), kCount));
  // Without "MZ" a later archive header does not make a self-extracting archive.
  EXPECT_EQ(0, type.Identify(Make("nomz.bin", "xx" + ZipLocalHeader()).c_str(), kCount));
}

TEST_F(Classifier, ScreenSaverIsNotAnalysed) {
  // "MZ", a NUL pair and the MFC text, which the executable analysis reports as Visual C++.
  const std::string pe = "MZ" + std::string("\0\0MFC42.DLL", 11) + Zeros(20);
  EXPECT_EQ(FT_SCREEN_SAVER, CFileType().Identify(Make("a.scr", pe).c_str(), kCount));
  // A .scr name gives the screen-saver code and sends no executable report.
  EXPECT_TRUE(Got().exe.empty());
  EXPECT_EQ(FT_EXECUTABLE, CFileType().Identify(Make("a.exe", pe).c_str(), kCount));
  // Got() keeps what earlier calls in the test sent; the .scr call sent nothing, so the .exe call
  // must add exactly one report.
  ASSERT_EQ(1u, Got().exe.size());
  EXPECT_EQ("Visual C++", Got().exe[0].text);
  // Identify aims its report at EXE_INFO_FIELD_4.
  EXPECT_EQ(EXE_INFO_FIELD_4, Got().exe[0].target);
}

// Each case goes through IdentifyArchive under a .txt name, which gives no kind of its own, so
// only content can make it UUE or XXE; the pad line after the data decides, a backquote or a blank
// giving UUE and a plus giving XXE.
TEST_F(Classifier, UuencodedHeadAndTail) {
  const struct {
    const char* what;
    std::string bytes;
    int code;
  } cases[] = {
      {"mode not octal, tail fine", "begin abc a.zip\n#4$L#\n`\nend\n", FT_UUE},
      {"no begin line", "xxxxxx 644 a.zip\n#4$L#\n`\nend\n", 0},
      {"valid mode and blank, no name", "begin 644 \n#4$L#\n`\nend\n", 0},
      {"valid mode, name without line break", "begin 644 a.zip-and-nothing-else", 0},
      {"blank pad line", "begin 644 a.zip\n#4$L#\n \nend\n", FT_UUE},
      {"CR LF lines", "begin 644 a.zip\r\n#4$L#\r\n`\r\nend\r\n", FT_UUE},
      {"no end line", "begin 644 a.zip\n#4$L#\n`\n", 0},
      {"last 'd' too near the start of the tail", "ddd begin 644 a.zip\n`\n", 0},
      {"at most 17 bytes", "begin 644 a\n`\nend", 0},
      {"name longer than 1040", "begin 644 " + std::string(1041, 'n') + "\n`\nend\n", 0},
      {"name of 1040", "begin 644 " + std::string(1040, 'n') + "\n`\nend\n", FT_UUE},
      {"blank pad before CR LF", "begin 644 a.zip\nh4$L#\n \r\nend\n", FT_UUE},
      {"plus pad is XXE", "begin 644 a.zip\nh4$L#\n+\nend\n", FT_XXE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Bounds traced: "begin 644 a\n`\nend" is 17 bytes and fails, and a name of 1040 characters
    // passes where 1041 fails.
    EXPECT_EQ(c.code, CFileType().IdentifyArchive(Make("a.txt", c.bytes).c_str(), kCount));
  }
}

TEST_F(Classifier, Base64FromMailHeadersOrItsBeginLine) {
  // The head shared by the cases that give the type and encoding before the disposition.
  const std::string mailHead =
      "Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n";
  // A part is taken when its encoding header says base64 in any letter case and a file name
  // (filename=, name= or filename*=) appears in that same part, or when a begin-base64 line is
  // found; the "fewer than 24 bytes" head is 20 bytes long, and a name in one part with base64 in
  // the next is not combined.
  const struct {
    const char* what;
    std::string bytes;
    int code;
  } cases[] = {
      {"attachment with file name", mailHead + "Content-Disposition: attachment; filename=\"a.lzh\"\r\n\r\nAAAA\r\n",
       FT_BASE64},
      {"inline with file name", mailHead + "Content-Disposition: inline; filename=\"a.lzh\"\r\n\r\nAAAA\r\n",
       FT_BASE64},
      {"upper-case encoding", "Content-Transfer-Encoding: BASE64\r\nContent-Disposition: attachment; "
                              "filename=\"a.lzh\"\r\n\r\nAAAAAAAAAAAAAAAAAAAAAAAA\r\n",
       FT_BASE64},
      {"no file name marker", mailHead + "Content-Disposition: attachment;\r\n\r\nAAAAAAAAAAAAAAAAAAAAAAAA\r\n", 0},
      {"no file name marker but a begin line",
       mailHead + "Content-Disposition: attachment;\r\n\r\nbegin-base64 644 a.lzh\r\nAAAA\r\n====\r\n", FT_BASE64},
      {"begin line near the end", "some text before it\r\nbegin-base64 644", FT_BASE64},
      {"begin line without a mode", "begin-base64 xyz a.lzh\r\nAAAAAAAAAAAAAA\r\n", FT_BASE64},
      {"begin line with mode and no name", "begin-base64 644 \r\nAAAAAAAAAAAAAA\r\n", 0},
      {"name runs to the first CR", "begin-base64 644 a.lzh\nAAAA\nAAAAAAAAAA\r\n", FT_BASE64},
      {"fewer than 24 bytes", "begin-base64 644 a\r\n", 0},
      // Mailers put a part's headers in any order, and name the file where they please.
      {"disposition before the encoding",
       "Content-Type: application/pdf; name=\"a.pdf\"\r\nContent-Disposition: attachment; filename=\"a.pdf\"\r\n"
       "Content-Transfer-Encoding: base64\r\n\r\nAAAA\r\n",
       FT_BASE64},
      {"folded headers with more parameters",
       "Content-Type: application/octet-stream;\r\n\tname=\"a.lzh\"\r\nContent-Description: a.lzh\r\n"
       "Content-Disposition: attachment;\r\n\tfilename=\"a.lzh\"; size=3;\r\n\tcreation-date=\"Thu, 17 Dec 2026\"\r\n"
       "content-transfer-encoding: Base64\r\n\r\nAAAA\r\n",
       FT_BASE64},
      {"name in the type alone",
       "Content-Type: application/octet-stream; name=\"a.lzh\"\r\nContent-Transfer-Encoding: base64\r\n\r\nAAAA\r\n",
       FT_BASE64},
      {"extended name", mailHead + "Content-Disposition: attachment;\r\n filename*=utf-8''%E6%97%A5.lzh\r\n\r\nAAAA\r\n",
       FT_BASE64},
      {"name and encoding in two parts",
       "Content-Type: text/plain; name=\"a.txt\"\r\nContent-Transfer-Encoding: 7bit\r\n\r\ntext\r\n--B\r\n"
       "Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\nAAAAAAAAAAAAAAAAAAAA\r\n",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Under the name mail.txt, which gives no kind of its own, only the content can make it
    // base64.
    EXPECT_EQ(c.code, CFileType().IdentifyArchive(Make("mail.txt", c.bytes).c_str(), kCount));
  }
  // Mail as Python's email package writes it, in its present and its older interface.
  for (const char* name : {"base64/python_email.eml", "base64/python_legacy.eml"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FT_BASE64, CFileType().IdentifyArchive(bftest::WinPathOf(bftest::FixturePath(name)).c_str(), kCount));
  }
}

TEST_F(Classifier, BinHexNeedsItsColonLine) {
  const std::string marker = "(This file must be converted with BinHex 4.0)";
  const std::string japanese = "（このファイルは BinHex4.0 で変換される必要があります。）";
  const std::string body = ":" + std::string(40, 'B') + "\r\n";
  // The marker may be followed by empty or whitespace-only lines before the colon line, but a line
  // of text between them loses the type; the macutils row shows the wording after "(This file must
  // be converted" can differ.
  const struct {
    const char* what;
    std::string bytes;
    int code;
  } cases[] = {
      {"CR LF colon", marker + "\r\n" + body, FT_BINHEX},
      {"LF colon", marker + "\n" + body, FT_BINHEX},
      {"CR colon", marker + "\r" + body, FT_BINHEX},
      {"Japanese marker", japanese + "\r\n" + body, FT_BINHEX},
      {"Japanese marker from Windows", std::string("\x81i\x82\xB1\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xCD BinHex4.0 \x82\xC5\x95\xCF\x8A\xB7\x82\xB3\x82\xEA\x82\xE9\x95K\x97v\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81" "B\x81j") + "\r\n" + body, FT_BINHEX},
      {"blank line between marker and colon", marker + "\r\n\r\n" + body, FT_BINHEX},
      {"blanks and empty lines between", marker + "\n \n\t\n" + body, FT_BINHEX},
      {"macutils' wording", "(This file must be converted; you knew that already.)\n\n" + body, FT_BINHEX},
      {"text between marker and colon", marker + "\r\nsome words\r\n" + body, 0},
      {"no colon line", marker + "\r\n", 0},
      // The decoder takes it and reports the header incomplete.
      {"little after the marker", marker + "\r\n:" + std::string(30, 'B'), FT_BINHEX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // IdentifyArchive is used, so the .hqx name cannot make the type without the content.
    EXPECT_EQ(c.code, CFileType().IdentifyArchive(Make("a.hqx", c.bytes).c_str(), kCount));
  }
}

// CRC lists are checked through IdentifyForSelection, since IdentifyArchive gives 0 for them in
// the content table.
TEST_F(Classifier, CrcListNeedsCrcNearItsFirstLineBreak) {
  // The nine- and ten-byte rows mark where the search for "CRC" after the first line break stops;
  // "Name CRC\r\n" is 10 bytes, under the 20 required.
  const struct {
    const char* what;
    std::string bytes;
    int code;
  } cases[] = {
      {"CRC in the first line", "Name     CRC       Bytes\r\n", FT_CRC_LIST},
      {"LF only", "Name     CRC       Bytes\n", FT_CRC_LIST},
      {"CR only", "Name     CRC       Bytes\r", FT_CRC_LIST},
      {"CRC ends nine bytes after the break", "Name                 \r\n12345CRC", FT_CRC_LIST},
      {"CRC ends ten bytes after the break", "Name                 \r\n123456CRC", 0},
      {"no line break in the bytes read", "Name     CRC       Bytes", 0},
      {"not Name", "Nome     CRC       Bytes\r\n", 0},
      {"shorter than 20", "Name CRC\r\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.code, CFileType().IdentifyForSelection(Make("a.crc", c.bytes).c_str(), kCount));
  }
}

TEST_F(Classifier, FileThatCannotBeOpenedIsUnknownEverywhere) {
  // Neither file is created, so every open fails.
  const std::string missing = bftest::WinPathOf(m_dir.PosixPath("missing.zip"));
  const std::string missingExe = bftest::WinPathOf(m_dir.PosixPath("missing.exe"));
  CFileType type;
  EXPECT_EQ(0, type.Identify(missing.c_str(), kCount));
  EXPECT_EQ(0, type.IdentifyForSelection(missing.c_str(), kCount));
  EXPECT_EQ(0, type.IdentifyArchive(missing.c_str(), kCount));
  // The .exe kind depends on what the file holds, so a file that cannot be opened gives 0.
  EXPECT_EQ(0, type.KindFromExtension(missingExe.c_str(), kCount));
  EXPECT_EQ(1, type.KindFromExtension(missing.c_str(), kCount));  // the name alone says ZIP
  // A folder is no file.
  EXPECT_EQ(0, type.Identify(bftest::WinPathOf(m_dir.Posix()).c_str(), kCount));
}

TEST_F(Classifier, CountOutsideTheBufferRangeIsSafe) {
  const std::string zip = Make("a.zip", ZipLocalHeader());
  // Negative and zero counts give unknown even though the file holds a full header.
  EXPECT_EQ(0, CFileType().IdentifyArchive(zip.c_str(), -5));
  EXPECT_EQ(0, CFileType().IdentifyArchive(zip.c_str(), 0));
  // A count near the largest int still finds the header in the 35-byte file.
  EXPECT_EQ(FT_ZIP, CFileType().IdentifyArchive(zip.c_str(), 0x7FFFFFFF));
}

TEST_F(Classifier, ExtensionKindsIgnoreCaseAndTakeCompoundExtensions) {
  const struct {
    const char* name;
    int kind;
  } cases[] = {
      {"a.zip", 1},     {"a.LZH", 2},    {"a.cab", 3},   {"a.tar.gz", 4},  {"a.TGZ", 4},    {"a.tar.bz2", 5},
      {"a.tb2", 5},     {"a.tbz", 5},    {"a.tar", 6},   {"a.gz", 7},      {"a.bz2", 8},    {"a.rar", 9},
      {"a.gca", 10},    {"a.7z", 11},    {"a.b64", 12},  {"a.uu", 13},     {"a.uue", 13},   {"a.xx", 14},
      {"a.xxe", 14},    {"a.hqx", 15},   {"a.dll", 102}, {"a.cpl", 102},   {"a.ocx", 102},  {"a.scr", 103},
      {"a.lnk", 104},   {"a.url", 105},  {"a.crc", 201}, {"a.bmp", 301},   {"a.gif", 302},  {"a.jpe", 303},
      {"a.png", 304},   {"a.ico", 305},  {"a.jp2", 306}, {"a.tiff", 307},  {"a.tga", 308},  {"a.pcx", 309},
      {"a.wbmp", 310},  {"a.wmf", 311},  {"a.ppm", 314}, {"a.ras", 315},   {"a.jpc", 316},  {"a.pgx", 317},
      {"a.emf", 318},   {"a.j2k", 0},    {"a.jbg", 0},   {"a.mpe", 401},   {"a.avi", 402},  {"a.wm", 403},
      {"a.ra", 404},    {"a.qt", 405},   {"a.asf", 406}, {"a.asx", 407},   {"a.swf", 408},  {"a.ivf", 409},
      {"a.mpv2", 410},  {"a.wmx", 411},  {"a.wvx", 412}, {"a.mp3", 501},   {"a.m3u", 502},  {"a.rmp", 503},
      {"a.wav", 504},   {"a.midi", 505}, {"a.rmi", 506}, {"a.wma", 507},   {"a.cda", 508},  {"a.aifc", 509},
      {"a.snd", 510},   {"a.mp2", 511},  {"a.wax", 512}, {"a.shm", 601},   {"a.xml", 602},  {"a.hlp", 603},
      {"a.chm", 604},   {"a.mhtml", 605}, {"a.txt", 0},  {"noext", 0},
  };
  // These names are never made into files, so KindFromExtension answers from the name alone; no
  // .exe is among them, that being the kind that needs content; tar.gz and tgz give 4 and tar.bz2,
  // tb2 and tbz give 5, against 7 for .gz and 8 for .bz2, so a compound suffix outranks the last
  // one, and .j2k and .jbg give 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.kind, CFileType().KindFromExtension(c.name, kCount));
  }
  // ExtensionKindOf takes the extension with its dot, ignores letter case, and gives 0 for an
  // empty one.
  EXPECT_EQ(1, CFileType::ExtensionKindOf(".ZiP"));
  EXPECT_EQ(0, CFileType::ExtensionKindOf(""));
}

TEST_F(Classifier, DescriptionsOfCodes) {
  EXPECT_STREQ("ZIP 書庫", DescribeFileType(FT_SFX_ZIP).lpszFormat);
  EXPECT_STREQ("自己解凍書庫", DescribeFileType(FT_SFX_ZIP).lpszCategory);
  // A self-extracting ZIP lists as kind 1, the kind .zip gets, while the PNG code lists as 0.
  EXPECT_EQ(1, DescribeFileType(FT_SFX_ZIP).nArchiveListKind);
  EXPECT_STREQ("圧縮ﾌｧｲﾙ", DescribeFileType(FT_GZIP).lpszCategory);
  EXPECT_EQ(0, DescribeFileType(FT_PNG).nArchiveListKind);
  // 4711 matches no code, so the lookup returns its fallback entry.
  EXPECT_STREQ("Unknown type", DescribeFileType(4711).lpszFormat);
}

}  // namespace
