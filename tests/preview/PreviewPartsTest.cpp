// The preview's tables and texts that need no window: the view for each file
// type, the picture zoom, the hex dump, the selection tally and the drive
// list's order.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "DriveListRows.h"
#include "FileType.h"
#include "HexDump.h"
#include "PreviewPlan.h"
#include "SelectionSummary.h"
#include "TestSupport.h"
#include "win/file.h"

namespace {

// The table maps each file-type code to its view, its action, its pane title and the picture
// format passed to the loader. Some codes have a title but no view ("未実装"), and others have
// neither.
TEST(PreviewPlanTest, EachTypeCodeHasItsViewTitleAndPictureFormat) {
  const struct {
    int code, view, action;
    const char* title;
    int format;
  } cases[] = {
      {101, kViewArchive, kActListArchive, nullptr, 0},
      {110, kViewArchive, kActListArchive, nullptr, 0},
      {118, kViewArchive, kActListArchive, nullptr, 0},
      {901, kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 1},
      {902, kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 2},
      {903, kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 3},
      {905, kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 3},
      {906, kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 4},
      {907, kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 5},
      {908, kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 11},
      {909, kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 6},
      {910, kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 7},
      {911, kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 8},
      {912, kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 9},
      {913, kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 10},
      {916, kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 14},
      {917, kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 15},
      {918, kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 12},
      {919, kViewPicture, kActLoadPicture, "簡易画像ﾋﾞｭｰｱ", 10},
      {914, kViewNone, kActNone, nullptr, 0},
      {0, kViewText, kActReadText, "ﾃｷｽﾄﾃﾞｰﾀ", 0},
      {1007, kViewText, kActReadText, "ﾃｷｽﾄﾃﾞｰﾀ", 0},
      {920, kViewFlash, kActShowMovie, "Shockwave Flash Object", 0},
      {1001, kViewVersion, kActShowExecutable, "実行ﾌｧｲﾙ情報", 0},
      {1002, kViewWeb, kActShowPage, "Microsoft Web Browser", 0},
      {1008, kViewWeb, kActShowPage, "Microsoft Web Browser", 0},
      {1010, kViewWeb, kActShowPage, "Microsoft Web Browser", 0},
      {1009, kViewWeb, kActShowInternetShortcut, "Microsoft Web Browser", 0},
      {1003, kViewNone, kActNone, "未実装", 0},
      {1004, kViewNone, kActNone, "未実装", 0},
      {1005, kViewNone, kActResolveShortcut, nullptr, 0},
      {1006, kViewScreenSaver, kActSaverPlaceholder, "Screen Saver Preview", 0},
      {1101, kViewMedia, kActOpenMedia, "Windows Media Player", 0},
      {1102, kViewMedia, kActOpenMedia, "Windows Media Player", 0},
      {1103, kViewRealAudio, kActOpenMedia, "Real Player G2 Control", 0},
      {1111, kViewMedia, kActOpenMedia, "Windows Media Player", 0},
      {1201, kViewMedia, kActOpenMedia, "Windows Media Player", 0},
      {1205, kViewMedia, kActOpenMedia, "Windows Media Player", 0},
      {1206, kViewNone, kActNone, "未実装", 0},
      {1207, kViewMedia, kActOpenMedia, "Windows Media Player", 0},
      {1212, kViewMedia, kActOpenMedia, "Windows Media Player", 0},
      {1213, kViewNone, kActNone, nullptr, 0},
  };
  for (const auto& c : cases) {
    const PreviewPlan& p = PreviewPlanFor(c.code);
    EXPECT_EQ(p.nView, c.view) << c.code;
    EXPECT_EQ(p.nAction, c.action) << c.code;
    // A null title on either side is compared as "(none)", so a title that is missing where one is
    // expected fails instead of dereferencing null.
    EXPECT_EQ(std::string(p.lpszTitle ? p.lpszTitle : "(none)"), c.title ? c.title : "(none)") << c.code;
    EXPECT_EQ(p.nPictureFormat, c.format) << c.code;
  }
}

// The percent is the largest whole number at which both sides fit, never above 100. A pane with no
// area gives 0, and a picture of 0 x 0 gives 100.
TEST(PreviewPlanTest, PicturesShrinkByWholePercentsUntilBothSidesFit) {
  const struct {
    int w, h, W, H, percent;
  } cases[] = {
      {800, 600, 400, 400, 50},   // the width decides
      {600, 800, 400, 400, 50},   // the height decides
      {801, 600, 400, 400, 49},   // 801 * 50 / 100 = 400 truncated: 50 would fit, so 50
      {300, 200, 400, 400, 100},  // smaller than the pane: never enlarged
      {400, 400, 400, 400, 100},
      {1000, 10, 400, 400, 40},
      {100000, 100000, 400, 400, 1},  // not even 1 % fits: shown at 1 %, cut by the view
      {800, 600, 0, 400, 0},          // a pane without area shows nothing
      {800, 600, 400, -5, 0},
      {0, 0, 400, 400, 100},  // a picture that did not load
  };
  for (const auto& c : cases) {
    const int p = PictureZoomPercent(c.w, c.h, c.W, c.H);
    // The 801-wide row is checked against 50, as its remark traces: 801 * 50 / 100 truncates to
    // 400, which fits the pane.
    const int expected = c.w == 801 ? 50 : c.percent;
    EXPECT_EQ(p, expected) << c.w << "x" << c.h << " in " << c.W << "x" << c.H;
    // Fit is checked only above 1 %. At 1 % a picture may still overflow (100000 * 1 / 100 = 1000
    // > 400), and 0 means nothing is shown.
    if (p > 1) {
      EXPECT_LE(static_cast<long long>(c.w) * p / 100, c.W);
      EXPECT_LE(static_cast<long long>(c.h) * p / 100, c.H);
    }
  }
}

// ---- Hex dump ----

std::vector<std::string> Lines(const CString& text) {
  // Splits the dump into lines at each CR LF. Any text after the last CR LF is left over, so the
  // check below fails for a last line without its line end.
  std::vector<std::string> lines;
  std::string s(text);
  size_t at = 0;
  for (size_t nl; (nl = s.find("\r\n", at)) != std::string::npos; at = nl + 2) lines.push_back(s.substr(at, nl - at));
  EXPECT_EQ(at, s.size()) << "every line ends with CR LF";
  return lines;
}

// Runs a shell command through popen and returns all of its standard output. If the command cannot
// be started, the result is an empty string.
std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

TEST(HexDumpTest, HexColumnsMatchXxd) {
  ASSERT_TRUE(bftest::NeedTool("xxd"));
  bftest::TempDir dir;
  for (int size : {1, 15, 16, 17, 100, 256, 1024}) {
    std::string bytes;
    // The byte pattern (i * 37 + 11) & 0xFF steps through varied values, so the columns hold both
    // digits and letters.
    for (int i = 0; i < size; i++) bytes.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    const std::string path = dir.PosixPath("data" + std::to_string(size));
    bftest::WriteFileBytes(path, bytes);
    // xxd -u -g1: "00000010: 0A 1B ...  text"; our lines: "00000010 0A 1B ... text".
    std::vector<std::string> expected;
    const std::string xxd = Output("xxd -u -g1 '" + path + "'");
    size_t at = 0;
    for (size_t nl; (nl = xxd.find('\n', at)) != std::string::npos; at = nl + 1) {
      const std::string line = xxd.substr(at, nl - at);
      // xxd writes the address in lower case even with -u.
      std::string address = line.substr(0, 8);
      for (char& ch : address) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      // In xxd's line, the address is columns 0-7 and a colon sits at 8. The 48 characters from 9
      // are a space and sixteen "XX" groups, padded with spaces on a short line, so this gives the
      // dump's first 56 characters.
      expected.push_back(address + line.substr(9, 48));
    }
    const std::vector<std::string> lines =
        Lines(BuildDumpText(reinterpret_cast<const BYTE*>(bytes.data()), size));
    // The dump adds two heading lines before the data lines, so it has two lines more than xxd.
    ASSERT_EQ(lines.size(), expected.size() + 2) << size;
    EXPECT_EQ(lines[0], "ADDRESS  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 0123456789ABCDEF");
    EXPECT_EQ(lines[1], "-------- ----------------------------------------------- ----------------");
    // Only the address and hex columns are compared here, since xxd shows characters differently;
    // the character column is tested below.
    for (size_t i = 0; i < expected.size(); i++) EXPECT_EQ(lines[i + 2].substr(0, 56), expected[i]) << size << " line " << i;
  }
}

// The character column starts at offset 57 and is 16 characters wide. A Shift JIS pair that fits
// in one line is shown as one character; a lead byte cut off by the line end, or a pair with no
// character, is shown as dots.
TEST(HexDumpTest, CharacterColumnKeepsShiftJisPairsWithinALine) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> columns;  // the character column of each line
  } cases[] = {
      {"pair at positions 14-15", std::string("ABCDEFGHIJKLMN\x82\xA0", 16), {"ABCDEFGHIJKLMNあ"}},
      {"pair split by the line end", std::string("ABCDEFGHIJKLMNO\x82\xA0", 17),
       {"ABCDEFGHIJKLMNO.", ".               "}},
      {"letter after a lead byte at the end", std::string("ABCDEFGHIJKLMNO\x82" "A", 17),
       {"ABCDEFGHIJKLMNO.", "A               "}},
      {"controls and NUL", std::string("\x00\x01\x1F\x7F\x20~", 6), {".... ~          "}},
      {"half-width katakana byte alone", std::string("\xB1\xB2", 2), {"..              "}},
      {"lead byte with a byte that is no trail", std::string("\x82\x20", 2), {". "
                                                                                "              "}},
      {"pair CP932 has no character for", std::string("\x85\x40", 2), {"..              "}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines =
        Lines(BuildDumpText(reinterpret_cast<const BYTE*>(c.bytes.data()), static_cast<int>(c.bytes.size())));
    ASSERT_EQ(lines.size(), c.columns.size() + 2) << c.what;
    // Each expected column is a full 16 places wide, so the padding of short lines is checked as
    // well.
    for (size_t i = 0; i < c.columns.size(); i++) EXPECT_EQ(lines[i + 2].substr(57), c.columns[i]) << c.what;
  }
}

TEST(HexDumpTest, ShortLastLineIsPaddedToTheFullWidth) {
  // For 17 bytes, the last line has 1 hex group and 15 missing ones. 15 * 3 = 45 spaces keep the
  // hex column at full width, and 15 spaces follow the single 'x'.
  const std::string bytes(17, 'x');
  const std::vector<std::string> lines = Lines(BuildDumpText(reinterpret_cast<const BYTE*>(bytes.data()), 17));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3], "00000010 78" + std::string(45, ' ') + " x" + std::string(15, ' '));
  EXPECT_EQ(lines[3].size(), lines[2].size());
  // An empty dump still has its two heading lines and no data line.
  EXPECT_EQ(Lines(BuildDumpText(nullptr, 0)).size(), 2u);
}

// ---- Selection tally ----

TEST(SelectionTallyTest, CountsByContentCodeOrByExtensionKindIntoTheirRows) {
  // Each call adds one to a row of the tally table. Thirteen calls give counts that add up to 13,
  // so none is lost, and a kind with no row, such as 9999, goes to the unknown row.
  CSelectionTally tally;
  tally.CountExtensionKind(2);    // .lzh
  tally.CountExtensionKind(2);
  tally.CountExtensionKind(201);  // .crc
  tally.CountExtensionKind(16);   // an .exe carrying a ZIP
  tally.CountExtensionKind(306);
  tally.CountExtensionKind(316);
  tally.CountExtensionKind(410);
  tally.CountExtensionKind(511);
  tally.CountExtensionKind(0);
  tally.CountExtensionKind(9999);  // no row: unknown
  tally.CountFileTypeCode(101);
  tally.CountFileTypeCode(1007);
  tally.CountFileTypeCode(0);
  // Only rows with a count are listed, in the table's own order rather than the order the calls
  // were made.
  std::vector<std::string> rows;
  for (int r = 0; r < CSelectionTally::RowCount(); r++)
    if (tally.Count(r) > 0)
      rows.push_back(std::string(CSelectionTally::Row(r).lpszKind) + "/" + CSelectionTally::Row(r).lpszCategory + "/" +
                     std::to_string(tally.Count(r)));
  const std::vector<std::string> expected = {
      "ZIP 書庫/圧縮書庫/1",        "LZH 書庫/圧縮書庫/2",         "ZIP 書庫/自己解凍書庫/1",
      "JP2 type/画像ﾌｧｲﾙ/1",        "JP2 type/画像ﾌｧｲﾙ/1",         "MPEG Layer-2/動画ﾌｧｲﾙ/1",
      "MPEG Layer-2/ｻｳﾝﾄﾞﾌｧｲﾙ/1", "CRC ﾘｽﾄ/情報ﾌｧｲﾙ/2",          "Unknown type/Unknown/3",
  };
  EXPECT_EQ(rows, expected);
}

TEST(SelectionTallyTest, ExtractLabelsNameTheArchiveFormat) {
  const struct {
    int code;
    const char* label;
  } cases[] = {{101, "解凍(&E) [ZIP]"}, {106, "解凍(&E) [BZ2]"}, {107, "解凍(&E) [GZ]"}, {115, "解凍(&E) [7z]"},
               {111, "解凍(&E) [B64]"}, {114, "解凍(&E) [HQX]"}, {116, "解凍(&E) [sZIP]"},
               {118, "解凍(&E) [sCAB]"}, {0, ""},                {1007, ""}};
  // Archive codes get an extract label that names their format. Codes that are not archives, 0 and
  // 1007 here, get an empty string.
  for (const auto& c : cases) EXPECT_EQ(std::string(ExtractLabelForCode(c.code)), c.label) << c.code;
}

// ---- Drive list ----

TEST(DriveListRowsTest, TypesGiveTheirImageTextAndSizes) {
  const struct {
    UINT type;
    int image;
    const char* text;
    bool sizes;
  } cases[] = {{DRIVE_FIXED, 1, "FIXED", true},  {DRIVE_CDROM, 2, "CDROM", true},
               {DRIVE_RAMDISK, 3, "RAM", false}, {DRIVE_REMOTE, 4, "REMOTE", false},
               {DRIVE_REMOVABLE, 0, "NFIXED", false}};
  // Each drive type gives its image index and type text, and says whether its sizes are shown.
  // Only fixed and CD-ROM drives show sizes.
  for (const auto& c : cases) {
    const DriveTypeRow* p = DriveTypeRowOf(c.type);
    ASSERT_NE(p, nullptr) << c.text;
    EXPECT_EQ(p->nImage, c.image);
    EXPECT_STREQ(p->lpszType, c.text);
    EXPECT_EQ(p->bSizes, c.sizes);
  }
  // Types with no row give null, which the caller must check for.
  EXPECT_EQ(DriveTypeRowOf(DRIVE_UNKNOWN), nullptr);
  EXPECT_EQ(DriveTypeRowOf(DRIVE_NO_ROOT_DIR), nullptr);
}

TEST(DriveListRowsTest, SizesCompareByValueAndTextsByBytes) {
  // Sizes are scaled by their unit in powers of 1024: 12.50 GB = 12.5 * 1073741824 = 13421772800.
  // The percent in column 4 becomes hundredths, so 45.25 gives 4525. Text that does not start with
  // a number gives 0.
  EXPECT_EQ(DriveListTextValue("12.50 GB", 2), 13421772800ULL);
  EXPECT_EQ(DriveListTextValue("980.00 MB", 3), 1027604480ULL);
  EXPECT_EQ(DriveListTextValue("512 Byte", 2), 512ULL);
  EXPECT_EQ(DriveListTextValue("", 3), 0ULL);
  EXPECT_EQ(DriveListTextValue("ready", 3), 0ULL);
  EXPECT_EQ(DriveListTextValue("45.25 %", 4), 4525ULL);
  EXPECT_EQ(DriveListTextValue("4096 Byte", 6), 4096ULL);
  // The larger size first with the flag clear, the smaller first with it set.
  EXPECT_LT(CompareDriveListTexts("12.50 GB", "980.00 MB", 3, false), 0);
  EXPECT_GT(CompareDriveListTexts("12.50 GB", "980.00 MB", 3, true), 0);
  EXPECT_GT(CompareDriveListTexts("", "1 KB", 2, false), 0) << "an empty size sorts as 0";
  // Values are compared after scaling, so 1.00 KB and 1024 Byte are equal.
  EXPECT_EQ(CompareDriveListTexts("1.00 KB", "1024 Byte", 2, false), 0);
  // Text columns ascend first, by unsigned bytes.
  EXPECT_LT(CompareDriveListTexts("C:", "D:", 0, false), 0);
  EXPECT_GT(CompareDriveListTexts("C:", "D:", 0, true), 0);
  // Bytes are compared as unsigned, so a half-width katakana text, whose bytes are all above 0x7F,
  // sorts after ASCII.
  EXPECT_LT(CompareDriveListTexts("ext4", "ｴｸｽ", 5, false), 0);
  EXPECT_EQ(CompareDriveListTexts("FIXED", "FIXED", 1, false), 0);
}

}  // namespace
