// The ZIP reader over archives made by other programs, hostile ones among them.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <filesystem>
#include <map>
#include <string>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "TestSupport.h"
#include "ReaderRun.h"
#include "bftest/testing.h"
#include "zip/UnZip.h"
#include "resource.h"

namespace fs = std::filesystem;

namespace {

// Every file below the folder with its size; folders end with '/' and have none.
std::map<std::string, long long> Tree(const std::string& posix) {
  std::map<std::string, long long> tree;
  for (const auto& e : fs::recursive_directory_iterator(posix)) {
    const std::string rel = fs::relative(e.path(), posix).generic_string();
    if (e.is_symlink())
      tree[rel + "@"] = 0;
    else if (e.is_directory())
      tree[rel + "/"] = -1;
    else
      tree[rel] = static_cast<long long>(e.file_size());
  }
  return tree;
}

struct FixtureCase {
  const char* file;
  const char* password;
  std::map<std::string, long long> tree;  // under the output folder
  const char* log;                        // the error log after the run
};

TEST(UnZipFixture, DecodesTheOldMethods) {
  const std::string expected = bftest::ReadFileBytes(bftest::FixturePath("zip/legacy_first.txt"));
  ASSERT_FALSE(expected.empty());
  for (const char* file : {"legacy_shrink.zip", "legacy_reduce.zip", "legacy_implode.zip"}) {
    SCOPED_TRACE(file);
    bftest::TempDir dir;
    fs::create_directories(dir.PosixPath("out"));
    EXPECT_EQ(readertest::ExtractAllInto<CUnZip>(bftest::FixturePath("zip"), file, dir.PosixPath("out")), "");
    const auto tree = Tree(dir.PosixPath("out"));
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_TRUE(bftest::ReadFileBytes(dir.PosixPath("out/" + tree.begin()->first)) == expected);
  }
}

TEST(UnZipFixture, ExtractsOtherProgramsArchivesAndRefusesTheHostileParts) {
  const FixtureCase cases[] = {
      {"traditional_encryption.zip", "12345678", {{"traditional_encryption/", -1}, {"traditional_encryption/bar.txt", 495}, {"traditional_encryption/foo.txt", 495}}, ""},
      {"traditional_encryption_store.zip", "pass1", {{"traditional_encryption_store/", -1}, {"traditional_encryption_store/file1", 19}, {"traditional_encryption_store/file2", 19}}, ""},
      // AES, which this reader does not decrypt: told as such, not passed over.
      {"traditional_encryption_dir.zip", "", {{"encrypted/", -1}}, "[未対応の暗号化方式]->file.txt\r\n"},
      {"filename_cp932.zip", "", {{"表だよ/", -1}, {"表だよ/一覧表.txt", 5}, {"表だよ/漢字.txt", 5}}, ""},
      {"filename_utf8_jp.zip", "", {{"表だよ/", -1}, {"表だよ/一覧表.txt", 5}, {"表だよ/漢字.txt", 5}}, ""},
      // A name field in the Chinese code page, its Unicode Path field in UTF-8.
      {"filename_utf8_cn.zip", "", {{"七个房间.txt", 47893}}, ""},
      {"sfx_prefixed.zip", "", {{"sfx_prefixed/", -1}, {"sfx_prefixed/file0", 0}, {"sfx_prefixed/build.sh", 23}}, ""},
      {"length_at_end.zip", "", {{"hello.txt", 6}}, ""},
      {"zip64_stream_a.zip", "", {{"-", 6}}, ""},
      // The directory is found through the ZIP64 end records; the plain end record is all 0xFF.
      {"invalid_eocd_valid_zip64.zip", "", {{"invalid_eocd_valid_zip64/", -1}, {"invalid_eocd_valid_zip64/test1.txt", 0}, {"invalid_eocd_valid_zip64/test2.txt", 0}}, ""},
      // A first entry in bzip2 and another in AES: refused alone, not the whole archive.
      {"unsupported_bzip2.zipx", "", {}, "[未対応の圧縮形式]->vimrc\r\n"},
      {"junk_between_entries.zip", "", {{"junk_between_entries/", -1}, {"junk_between_entries/file1", 0}, {"junk_between_entries/file2", 6}}, ""},
      {"data_descriptor_dir.zip", "", {{"soapui-4.0.0/", -1}, {"soapui-4.0.0/soapui-settings.xml", 1030}}, ""},
      {"bad_crc_file2.zip", "", {{"bad_crc_file2/", -1}, {"bad_crc_file2/dir/", -1}, {"bad_crc_file2/file1", 18}, {"bad_crc_file2/file2", 18}}, "[CRCｴﾗｰ]->file2\r\n"},
      // Links are never made, nor written as the small files they are stored as.
      {"symlink_dotdot.zip", "", {{"symlink_dotdot/", -1}, {"symlink_dotdot/safe.txt", 3}}, "[ﾘﾝｸ未作成]->dotdot\r\n[ﾘﾝｸ未作成]->traildot\r\n"},
      {"symlink.zip", "", {{"symlink/", -1}, {"symlink/file", 5}}, "[ﾘﾝｸ未作成]->symlink\r\n"},
      // Made by OpenJDK's jar tool: a deflated folder entry, sizes after the data.
      {"openjdk.jar", "", {{"openjdk/", -1}, {"openjdk/META-INF/", -1}, {"openjdk/META-INF/MANIFEST.MF", 55}, {"openjdk/com/", -1}, {"openjdk/com/ex/", -1}, {"openjdk/com/ex/A.class", 10}}, ""},
      {"size_exceeds_declared_deflate.zip", "", {{"size_exceeds_declared_deflate/", -1}, {"size_exceeds_declared_deflate/second", 11}}, "[書庫破損]->first\r\n"},
      {"size_exceeds_declared_stored.zip", "", {{"size_exceeds_declared_stored/", -1}, {"size_exceeds_declared_stored/second", 11}}, "[書庫破損]->first\r\n"},
  };
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.file);
    bftest::TempDir dir;
    bftest::Script script;
    if (*c.password) {
      const std::string password = c.password;
      script.OnDialog(bftest::Target::Dialog(IDD_PASSWORD), [password](HWND d) {
        bftest::SetText(d, IDC_PASSWORD, password.c_str());
        bftest::Click(d, IDOK);
      });
    }
    fs::create_directories(dir.PosixPath("out"));
    const std::string log = readertest::ExtractAllInto<CUnZip>(bftest::FixturePath("zip"), c.file, dir.PosixPath("out"));
    EXPECT_EQ(Tree(dir.PosixPath("out")), c.tree);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(Tree(dir.Posix()).size(), c.tree.size() + 1) << "nothing beside the output folder";
  }
}

}  // namespace
