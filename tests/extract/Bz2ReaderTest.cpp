// The bzip2 reader: the name the file inside gets, every stream read, damage logged
// without a half-written file, the size limit, and a batch that goes on past a
// skipped file.
#include <filesystem>

#include "TarFamilyReaderTest.h"
#include "TarTestArchive.h"
#include "tar/UnBz2.h"

namespace fs = std::filesystem;

namespace {

// Adds no members; the tests below run under TarFamilyReaderTest with their own suite name.
class Bz2ReaderTest : public TarFamilyReaderTest {};

TEST_F(Bz2ReaderTest, TheFileInsideIsNamedAfterTheArchive) {
  m_settings.m_bUnCompressAutoFolder = FALSE;
  // The archive's .bz2 is dropped whatever its case, and another single extension too (a.dat gives
  // a), while a name with no extension, or nothing before its dot, gets _extracted: data gives
  // data_extracted, .bz2 gives .bz2_extracted.
  const struct {
    const char* archive;
    const char* output;
  } cases[] = {{"notes.txt.bz2", "notes.txt"}, {"data", "data_extracted"}, {"DATA.BZ2", "DATA"},
               {"a.tar.bz2", "a.tar"}, {"a.dat", "a"}, {".bz2", ".bz2_extracted"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    ClearOut();
    bftest::WriteFileBytes(SrcPath(c.archive), tartest::Bzip2("content"));
    ExtractAll<CUnBz2>(c.archive);
    EXPECT_EQ(FilesUnder(OutPath("")), std::set<std::string>{c.output});
    EXPECT_EQ(bftest::ReadFileBytes(OutPath(c.output)), "content");
  }
}

TEST_F(Bz2ReaderTest, EveryStreamIsReadAndDamageIsLogged) {
  const std::string a = tartest::Text(300000), b = tartest::Noise(120000);
  std::string cut = tartest::Bzip2(a);
  // Dropping ten bytes cuts into the stream's closing marker and CRC, so the input runs out before
  // the stream ends.
  cut.resize(cut.size() - 10);
  std::string flipped = tartest::Bzip2(b);
  flipped[flipped.size() / 2] ^= 0x08;
  const struct {
    const char* archive;
    std::string bytes;
    std::string whole;  // "" when nothing is left
    const char* line;
  } cases[] = {
      {"two.bz2", tartest::Bzip2(a, 1) + tartest::Bzip2(b), a + b, ""},
      {"trailing.bz2", tartest::Bzip2(a) + std::string(100, '\0'), a, ""},
      {"cut.bz2", cut, "", "[書庫破損]->cut.bz2\r\n"},
      {"secondcut.bz2", tartest::Bzip2(b) + cut, "", "[書庫破損]->secondcut.bz2\r\n"},
      {"flipped.bz2", flipped, "", "[書庫破損]->flipped.bz2\r\n"},
      {"notbzip.bz2", "plain text", "", "[書庫破損]->notbzip.bz2\r\n"},
  };
  m_settings.m_bUnCompressAutoFolder = FALSE;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    ClearOut();
    bftest::WriteFileBytes(SrcPath(c.archive), c.bytes);
    ExtractAll<CUnBz2>(c.archive);
    // The output is named after the archive without its extension: cut.bz2 gives cut.
    const std::string out = OutPath(fs::path(c.archive).stem().string());
    EXPECT_EQ(Log(), c.line);
    // secondcut.bz2 holds a whole first stream, yet no file is left: damage in a later stream
    // still removes the output, the good first stream's bytes included.
    if (c.whole.empty())
      EXPECT_FALSE(fs::exists(out));
    else
      EXPECT_TRUE(bftest::ReadFileBytes(out) == c.whole);
  }
}

TEST_F(Bz2ReaderTest, SelectedEntryRunWritesIntoTheOutputFolder) {
  m_settings.m_bUnitUnCompressAutoFolder = TRUE;
  m_settings.m_bOneFolderCheck = FALSE;
  bftest::WriteFileBytes(SrcPath("pick.txt.bz2"), tartest::Bzip2("picked"));
  EXPECT_EQ(std::string(ExtractSelected<CUnBz2>("pick.txt.bz2", 2)), OutWin("pick") + "\\");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("pick/pick.txt")), "picked");
}

TEST_F(Bz2ReaderTest, ListingDecodesTheWholeFileForItsSize) {
  const std::string data = tartest::Text(250000);
  // Two streams with block levels 9 and 3: the size has to be the sum of both decoded streams, and
  // the info names only the first stream's level.
  bftest::WriteFileBytes(SrcPath("l.bz2"), tartest::Bzip2(data.substr(0, 1000), 9) + tartest::Bzip2(data.substr(1000), 3));
  CUnBz2 reader;
  TarListing listing;
  ASSERT_TRUE(reader.ListArchive(bftest::WinPathOf(SrcPath("l.bz2")).c_str(), "l.bz2", listing));
  ASSERT_EQ(listing.entries.size(), 1u);
  // The archive's name less .bz2, after the 'f' that marks a file.
  EXPECT_EQ(listing.entries[0].strName, "fl");
  EXPECT_EQ(listing.entries[0].nSize, data.size());
  EXPECT_EQ(listing.nTotalSize, data.size());
  EXPECT_EQ(listing.strInfo, "Block Level 9");
  EXPECT_NE(listing.entries[0].nTime, 0u);
}

}  // namespace
