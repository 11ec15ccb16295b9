// The names of archives our ZIP and TAR writers make, as unzip, zipinfo, 7-Zip,
// bsdtar and GNU tar show them in a UTF-8 locale without being told any code page:
// Japanese names kept in code page 932 for Windows, names that page cannot hold,
// and plain ASCII. And our ZIP reader's names for an archive whose names another
// program gave in Info-ZIP's Unicode Path field, beside what unzip and 7-Zip show.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "../compress/WriterTestFixture.h"
#include "../compress/ZipTestSupport.h"
#include "TestSupport.h"
#include "tar/TarCompress.h"
#include "zip/UnZip.h"
#include "zip/ZipCompress.h"

namespace {

using bftest::Quote;

// The lines a tool prints, run in a UTF-8 locale; a test failure when it fails.
std::vector<std::string> Lines(const std::string& command) {
  std::string output;
  EXPECT_EQ(bftest::RunTool("LC_ALL=C.UTF-8 " + command, &output), 0) << command << "\n" << output;
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The values of the lines "<key><value>", in order.
std::vector<std::string> Values(const std::vector<std::string>& lines, const std::string& key) {
  std::vector<std::string> values;
  for (const std::string& line : lines)
    if (line.compare(0, key.size(), key) == 0) values.push_back(line.substr(key.size()));
  return values;
}

// 7-Zip's technical listing names the archive itself first, and folders without
// their '/'.
std::vector<std::string> WithoutFolderSlash(std::vector<std::string> names) {
  for (std::string& name : names)
    if (!name.empty() && name.back() == '/') name.pop_back();
  return names;
}

std::vector<std::string> SevenZipEntries(const std::string& archive, const std::string& key) {
  const std::vector<std::string> lines = Lines("7zz l -slt " + Quote(archive));
  std::vector<std::string> entries;
  bool bPastArchive = false;
  for (const std::string& line : lines) {
    if (line.rfind("----------", 0) == 0) bPastArchive = true;
    if (bPastArchive && line.compare(0, key.size(), key) == 0) entries.push_back(line.substr(key.size()));
  }
  return entries;
}

// 50 characters of two bytes in code page 932: past the TAR header's name field.
std::string LongJapaneseName() {
  std::string name;
  for (int i = 0; i < 50; ++i) name += "名";
  return name + ".txt";
}

class ArchiveNamePeerTest : public writertest::WriterTest {
protected:
  static void Require(std::initializer_list<const char*> tools) {
    for (const char* tool : tools) ASSERT_TRUE(bftest::NeedTool(tool));
  }

  // An archive of the names, made by the writer into out/ from files of those names.
  template <class TWriter>
  std::string Write(TWriter& writer, const std::vector<std::string>& names, const char* extension) {
    std::vector<CString> sources;
    for (const std::string& name : names) {
      Source(name, "bytes of " + name);
      sources.push_back(name.c_str());
    }
    m_settings.output.strName = "names";
    Flags(writer).CompressAll(&m_settings, sources.data(), static_cast<int>(sources.size()), 1);
    return OutPath(std::string("names") + extension);
  }

  // Japanese names code page 932 holds, names it does not (Korean, an emoji), ASCII.
  const std::vector<std::string> m_names = {"ascii.txt", "日本語/表.txt", "日本語/ﾊﾝｶｸ.txt", "한.txt", "😀.txt"};
  // The entries the writers make of them, in order.
  const std::vector<std::string> m_entries = {"ascii.txt",    "日本語/", "日本語/表.txt", "日本語/ﾊﾝｶｸ.txt",
                                              "한.txt", "😀.txt"};
};

TEST_F(ArchiveNamePeerTest, ZipNamesShowRightInUnzip7zzAndBsdtar) {
  Require({"unzip", "7zz", "bsdtar"});
  CZipCompress writer;
  const std::string archive = Write(writer, m_names, ".zip");
  EXPECT_EQ(Lines("unzip -Z1 " + Quote(archive)), m_entries);
  EXPECT_EQ(SevenZipEntries(archive, "Path = "), WithoutFolderSlash(m_entries));
  EXPECT_EQ(Lines("bsdtar -tf " + Quote(archive)), m_entries);
}

TEST_F(ArchiveNamePeerTest, ZipinfoAnd7zzReadEachEntrysHostAsMeant) {
  Require({"zipinfo", "7zz"});
  CZipCompress writer;
  const std::string archive = Write(writer, m_names, ".zip");
  // MS-DOS for code page 932 names, as on Windows; NTFS for those in UTF-8.
  const char* const fat = "MS-DOS, OS/2 or NT FAT";
  EXPECT_EQ(Values(Lines("zipinfo -v " + Quote(archive)), "  file system or operating system of origin:      "),
            (std::vector<std::string>{fat, fat, fat, fat, "NTFS", "NTFS"}));
  EXPECT_EQ(SevenZipEntries(archive, "Host OS = "),
            (std::vector<std::string>{"FAT", "FAT", "FAT", "FAT", "NTFS", "NTFS"}));
}

TEST_F(ArchiveNamePeerTest, EncryptedZipLeavesItsFolderEntriesPlain) {
  Require({"7zz", "unzip"});
  m_settings.m_bZipPassword = TRUE;
  ziptest::AnswerPassword(m_script, "pw");
  CZipCompress writer;
  const std::string archive = Write(writer, m_names, ".zip");
  EXPECT_EQ(SevenZipEntries(archive, "Encrypted = "), (std::vector<std::string>{"+", "-", "+", "+", "+", "+"}));
  std::string output;
  EXPECT_EQ(bftest::RunTool("unzip -tq -P pw " + Quote(archive), &output), 0) << output;
}

TEST_F(ArchiveNamePeerTest, TarNamesShowRightInGnuTarAndBsdtar) {
  Require({"tar", "bsdtar"});
  std::vector<std::string> names = m_names;
  names.push_back("日本語/" + LongJapaneseName());
  std::vector<std::string> entries = m_entries;
  entries.push_back(names.back());
  CTarCompress writer;
  const std::string archive = Write(writer, names, ".tar");
  EXPECT_EQ(Lines("tar tf " + Quote(archive)), entries);
  EXPECT_EQ(Lines("bsdtar -tf " + Quote(archive)), entries);
}

TEST_F(ArchiveNamePeerTest, OurZipReaderNamesUnicodePathEntriesAsUnzipAnd7zzDo) {
  Require({"unzip", "7zz"});
  // Its name field is in the Chinese code page, its Unicode Path field in UTF-8.
  const std::string archive = bftest::FixturePath("zip/filename_utf8_cn.zip");
  const std::vector<std::string> shown = Lines("unzip -Z1 " + Quote(archive));
  ASSERT_EQ(shown, std::vector<std::string>{"七个房间.txt"});
  EXPECT_EQ(SevenZipEntries(archive, "Path = "), shown);
  CUnZip reader;
  ZipListing listing;
  ASSERT_TRUE(reader.ListArchive(bftest::WinPathOf(archive).c_str(), listing));
  std::vector<std::string> ours;
  for (const ZipListing::Entry& entry : listing.entries) ours.push_back(std::string(entry.strName).substr(1));
  EXPECT_EQ(ours, shown);
}

}  // namespace
