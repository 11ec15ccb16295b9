// The TAR family: what its headers hold, long names, the gzip and bzip2 streams
// around the archive, the three runs, and what is left after refusals, failures
// and the size limit.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "ExeImages.h"
#include "TarTestSupport.h"
#include "WriterTestFixture.h"
#include "bftest/testing.h"
#include "tar/TarCompress.h"
#include "TarCompressTest.h"
#include "resource.h"

namespace {

TEST_F(TarCompressTest, HeadersCarryTheFieldsAndDataIsPaddedToWholeBlocks) {
  Source("one.txt", "x");
  Source("block.txt", Pattern(512));
  Source("empty.txt", "");
  Source("tool.exe", bftest::PeImage(2, 4, 0));
  // A time 400 days back, far from the moment of writing, so the later match against the file's
  // stat time shows the header takes the file's own time and not the clock.
  fs::last_write_time(SourcePath("one.txt"), fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
  All({"one.txt", "block.txt", "empty.txt", "tool.exe"});

  const std::string bytes = bftest::ReadFileBytes(OutPath("arc.tar"));
  const tartest::Archive archive = tartest::ParseTar(bytes);
  ASSERT_TRUE(archive.ok);
  ASSERT_EQ(NamesOf(archive), (std::vector<std::string>{"one.txt", "block.txt", "empty.txt", "tool.exe"}));
  // Header, one padded block, header, one block, header, header and the image's
  // blocks, then the two end blocks.
  const size_t exeBlocks = (bftest::PeImage(2, 4, 0).size() + 511) / 512;
  EXPECT_EQ(bytes.size(), 512u * (2 + 2 + 1 + 1 + exeBlocks + 2));
  // The header of one.txt fills bytes 0 to 511 and its 'x' sits at 512, so the 511 bytes from 513
  // to 1023 are the zero padding of its only data block.
  EXPECT_EQ(bytes.substr(513, 511), std::string(511, '\0'));

  const tartest::Entry& one = archive.entries[0];
  EXPECT_EQ(one.data, "x");
  // The mode field up to its NUL: six octal digits and a blank, 100666 being a regular file with
  // read and write for owner, group and others.
  EXPECT_EQ(one.mode, "100666 ");
  // Bytes 108 to 123 are the ustar owner and group id fields, 8 bytes each, and both hold zeros, a
  // blank and a NUL.
  EXPECT_EQ(one.header.substr(108, 16), std::string("000000 ") + '\0' + "000000 " + '\0');
  // The 12-byte size field holds 1 in octal, padded with leading blanks and ended by a blank
  // rather than a NUL.
  EXPECT_EQ(one.header.substr(124, 12), "          1 ");
  EXPECT_EQ(one.type, '0');
  EXPECT_EQ(one.header.substr(257, 8), std::string("ustar\0" "00", 8));
  // The owner name field is 32 bytes from 265; only its first 14 bytes, the name and its NUL, are
  // compared here.
  EXPECT_EQ(one.header.substr(265, 14), std::string("Administrator\0", 14));
  EXPECT_EQ(one.header.substr(297, 512 - 297), std::string(512 - 297, '\0')) << "group name and the rest stay zero";
  struct stat st;
  ASSERT_EQ(stat(SourcePath("one.txt").c_str(), &st), 0);
  EXPECT_EQ(one.mtime, static_cast<uint64_t>(st.st_mtime));
  for (const auto& e : archive.entries) {
    SCOPED_TRACE(e.rawName);
    EXPECT_TRUE(e.checksumOk);
    // The 8-byte checksum field at 148 starts with a blank and ends with a NUL; Octal skips the
    // blank when ChecksumOk reads it back.
    EXPECT_EQ(e.header[148], ' ');
    EXPECT_EQ(e.header[155], '\0');
  }
  EXPECT_EQ(Find(archive, "block.txt")->data, Pattern(512));
  // An empty file gets a header and no data block, which is the lone 1 in the total counted above.
  EXPECT_EQ(Find(archive, "empty.txt")->size, 0u);
  EXPECT_EQ(Find(archive, "tool.exe")->mode, "100777 ") << "a program image runs";
  EXPECT_TRUE(Messages().empty());
  // FilesUnder lists the whole output folder, so a temporary file left behind would show up beside
  // arc.tar.
  EXPECT_EQ(FilesUnder(OutPath("")), std::set<std::string>{"arc.tar"}) << "no temporary file left";
}

TEST_F(TarCompressTest, FolderSourceGoesIntoAFolderNamedAfterTheArchiveWithItsFolderHeaders) {
  Source("a/b/c.txt", Pattern(5000));
  Source("a/d.txt", "");
  Source("top.txt", Pattern(300, 3));
  fs::create_directories(SourcePath("empty"));
  // With nSource 2 rather than the default 1, every name comes out under "arc/", and each folder
  // on the way to a file gets its own header ahead of the files in it.
  All({"a/b/c.txt", "a/d.txt", "empty/", "top.txt"}, 2);
  const tartest::Archive archive = tartest::Read(OutPath("arc.tar"));
  ASSERT_TRUE(archive.ok);
  // "empty/", given with a trailing slash, still becomes a folder entry even though nothing lies
  // under it.
  EXPECT_EQ(NamesOf(archive), (std::vector<std::string>{"arc/", "arc/a/", "arc/a/b/", "arc/a/b/c.txt", "arc/a/d.txt",
                                                        "arc/empty/", "arc/top.txt"}));
  for (const auto& e : archive.entries) {
    // Folder entries are the ones whose raw name ends in '/'; files are checked by name below.
    if (e.rawName.back() != '/') continue;
    SCOPED_TRACE(e.rawName);
    EXPECT_EQ(e.type, '5');
    // Octal 40777 is the directory bit 040000 plus read, write and execute for owner, group and
    // others; with one digit fewer, a leading blank keeps the field at seven characters before its
    // NUL.
    EXPECT_EQ(e.mode, " 40777 ");
    EXPECT_EQ(e.size, 0u);
  }
  struct stat st;
  ASSERT_EQ(stat(SourcePath("a/b").c_str(), &st), 0);
  EXPECT_EQ(Find(archive, "arc/a/b/")->mtime, static_cast<uint64_t>(st.st_mtime)) << "the folder's time on disk";
  EXPECT_EQ(Find(archive, "arc/a/b/c.txt")->data, Pattern(5000));
}

TEST_F(TarCompressTest, NamesOfAHundredBytesOrMoreGetALongNameRecordOfTheirWholeLength) {
  const struct {
    size_t length;
    bool longName;
  } cases[] = {{99, false}, {100, true}, {300, true}, {700, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    // Folders of 60 bytes each, as a file system's names cannot be that long.
    std::string name = "f" + std::to_string(c.length) + "/";
    std::vector<std::string> expected = {name};
    // Each pass adds 60 bytes, and the loop stops once 80 or fewer remain. For 300, "f300/" is 5
    // bytes, four passes reach 245, and 51 n's plus ".txt" make 300.
    while (c.length - name.size() > 80) {
      name += std::string(59, 'd') + "/";
      expected.push_back(name);
    }
    name += std::string(c.length - name.size() - 4, 'n') + ".txt";
    expected.push_back(name);
    // For 99, "f99/" and one folder make 64, and 31 n's plus ".txt" end at 99, which still fits
    // the 100-byte name field with its NUL.
    ASSERT_EQ(name.size(), c.length);
    Source(name, Pattern(c.length));
    // Each case writes its own archive, so no case meets an earlier case's file and the same-name
    // question.
    m_settings.output.strName.Format("long%zu", c.length);
    All({name.c_str()});
    const std::string path = OutPath(std::string(m_settings.output.strName) + ".tar");
    const tartest::Archive archive = tartest::Read(path);
    ASSERT_TRUE(archive.ok);
    ASSERT_EQ(NamesOf(archive), expected);
    // The file is the last entry, after the header of each folder on its path.
    const tartest::Entry& file = archive.entries.back();
    EXPECT_EQ(file.longName, c.longName);
    EXPECT_EQ(file.data, Pattern(c.length));
    if (c.longName) {
      EXPECT_EQ(file.header.substr(0, 100), name.substr(0, 99) + '\0') << "the header keeps the first 99 bytes";
      // The long-name record has its own header, named ././@LongLink with type 'L'; for 300 its
      // size is 301, which still fits in one data block.
      EXPECT_EQ(file.longHeader.substr(0, 14), std::string("././@LongLink\0", 14));
      EXPECT_EQ(file.longHeader[156], 'L');
      EXPECT_EQ(tartest::Octal(file.longHeader.substr(124, 12)), c.length + 1) << "the name and its NUL";
      EXPECT_TRUE(tartest::ChecksumOk(file.longHeader));
    }
  }
}

TEST_F(TarCompressTest, NamesGoInAsCodePage932AndThoseBeyondAsciiGetAPaxPathInUtf8) {
  // 50 characters of two bytes in code page 932 and three in UTF-8: a long-name record too.
  std::string longName;
  for (int i = 0; i < 50; ++i) longName += "名";
  longName += ".txt";
  Source("日本語/ﾃｽﾄ.txt", Pattern(10));
  Source("한국어.txt", Pattern(20));
  Source("plain.txt", Pattern(30));
  Source(longName, Pattern(40));
  All({"日本語/ﾃｽﾄ.txt", "한국어.txt", "plain.txt", longName.c_str()});
  const tartest::Archive archive = tartest::Read(OutPath("arc.tar"));
  ASSERT_TRUE(archive.ok);
  // The folder 日本語/ gets its own entry ahead of its file.
  ASSERT_EQ(NamesOf(archive),
            (std::vector<std::string>{"日本語/", "日本語/ﾃｽﾄ.txt", "한국어.txt", "plain.txt", longName}));
  const struct {
    std::string name;
    const char* records;  // before the header; the pax one first, so that bsdtar takes its name
    std::string pax;
  } cases[] = {
      {"日本語/", "x", "19 path=日本語/\n"},
      {"日本語/ﾃｽﾄ.txt", "x", "32 path=日本語/ﾃｽﾄ.txt\n"},
      {"한국어.txt", "x", "22 path=한국어.txt\n"},
      {"plain.txt", "", ""},
      {longName, "xL", "164 path=" + longName + "\n"},
  };
  // Each pax length counts its own digits. "19 path=日本語/\n" is 2 + 1 + 5 + 10 UTF-8 bytes + 1. For
  // the long name it is 3 + 1 + 5 + 154 + 1 = 164, where 154 is 50 three-byte characters plus
  // ".txt".
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const tartest::Entry& e = archive.entries[i];
    std::string cp932;
    // When Utf8ToCp932 fails, the expected raw bytes are the UTF-8 name itself.
    EXPECT_EQ(e.rawName, bfwin::Utf8ToCp932(cases[i].name, &cp932) ? cp932 : cases[i].name);
    // plain.txt has no record before its header; the long name has the pax record first, then the
    // long-name record.
    EXPECT_EQ(e.records, cases[i].records);
    EXPECT_EQ(e.pax, cases[i].pax);
    if (!e.pax.empty()) {
      EXPECT_EQ(e.paxHeader.substr(0, 15), std::string("././@PaxHeader\0", 15));
      // The pax header's size field equals the length of the record data it carries.
      EXPECT_EQ(tartest::Octal(e.paxHeader.substr(124, 12)), e.pax.size());
      EXPECT_TRUE(tartest::ChecksumOk(e.paxHeader));
    }
  }
}

TEST_F(TarCompressTest, PaxRecordLengthCountsItsOwnDigits) {
  // Values around the lengths where the count gains a digit.
  for (size_t n : {0, 1, 2, 3, 86, 87, 88, 89, 90, 991, 992, 993, 994, 995}) {
    SCOPED_TRACE(n);
    const std::string value(n, 'v');
    const std::string record = CTarCompress::PaxRecord("path", value);
    const size_t space = record.find(' ');
    ASSERT_NE(space, std::string::npos);
    // The count before the first blank must equal the whole record's length, including its own
    // digits, the blank and the newline.
    EXPECT_EQ(std::stoul(record.substr(0, space)), record.size());
    EXPECT_EQ(record.substr(space), " path=" + value + "\n");
  }
}

TEST_F(TarCompressTest, CompressedKindsWrapTheSameArchiveInTheirStreams) {
  Source("d/one.txt", Pattern(300000));
  Source("d/zero.bin", "");
  // Level 1 and block size 3 show up in the stream headers checked below.
  m_settings.m_nGZipLevel = 1;
  m_settings.m_nBZip2Block = 3;
  m_settings.output.strName = "same";
  // The plain archive comes first; its bytes are what both compressed files must unpack to.
  All({"d/one.txt", "d/zero.bin"}, 3, Format::kTar);
  const time_t before = time(NULL);
  All({"d/one.txt", "d/zero.bin"}, 3, Format::kTgz);
  const time_t after = time(NULL);
  All({"d/one.txt", "d/zero.bin"}, 3, Format::kTbz);
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"same.tar", "same.tar.gz", "same.tar.bz2"}));

  const std::string tar = bftest::ReadFileBytes(OutPath("same.tar"));
  std::string unpacked;
  const std::string gz = bftest::ReadFileBytes(OutPath("same.tar.gz"));
  ASSERT_TRUE(tartest::Gunzip(gz, &unpacked));
  // The headers hold the same times, so the unpacked bytes are the same archive.
  EXPECT_EQ(unpacked, tar);
  EXPECT_GE(tartest::Le32(gz, 4), static_cast<uint32_t>(before)) << "the time the archive was finished";
  EXPECT_LE(tartest::Le32(gz, 4), static_cast<uint32_t>(after));
  // Byte 3 is the gzip flag byte; zero means no name, comment or extra field follows the ten-byte
  // header.
  EXPECT_EQ(gz[3], 0) << "no stored name";
  EXPECT_EQ(gz[8], 4) << "the fastest level";
  EXPECT_EQ(gz[9], 0) << "OS byte";
  const std::string bz = bftest::ReadFileBytes(OutPath("same.tar.bz2"));
  // "BZh" is followed by the block-size digit, here the 3 set above.
  EXPECT_EQ(bz.substr(0, 4), "BZh3");
  ASSERT_TRUE(tartest::Bunzip(bz, &unpacked));
  EXPECT_EQ(unpacked, tar);
}

TEST_F(TarCompressTest, EachFileMakesOneArchivePerFileNamedAfterIt) {
  Source("a.txt", Pattern(100));
  Source("b.tar.gz", Pattern(200));
  // With no output name and the automatic folder on, each archive is named after its source. The
  // source b.tar.gz yields b.tar.gz, not a doubled extension, and its entry lies under "b/".
  m_settings.output.strName = "";
  m_settings.m_bCompressAutoFolder = TRUE;
  EachFile({"a.txt", "b.tar.gz"});
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"a.tar.gz", "b.tar.gz"}));
  const tartest::Archive a = tartest::Read(OutPath("a.tar.gz"));
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(NamesOf(a), (std::vector<std::string>{"a/", "a/a.txt"}));
  struct stat st;
  ASSERT_EQ(stat(SourcePath("a.txt").c_str(), &st), 0);
  EXPECT_EQ(a.entries[0].mtime, static_cast<uint64_t>(st.st_mtime)) << "the archive's folder has its file's time";
  EXPECT_EQ(Find(tartest::Read(OutPath("b.tar.gz")), "b/b.tar.gz")->data, Pattern(200));

  m_settings.output.strName = "chosen.tar.gz";
  // With a chosen name and the automatic folder off, the file goes in at the archive's root.
  m_settings.m_bCompressAutoFolder = FALSE;
  EachFile({"a.txt"});
  EXPECT_EQ(NamesOf(tartest::Read(OutPath("chosen.tar.gz"))), std::vector<std::string>{"a.txt"});
}

TEST_F(TarCompressTest, EachFolderMakesOneArchivePerSubfolderWithItsPaths) {
  Source("p/1.txt", Pattern(10));
  Source("p/q/2.txt", Pattern(20));
  Source("r/3.txt", Pattern(30));
  Source("loose.txt", Pattern(40));
  fs::create_directories(SourcePath("s"));
  // loose.txt lies in no subfolder and yields no archive; the empty folder s still yields one,
  // holding only its own folder entry.
  EachFolder({"loose.txt", "p/1.txt", "p/q/2.txt", "r/3.txt", "s/"});
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"p.tar.bz2", "r.tar.bz2", "s.tar.bz2"}));
  EXPECT_EQ(NamesOf(tartest::Read(OutPath("p.tar.bz2"))),
            (std::vector<std::string>{"p/", "p/1.txt", "p/q/", "p/q/2.txt"}));
  EXPECT_EQ(NamesOf(tartest::Read(OutPath("s.tar.bz2"))), std::vector<std::string>{"s/"});
}

TEST_F(TarCompressTest, ExistingArchiveStaysUntilTheNewOneIsWhole) {
  Source("a.txt", Pattern(10));
  bftest::WriteFileBytes(OutPath("arc.tar"), "old");
  // Answering the same-name question with skip leaves the existing file untouched and adds no
  // message.
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_SKIP);
  All({"a.txt"});
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("arc.tar")), "old");

  // A source that cannot be opened, first or later: nothing replaces the old
  // archive, not even one of the names before it.
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_OVERWRITE);
  // gone.txt never exists. First in the list, it fails before any data is written; last, it fails
  // after a.txt has gone in.
  All({"gone.txt", "a.txt"});
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("arc.tar")), "old");
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_OVERWRITE);
  All({"a.txt", "gone.txt"});
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("arc.tar")), "old");
  // One message for each of the two failed overwrite runs.
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "ファイルを開けません。\r\n処理を中断します。\r\n作成途中のファイルを削除しました。",
                            "ファイルを開けません。\r\n処理を中断します。\r\n作成途中のファイルを削除しました。"}));
  EXPECT_EQ(FilesUnder(OutPath("")), std::set<std::string>{"arc.tar"});
}

// Sizes just under and just over the limit, in sparse files: the plain archive
// keeps their zeros as holes too, so no test spends a gigabyte of disk.
TEST_F(TarCompressTest, ArchivesOfOneGigabyteOrMoreAreRefused) {
  // 0x40000000 is 1,073,741,824 bytes.
  const uint64_t kLimit = 0x40000000;
  Source("under.bin", "");
  // The archive is 512 + (kLimit - 4096) + 1024 = kLimit - 2560 bytes, under the limit.
  fs::resize_file(SourcePath("under.bin"), kLimit - 4096);  // the archive stays below the limit
  Source("tight.bin", "");
  // kLimit - 100 pads up to kLimit, so the header and the two end blocks bring the archive to
  // kLimit + 1536.
  fs::resize_file(SourcePath("tight.bin"), kLimit - 100);  // the source fits, its archive does not
  Source("over.bin", "");
  fs::resize_file(SourcePath("over.bin"), kLimit);

  m_settings.output.strName = "under";
  All({"under.bin"});
  const std::string under = OutPath("under.tar");
  ASSERT_TRUE(fs::exists(under));
  EXPECT_EQ(fs::file_size(under), 512 + (kLimit - 4096) + 1024);
  struct stat st;
  ASSERT_EQ(stat(under.c_str(), &st), 0);
  // st_blocks counts allocated 512-byte units, so under a megabyte allocated for a file of nearly
  // a gigabyte means the zeros were not written out.
  EXPECT_LT(uint64_t(st.st_blocks) * 512, 1u << 20) << "the zeros are holes";
  EXPECT_TRUE(Messages().empty());

  m_settings.output.strName = "tight";
  All({"tight.bin"});
  m_settings.output.strName = "over";
  // The compressed run's refusal message carries neither of the further lines; the each-file run's
  // message ends with the skip line instead.
  All({"over.bin"}, 1, Format::kTgz);
  m_settings.output.strName = "";
  EachFile({"over.bin"});
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "現バージョンでは1GB以上のTAR書庫作成をサポートしていません。\r\n処理を中断します。"
                            "\r\n作成途中のファイルを削除しました。",
                            "現バージョンでは1GB以上のTGZ書庫作成をサポートしていません。",
                            "現バージョンでは1GB以上のTGZ書庫作成をサポートしていません。\r\n処理を飛ばします。"}));
  // Of the three refused runs, none leaves a file behind.
  EXPECT_EQ(FilesUnder(OutPath("")), std::set<std::string>{"under.tar"});
}

}  // namespace
