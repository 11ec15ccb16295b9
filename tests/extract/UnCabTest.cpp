// The CAB reader over FDI: names kept inside the destination (the next volume's too),
// code page 932 and UTF-8 names, damaged data and unwritable outputs logged file by file
// while the walk goes on, volume sets whole and short, the size limit, selected entries,
// stored times, and the listing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CabTestArchive.h"
#include "ReaderTest.h"
#include "cab/UnCab.h"
#include "resource.h"

namespace {

namespace fs = std::filesystem;

class UnCabTest : public ReaderTest {
protected:
  void SetUp() override {
    ReaderTest::SetUp();
    m_settings.m_bUnCompressAutoFolder = FALSE;
    m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  }
  void CopyFixture(const std::string& name, const std::string& as = "") {
    fs::copy_file(bftest::FixturePath("cab/" + name), SrcPath(as.empty() ? name : as));
  }
  size_t CountIn(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

TEST_F(UnCabTest, NamesThatLeaveTheDestinationAreRefusedAndLogged) {
  CopyFixture("dirwalk-vulns.cab");
  const std::string out = m_dir.PosixPath("deep/down/out");
  fs::create_directories(out);
  m_settings.output.strFolder = (bftest::WinPathOf(out) + "\\").c_str();
  m_job.m_context.OverwriteAll = 1;
  RunAll<CUnCab>("dirwalk-vulns.cab");
  // Nothing beside the destination, nothing at the root.
  EXPECT_EQ(ReaderTest::FilesUnder(m_dir.PosixPath("deep/down")).count("out/"), 1u);
  EXPECT_EQ(ReaderTest::FilesUnder(m_dir.PosixPath("deep/down")).size(),
            ReaderTest::FilesUnder(out).size() + 1);
  EXPECT_FALSE(fs::exists("/absolute"));
  EXPECT_FALSE(fs::exists(m_dir.PosixPath("deep/path")));
  EXPECT_GE(CountIn(Log(), "[不正なﾊﾟｽ]->"), 4u) << Log();
  // What is left are the names whose dots and slashes were bytes of other characters.
  EXPECT_FALSE(ReaderTest::FilesUnder(out).empty());
  for (const std::string& name : ReaderTest::FilesUnder(out)) EXPECT_EQ(name.find('/'), std::string::npos) << name;
}

TEST_F(UnCabTest, NamesAreCp932UnlessFlaggedUtf8) {
  CopyFixture("encoding-sjis.cab");
  CopyFixture("utf8-stresstest.cab");
  m_job.m_context.OverwriteAll = 1;
  RunAll<CUnCab>("encoding-sjis.cab");
  RunAll<CUnCab>("utf8-stresstest.cab");
  EXPECT_TRUE(fs::exists(OutPath("猿も木から落ちる")));
  EXPECT_TRUE(fs::exists(OutPath("虎穴に入らずんば虎子を得ず")));
  EXPECT_TRUE(fs::exists(OutPath("\xce\xba\xe1\xbd\xb9\xcf\x83\xce\xbc\xce\xb5")));  // the Greek "kosme"
}

TEST_F(UnCabTest, DamagedDataIsLoggedFileByFileAndTheWalkGoesOn) {
  std::string cab = bftest::ReadFileBytes(bftest::FixturePath("cab/normal_2files_2folders.cab"));
  const size_t nFirstData = BYTE(cab[36]) | BYTE(cab[37]) << 8;
  cab[nFirstData + 12] ^= 0x5A;  // in the MSZIP folder's only block, past its header
  WriteArchive("bad.cab", cab);
  RunAll<CUnCab>("bad.cab");
  EXPECT_EQ(CountIn(Log(), "[書庫破損]->"), 2u) << Log();
  EXPECT_NE(Log().find("[書庫破損]->mszip1.txt\r\n"), std::string::npos) << Log();
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("lzx1.txt")).size(), 23u);
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("lzx2.txt")).size(), 28u);
}

TEST_F(UnCabTest, AnOutputThatCannotBeWrittenIsLoggedAndTheWalkGoesOn) {
  CopyFixture("normal_2files_2folders.cab");
  WithFileSizeLimit(30, [&] { RunAll<CUnCab>("normal_2files_2folders.cab"); });
  EXPECT_NE(Log().find("[書き込みｴﾗｰ]->mszip1.txt\r\n"), std::string::npos) << Log();
  EXPECT_NE(Log().find("[書き込みｴﾗｰ]->mszip2.txt\r\n"), std::string::npos) << Log();
  EXPECT_FALSE(fs::exists(OutPath("mszip1.txt")));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("lzx1.txt")).size(), 23u);
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("lzx2.txt")).size(), 28u);
}

TEST_F(UnCabTest, AVolumeSetExtractsWholeAndAShortOneSaysWhatIsMissing) {
  for (int i = 1; i <= 5; ++i) CopyFixture("cabd_multi_basic_pt" + std::to_string(i) + ".cab");
  RunAll<CUnCab>("cabd_multi_basic_pt1.cab");
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(ReaderTest::FilesUnder(OutPath("")), (std::set<std::string>{"test1.txt", "test2.txt", "test3.txt"}));

  fs::remove(SrcPath("cabd_multi_basic_pt3.cab"));
  fs::remove_all(OutPath(""));
  fs::create_directories(OutPath(""));
  RunAll<CUnCab>("cabd_multi_basic_pt1.cab");
  EXPECT_NE(Log().find("[書庫破損]->"), std::string::npos) << "never a silent success";
}

// split-1.cab names its next volume Split-2.CAB, which lies beside it as split-2.cab:
// found as Windows finds it. A volume that is not there at all is told.
TEST_F(UnCabTest, TheNextVolumeIsFoundWhateverTheCaseOfItsNameAndAMissingOneIsTold) {
  for (int i = 1; i <= 5; ++i) CopyFixture("split-" + std::to_string(i) + ".cab");
  RunAll<CUnCab>("split-1.cab");
  EXPECT_EQ(Log(), "");
  const std::map<std::string, size_t> sizes = {{"small1.bin", 2000},   {"small2.bin", 8000},   {"medium1.bin", 40000},
                                               {"medium2.bin", 50000}, {"small3.bin", 128},    {"medium3.bin", 40000}};
  std::map<std::string, size_t> got;
  for (const auto& [name, bytes] : bftest::FileTree(OutPath(""))) got[name] = bytes.size();
  EXPECT_EQ(got, sizes);

  fs::remove(SrcPath("split-3.cab"));
  fs::remove_all(OutPath(""));
  fs::create_directories(OutPath(""));
  m_job.m_context.log.Clear();
  RunAll<CUnCab>("split-1.cab");
  EXPECT_NE(Log().find("[書庫破損]->Split-3.CAB\r\n"), std::string::npos) << Log();
  EXPECT_TRUE(fs::exists(OutPath("small1.bin")));
}

TEST_F(UnCabTest, TheNextVolumeIsOnlyLookedForBesideTheCabinet) {
  std::string cab = bftest::ReadFileBytes(bftest::FixturePath("cab/cabd_multi_basic_pt1.cab"));
  const std::string next = "cabd_multi_basic_pt2.cab";
  const std::string evil = "..\\" + next.substr(3);
  const size_t at = cab.find(next);
  ASSERT_NE(at, std::string::npos);
  cab.replace(at, next.size(), evil);
  WriteArchive("pt1.cab", cab);
  fs::copy_file(bftest::FixturePath("cab/cabd_multi_basic_pt2.cab"), m_dir.PosixPath(next.substr(3)));
  RunAll<CUnCab>("pt1.cab");
  EXPECT_NE(Log().find("[不正なﾊﾟｽ]->" + evil + "\r\n"), std::string::npos) << Log();
}

// The run ends while FDI's walk waits on its own thread for the answer to the next
// entry: the walk is ended with it, and nothing after the cancelled entry is written.
TEST_F(UnCabTest, CancellingAtASameNameQuestionEndsTheWalkMidway) {
  CopyFixture("normal_2files_2folders.cab");
  bftest::WriteFileBytes(OutPath("mszip2.txt"), "old");
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_CANCEL_BATCH);
  EXPECT_EQ(std::string(RunAll<CUnCab>("normal_2files_2folders.cab")), "");
  EXPECT_EQ(m_job.m_context.CancelAll.load(), 1);
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("mszip1.txt")).size(), 31u);
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("mszip2.txt")), "old");
  EXPECT_FALSE(fs::exists(OutPath("lzx1.txt")));
  EXPECT_FALSE(fs::exists(OutPath("lzx2.txt")));
  EXPECT_EQ(Log(), "[同名ﾌｧｲﾙのため中止]->mszip2.txt\r\n");
}

// A whole run's walk decodes ahead of the writing, a few megabytes at most: cabinets
// that hold more than that, in many files or in one, come out whole, and a file that
// cannot be written in the middle of them is logged while the rest still is.
TEST_F(UnCabTest, CabinetsLargerThanTheDecodingRunsAheadComeOutWhole) {
  struct Case {
    const char* name;
    size_t nFiles;
    size_t nBytes;
    rlim_t nSizeLimit;  // RLIM_INFINITY, or what a file may hold on disk
  };
  const Case cases[] = {
      {"many.cab", 600, 12000, RLIM_INFINITY},
      {"one.cab", 1, 9 << 20, RLIM_INFINITY},
      {"between.cab", 3, 5 << 20, 6 << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<cabtest::Entry> entries;
    for (size_t i = 0; i < c.nFiles; ++i) {
      // The middle file is the large one that may not fit.
      const size_t nBytes = c.nSizeLimit != RLIM_INFINITY && i == c.nFiles / 2 ? c.nSizeLimit + 4096 : c.nBytes;
      std::string data(nBytes, '\0');
      for (size_t at = 0; at < nBytes; ++at) data[at] = char((at * 7 + i * 131) >> 3);
      entries.push_back({"d" + std::to_string(i % 5) + "\\f" + std::to_string(i) + ".bin", data});
    }
    WriteArchive(c.name, cabtest::Make(entries));
    fs::remove_all(OutPath(""));
    fs::create_directories(OutPath(""));
    m_job.m_context.log.Clear();
    WithFileSizeLimit(c.nSizeLimit, [&] { RunAll<CUnCab>(c.name); });
    const std::map<std::string, std::string> files = bftest::FileTree(OutPath(""));
    size_t nWritten = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      std::string name = entries[i].name;
      name[2] = '/';
      const auto at = files.find(name);
      if (c.nSizeLimit != RLIM_INFINITY && i == c.nFiles / 2) {
        EXPECT_EQ(at, files.end());
        EXPECT_EQ(Log(), "[書き込みｴﾗｰ]->" + entries[i].name + "\r\n");
        continue;
      }
      ASSERT_NE(at, files.end()) << name;
      EXPECT_TRUE(at->second == entries[i].data) << name;
      ++nWritten;
    }
    EXPECT_EQ(size_t(std::count_if(files.begin(), files.end(), [](const auto& f) { return f.first.back() != '/'; })),
              nWritten);
    if (c.nSizeLimit == RLIM_INFINITY) { EXPECT_EQ(Log(), ""); }
  }
}

TEST_F(UnCabTest, ACabinetOfAGigabyteOrMoreIsRefused) {
  const std::string path = SrcPath("huge.cab");
  bftest::WriteFileBytes(path, bftest::ReadFileBytes(bftest::FixturePath("cab/la_store.cab")));
  ASSERT_EQ(truncate(path.c_str(), 1 << 30), 0);
  RunAll<CUnCab>("huge.cab");
  EXPECT_EQ(Messages(), std::vector<std::string>{"現バージョンでは1GB以上のCAB書庫の解凍には対応していません。"});
  EXPECT_TRUE(ReaderTest::FilesUnder(OutPath("")).empty());
}

TEST_F(UnCabTest, SelectedEntriesAloneAreExtractedWithTheirStoredTimes) {
  bftest::InZone zone("UTC0");
  CopyFixture("normal_2files_2folders.cab");
  RunSelected<CUnCab>("normal_2files_2folders.cab", {"mszip2.txt", "lzx2.txt"});
  EXPECT_EQ(ReaderTest::FilesUnder(OutPath("")),
            (std::set<std::string>{"normal_2files_2folders/", "normal_2files_2folders/mszip2.txt",
                                   "normal_2files_2folders/lzx2.txt"}));
  struct stat st{};
  ASSERT_EQ(stat(OutPath("normal_2files_2folders/lzx2.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1541131292);  // 2018-11-02 04:01:32
  EXPECT_EQ(Log(), "");
}

// (Hidden is a matter of the name on this file system: only read-only can be seen.)
TEST_F(UnCabTest, AReadOnlyHiddenFileKeepsItsAttributesAndNoOtherChanges) {
  std::string cab = bftest::ReadFileBytes(bftest::FixturePath("cab/normal_2files_2folders.cab"));
  const size_t nFiles = BYTE(cab[16]) | BYTE(cab[17]) << 8;
  cab[nFiles + 14] = 0x23;  // mszip1.txt: read-only, hidden, archive
  WriteArchive("attr.cab", cab);
  RunAll<CUnCab>("attr.cab");
  const DWORD nFirst = ::GetFileAttributes(OutWin("mszip1.txt").c_str());
  const DWORD nSecond = ::GetFileAttributes(OutWin("mszip2.txt").c_str());
  ASSERT_NE(nFirst, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(nFirst & FILE_ATTRIBUTE_READONLY, DWORD(FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(nSecond & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(Log(), "");
}

// The CAB reader with the total its progress counted against.
class CCountedCab : public CUnCab {
public:
  static ULONGLONG s_nTotal;

protected:
  void WalkEnded(BOOL bWholeRun) override {
    s_nTotal = m_nTotal;
    CUnCab::WalkEnded(bWholeRun);
  }
};
ULONGLONG CCountedCab::s_nTotal = 0;

TEST_F(UnCabTest, ASelfExtractorIsReadAsItsCabinetWhoseBytesAloneTheProgressCounts) {
  const std::string cab = bftest::ReadFileBytes(bftest::FixturePath("cab/normal_2files_2folders.cab"));
  const std::string stub = "MZ" + std::string(45056 - 2, '\0');
  WriteArchive("setup.exe", stub + cab);
  RunAll<CCountedCab>("setup.exe");
  EXPECT_EQ(ReaderTest::FilesUnder(OutPath("")),
            (std::set<std::string>{"mszip1.txt", "mszip2.txt", "lzx1.txt", "lzx2.txt"}));
  EXPECT_EQ(CCountedCab::s_nTotal, cab.size()) << "the stub is not counted";
  EXPECT_EQ(Log(), "");
}

TEST_F(UnCabTest, TheListingGivesNamesSizesTimesAndVersion) {
  CopyFixture("normal_2files_2folders.cab");
  CUnCab reader;
  CabListing listing;
  ASSERT_TRUE(reader.ListArchive(bftest::WinPathOf(SrcPath("normal_2files_2folders.cab")).c_str(), listing));
  ASSERT_EQ(listing.entries.size(), 4u);
  EXPECT_EQ(std::string(listing.entries[0].strName), "fmszip1.txt");
  EXPECT_EQ(listing.entries[3].nSize, 28u);
  EXPECT_EQ(listing.entries[0].nTime, 0x4D622030u);
  EXPECT_EQ(listing.nTotalSize, 31u + 36 + 23 + 28);
  EXPECT_EQ(listing.nTotalPacked, 285u);
  EXPECT_EQ(std::string(listing.strVersion), "Version 1.3");
  CabListing none;
  WriteArchive("not.cab", "MSCF but nothing more");
  EXPECT_FALSE(reader.ListArchive(bftest::WinPathOf(SrcPath("not.cab")).c_str(), none));
}

}  // namespace
