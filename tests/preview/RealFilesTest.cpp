// The classifier on files the usual tools make (zip, gzip, bzip2, tar, 7-Zip,
// gcab) and on encoded texts and archives kept as fixtures.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "FileType.h"
#include "PreviewTestSupport.h"

namespace {

constexpr int kCount = 100 * 1024;

class RealFiles : public previewtest::ProbeTest {
protected:
  void SetUp() override {
    ProbeTest::SetUp();
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + " of some text to pack\n";
    bftest::WriteFileBytes(m_dir.PosixPath("in/text.txt"), text);
    bftest::WriteFileBytes(m_dir.PosixPath("in/small.txt"), "short\n");
  }
  // Runs a shell command in the temporary folder; false when it failed.
  bool Run(const std::string& command) {
    return std::system(("cd '" + m_dir.Posix() + "' && ( " + command + " ) >/dev/null 2>&1").c_str()) == 0;
  }
  std::string Win(const std::string& rel) { return bftest::WinPathOf(m_dir.PosixPath(rel)); }
  int Identify(const std::string& rel) { return CFileType().Identify(Win(rel).c_str(), kCount); }
  int Archive(const std::string& rel) { return CFileType().IdentifyArchive(Win(rel).c_str(), kCount); }
};

TEST_F(RealFiles, ArchivesMadeByTheUsualTools) {
  const struct {
    const char* tool;
    const char* command;
    const char* file;
    int code;
  } cases[] = {
      {"zip", "zip -q out.zip in/text.txt", "out.zip", FT_ZIP},
      {"zip", "zip -q -0 stored.zip in/small.txt", "stored.zip", FT_ZIP},
      {"gzip", "gzip -c in/text.txt > text.gz", "text.gz", FT_GZIP},
      {"gzip", "gzip -c in/small.txt > small.gz", "small.gz", FT_GZIP},
      {"bzip2", "bzip2 -c in/text.txt > text.bz2", "text.bz2", FT_BZIP2},
      {"tar", "tar cf out.tar in", "out.tar", FT_TAR},
      {"gzip", "tar czf out.tar.gz in", "out.tar.gz", FT_TGZ},
      {"gzip", "tar cf - in | gzip -c > two.tgz && gzip -c in/small.txt >> two.tgz", "two.tgz", FT_TGZ},
      {"bzip2", "tar cjf out.tar.bz2 in", "out.tar.bz2", FT_TBZ},
      {"7zz", "7zz a -bd out.7z in", "out.7z", FT_7Z},
      // A first entry of a method the reader refuses alone; zip adds a stored one.
      {"7zz", "7zz a -bd -tzip -mm=BZip2 bz.zip in/text.txt >/dev/null && zip -q -0 bz.zip in/small.txt", "bz.zip",
       FT_ZIP},
      {"gcab", "gcab -c out.cab in/text.txt", "out.cab", FT_CAB},
      {"gcab", "gcab -c -z packed.cab in/text.txt", "packed.cab", FT_CAB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const auto have = bftest::NeedTool(c.tool);
    EXPECT_TRUE(have);
    if (!have) continue;
    ASSERT_TRUE(Run(c.command));
    EXPECT_EQ(c.code, Identify(c.file));
    EXPECT_EQ(c.code, Archive(c.file));
  }
}

TEST_F(RealFiles, TarInsideGzipNeedsAWholeDecompressedBlock) {
  ASSERT_TRUE(bftest::NeedTool("gzip"));
  // A tar cut inside its first block, then compressed.
  ASSERT_TRUE(Run("tar cf whole.tar in && head -c 500 whole.tar | gzip -c > cut.tar.gz"));
  EXPECT_EQ(FT_GZIP, Identify("cut.tar.gz"));
  // A damaged stream is plain gzip.
  ASSERT_TRUE(Run("tar czf good.tgz in && head -c 40 good.tgz > broken.tgz"));
  EXPECT_EQ(FT_GZIP, Identify("broken.tgz"));
}

TEST_F(RealFiles, SelfExtractingZipIsAStubFollowedByTheArchive) {
  ASSERT_TRUE(bftest::NeedTool("zip"));
  bftest::WriteFileBytes(m_dir.PosixPath("stub.bin"), "MZ" + std::string(500, '\x01'));
  ASSERT_TRUE(Run("zip -q a.zip in/text.txt && cat stub.bin a.zip > sfx.exe"));
  EXPECT_EQ(FT_SFX_ZIP, Identify("sfx.exe"));
  EXPECT_EQ(FT_ZIP, Archive("sfx.exe"));
  EXPECT_EQ(16, CFileType().KindFromExtension(Win("sfx.exe").c_str(), kCount));
}

TEST_F(RealFiles, FixtureArchivesAndEncodedTexts) {
  const struct {
    const char* fixture;
    int identify;
    int archive;
  } cases[] = {
      {"lzh/dos255_lh5.lzh", FT_LZH, FT_LZH},
      {"lzh/unix_h0_lh5.lzh", FT_LZH, FT_LZH},
      {"lzh/unix_h2_lh7.lzh", FT_LZH, FT_LZH},
      {"preview/win32_sfx.exe", FT_SFX_LZH, FT_LZH},
      {"preview/basic_zip.uu", FT_UUE, FT_UUE},
      {"preview/sample_zip.xxe", FT_XXE, FT_XXE},
      {"preview/sample_zip.hqx", FT_BINHEX, FT_BINHEX},
      // macutils words its introductory line its own way and leaves a blank line after it.
      {"binhex/sample_zip_macutils.hqx", FT_BINHEX, FT_BINHEX},
      {"preview/sample_lzh_mime.eml", FT_BASE64, FT_BASE64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string path = bftest::WinPathOf(bftest::FixturePath(c.fixture));
    EXPECT_EQ(c.identify, CFileType().Identify(path.c_str(), kCount));
    EXPECT_EQ(c.archive, CFileType().IdentifyArchive(path.c_str(), kCount));
  }
  EXPECT_EQ(17, CFileType().KindFromExtension(
                    bftest::WinPathOf(bftest::FixturePath("preview/win32_sfx.exe")).c_str(), kCount));
}

// Every archive another reader extracts is one for the program too, whatever system
// made it and whatever header level it has: Amiga, OS/2 and MorphOS archivers write
// attribute bytes of their own, and level 3 was the OS/2 archiver's choice.
TEST_F(RealFiles, EveryLzhArchiveThatOtherReadersExtractIsLzh) {
  std::ifstream in(bftest::FixturePath("lzh/CONTENTS.tsv"));
  std::set<std::string> archives;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') archives.insert(line.substr(0, line.find('\t')));
  ASSERT_GE(archives.size(), 40u);
  for (const std::string& archive : archives) {
    SCOPED_TRACE(archive);
    // Those of other formats (PMarc) are not kept among the fixtures.
    if (!std::filesystem::exists(bftest::FixturePath("lzh/" + archive))) continue;
    const std::string path = bftest::WinPathOf(bftest::FixturePath("lzh/" + archive));
    // Self-extractors: Windows and DOS ".exe" programs, and DOS ".com" ones without a header.
    const std::string ext = archive.substr(archive.size() - 4);
    const bool bStub = ext == ".exe" || ext == ".com";
    EXPECT_EQ(bStub ? FT_SFX_LZH : FT_LZH, CFileType().Identify(path.c_str(), kCount));
    EXPECT_EQ(FT_LZH, CFileType().IdentifyArchive(path.c_str(), kCount));
  }
}

}  // namespace
