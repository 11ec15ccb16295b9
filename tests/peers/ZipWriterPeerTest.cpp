// Archives made by our ZIP writer pass the tests of unzip, 7-Zip and bsdtar, and
// each of them extracts the same names and bytes we put in: one archive of a
// folder tree, one per file, one per folder, and encrypted ones.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../compress/WriterTestFixture.h"
#include "../compress/ZipTestSupport.h"
#include "ArchiveJob.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

using bftest::NeedTool;
using bftest::RunTool;
using bftest::FileTree;

int RunQuietly(const std::string& command) {
  std::string output;
  return RunTool(command, &output);
}

std::string Text(size_t n, unsigned seed) {
  std::string s;
  while (s.size() < n) s += "line " + std::to_string(s.size() * seed % 9973) + " of the peer corpus\n";
  s.resize(n);
  return s;
}

using writertest::Noise;

struct Peer {
  const char* name;
  const char* tool;
  // The commands, with ARCHIVE, OUT and PASSWORD replaced.
  const char* test;
  const char* extract;
  // The tool writes a name that is not flagged UTF-8 as its bytes, whatever the
  // code page it is told (7-Zip on Linux).
  bool rawNames;
};

// Names in code page 932 are told to each tool; a flagged UTF-8 name is taken
// as such whatever they are told.
const Peer kPeers[] = {
    {"unzip", "unzip", "unzip -O CP932 -tq PASSWORD ARCHIVE", "unzip -O CP932 -q PASSWORD ARCHIVE -d OUT", false},
    {"7zz", "7zz", "7zz t -mcp=932 PASSWORD ARCHIVE", "7zz x -mcp=932 -y PASSWORD -oOUT ARCHIVE", true},
    {"bsdtar", "bsdtar", "bsdtar --options hdrcharset=CP932 PASSWORD -tf ARCHIVE",
     "bsdtar --options hdrcharset=CP932 PASSWORD -xf ARCHIVE -C OUT", false},
};
// An unzip without Debian's -O switch maps names that are not flagged UTF-8
// through its own DOS code page, so of those only the bytes can be compared.
const Peer kPlainUnzip = {"unzip", "unzip", "unzip -tq PASSWORD ARCHIVE", "unzip -q PASSWORD ARCHIVE -d OUT", false};

// A tree whose names were written as the archive's bytes, read as the program
// reads names: UTF-8 when they are, else code page 932 ('/' is never a
// trail byte there).
std::map<std::string, std::string> DecodedNames(const std::map<std::string, std::string>& tree) {
  std::map<std::string, std::string> decoded;
  for (const auto& [path, bytes] : tree) decoded[bfwin::NameFromArchive(path, false)] = bytes;
  return decoded;
}

bool UnzipTakesCodePages() { return RunQuietly("unzip -O CP932 -Z1 /dev/null") != 10; }

// Whether unzip keeps a path's name without a code page: ASCII, or a name code
// page 932 cannot hold (written as flagged UTF-8).
bool KeptWithoutCodePage(const std::string& path) {
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    std::string cp932;
    bool ascii = true;
    for (unsigned char c : part) ascii = ascii && c < 0x80;
    if (!ascii && bfwin::Utf8ToCp932(part, &cp932)) return false;
    start = end + 1;
  }
  return true;
}

// The tree as far as a peer without code pages can show it: the names it keeps
// (those of `expected` that need no code page), and of every other entry
// whether it is a folder and its bytes.
std::multiset<std::pair<std::string, std::string>> WithoutCodePage(const std::map<std::string, std::string>& tree,
                                                                   const std::map<std::string, std::string>& expected) {
  std::multiset<std::pair<std::string, std::string>> kept;
  for (const auto& [path, bytes] : tree) {
    const bool folder = path.back() == '/';
    const bool named = expected.count(path) && KeptWithoutCodePage(path);
    kept.emplace(named ? path : folder ? "?/" : "?", bytes);
  }
  return kept;
}

std::string Fill(std::string command, const std::string& archive, const std::string& out, const std::string& password,
                 const Peer& peer) {
  std::string option;
  if (!password.empty()) {
    if (std::string(peer.tool) == "unzip") option = "-P " + password;
    if (std::string(peer.tool) == "7zz") option = "-p" + password;
    if (std::string(peer.tool) == "bsdtar") option = "--passphrase " + password;
  }
  for (auto [key, value] : {std::pair<std::string, std::string>{"ARCHIVE", "'" + archive + "'"},
                            {"OUT", "'" + out + "'"}, {"PASSWORD", option}}) {
    for (size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, key.size(), value);
  }
  return command;
}

class ZipWriterPeerTest : public writertest::WriterTest {
protected:
  void SetUp() override {
    WriterTest::SetUp();
    m_settings.m_nZipLevel = 9;
    m_settings.m_bCompressNonCompress = TRUE;
    m_settings.m_bFolderCompressNonCompress = TRUE;
    m_settings.m_strNonCompressList = "*.jpg/*.zip/";

    // Text that deflates, noise stored by the non-compress list, empty files
    // and folders, names in code page 932 and one it cannot hold.
    Source("docs/readme.txt", Text(70000, 3));
    Source("docs/日本語の名前.txt", Text(1234, 5));
    Source("docs/ﾊﾝｶｸ/表.csv", Text(300, 7));
    Source("docs/empty.txt", "");
    Source("media/photo.jpg", Noise(50000, 11));
    Source("media/blob.bin", Noise(20001, 13));
    Source("한글/파일.txt", Text(999, 17));
    Source("top.txt", Text(10, 19));
    fs::create_directories(m_dir.PosixPath("src/空のフォルダ"));
    m_names = {"docs/readme.txt", "docs/日本語の名前.txt", "docs/ﾊﾝｶｸ/表.csv", "docs/empty.txt", "media/photo.jpg",
               "media/blob.bin", "한글/파일.txt", "top.txt", "空のフォルダ/"};
  }

  bftest::WriterCall<CZipCompress> Writer() { return Flags(m_writer); }

  // Each peer tests the archive and extracts exactly the expected tree.
  void CheckWithPeers(const std::string& archive, const std::map<std::string, std::string>& expected,
                      const std::string& password = "") {
    for (const Peer& listed : kPeers) {
      SCOPED_TRACE(std::string(listed.name) + " on " + fs::path(archive).filename().string());
      const auto have = NeedTool(listed.tool);
      EXPECT_TRUE(have);
      if (!have) continue;
      const bool bPlainUnzip = std::string(listed.tool) == "unzip" && !UnzipTakesCodePages();
      const Peer& peer = bPlainUnzip ? kPlainUnzip : listed;
      std::string output;
      EXPECT_EQ(RunTool(Fill(peer.test, archive, "", password, peer), &output), 0) << output;
      const std::string out = m_dir.PosixPath("x/" + std::string(peer.name) + "/" + fs::path(archive).stem().string());
      fs::create_directories(out);
      ASSERT_EQ(RunTool(Fill(peer.extract, archive, out, password, peer), &output), 0) << output;
      if (bPlainUnzip)
        EXPECT_EQ(WithoutCodePage(FileTree(out), expected), WithoutCodePage(expected, expected));
      else if (peer.rawNames)
        EXPECT_EQ(DecodedNames(FileTree(out)), expected);
      else
        EXPECT_EQ(FileTree(out), expected);
    }
  }

  // What the source tree looks like below a folder of the archive.
  std::map<std::string, std::string> SourceTree(const std::string& under = "", const std::string& prefix = "") {
    return writertest::Subtree(FileTree(m_dir.PosixPath("src")), under, prefix);
  }

  CZipCompress m_writer;
  std::vector<CString> m_names;
};

TEST_F(ZipWriterPeerTest, OneArchiveOfAFolderTreeExtractsToTheSameTree) {
  m_settings.output.strName = "tree";
  Writer().CompressAll(&m_settings, m_names.data(), static_cast<int>(m_names.size()), 2);
  std::map<std::string, std::string> expected = SourceTree("", "tree/");
  expected["tree/"] = "";
  CheckWithPeers(m_dir.PosixPath("out/tree.zip"), expected);
}

TEST_F(ZipWriterPeerTest, StoredOnlyArchiveExtractsToTheSameTree) {
  m_settings.output.strName = "stored";
  m_settings.m_nZipLevel = 0;
  Writer().CompressAll(&m_settings, m_names.data(), static_cast<int>(m_names.size()), 3);
  CheckWithPeers(m_dir.PosixPath("out/stored.zip"), SourceTree());
}

TEST_F(ZipWriterPeerTest, OneArchivePerFileHoldsThatFile) {
  std::vector<CString> files = {"top.txt", "日本語.txt"};
  Source("日本語.txt", Text(5000, 23));
  m_settings.output.strName = "";
  m_settings.m_bCompressAutoFolder = TRUE;
  Writer().CompressEachFile(&m_settings, files.data(), static_cast<int>(files.size()));
  CheckWithPeers(m_dir.PosixPath("out/top.zip"), {{"top/", ""}, {"top/top.txt", Text(10, 19)}});
  CheckWithPeers(m_dir.PosixPath("out/日本語.zip"), {{"日本語/", ""}, {"日本語/日本語.txt", Text(5000, 23)}});
}

TEST_F(ZipWriterPeerTest, OneArchivePerFolderHoldsThatFolder) {
  Writer().CompressEachFolder(&m_settings, m_names.data(), static_cast<int>(m_names.size()));
  for (const char* folder : {"docs", "media", "한글", "空のフォルダ"}) {
    CheckWithPeers(m_dir.PosixPath("out/" + std::string(folder) + ".zip"), SourceTree(std::string(folder) + "/"));
  }
}

TEST_F(ZipWriterPeerTest, EncryptedArchiveExtractsWithThePassword) {
  m_settings.output.strName = "locked";
  m_settings.m_bZipPassword = TRUE;
  ziptest::AnswerPassword(m_script, "Tr0ub4dor");
  Writer().CompressAll(&m_settings, m_names.data(), static_cast<int>(m_names.size()), 3);
  CheckWithPeers(m_dir.PosixPath("out/locked.zip"), SourceTree(), "Tr0ub4dor");
  ASSERT_TRUE(NeedTool("unzip"));
  EXPECT_NE(RunQuietly("unzip -tq -P wrong '" + m_dir.PosixPath("out/locked.zip") + "'"), 0)
      << "a wrong password is refused";
}

TEST_F(ZipWriterPeerTest, PeersNoticeACorruptedArchiveOfOurs) {
  // Shows that the checks above can fail: one flipped byte of deflated data.
  std::vector<CString> one = {"docs/readme.txt"};
  m_settings.output.strName = "bad";
  Writer().CompressAll(&m_settings, one.data(), 1, 3);
  const std::string path = m_dir.PosixPath("out/bad.zip");
  std::string bytes = bftest::ReadFileBytes(path);
  bytes[bytes.size() / 2] ^= 0x55;
  bftest::WriteFileBytes(path, bytes);
  ASSERT_TRUE(NeedTool("unzip"));
  ASSERT_TRUE(NeedTool("7zz"));
  EXPECT_NE(RunQuietly("unzip -tq '" + path + "'"), 0);
  EXPECT_NE(RunQuietly("7zz t '" + path + "'"), 0);
}

}  // namespace
