// The times the archive writers store, checked against stamps worked out by hand
// for a known moment in a fixed time zone: DOS stamps in local time (ZIP, LZH
// levels 0 and 1), Unix times (LZH level 2, TAR). The peers' listings of the same
// archives are checked in tests/peers.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <string>
#include <vector>

#include "LzhTestSupport.h"
#include "TarTestSupport.h"
#include "WriterTestFixture.h"
#include "ZipTestSupport.h"
#include "lzh/LzhCompress.h"
#include "tar/TarCompress.h"
#include "zip/ZipCompress.h"

namespace {

using writertest::kFileDosTime;
using writertest::kFileTime;
using writertest::kFolderDosTime;
using writertest::kFolderTime;

// Checks the times stored by the ZIP, LZH and TAR writers against fixed expected stamps. The
// fixture creates d/f.txt, sets the modification times of the file and its folder, and runs each
// writer with CompressAll on that one name. Each archive is then read back by a test reader, and
// the folder's entry is expected to come before the file's. The m_zone member holds the kJapan
// time zone for the fixture's whole life, so the DOS stamps, which are in local time, have one
// fixed expected value.
class StoredTimeTest : public writertest::WriterTest {
protected:
  void SetUp() override {
    WriterTest::SetUp();
    Source("d/f.txt", "stamped\n");
    // The file is stamped before its folder, because writing the file inside d would otherwise
    // change d's time after it was set.
    writertest::SetModified(SourcePath("d/f.txt"), kFileTime);
    writertest::SetModified(SourcePath("d"), kFolderTime);
  }

  template <class TWriter>
  void Write(TWriter& writer, const std::string& name) {
    m_settings.output.strName = name.c_str();
    std::vector<CString> names = {"d/f.txt"};
    Flags(writer).CompressAll(&m_settings, names.data(), static_cast<int>(names.size()), 1);
  }

  // As a member, this is built before SetUp runs, so the stamps are set and converted in the same
  // zone.
  bftest::InZone m_zone{writertest::kJapan};
};

TEST_F(StoredTimeTest, ZipEntriesHoldTheLocalDosStamp) {
  CZipCompress writer;
  Write(writer, "t.zip");
  const ziptest::Archive archive = ziptest::Read(OutPath("t.zip"));
  ASSERT_TRUE(archive.ok);
  ASSERT_EQ(writertest::NamesOf(archive), (std::vector<std::string>{"d/", "d/f.txt"}));
  for (const auto& e : archive.entries) {
    SCOPED_TRACE(e.name);
    // The local header check shows the stamp is written into both the central directory and the
    // local header, not just one of them.
    EXPECT_EQ(e.dosTime, e.name == "d/" ? kFolderDosTime : kFileDosTime);
    EXPECT_TRUE(e.localMatches) << "the local header holds the same stamp";
  }
}

TEST_F(StoredTimeTest, LzhEntriesHoldTheLocalDosStampOrTheUnixTimeByHeaderLevel) {
  for (int level : {0, 1, 2}) {
    SCOPED_TRACE(level);
    // Levels 0 and 1 store a local DOS stamp, while level 2 stores Unix seconds, which the
    // expectations below switch on.
    m_settings.m_nLzhHeader = static_cast<short>(level);
    CLzhCompress writer;
    const std::string name = "t" + std::to_string(level) + ".lzh";
    Write(writer, name);
    const lzhwtest::Archive archive = lzhwtest::Read(OutPath(name));
    ASSERT_TRUE(archive.ok);
    ASSERT_EQ(archive.entries.size(), 2u);
    EXPECT_EQ(archive.entries[0].time, level == 2 ? uint32_t(kFolderTime) : kFolderDosTime);
    EXPECT_EQ(archive.entries[1].time, level == 2 ? uint32_t(kFileTime) : kFileDosTime);
  }
}

TEST_F(StoredTimeTest, TarEntriesHoldTheUnixTime) {
  CTarCompress writer;
  Write(writer, "t.tar");
  const tartest::Archive archive = tartest::Read(OutPath("t.tar"));
  ASSERT_EQ(archive.entries.size(), 2u);
  // TAR holds Unix seconds, so the comparison does not depend on the zone.
  EXPECT_EQ(archive.entries[0].mtime, static_cast<uint64_t>(kFolderTime));
  EXPECT_EQ(archive.entries[1].mtime, static_cast<uint64_t>(kFileTime));
}

}  // namespace
