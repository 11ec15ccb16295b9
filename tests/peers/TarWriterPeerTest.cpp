// Archives and compressed files made by our TAR, TGZ, TBZ, GZ and BZ2 writers
// pass the tests of GNU tar, gzip and bzip2, and GNU tar and bsdtar extract the
// same names and bytes we put in: long names, Japanese names, empty folders and
// empty files.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "../compress/TarTestSupport.h"
#include "../compress/WriterTestFixture.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "tar/BZip2Compress.h"
#include "tar/GzipCompress.h"
#include "tar/TarCompress.h"

namespace {

namespace fs = std::filesystem;

using bftest::NeedTool;
using bftest::RunTool;
using bftest::FileTree;

using bftest::Quote;
using tartest::Noise;
using tartest::Text;

struct Extractor {
  const char* tool;
  const char* command;  // ARCHIVE and OUT replaced; names from the pax records in UTF-8
};

const Extractor kExtractors[] = {
    {"tar", "LC_ALL=C.UTF-8 tar -xf ARCHIVE -C OUT"},
    {"bsdtar", "LC_ALL=C.UTF-8 bsdtar -xf ARCHIVE -C OUT"},
};

// Replaces each ARCHIVE, then each OUT, with the quoted path. For example, "tar -xf ARCHIVE -C
// OUT" becomes "tar -xf" followed by the quoted archive path, then "-C" and the quoted out path.
std::string Fill(std::string command, const std::string& archive, const std::string& out) {
  for (auto [key, value] : {std::pair<std::string, std::string>{"ARCHIVE", Quote(archive)}, {"OUT", Quote(out)}}) {
    // The search restarts from the beginning after each replacement, so every occurrence of the
    // key is replaced, not only the first.
    for (size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, key.size(), value);
  }
  return command;
}

class TarWriterPeerTest : public writertest::WriterTest {
protected:
  // Every test in the suite starts from the same source tree under src/ and the same gzip level
  // and bzip2 block size, though single tests may change them.
  void SetUp() override {
    WriterTest::SetUp();
    m_settings.m_nGZipLevel = 9;
    m_settings.m_nBZip2Block = 9;
    m_settings.m_bCompressNonCompress = FALSE;

    // Text, noise, an exact block, empty files and folders, Japanese names in
    // code page 932, one it cannot hold, and names past every length a
    // header's name field takes.
    const std::string deep = "long/" + std::string(120, 'd') + "/" + std::string(90, 'e') + "/";
    Source("docs/readme.txt", Text(70000, 3));
    Source("docs/日本語の名前.txt", Text(1234, 5));
    Source("docs/ﾊﾝｶｸ/表.csv", Text(300, 7));
    Source("docs/empty.txt", "");
    Source("media/blob.bin", Noise(20001, 13));
    Source("media/block.bin", Noise(512, 17));
    Source("한글/파일.txt", Text(999, 17));
    // The path is 217 bytes of folders ("long/", 120 'd', "/", 90 'e', "/") plus the 154-byte file
    // name. That makes 371 bytes, longer than any one name field of a header.
    Source(deep + std::string(150, 'f') + ".txt", Text(4321, 23));
    Source(deep + "長い名前の日本語のファイル" + std::string(60, 'x') + ".txt", Text(77, 29));
    Source("top.txt", Text(10, 19));
    // Source writes only files, so the two empty folders are made directly. One is nested deep
    // enough to need a long name of its own.
    fs::create_directories(m_dir.PosixPath("src/空のフォルダ"));
    fs::create_directories(m_dir.PosixPath("src/" + deep + "空"));
    // FileTree marks folders with a trailing '/'. m_names keeps every file but only the empty
    // folders, since a folder with files is reached through those files.
    for (const auto& [name, bytes] : FileTree(m_dir.PosixPath("src"))) {
      if (name.back() != '/' || fs::is_empty(m_dir.PosixPath("src/" + name)))
        m_names.emplace_back(name.c_str());
    }
  }

  // Gives the path under out/ where the tests look for the writers' archives.
  std::string Out(const std::string& name) { return m_dir.PosixPath("out/" + name); }

  // The stream's own test, GNU tar's listing, and each extractor gives exactly
  // the expected tree.
  void CheckWithPeers(const std::string& archive, const std::map<std::string, std::string>& expected) {
    std::string output;
    // An ASSERT here returns only from this helper, and the calling test then goes on to its next
    // archive.
    for (const char* tool : {"gzip", "bzip2", "tar", "bsdtar"}) ASSERT_TRUE(NeedTool(tool));
    // Only a name ending in ".gz" or ".bz2" gets the stream's own integrity test. A plain ".tar"
    // gets just the listing and the extractions.
    if (archive.size() > 3 && archive.compare(archive.size() - 3, 3, ".gz") == 0) {
      EXPECT_EQ(RunTool("gzip -t " + Quote(archive), &output), 0) << output;
    }
    if (archive.size() > 4 && archive.compare(archive.size() - 4, 4, ".bz2") == 0) {
      EXPECT_EQ(RunTool("bzip2 -t " + Quote(archive), &output), 0) << output;
    }
    // GNU tar puts "tar:" before its diagnostics, so finding that text in the listing counts as a
    // warning even when the exit status is 0.
    EXPECT_EQ(RunTool("LC_ALL=C tar -tf " + Quote(archive), &output), 0) << output;
    EXPECT_EQ(output.find("tar:"), std::string::npos) << "no warning: " << output;
    for (const Extractor& peer : kExtractors) {
      SCOPED_TRACE(std::string(peer.tool) + " on " + fs::path(archive).filename().string());
      // Each tool and archive gets a separate folder, so FileTree sees only what that one
      // extraction wrote.
      const std::string out = m_dir.PosixPath("x/" + std::string(peer.tool) + "/" + fs::path(archive).filename().string());
      fs::create_directories(out);
      ASSERT_EQ(RunTool(Fill(peer.command, archive, out), &output), 0) << output;
      EXPECT_EQ(output, "") << "no warning";
      // The expected map holds empty folders as "name/" entries, so a folder missing from the
      // extraction fails the comparison.
      EXPECT_EQ(FileTree(out), expected);
    }
  }

  // Uses "under" to pick part of the source tree and "prefix" to go before each name, in the way
  // the tests below call it.
  std::map<std::string, std::string> SourceTree(const std::string& under = "", const std::string& prefix = "") {
    return writertest::Subtree(FileTree(m_dir.PosixPath("src")), under, prefix);
  }

  // Holds the names relative to src/, in FileTree's sorted order: every file and only the empty
  // folders.
  std::vector<CString> m_names;
};

TEST_F(TarWriterPeerTest, EachKindOfArchiveExtractsToTheSameTree) {
  const int n = static_cast<int>(m_names.size());
  // All three writers share the name "tree", and only their extensions tell the outputs apart.
  m_settings.output.strName = "tree";
  CTarCompress tar;
  Flags(tar).CompressAll(&m_settings, m_names.data(), n, 3);
  CTgzCompress tgz;
  Flags(tgz).CompressAll(&m_settings, m_names.data(), n, 3);
  CTbzCompress tbz;
  Flags(tbz).CompressAll(&m_settings, m_names.data(), n, 3);
  // No writer may show a message box during these runs.
  EXPECT_TRUE(m_script.MessageBoxes().empty());
  for (const char* name : {"tree.tar", "tree.tar.gz", "tree.tar.bz2"}) CheckWithPeers(Out(name), SourceTree());
}

TEST_F(TarWriterPeerTest, FolderArchiveExtractsIntoItsOwnFolder) {
  m_settings.output.strName = "フォルダ";
  // gzip level 0 stores the data without compressing it.
  m_settings.m_nGZipLevel = 0;
  CTgzCompress tgz;
  Flags(tgz).CompressAll(&m_settings, m_names.data(), static_cast<int>(m_names.size()), 2);
  // Every name is expected under the top folder "フォルダ/", and the folder itself is expected as an
  // entry of its own.
  std::map<std::string, std::string> expected = SourceTree("", "フォルダ/");
  expected["フォルダ/"] = "";
  CheckWithPeers(Out("フォルダ.tar.gz"), expected);
}

TEST_F(TarWriterPeerTest, OneArchivePerFolderHoldsThatFolder) {
  CTbzCompress tbz;
  // top.txt lies in no folder, so it has no archive to check. An archive of the empty folder
  // "空のフォルダ" must still extract to that folder alone.
  Flags(tbz).CompressEachFolder(&m_settings, m_names.data(), static_cast<int>(m_names.size()));
  for (const char* folder : {"docs", "long", "한글", "空のフォルダ"})
    CheckWithPeers(Out(std::string(folder) + ".tar.bz2"), SourceTree(std::string(folder) + "/"));
}

TEST_F(TarWriterPeerTest, JapaneseNamesComeOutAsThemselvesWhenBsdtarIsToldTheCodePage) {
  ASSERT_TRUE(NeedTool("bsdtar"));
  std::vector<CString> names;
  // Hangul names are left out because code page 932 cannot hold them.
  for (const CString& name : m_names)
    if (name.Find("한") < 0) names.push_back(name);
  m_settings.output.strName = "jp";
  CTarCompress tar;
  Flags(tar).CompressAll(&m_settings, names.data(), static_cast<int>(names.size()), 3);
  const std::string out = m_dir.PosixPath("x/jp");
  fs::create_directories(out);
  std::string output;
  // hdrcharset=CP932 makes bsdtar decode the header names as code page 932 instead of the pax
  // UTF-8 names.
  ASSERT_EQ(RunTool("LC_ALL=C.UTF-8 bsdtar --options hdrcharset=CP932 -xf " + Quote(Out("jp.tar")) + " -C " +
                        Quote(out),
                    &output),
            0)
      << output;
  std::map<std::string, std::string> expected = SourceTree();
  // erase returns the element after the one removed, so the loop advances by itself only when
  // nothing is erased.
  for (auto it = expected.begin(); it != expected.end();) it = it->first.find("한") != std::string::npos ? expected.erase(it) : std::next(it);
  EXPECT_EQ(FileTree(out), expected);
}

TEST_F(TarWriterPeerTest, CompressedFilesDecompressToTheirSources) {
  // docs/empty.txt checks that a stream of no input still decompresses to zero bytes.
  std::vector<CString> files = {"docs/readme.txt", "docs/日本語の名前.txt", "docs/empty.txt", "media/blob.bin"};
  CGzipCompress gz;
  Flags(gz).CompressEachFile(&m_settings, files.data(), static_cast<int>(files.size()));
  CBZip2Compress bz;
  Flags(bz).CompressEachFile(&m_settings, files.data(), static_cast<int>(files.size()));
  EXPECT_TRUE(m_script.MessageBoxes().empty());
  ASSERT_TRUE(NeedTool("gzip"));
  ASSERT_TRUE(NeedTool("bzip2"));
  for (const CString& file : files) {
    // Each output is named after the source's file name plus ".gz" or ".bz2", directly under out/.
    const std::string name = fs::path(std::string(file)).filename().string();
    const std::string source = bftest::ReadFileBytes(m_dir.PosixPath("src/" + std::string(file)));
    std::string output;
    {
      SCOPED_TRACE(name + ".gz");
      EXPECT_EQ(RunTool("gzip -t " + Quote(Out(name + ".gz")), &output), 0) << output;
      EXPECT_EQ(RunTool("gzip -dc " + Quote(Out(name + ".gz")), &output), 0);
      EXPECT_EQ(output, source);
    }
    {
      SCOPED_TRACE(name + ".bz2");
      EXPECT_EQ(RunTool("bzip2 -t " + Quote(Out(name + ".bz2")), &output), 0) << output;
      EXPECT_EQ(RunTool("bzip2 -dc " + Quote(Out(name + ".bz2")), &output), 0);
      EXPECT_EQ(output, source);
    }
  }
}

TEST_F(TarWriterPeerTest, PeersNoticeACorruptedArchiveOfOurs) {
  // Shows that the checks above can fail: one flipped byte in each stream.
  std::vector<CString> one = {"docs/readme.txt"};
  m_settings.output.strName = "bad";
  CTgzCompress tgz;
  Flags(tgz).CompressAll(&m_settings, one.data(), 1, 3);
  CTbzCompress tbz;
  Flags(tbz).CompressAll(&m_settings, one.data(), 1, 3);
  for (const char* name : {"bad.tar.gz", "bad.tar.bz2"}) {
    const std::string path = Out(name);
    std::string bytes = bftest::ReadFileBytes(path);
    // XORing the middle byte with 0x55 always changes it. For example, a 1000-byte stream has byte
    // 500 altered.
    bytes[bytes.size() / 2] ^= 0x55;
    bftest::WriteFileBytes(path, bytes);
  }
  std::string output;
  ASSERT_TRUE(NeedTool("gzip"));
  ASSERT_TRUE(NeedTool("bzip2"));
  // A nonzero exit from the stream test shows that the checks used above do reject damaged data.
  EXPECT_NE(RunTool("gzip -t " + Quote(Out("bad.tar.gz")), &output), 0);
  EXPECT_NE(RunTool("bzip2 -t " + Quote(Out("bad.tar.bz2")), &output), 0);
}

}  // namespace
