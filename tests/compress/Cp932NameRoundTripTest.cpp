// Names whose code page 932 form has a second byte that reads as '\\' alone go
// into the archives in code page 932 and come back out of the program's own
// readers under the very names, in folders of such names too.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../extract/ReaderRun.h"
#include "Cp932Names.h"
#include "WriterTestFixture.h"
#include "cab/CabCompress.h"
#include "cab/UnCab.h"
#include "lzh/LzhCompress.h"
#include "lzh/UnLzh.h"
#include "tar/TarCompress.h"
#include "tar/UnTar.h"
#include "tar/UnTbz.h"
#include "tar/UnTgz.h"
#include "zip/UnZip.h"
#include "zip/ZipCompress.h"

namespace {

namespace fs = std::filesystem;

class Cp932NameRoundTripTest : public writertest::WriterTest {
protected:
  // Every file name at the top and in each folder of such a name, each holding
  // its own path; what the writers take as the selection.
  std::vector<CString> MakeSources() {
    std::vector<CString> names;
    for (const std::string& path : cp932names::Paths()) {
      Source(path, "bytes of " + path);
      names.emplace_back(path.c_str());
    }
    return names;
  }

  template <class TWriter, class TReader>
  void RoundTrip(const std::string& archive) {
    SCOPED_TRACE(archive);
    fs::remove_all(OutPath(""));
    fs::create_directories(OutPath(""));
    std::vector<CString> names = MakeSources();
    m_settings.output.strName = "names";
    TWriter writer;
    Flags(writer).CompressAll(&m_settings, names.data(), static_cast<int>(names.size()), 1);
    ASSERT_TRUE(fs::exists(OutPath(archive))) << testing::PrintToString(Messages());

    const std::string into = m_dir.PosixPath("x");
    fs::remove_all(into);
    fs::create_directories(into);
    EXPECT_EQ(readertest::ExtractAllInto<TReader>(OutPath(""), archive, into, true), "");
    bftest::ExpectSameTree(bftest::FileTree(SourcePath("")), bftest::FileTree(into + "/names"));
    EXPECT_EQ(Messages(), std::vector<std::string>{});
  }
};

TEST_F(Cp932NameRoundTripTest, ZipGivesBackEveryName) { RoundTrip<CZipCompress, CUnZip>("names.zip"); }

TEST_F(Cp932NameRoundTripTest, LzhOfEveryHeaderLevelGivesBackEveryName) {
  for (short nLevel : {0, 1, 2}) {
    SCOPED_TRACE(nLevel);
    m_settings.m_nLzhHeader = nLevel;
    RoundTrip<CLzhCompress, CUnLzh>("names.lzh");
  }
}

TEST_F(Cp932NameRoundTripTest, TarFamilyGivesBackEveryName) {
  RoundTrip<CTarCompress, CUnTar>("names.tar");
  RoundTrip<CTgzCompress, CUnTgz>("names.tar.gz");
  RoundTrip<CTbzCompress, CUnTbz>("names.tar.bz2");
}

TEST_F(Cp932NameRoundTripTest, CabGivesBackEveryName) { RoundTrip<CCabCompress, CUnCab>("names.cab"); }

}  // namespace
