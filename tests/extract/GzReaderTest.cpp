// The gzip reader: the name the file inside gets, every member read and checked,
// damage logged without a half-written file, the size limit, and a batch that goes
// on past a skipped file.
#include <filesystem>

#include "TarFamilyReaderTest.h"
#include "TarTestArchive.h"
#include "tar/UnGzip.h"

namespace fs = std::filesystem;

namespace {

// Adds no members; the tests run under TarFamilyReaderTest.
class GzReaderTest : public TarFamilyReaderTest {};

// A gzip header with the extra field and a stored name, built by hand.
std::string WithExtraAndName(const std::string& data, const std::string& name) {
  std::string plain = tartest::Gzip(data);
  // tartest::Gzip is called without a name here, so its header is the fixed ten bytes and the
  // deflate data starts at offset 10, which the splice below relies on.
  std::string head = plain.substr(0, 10);
  head[3] = 0x0C;  // FEXTRA | FNAME
  // XLEN 4, little-endian, and the four bytes it counts come before the name, as RFC 1952 orders
  // the optional fields, so a reader has to skip six bytes to reach stored.txt.
  head += std::string("\x04\x00" "abcd", 6) + name + '\0';
  return head + plain.substr(10);
}

TEST_F(GzReaderTest, TheFileInsideIsNamedByTheHeaderOrTheArchive) {
  m_settings.m_bUnCompressAutoFolder = FALSE;
  const struct {
    const char* archive;
    std::string bytes;
    const char* output;
  } cases[] = {
      {"anything.gz", tartest::Gzip("r", "report.txt"), "report.txt"},
      {"data.gz", tartest::Gzip("d"), "data"},
      {"DATA2.GZ", tartest::Gzip("d"), "DATA2"},
      {"data.bin", tartest::Gzip("d"), "data.bin_extracted"},
      {"data.gzip", tartest::Gzip("d"), "data.gzip_extracted"},
      {"both.gz", WithExtraAndName("both", "stored.txt"), "stored.txt"},
      // A stored name is a plain file name in the destination, nothing more.
      {"up.gz", tartest::Gzip("u", "../../escape.txt"), "escape.txt"},
      {"abs.gz", tartest::Gzip("a", "/etc/passwd-copy"), "passwd-copy"},
      {"win.gz", tartest::Gzip("w", "C:\\Windows\\win.txt"), "win.txt"},
      {"dots.gz", tartest::Gzip("x", ".."), "dots"},
      {"drive.gz", tartest::Gzip("x", "c:"), "drive"},
      {"jp.gz", tartest::Gzip("j", "日本語.txt"), "日本語.txt"},
      // Characters Windows refuses stay what they are.
      {"odd.gz", tartest::Gzip("o", "a?b*c|d.txt"), "a?b*c|d.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    ClearOut();
    bftest::WriteFileBytes(SrcPath(c.archive), c.bytes);
    ExtractAll<CUnGzip>(c.archive);
    // A stored name wins over the archive's; without one, .gz is dropped whatever its case, and
    // other extensions such as .bin or .gzip get _extracted. Only a stored name's last level is
    // kept, and one that leaves no usable name, like .. or c:, falls back to the archive's name.
    EXPECT_EQ(FilesUnder(OutPath("")), std::set<std::string>{c.output});
    EXPECT_EQ(Log(), "");
  }
  // Searched across the whole test folder, not only the output, so the ../../ name did not land in
  // a folder beside it.
  EXPECT_TRUE(FilesUnder(m_dir.PosixPath("")).count("escape.txt") == 0);
  // A stored name beyond what a level of a path holds is refused by name, never cut.
  ClearOut();
  // 256 bytes is one past the 255 a path level may hold.
  bftest::WriteFileBytes(SrcPath("long.gz"), tartest::Gzip("l", std::string(256, 'n').c_str()));
  ExtractAll<CUnGzip>("long.gz");
  EXPECT_TRUE(FilesUnder(OutPath("")).empty());
  EXPECT_EQ(Log(), "[ﾊﾟｽが長すぎます]->" + std::string(256, 'n') + "\r\n");
}

TEST_F(GzReaderTest, EveryMemberIsReadAndChecked) {
  const std::string a = tartest::Text(100000), b = tartest::Noise(70000);
  std::string badCrc = tartest::Gzip(a);
  // The trailer is CRC-32 then ISIZE, each four bytes little-endian: size-8 is the CRC's lowest
  // byte and size-1 the length's highest.
  badCrc[badCrc.size() - 8] ^= 1;
  std::string badLength = tartest::Gzip(a);
  badLength[badLength.size() - 1] ^= 1;
  std::string cut = tartest::Gzip(a);
  // Halving leaves a member with neither its end nor its trailer.
  cut.resize(cut.size() / 2);
  std::string corrupt = tartest::Gzip(b);
  // 0x07 sets BFINAL and BTYPE 3 in the block's first three bits.
  corrupt[10] = 0x07;  // a first block of the reserved type
  const struct {
    const char* archive;
    std::string bytes;
    // kept: the file stays despite the mismatch; none: no file is left, even when an earlier
    // member decoded whole.
    const char* expect;  // the output, or nullptr for none
    const char* line;
  } cases[] = {
      {"two.gz", tartest::Gzip(a) + tartest::Gzip(b), nullptr, ""},
      {"padded.gz", tartest::Gzip(a) + std::string(700, '\0'), nullptr, ""},
      {"badcrc.gz", badCrc, "kept", "[CRCｴﾗｰ]->badcrc.gz\r\n"},
      {"badlength.gz", tartest::Gzip(b) + badLength, "kept", "[CRCｴﾗｰ]->badlength.gz\r\n"},
      {"cut.gz", tartest::Gzip(b) + cut, "none", "[書庫破損]->cut.gz\r\n"},
      {"corrupt.gz", corrupt, "none", "[書庫破損]->corrupt.gz\r\n"},
  };
  m_settings.m_bUnCompressAutoFolder = FALSE;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    ClearOut();
    bftest::WriteFileBytes(SrcPath(c.archive), c.bytes);
    ExtractAll<CUnGzip>(c.archive);
    const std::string out = OutPath(fs::path(c.archive).stem().string());
    EXPECT_EQ(Log(), c.line);
    if (!c.expect) {
      // Only two.gz holds both members; padded.gz decodes to a alone, its zero bytes after the
      // member skipped without a log line.
      const std::string whole = std::string(c.archive) == "two.gz" ? a + b : a;
      EXPECT_TRUE(bftest::ReadFileBytes(out) == whole);
    } else {
      EXPECT_EQ(fs::exists(out), std::string(c.expect) == "kept");
    }
  }
}

TEST_F(GzReaderTest, NeverWritesThroughASymbolicLink) {
  m_settings.m_bUnCompressAutoFolder = FALSE;
  bftest::WriteFileBytes(m_dir.PosixPath("elsewhere/victim.txt"), "keep");
  // The output name is a link to a file outside the output folder.
  fs::create_symlink(m_dir.PosixPath("elsewhere/victim.txt"), OutPath("data"));
  bftest::WriteFileBytes(SrcPath("data.gz"), tartest::Gzip("changed"));
  // Overwrite-all is set so the same-name question cannot be what keeps the file unwritten; only
  // the link can.
  m_job.m_context.OverwriteAll = 1;
  ExtractAll<CUnGzip>("data.gz");
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("elsewhere/victim.txt")), "keep");
  EXPECT_EQ(Log(), "[不正なﾊﾟｽ]->data\r\n");
}

TEST_F(GzReaderTest, AFileASameNameAnswerLeavesUnwrittenIsLogged) {
  // Nobody answers the question: it is cancelled, and the run has written nothing.
  m_script.CancelUnscriptedDialogs();
  m_settings.m_bUnCompressAutoFolder = FALSE;
  // An existing output of the same name, so the run has to ask before writing.
  bftest::WriteFileBytes(OutPath("data"), "old");
  bftest::WriteFileBytes(SrcPath("data.gz"), tartest::Gzip("new"));
  ExtractAll<CUnGzip>("data.gz");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("data")), "old");
  EXPECT_EQ(Log(), "[同名ﾌｧｲﾙのため中止]->data\r\n");
}

TEST_F(GzReaderTest, NotGzipOrTooShortIsTold) {
  // Every box is answered OK so none of the three runs waits; their texts are kept in order for
  // Messages().
  m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  bftest::WriteFileBytes(SrcPath("plain.gz"), "just some text, not gzip");
  // Magic and method only: seven bytes short of the ten-byte fixed header.
  bftest::WriteFileBytes(SrcPath("short.gz"), "\x1f\x8b\x08");
  ExtractAll<CUnGzip>("plain.gz");
  ExtractAll<CUnGzip>("short.gz");
  ExtractAll<CUnGzip>("missing.gz");
  // A file that is not gzip gets the same message as a missing one; only the cut header gets the
  // header message.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"ファイルオープンに失敗しました。", "ヘッダ読み込みに失敗しました。",
                                                  "ファイルオープンに失敗しました。"}));
  EXPECT_TRUE(FilesUnder(OutPath("")).empty());
}

TEST_F(GzReaderTest, AutomaticFolderAndSelectedEntryRuns) {
  bftest::WriteFileBytes(SrcPath("notes.txt.gz"), tartest::Gzip("n"));
  m_settings.m_bOneFolderCheck = FALSE;
  // One-folder check off: a folder is made and its path returned with a trailing backslash;
  // notes.txt.gz gives the folder notes.
  EXPECT_EQ(std::string(ExtractAll<CUnGzip>("notes.txt.gz")), OutWin("notes") + "\\");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("notes/notes.txt")), "n");
  ClearOut();
  // With the one-folder check and m_bOneFile on, the single file goes straight into the output
  // folder and that folder is returned.
  m_settings.m_bOneFolderCheck = TRUE;
  m_settings.m_bOneFile = TRUE;
  EXPECT_EQ(std::string(ExtractAll<CUnGzip>("notes.txt.gz")), OutWin("") );
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("notes.txt")), "n");
  ClearOut();
  m_settings.m_bUnitUnCompressAutoFolder = FALSE;
  ExtractSelected<CUnGzip>("notes.txt.gz", 2);
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("notes.txt")), "n");
}

TEST_F(GzReaderTest, ListingNameSizeTimeAndMethod) {
  std::string big = tartest::Gzip("x", "big.iso");
  // The trailer of a 3 GB file: its size modulo 4 GiB, above 2^31.
  const unsigned long long size = 3000000000ull;
  // 3,000,000,000 is 0xB2D05E00, written as 00 5E D0 B2; the data still inflates to one byte, so
  // the listed size can only come from the trailer, read unsigned.
  for (int i = 0; i < 4; ++i) big[big.size() - 4 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  bftest::WriteFileBytes(SrcPath("big.gz"), big);
  CUnGzip reader;
  TarListing listing;
  ASSERT_TRUE(reader.ListArchive(bftest::WinPathOf(SrcPath("big.gz")).c_str(), "big.gz", listing));
  ASSERT_EQ(listing.entries.size(), 1u);
  EXPECT_EQ(listing.entries[0].strName, "fbig.iso");
  EXPECT_EQ(listing.entries[0].nSize, size);
  EXPECT_EQ(listing.entries[0].nTime, 1700000000u);
  // The packed total is the whole archive's size, header and trailer included.
  EXPECT_EQ(listing.nTotalPacked, big.size());
  EXPECT_EQ(listing.strInfo, "Deflate");
}

}  // namespace
