// The times our writers store, as the peers list them: a file and its folder with
// known modification times, written in a fixed time zone (UTC+9) in which their
// local dates differ from the UTC ones, are listed by zipinfo, lhasa, 7-Zip and
// tar under the local date and time the machine showed for them.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "../compress/WriterTestFixture.h"
#include "TestSupport.h"
#include "lzh/LzhCompress.h"
#include "tar/TarCompress.h"
#include "zip/ZipCompress.h"

namespace {

using bftest::NeedTool;
using bftest::Quote;
using bftest::RunTool;

enum class Writer { kZip, kLzh, kTar };

struct ListingCase {
  const char* label;
  Writer writer;
  int lzhLevel;
  const char* archive;
  const char* tool;
  const char* command;  // the archive's path follows
  // What the listing shows of the folder and of the file, on the line that names it.
  const char* folderStamp;
  const char* fileStamp;
};

// The folder was changed at 2020-01-01 08:59:58 and the file at 2021-03-05
// 05:06:08, both local (writertest::kFolderTime, kFileTime). lhasa shows only
// the date of a time that old.
const ListingCase kCases[] = {
    {"Zipinfo", Writer::kZip, 0, "t.zip", "zipinfo", "zipinfo -T", "20200101.085958", "20210305.050608"},
    {"SevenZipOnZip", Writer::kZip, 0, "t.zip", "7zz", "7zz l", "2020-01-01 08:59:58", "2021-03-05 05:06:08"},
    {"LhasaLevel0", Writer::kLzh, 0, "t0.lzh", "lhasa", "lhasa v", "Jan  1  2020", "Mar  5  2021"},
    {"LhasaLevel1", Writer::kLzh, 1, "t1.lzh", "lhasa", "lhasa v", "Jan  1  2020", "Mar  5  2021"},
    {"LhasaLevel2", Writer::kLzh, 2, "t2.lzh", "lhasa", "lhasa v", "Jan  1  2020", "Mar  5  2021"},
    {"SevenZipLevel1", Writer::kLzh, 1, "t1.lzh", "7zz", "7zz l", "2020-01-01 08:59:58", "2021-03-05 05:06:08"},
    {"SevenZipLevel2", Writer::kLzh, 2, "t2.lzh", "7zz", "7zz l", "2020-01-01 08:59:58", "2021-03-05 05:06:08"},
    {"GnuTar", Writer::kTar, 0, "t.tar", "tar", "tar --full-time -tvf", "2020-01-01 08:59:58", "2021-03-05 05:06:08"},
    {"Bsdtar", Writer::kTar, 0, "t.tar", "bsdtar", "bsdtar -tvf", "Jan  1  2020", "Mar  5  2021"},
};

void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.command; }

// The line of a listing that ends with the name (a folder with or without its '/').
std::string LineNaming(const std::string& listing, const std::string& name) {
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    for (const std::string& form : {name, name.back() == '/' ? name.substr(0, name.size() - 1) : name}) {
      if (line.size() > form.size() && line.compare(line.size() - form.size(), form.size(), form) == 0 &&
          line[line.size() - form.size() - 1] == ' ')
        return line;
    }
  }
  return "";
}

class StoredTimePeerTest : public writertest::WriterTest, public ::testing::WithParamInterface<ListingCase> {};

TEST_P(StoredTimePeerTest, PeerListsTheLocalTimeOfTheSource) {
  const ListingCase& c = GetParam();
  ASSERT_TRUE(NeedTool(c.tool));
  bftest::InZone zone(writertest::kJapan);
  Source("d/f.txt", "stamped\n");
  writertest::SetModified(SourcePath("d/f.txt"), writertest::kFileTime);
  writertest::SetModified(SourcePath("d"), writertest::kFolderTime);
  m_settings.output.strName = c.archive;
  m_settings.m_nLzhHeader = static_cast<short>(c.lzhLevel);
  std::vector<CString> names = {"d/f.txt"};
  CZipCompress zip;
  CLzhCompress lzh;
  CTarCompress tar;
  switch (c.writer) {
    case Writer::kZip:
      Flags(zip).CompressAll(&m_settings, names.data(), 1, 1);
      break;
    case Writer::kLzh:
      Flags(lzh).CompressAll(&m_settings, names.data(), 1, 1);
      break;
    case Writer::kTar:
      Flags(tar).CompressAll(&m_settings, names.data(), 1, 1);
      break;
  }

  std::string listing;
  ASSERT_EQ(RunTool(std::string(c.command) + " " + Quote(OutPath(c.archive)), &listing), 0) << listing;
  const std::string folderLine = LineNaming(listing, "d/"), fileLine = LineNaming(listing, "d/f.txt");
  EXPECT_NE(folderLine.find(c.folderStamp), std::string::npos) << listing;
  EXPECT_NE(fileLine.find(c.fileStamp), std::string::npos) << listing;
}

INSTANTIATE_TEST_SUITE_P(Peers, StoredTimePeerTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ListingCase>& info) { return std::string(info.param.label); });

}  // namespace
