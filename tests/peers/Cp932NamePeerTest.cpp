// Archives other programs write with names in code page 932, as Windows tools
// do: names whose second bytes read as '\\' alone (十, 表, ソ...) come out of
// our readers under the very names, in folders of such names too. And 7-Zip's
// listing, which our 7z reader reads, names them as they are.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../extract/ReaderRun.h"
#include "Cp932Names.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "lzh/UnLzh.h"
#include "sevenzip/SevenZipListing.h"
#include "sevenzip/Un7z.h"
#include "tar/UnTar.h"
#include "zip/UnZip.h"

namespace {

namespace fs = std::filesystem;
using bftest::NeedTool;
using bftest::Quote;
using bftest::RunTool;

class Cp932NamePeerTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const std::string& path : cp932names::Paths()) bftest::WriteFileBytes(Src(path), "bytes of " + path);
  }

  std::string Src(const std::string& rel) { return m_dir.PosixPath("src/" + rel); }

  // The paths as arguments for a tool run in src/.
  std::string Arguments() {
    std::string args;
    for (const std::string& path : cp932names::Paths()) args += " " + Quote(path);
    return args;
  }

  // A tool run in src/ under a UTF-8 locale; a test failure when it fails.
  void RunInSource(const std::string& command) {
    std::string output;
    EXPECT_EQ(RunTool("cd " + Quote(Src("")) + " && LC_ALL=C.UTF-8 " + command, &output), 0) << command << "\n"
                                                                                            << output;
  }

  // Our reader's files from the archive, compared with src/; the error log stays empty.
  template <class TReader>
  void ExpectOurReaderGivesBackTheNames(const std::string& archive, const std::string& folder) {
    SCOPED_TRACE(archive);
    fs::remove_all(m_dir.PosixPath("x"));
    fs::create_directories(m_dir.PosixPath("x"));
    EXPECT_EQ(readertest::ExtractAllInto<TReader>(m_dir.Posix(), archive, m_dir.PosixPath("x"), true), "");
    bftest::ExpectSameTree(bftest::FileTree(Src("")), bftest::FileTree(m_dir.PosixPath("x/" + folder)));
    EXPECT_EQ(m_script.MessageBoxes().size(), 0u);
  }

  bftest::TempDir m_dir;
  bftest::Script m_script;
};

TEST_F(Cp932NamePeerTest, JlhaArchivesOfHeaderLevelsZeroAndOne) {
  ASSERT_TRUE(NeedTool("jlha"));
  for (const char* level : {"0", "1"}) {
    const std::string archive = std::string("jlha") + level + ".lzh";
    // y: names in Shift_JIS; a level-0 header parts the levels with '\\'.
    RunInSource(std::string("jlha a") + level + "y ../" + archive + Arguments() + " >/dev/null");
    std::string raw = bftest::ReadFileBytes(m_dir.PosixPath(archive));
    ASSERT_NE(raw.find("\x8F\x5C"), std::string::npos) << "十 in code page 932";
    ExpectOurReaderGivesBackTheNames<CUnLzh>(archive, std::string("jlha") + level);
  }
}

TEST_F(Cp932NamePeerTest, PythonZipfileArchiveWithCodePage932Names) {
  ASSERT_TRUE(NeedTool("python3"));
  // zipfile writes names in UTF-8 with the flag; told otherwise, it writes the
  // code page 932 bytes unflagged and '\\' between the levels, as old Windows
  // tools do.
  const std::string script =
      "import sys, zipfile\n"
      "class Info(zipfile.ZipInfo):\n"
      "    def _encodeFilenameFlags(self):\n"
      "        return self.filename.replace('/', '\\\\').encode('cp932'), self.flag_bits\n"
      "with zipfile.ZipFile('../py.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
      "    for path in sys.argv[1:]:\n"
      "        z.writestr(Info(path), open(path, 'rb').read())\n";
  bftest::WriteFileBytes(m_dir.PosixPath("make.py"), script);
  RunInSource("python3 ../make.py" + Arguments());
  ASSERT_NE(bftest::ReadFileBytes(m_dir.PosixPath("py.zip")).find("\x95\x5C\x8E\xA6\x83\x5C\\"), std::string::npos)
      << "表示ソ\\ in code page 932";
  ExpectOurReaderGivesBackTheNames<CUnZip>("py.zip", "py");
}

TEST_F(Cp932NamePeerTest, BsdtarZipAndTarWithCodePage932Names) {
  ASSERT_TRUE(NeedTool("bsdtar"));
  RunInSource("bsdtar --format zip --options zip:hdrcharset=CP932 -cf ../bsd.zip" + Arguments());
  RunInSource("bsdtar --format ustar --options hdrcharset=CP932 -cf ../bsd.tar" + Arguments());
  for (const char* archive : {"bsd.zip", "bsd.tar"})
    ASSERT_NE(bftest::ReadFileBytes(m_dir.PosixPath(archive)).find("\x8F\x5C/"), std::string::npos) << archive;
  ExpectOurReaderGivesBackTheNames<CUnZip>("bsd.zip", "bsd");
  ExpectOurReaderGivesBackTheNames<CUnTar>("bsd.tar", "bsd");
}

TEST_F(Cp932NamePeerTest, SevenZipListingAndOurReaderKeepTheNames) {
  ASSERT_TRUE(NeedTool("7zz"));
  RunInSource("7zz a -bd ../made.7z" + Arguments() + " >/dev/null");
  std::string output;
  ASSERT_EQ(RunTool("7zz l -- " + Quote(m_dir.PosixPath("made.7z")), &output), 0) << output;
  const SevenZipListing listing = SevenZipListing::Parse(CString(output.c_str()));
  ASSERT_TRUE(listing.bValid) << output;
  std::vector<std::string> listed, expected;
  for (const SevenZipListing::Entry& e : listing.entries)
    if (!e.bFolder) listed.push_back(std::string(e.strName));
  for (std::string path : cp932names::Paths()) {
    std::replace(path.begin(), path.end(), '/', '\\');
    expected.push_back(path);
  }
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);

  ExpectOurReaderGivesBackTheNames<CUn7z>("made.7z", "made");
}

}  // namespace
