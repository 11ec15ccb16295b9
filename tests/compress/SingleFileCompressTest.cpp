// The GZ and BZ2 writers: one compressed file per selected file, its name, the
// gzip header's fields, the non-compress list, and what is left after skips,
// failures and the size limit.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "TarTestSupport.h"
#include "WriterTestFixture.h"
#include "bftest/testing.h"
#include "tar/BZip2Compress.h"
#include "tar/GzipCompress.h"
#include "resource.h"

namespace {

namespace fs = std::filesystem;

using tartest::Noise;
using tartest::Text;

std::set<std::string> FilesUnder(const std::string& posix) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(posix)) names.insert(e.path().filename().string());
  return names;
}

class SingleFileCompressTest : public writertest::WriterTest {
protected:
  void SetUp() override {
    WriterTest::SetUp();
    // An empty name lets each output take its source's file name; a non-empty name is used as it
    // is, as the first test shows.
    m_settings.output.strName = "";
    m_settings.m_nGZipLevel = 9;
    m_settings.m_nBZip2Block = 9;
    m_settings.m_bCompressNonCompress = FALSE;
    // Patterns are separated by '/', so photo.jpg matches the first pattern.
    m_settings.m_strNonCompressList = "*.jpg/*.zip/";
  }

  void Gzip(std::vector<CString> names) {
    CGzipCompress writer;
    Flags(writer).CompressEachFile(&m_settings, names.data(), static_cast<int>(names.size()));
  }
  void Bzip2(std::vector<CString> names) {
    CBZip2Compress writer;
    Flags(writer).CompressEachFile(&m_settings, names.data(), static_cast<int>(names.size()));
  }

  std::string Gunzipped(const std::string& name) {
    std::string out;
    EXPECT_TRUE(tartest::Gunzip(bftest::ReadFileBytes(OutPath(name)), &out)) << name;
    return out;
  }
  std::string Bunzipped(const std::string& name) {
    std::string out;
    EXPECT_TRUE(tartest::Bunzip(bftest::ReadFileBytes(OutPath(name)), &out)) << name;
    return out;
  }
};

TEST_F(SingleFileCompressTest, EachFileBecomesItsOwnCompressedFile) {
  Source("a.txt", Text(100000, 3));
  Source("sub/b.log", Text(5000, 5));
  Source("empty", "");
  Gzip({"a.txt", "sub/b.log", "empty"});
  Bzip2({"a.txt", "sub/b.log", "empty"});
  // b.log.gz sits at the top level, not under sub, so the source's folder is not rebuilt in the
  // output.
  EXPECT_EQ(FilesUnder(OutPath("")),
            (std::set<std::string>{"a.txt.gz", "b.log.gz", "empty.gz", "a.txt.bz2", "b.log.bz2", "empty.bz2"}));
  EXPECT_EQ(Gunzipped("a.txt.gz"), Text(100000, 3));
  EXPECT_EQ(Gunzipped("b.log.gz"), Text(5000, 5));
  EXPECT_EQ(Gunzipped("empty.gz"), "");
  EXPECT_EQ(Bunzipped("a.txt.bz2"), Text(100000, 3));
  EXPECT_EQ(Bunzipped("empty.bz2"), "");
  // A bzip2 stream opens with "BZh" and then the block size digit, here the 9 set in SetUp.
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("a.txt.bz2")).substr(0, 4), "BZh9");
  EXPECT_TRUE(Messages().empty());

  // A single file takes the name chosen in the dialog, as it is.
  m_settings.output.strName = "chosen.gzip";
  Gzip({"a.txt"});
  EXPECT_EQ(Gunzipped("chosen.gzip"), Text(100000, 3));
}

TEST_F(SingleFileCompressTest, GzipHeaderCarriesTheSourceTimeAndNoName) {
  Source("t.txt", Text(1000, 7));
  // The time is moved 1000 days back so that it cannot match the moment the gzip file is written;
  // stat then reads it in whole seconds, as the header stores it.
  fs::last_write_time(SourcePath("t.txt"), fs::file_time_type::clock::now() - std::chrono::hours(24 * 1000));
  struct stat st;
  ASSERT_EQ(stat(SourcePath("t.txt").c_str(), &st), 0);
  Gzip({"t.txt"});
  const std::string gz = bftest::ReadFileBytes(OutPath("t.txt.gz"));
  ASSERT_GE(gz.size(), 18u);
  EXPECT_EQ(uint8_t(gz[0]), 0x1F);
  EXPECT_EQ(uint8_t(gz[1]), 0x8B);
  EXPECT_EQ(gz[3], 0) << "no flags: no name stored";
  // Bytes 4 to 7 of the gzip header hold the modification time as little-endian Unix seconds.
  EXPECT_EQ(tartest::Le32(gz, 4), static_cast<uint32_t>(st.st_mtime));
  EXPECT_EQ(gz[8], 2) << "the best level";
  EXPECT_EQ(gz[9], 0) << "OS byte";
}

TEST_F(SingleFileCompressTest, FilesOnTheNonCompressListAreStoredWhileItsFlagIsSet) {
  Source("photo.jpg", Text(60000, 11));
  m_settings.m_bCompressNonCompress = TRUE;
  Gzip({"photo.jpg"});
  const std::string stored = bftest::ReadFileBytes(OutPath("photo.jpg.gz"));
  // A stored file comes out slightly larger than its 60000 bytes because of the block framing.
  EXPECT_GT(stored.size(), 60000u) << "stored blocks";
  EXPECT_EQ(Gunzipped("photo.jpg.gz"), Text(60000, 11));

  m_settings.m_bCompressNonCompress = FALSE;
  m_settings.output.strName = "packed.gz";
  Gzip({"photo.jpg"});
  // With the flag cleared, the same repetitive text compresses to well under a third of its size.
  EXPECT_LT(bftest::ReadFileBytes(OutPath("packed.gz")).size(), 20000u);
}

TEST_F(SingleFileCompressTest, UnreadableFileIsSkippedAndTheRestGoOn) {
  Source("b.txt", Text(100, 1));
  bftest::WriteFileBytes(OutPath("gone.txt.bz2"), "old");
  // gone.txt does not exist; OverwriteAll keeps the same-name question about the old gone.txt.bz2
  // from being asked, so only the open failure is reported, once per writer.
  m_job.m_context.OverwriteAll = 1;
  Gzip({"gone.txt", "b.txt"});
  Bzip2({"gone.txt", "b.txt"});
  EXPECT_EQ(Messages(), (std::vector<std::string>{"ファイルを開けません。\r\n処理を飛ばします。",
                                                  "ファイルを開けません。\r\n処理を飛ばします。"}));
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"b.txt.gz", "b.txt.bz2", "gone.txt.bz2"}));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("gone.txt.bz2")), "old") << "no empty output replaced it";
}

TEST_F(SingleFileCompressTest, SkipAnswersLeaveExistingFilesAndOtherFilesAreStillWritten) {
  Source("a.txt", Text(100, 1));
  Source("b.txt", Text(200, 2));
  bftest::WriteFileBytes(OutPath("a.txt.gz"), "old");
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_SKIP);
  Gzip({"a.txt", "b.txt"});
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("a.txt.gz")), "old");
  EXPECT_EQ(Gunzipped("b.txt.gz"), Text(200, 2));
}

TEST_F(SingleFileCompressTest, WriteFailureRemovesThatOutputOnlyAndKeepsTheOldFile) {
  Source("big.bin", Noise(300000, 3));
  Source("small.txt", Text(1000, 5));
  bftest::WriteFileBytes(OutPath("big.bin.gz"), "old");
  bftest::WriteFileBytes(OutPath("big.bin.bz2"), "old");
  m_job.m_context.OverwriteAll = 1;
  // Under a 100000-byte file size limit, the 300000 bytes of noise cannot compress enough to fit
  // and the write fails. small.txt is small enough to fit and is still written.
  tartest::WithFileSizeLimit(100000, [&] {
    Gzip({"big.bin", "small.txt"});
    Bzip2({"big.bin", "small.txt"});
  });
  const std::string told = "ファイル書き込みに失敗しました。\r\n処理を飛ばします。\r\n作成途中のファイルを削除しました。";
  EXPECT_EQ(Messages(), (std::vector<std::string>{told, told}));
  EXPECT_EQ(FilesUnder(OutPath("")),
            (std::set<std::string>{"big.bin.gz", "big.bin.bz2", "small.txt.gz", "small.txt.bz2"}));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("big.bin.gz")), "old");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("big.bin.bz2")), "old");
  EXPECT_EQ(Bunzipped("small.txt.bz2"), Text(1000, 5));
}

// Sizes just under and just over the limit, in sparse files.
TEST_F(SingleFileCompressTest, FilesOfTwoGigabytesOrMoreAreRefused) {
  Source("over.bin", "");
  // 0x80000000 is exactly 2^31 bytes, the first size refused; under.bin at 0x7FFFFFFF is one byte
  // below it.
  fs::resize_file(SourcePath("over.bin"), 0x80000000ull);
  Source("under.bin", "");
  fs::resize_file(SourcePath("under.bin"), 0x7FFFFFFFull);
  Gzip({"over.bin"});
  Bzip2({"over.bin"});
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{
                "現バージョンでは2GB以上のGZIP形式ファイルの作成をサポートしていません。\r\n処理を飛ばします。",
                "現バージョンでは2GB以上のBZIP2形式ファイルの作成をサポートしていません。\r\n処理を飛ばします。"}));
  EXPECT_TRUE(FilesUnder(OutPath("")).empty());

  m_settings.m_nGZipLevel = 1;
  Gzip({"under.bin"});
  // The count stays at the two refusals above, so the file just under the limit raised no message.
  EXPECT_EQ(Messages().size(), 2u);
  const std::string gz = bftest::ReadFileBytes(OutPath("under.bin.gz"));
  ASSERT_GE(gz.size(), 18u);
  // The last four bytes of a gzip file hold the input length as little-endian, so the full
  // 0x7FFFFFFF bytes were read.
  EXPECT_EQ(tartest::Le32(gz, gz.size() - 4), 0x7FFFFFFFu) << "the whole length";
}

}  // namespace
