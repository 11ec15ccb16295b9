// The trailer behind the join program's image is outside input: whole ones
// are read, cut-off and hostile ones refused, and the main dialog shows what
// a whole one says or ends the program with its message.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "Cp932Names.h"
#include "JoinDlg.h"
#include "JoinTestSupport.h"
#include "TrailerFile.h"
#include "win/text.h"

namespace {

using jointest::kImageSize;

// A well-formed trailer for 3 pieces of a 2500-byte file. The CRCs are not checked against any
// data here; they only have to come back as written.
divide::DivideTrailer GoodTrailer() {
  divide::DivideTrailer t;
  t.nCount = 3;
  t.nSize = 2500;
  t.strSourceName = "data.bin";
  t.strPieceBase = "data";
  t.pieceCrcs = {0x1111, 0x2222, 0x3333};
  t.nWholeCrc = 0x4444;
  t.times[0] = 1;
  t.times[1] = 2;
  t.times[2] = 0x01D0000000000003ull;
  return t;
}

// Serialises GoodTrailer after one change, so each refused case differs from a good trailer in
// just that field.
std::string Bytes(const std::function<void(divide::DivideTrailer&)>& change) {
  divide::DivideTrailer t = GoodTrailer();
  change(t);
  return divide::TrailerBytes(t);
}

// A four-byte little-endian value, used to replace the leading count.
std::string Le32(uint32_t n) {
  std::string s;
  divide::AppendLittleEndian(s, n, 4);
  return s;
}

TEST(TrailerTest, WholeTrailersAreReadAndOthersRefused) {
  const std::string good = divide::TrailerBytes(GoodTrailer());
  // Everything after the four-byte count, so another count can be paired with otherwise good
  // bytes.
  const std::string afterCount = good.substr(4);
  // The cases cover cuts inside each field and counts that cannot fit the bytes or the size. They
  // also cover names that leave the folder or hold wildcards or control characters, and bytes
  // valid in neither encoding. A default trailer with one-letter names is read, and bytes beyond
  // the times are ignored.
  const struct {
    const char* what;
    std::string bytes;
    TrailerStatus expected;
  } cases[] = {
      {"whole", good, kTrailerRead},
      {"bytes after the times are not looked at", good + "xyz", kTrailerRead},
      {"empty source", Bytes([](auto& t) { t = divide::DivideTrailer(); t.strSourceName = "e"; t.strPieceBase = "e"; t.nWholeCrc = 0xFFFF; }), kTrailerRead},
      {"nothing behind the image", "", kTrailerMissing},
      {"cut in the count", good.substr(0, 3), kTrailerDamaged},
      {"cut in the size", good.substr(0, 10), kTrailerDamaged},
      {"cut in the first name", good.substr(0, 15), kTrailerDamaged},
      {"cut in the CRCs", good.substr(0, good.size() - 27), kTrailerDamaged},
      {"cut in the times", good.substr(0, good.size() - 1), kTrailerDamaged},
      {"negative count", Le32(0x80000000u) + afterCount, kTrailerDamaged},
      {"count far beyond the bytes", Le32(0x7FFFFFFFu) + afterCount, kTrailerDamaged},
      {"more pieces than bytes", Bytes([](auto& t) { t.nSize = 2; }), kTrailerDamaged},
      {"pieces of an empty file", Bytes([](auto& t) { t.nSize = 0; }), kTrailerDamaged},
      {"source name up a folder", Bytes([](auto& t) { t.strSourceName = "..\\evil.bin"; }), kTrailerDamaged},
      {"source name with a slash", Bytes([](auto& t) { t.strSourceName = "/etc/passwd"; }), kTrailerDamaged},
      {"source name with a drive", Bytes([](auto& t) { t.strSourceName = "C:evil"; }), kTrailerDamaged},
      {"source name ..", Bytes([](auto& t) { t.strSourceName = ".."; }), kTrailerDamaged},
      {"empty source name", Bytes([](auto& t) { t.strSourceName = ""; }), kTrailerDamaged},
      {"wildcard in a name", Bytes([](auto& t) { t.strSourceName = "a*.bin"; }), kTrailerDamaged},
      {"piece base up a folder", Bytes([](auto& t) { t.strPieceBase = "sub\\..\\..\\x"; }), kTrailerDamaged},
      {"control character", Bytes([](auto& t) { t.strPieceBase = "a\nb"; }), kTrailerDamaged},
      {"neither UTF-8 nor code page 932", Bytes([](auto& t) { t.strSourceName = "\x81\x7F\xFF"; }), kTrailerDamaged},
      {"name without its end", good.substr(0, 12) + std::string(3000, 'a'), kTrailerDamaged},
  };
  // Each case gets its own folder; the reader looks for the trailer right after kImageSize bytes.
  for (const auto& c : cases) {
    bftest::TempDir dir;
    jointest::WriteImage(dir.PosixPath("x.exe"), c.bytes);
    divide::DivideTrailer t;
    EXPECT_EQ(ReadTrailerFile(bftest::WinPathOf(dir.PosixPath("x.exe")).c_str(), kImageSize, &t), c.expected)
        << c.what;
  }
}

TEST(TrailerTest, ReadsEveryField) {
  bftest::TempDir dir;
  jointest::WriteImage(dir.PosixPath("x.exe"), divide::TrailerBytes(GoodTrailer()));
  divide::DivideTrailer t;
  // Round trip of every field that TrailerBytes writes.
  ASSERT_EQ(ReadTrailerFile(bftest::WinPathOf(dir.PosixPath("x.exe")).c_str(), kImageSize, &t), kTrailerRead);
  EXPECT_EQ(t.nCount, 3);
  EXPECT_EQ(t.nSize, 2500u);
  EXPECT_EQ(t.strSourceName, "data.bin");
  EXPECT_EQ(t.strPieceBase, "data");
  EXPECT_EQ(t.pieceCrcs, (std::vector<uint16_t>{0x1111, 0x2222, 0x3333}));
  EXPECT_EQ(t.nWholeCrc, 0x4444);
  EXPECT_EQ(t.times[2], 0x01D0000000000003ull);
}

TEST(TrailerTest, NamesInCodePage932BecomeTheProgramsText) {
  bftest::TempDir dir;
  // "データ.bin" and "データ" as a Windows split writes them.
  jointest::WriteImage(dir.PosixPath("x.exe"), Bytes([](auto& t) {
                         t.strSourceName = "\x83\x66\x81\x5B\x83\x5E.bin";
                         t.strPieceBase = "\x83\x66\x81\x5B\x83\x5E";
                       }));
  divide::DivideTrailer t;
  ASSERT_EQ(ReadTrailerFile(bftest::WinPathOf(dir.PosixPath("x.exe")).c_str(), kImageSize, &t), kTrailerRead);
  EXPECT_EQ(t.strSourceName, "データ.bin");
  EXPECT_EQ(t.strPieceBase, "データ");

  // A second byte 0x5C belongs to its character: no folder in the name.
  for (const std::string& name : cp932names::FileNames()) {
    std::string sjis;
    ASSERT_TRUE(bfwin::Utf8ToCp932(name, &sjis)) << name;
    // The same image path is overwritten for each name.
    jointest::WriteImage(dir.PosixPath("x.exe"), Bytes([&](auto& t) {
                           t.strSourceName = sjis;
                           // The piece base gets a suffix, so a swap of the two fields would show.
                           t.strPieceBase = sjis + "_";
                         }));
    ASSERT_EQ(ReadTrailerFile(bftest::WinPathOf(dir.PosixPath("x.exe")).c_str(), kImageSize, &t), kTrailerRead)
        << name;
    EXPECT_EQ(t.strSourceName, name);
    EXPECT_EQ(t.strPieceBase, name + "_");
  }
}

TEST(TrailerTest, AMissingFileOrAnUnpaddedProgramHasNoTrailer) {
  bftest::TempDir dir;
  divide::DivideTrailer t;
  // A missing file gives kTrailerOpenFailed, not kTrailerMissing.
  EXPECT_EQ(ReadTrailerFile(bftest::WinPathOf(dir.PosixPath("none.exe")).c_str(), kImageSize, &t),
            kTrailerOpenFailed);
  jointest::WriteImage(dir.PosixPath("x.exe"), divide::TrailerBytes(GoodTrailer()));
  // With image size 0, the reader starts at offset 0, among the image's filler bytes, and finds no
  // trailer there.
  EXPECT_EQ(ReadTrailerFile(bftest::WinPathOf(dir.PosixPath("x.exe")).c_str(), 0, &t), kTrailerMissing);
}

TEST(TrailerTest, SizesAndCountsAreShownAsTheDialogShowsThem) {
  const struct {
    ULONGLONG size;
    const char* text;
  } cases[] = {{0, "0 Byte"},           {999, "999 Byte"},           {1000, "1,000 Byte"},
               {1234567, "1,234,567 Byte"}, {5000000000ull, "5,000,000,000 Byte"}};
  // Sizes get a comma every three digits; 5,000,000,000 checks that a size beyond 32 bits is kept.
  for (const auto& c : cases) EXPECT_EQ(std::string(JoinSizeText(c.size)), c.text) << c.size;
  EXPECT_EQ(std::string(PieceCountText(12)), "12 個");
}

TEST(TrailerTest, MainDialogShowsTheTrailer) {
  bftest::TempDir dir;
  divide::DivideTrailer t = GoodTrailer();
  // A size beyond 32 bits that exists only in the trailer; no piece files are written.
  t.nSize = 5000000000ull;
  jointest::WriteImage(dir.PosixPath("x.exe"), divide::TrailerBytes(t));
  const jointest::DialogRun run = jointest::RunMainDialog(dir.PosixPath("x.exe"), IDCANCEL, nullptr, [](HWND hDlg) {
    char caption[64] = "";
    ::GetWindowText(hDlg, caption, sizeof caption);
    EXPECT_STREQ(caption, "Divide");
    std::filesystem::create_directories(TEST_OUTPUT_DIR);
    EXPECT_TRUE(bftest::WritePng(hDlg, TEST_OUTPUT_DIR "/divide-main.png"));
  });
  EXPECT_EQ(run.nResult, IDCANCEL);
  EXPECT_EQ(run.strName, "data.bin");
  EXPECT_EQ(run.strSize, "5,000,000,000 Byte");
  EXPECT_EQ(run.strCount, "3 個");
  EXPECT_TRUE(run.boxes.empty());
  // Cancelling a good trailer's dialog raises no box and records no exit.
  EXPECT_TRUE(run.exitCodes.empty());
}

TEST(TrailerTest, MainDialogEndsTheProgramWithoutAWholeTrailer) {
  const struct {
    const char* what;
    bool write;
    std::string trailer;
    const char* message;
  } cases[] = {
      {"nothing behind the image", true, "", "ヘッダ情報が見つかりません。"},
      {"cut-off trailer", true, divide::TrailerBytes(GoodTrailer()).substr(0, 20), "ヘッダ情報が見つかりません。"},
      {"hostile name", true, Bytes([](auto& t) { t.strSourceName = "..\\..\\x"; }), "ヘッダ情報が見つかりません。"},
      {"own file unreadable", false, "", "ファイルオープンに失敗しました。"},
  };
  for (const auto& c : cases) {
    bftest::TempDir dir;
    // The unreadable case writes no file, so opening the image fails.
    if (c.write) jointest::WriteImage(dir.PosixPath("x.exe"), c.trailer);
    const jointest::DialogRun run = jointest::RunMainDialog(dir.PosixPath("x.exe"), IDCANCEL);
    ASSERT_EQ(run.boxes.size(), 1u) << c.what;
    EXPECT_EQ(run.boxes[0].text, c.message) << c.what;
    // Each failing case has the handler record -1, and DoModal returns -1 too.
    EXPECT_EQ(run.exitCodes, std::vector<int>{-1}) << c.what;
    EXPECT_EQ(run.nResult, -1) << c.what;
  }
}

}  // namespace
