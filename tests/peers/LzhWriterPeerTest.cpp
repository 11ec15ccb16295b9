// Archives made by our LZH writer, at each header level, pass the tests of lhasa
// and 7-Zip, and each of them extracts the same names and bytes we put in: empty
// files and folders, long and Japanese names, files that do not compress.
//
// (jLHA reads them too, but writes every name it cannot show in the locale's
// character set as '?', so it cannot tell our names.)
#include <gtest/gtest.h>

#include <afxwin.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../codecs/LhaEncoderTestSupport.h"
#include "../compress/LzhTestSupport.h"
#include "../compress/WriterTestFixture.h"
#include "AppSettings.h"
#include "ArchiveJob.h"
#include "TestSupport.h"
#include "lzh/LzhCompress.h"

namespace {

namespace fs = std::filesystem;

using bftest::NeedTool;
using bftest::RunTool;

// Every file and folder below a folder, its name read as the program reads names
// (UTF-8 when it is, else code page 932): the tools write a name's bytes as the
// archive holds them. A folder ends with '/'.
std::map<std::string, std::string> TreeOf(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = bfwin::NameFromArchive(fs::relative(e.path(), root).generic_string(), false);
    if (e.is_directory())
      tree[rel + "/"] = "";
    else
      tree[rel] = bftest::ReadFileBytes(e.path().string());
  }
  return tree;
}

struct Peer {
  const char* name;
  const char* tool;
  // The commands, with ARCHIVE and OUT replaced.
  const char* test;
  const char* extract;
};

const Peer kPeers[] = {
    {"lhasa", "lhasa", "lhasa tq ARCHIVE", "lhasa xqw=OUT ARCHIVE"},
    {"7zz", "7zz", "7zz t ARCHIVE", "7zz x -y -oOUT ARCHIVE"},
};

// Names of `tree` that `expected` lacks or holds other bytes under, and names of
// `expected` that `tree` lacks: empty when the two are the same.
std::vector<std::string> Differences(const std::map<std::string, std::string>& tree,
                                     const std::map<std::string, std::string>& expected) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : tree) {
    const auto it = expected.find(name);
    if (it == expected.end())
      names.push_back("extra " + name);
    else if (it->second != bytes)
      names.push_back("other bytes " + name);
  }
  for (const auto& [name, bytes] : expected)
    if (!tree.count(name)) names.push_back("missing " + name);
  return names;
}

std::string Fill(std::string command, const std::string& archive, const std::string& out) {
  for (auto [key, value] : {std::pair<std::string, std::string>{"ARCHIVE", "'" + archive + "'"}, {"OUT", "'" + out + "'"}})
    for (size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, key.size(), value);
  return command;
}

class LzhWriterPeerTest : public writertest::WriterTest {
protected:
  void SetUp() override {
    WriterTest::SetUp();
    m_settings.m_nLzhLevel = 2;
    m_settings.m_bCompressNonCompress = TRUE;
    m_settings.m_bFolderCompressNonCompress = TRUE;
    m_settings.m_bItemCompressNonCompress = TRUE;
    m_settings.m_strNonCompressList = "*.jpg/*.lzh/";

    // Text that compresses, noise stored by the non-compress list and noise that
    // lh5 makes larger, empty files and folders, a long name, names in code page
    // 932 and one it cannot hold.
    Source("docs/readme.txt", lh5test::Text(70000));
    Source("docs/日本語の名前.txt", lh5test::Text(1234));
    Source("docs/ﾊﾝｶｸ/かな.csv", lh5test::Text(300));
    Source("docs/empty.txt", "");
    Source("media/photo.jpg", lh5test::RandomBytes(50000, 11));
    Source("media/blob.bin", lh5test::RandomBytes(20001, 13));
    Source("long/" + std::string(200, 'L') + ".txt", lh5test::Text(999));
    Source("한글/파일.txt", lh5test::Text(777));
    Source("top.txt", "top");
    fs::create_directories(m_dir.PosixPath("src/空のフォルダ"));
    m_names = {"docs/readme.txt", "docs/日本語の名前.txt", "docs/ﾊﾝｶｸ/かな.csv", "docs/empty.txt", "media/photo.jpg",
               "media/blob.bin", ("long/" + std::string(200, 'L') + ".txt").c_str(), "한글/파일.txt", "top.txt",
               "空のフォルダ/"};
  }

  bftest::WriterCall<CLzhCompress> Writer() { return Flags(m_writer); }

  // Each peer tests the archive and extracts exactly the expected tree.
  void CheckWithPeers(const std::string& archive, const std::map<std::string, std::string>& expected) {
    for (const Peer& peer : kPeers) {
      SCOPED_TRACE(std::string(peer.name) + " on " + fs::path(archive).filename().string());
      const auto have = NeedTool(peer.tool);
      EXPECT_TRUE(have);
      if (!have) continue;
      std::string output;
      EXPECT_EQ(RunTool(Fill(peer.test, archive, ""), &output), 0) << output;
      const std::string out = m_dir.PosixPath("x/" + std::string(peer.name) + "/" + fs::path(archive).stem().string());
      fs::create_directories(out);
      ASSERT_EQ(RunTool(Fill(peer.extract, archive, out), &output), 0) << output;
      EXPECT_EQ(Differences(TreeOf(out), expected), std::vector<std::string>{});
    }
  }

  // What the source tree looks like below a folder of the archive.
  std::map<std::string, std::string> SourceTree(const std::string& under = "", const std::string& prefix = "") {
    return writertest::Subtree(TreeOf(m_dir.PosixPath("src")), under, prefix);
  }

  CLzhCompress m_writer;
  std::vector<CString> m_names;
};

TEST_F(LzhWriterPeerTest, OneArchiveOfAFolderTreeAtEachHeaderLevelExtractsToTheSameTree) {
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    m_settings.m_nLzhHeader = static_cast<short>(level);
    const std::string base = "tree" + std::to_string(level);
    m_settings.output.strName = base.c_str();
    Writer().CompressAll(&m_settings, m_names.data(), static_cast<int>(m_names.size()), 2);
    const lzhwtest::Archive archive = lzhwtest::Read(m_dir.PosixPath("out/" + base + ".lzh"));
    ASSERT_TRUE(archive.ok);
    for (const auto& e : archive.entries) {
      if (e.name.find("blob.bin") != std::string::npos) { EXPECT_GT(e.packedSize, e.size) << "lh5 could not shrink it"; }
      if (e.name.find("photo.jpg") != std::string::npos) { EXPECT_EQ(e.method, "-lh0-"); }
    }
    std::map<std::string, std::string> expected = SourceTree("", base + "/");
    expected[base + "/"] = "";
    CheckWithPeers(m_dir.PosixPath("out/" + base + ".lzh"), expected);
  }
}

TEST_F(LzhWriterPeerTest, Level0ArchiveExtractsToTheSameTree) {
  // Level 0 holds a path of 233 bytes at most: the long name stays out.
  m_names.erase(m_names.begin() + 6);
  fs::remove_all(m_dir.PosixPath("src/long"));
  m_settings.m_nLzhHeader = 0;
  m_settings.output.strName = "level0";
  Writer().CompressAll(&m_settings, m_names.data(), static_cast<int>(m_names.size()), 3);
  ASSERT_TRUE(lzhwtest::Read(m_dir.PosixPath("out/level0.lzh")).ok);
  CheckWithPeers(m_dir.PosixPath("out/level0.lzh"), SourceTree());
}

TEST_F(LzhWriterPeerTest, StoredOnlyArchiveExtractsToTheSameTree) {
  m_settings.m_nLzhLevel = 1;
  m_settings.m_nLzhHeader = 2;
  m_settings.output.strName = "stored";
  Writer().CompressAll(&m_settings, m_names.data(), static_cast<int>(m_names.size()), 3);
  CheckWithPeers(m_dir.PosixPath("out/stored.lzh"), SourceTree());
}

TEST_F(LzhWriterPeerTest, OneArchivePerFolderHoldsThatFolder) {
  m_settings.m_nLzhHeader = 1;
  Writer().CompressEachFolder(&m_settings, m_names.data(), static_cast<int>(m_names.size()));
  for (const char* folder : {"docs", "media", "한글", "空のフォルダ"})
    CheckWithPeers(m_dir.PosixPath("out/" + std::string(folder) + ".lzh"), SourceTree(std::string(folder) + "/"));
}

// libarchive (bsdtar, and the desktop archive managers on it) converts the names
// from the code page the archive names (932, or 65001 for a name code page 932
// cannot hold), and without one stops at the first name that is not ASCII; lhasa
// and 7zz write each name's bytes as they stand. (unar passes over the header and
// guesses one encoding for the whole archive, wrongly for short names.)
TEST_F(LzhWriterPeerTest, PeersListJapaneseKoreanAccentedAndEmojiNamesAtLevelsOneAndTwo) {
  ASSERT_TRUE(NeedTool("bsdtar")) << "package libarchive-tools";
  Source("mixed/café.txt", "accented");
  Source("mixed/😀.txt", "emoji");
  Source("mixed/한국어.txt", "korean");
  std::vector<CString> names = {"docs/日本語の名前.txt", "docs/ﾊﾝｶｸ/かな.csv", "mixed/café.txt", "mixed/😀.txt",
                                "mixed/한국어.txt", "top.txt", "空のフォルダ/"};
  const std::string expected =
      "docs/\ndocs/日本語の名前.txt\ndocs/ﾊﾝｶｸ/\ndocs/ﾊﾝｶｸ/かな.csv\nmixed/\nmixed/café.txt\nmixed/😀.txt\n"
      "mixed/한국어.txt\ntop.txt\n空のフォルダ/\n";
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    m_settings.m_nLzhHeader = static_cast<short>(level);
    const std::string base = "names" + std::to_string(level);
    m_settings.output.strName = base.c_str();
    Writer().CompressAll(&m_settings, names.data(), static_cast<int>(names.size()), 3);
    const std::string archive = m_dir.PosixPath("out/" + base + ".lzh");
    std::string output;
    EXPECT_EQ(RunTool("LC_ALL=C.UTF-8 bsdtar -tf '" + archive + "'", &output), 0) << output;
    EXPECT_EQ(output, expected);
    const auto source = SourceTree();
    std::map<std::string, std::string> tree = {{"docs/", ""}, {"docs/ﾊﾝｶｸ/", ""}, {"mixed/", ""}};
    for (const CString& name : names) tree[static_cast<LPCTSTR>(name)] = source.at(static_cast<LPCTSTR>(name));
    CheckWithPeers(archive, tree);
  }
}

// A file too short for -lh5- to shrink goes in stored, as LHA writes it: libarchive
// refuses the -lh5- block of a single repeated byte ("Bad lzh data").
TEST_F(LzhWriterPeerTest, FilesTooShortToShrinkGoInStoredAndBsdtarReadsThem) {
  ASSERT_TRUE(NeedTool("bsdtar"));
  const struct {
    const char* name;
    const char* bytes;
    const char* method;
  } cases[] = {{"one", "x", "-lh0-"}, {"two", "xx", "-lh0-"}, {"three", "aaa", "-lh0-"},
               {"seven", "abcdefg", "-lh0-"}, {"eight", "aaaaaaaa", "-lh5-"}};
  std::vector<CString> names;
  for (const auto& c : cases) {
    bftest::WriteFileBytes(m_dir.PosixPath(std::string("src/short/") + c.name), c.bytes);
    names.emplace_back((std::string("short/") + c.name).c_str());
  }
  m_settings.output.strName = "short";
  Writer().CompressAll(&m_settings, names.data(), static_cast<int>(names.size()), 3);
  const std::string archive = m_dir.PosixPath("out/short.lzh");
  const lzhwtest::Archive read = lzhwtest::Read(archive);
  ASSERT_TRUE(read.ok);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const lzhwtest::Entry* e = writertest::Find(read, std::string("short/") + c.name);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->method, c.method);
    std::string output;
    EXPECT_EQ(RunTool("bsdtar -xOf '" + archive + "' short/" + c.name, &output), 0) << output;
    EXPECT_EQ(output, c.bytes);
  }
}

TEST_F(LzhWriterPeerTest, PeersNoticeACorruptedArchiveOfOurs) {
  // Shows that the checks above can fail: one flipped byte of lh5 data.
  std::vector<CString> one = {"docs/readme.txt"};
  m_settings.m_nLzhHeader = 2;
  m_settings.output.strName = "bad";
  Writer().CompressAll(&m_settings, one.data(), 1, 3);
  const std::string path = m_dir.PosixPath("out/bad.lzh");
  std::string bytes = bftest::ReadFileBytes(path);
  bytes[bytes.size() / 2] ^= 0x55;
  bftest::WriteFileBytes(path, bytes);
  std::string output;
  ASSERT_TRUE(NeedTool("lhasa"));
  ASSERT_TRUE(NeedTool("7zz"));
  EXPECT_NE(RunTool("lhasa tq '" + path + "'", &output), 0);
  EXPECT_NE(RunTool("7zz t '" + path + "'", &output), 0);
}

}  // namespace
