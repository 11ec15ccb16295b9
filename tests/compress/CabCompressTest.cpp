// The CAB writer: the compression type from CabKind and LzxLevel and the non-compress
// list, folder records as the types and the folder threshold give them, names under
// the base name with '\' between levels and no entry for an empty folder, the per-file
// and per-folder runs, and FCI's failures told in the program's words.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "WriterTestFixture.h"
#include "cab/CabCompress.h"
#include "cab/UnCab.h"

namespace {

namespace fs = std::filesystem;

// The folder types and the file names of a cabinet, read from its records.
struct CabinetRecords {
  std::vector<unsigned> folderTypes;
  std::vector<std::string> names;
  std::vector<unsigned> fileFolders;
};

unsigned Get16(const std::string& s, size_t at) { return BYTE(s[at]) | unsigned(BYTE(s[at + 1])) << 8; }

CabinetRecords RecordsOf(const std::string& cab) {
  CabinetRecords r;
  if (cab.size() < 36 || cab.compare(0, 4, "MSCF") != 0) return r;
  const unsigned nFolders = Get16(cab, 26), nFiles = Get16(cab, 28);
  for (unsigned i = 0; i < nFolders; ++i) r.folderTypes.push_back(Get16(cab, 36 + 8 * i + 6));
  size_t at = Get16(cab, 16) | size_t(Get16(cab, 18)) << 16;
  for (unsigned i = 0; i < nFiles; ++i) {
    r.fileFolders.push_back(Get16(cab, at + 8));
    const size_t end = cab.find('\0', at + 16);
    r.names.push_back(cab.substr(at + 16, end - at - 16));
    at = end + 1;
  }
  return r;
}

class CabCompressTest : public writertest::WriterTest {
protected:
  std::string Cabinet(const std::string& name) { return bftest::ReadFileBytes(OutPath(name)); }
  int All(std::vector<CString> names, int nSource) {
    CCabCompress writer;
    return Flags(writer).CompressAll(&m_settings, names.data(), int(names.size()), nSource);
  }
  std::string Text(size_t n) {
    std::string s;
    for (int i = 0; s.size() < n; ++i) s += "text line " + std::to_string(i % 977) + "\n";
    s.resize(n);
    return s;
  }
};

TEST_F(CabCompressTest, TheTypeFollowsCabKindLzxLevelAndTheNonCompressList) {
  EXPECT_EQ(std::string(CCabCompress::TypeText(0x0F03)), "LZX 15");
  EXPECT_EQ(std::string(CCabCompress::TypeText(1)), "MSZIP");
  EXPECT_EQ(std::string(CCabCompress::TypeText(0)), "無圧縮");
  Source("a.txt", Text(5000));
  Source("b.jpg", Text(5000));
  m_settings.m_bCompressNonCompress = TRUE;
  m_settings.m_strNonCompressList = "*.jpg/";
  struct Case {
    short nKind, nLevel;
    unsigned nType;
  } cases[] = {{1, 15, 0x0F03}, {1, 21, 0x1503}, {2, 21, 1}, {3, 21, 0}, {0, 21, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nType);
    m_settings.m_nCabKind = c.nKind;
    m_settings.m_nLzxLevel = c.nLevel;
    EXPECT_EQ(CCabCompress::GetCompressionType(CompressOptionsOf(m_settings).cab), c.nType);
    m_settings.output.strName.Format("k%d_%d", c.nKind, c.nLevel);
    ASSERT_EQ(All({"a.txt", "b.jpg"}, 1), 0);
    const CabinetRecords r = RecordsOf(Cabinet("k" + std::to_string(c.nKind) + "_" + std::to_string(c.nLevel) + ".cab"));
    // The stored .jpg needs a folder of its own unless everything is stored.
    const std::vector<unsigned> expected = c.nType ? std::vector<unsigned>{c.nType, 0} : std::vector<unsigned>{0};
    EXPECT_EQ(r.folderTypes, expected);
  }
  // With the source's non-compress option off, the list is not looked at.
  m_settings.m_bCompressNonCompress = FALSE;
  m_settings.m_nCabKind = 2;
  m_settings.output.strName = "off";
  ASSERT_EQ(All({"a.txt", "b.jpg"}, 1), 0);
  EXPECT_EQ(RecordsOf(Cabinet("off.cab")).folderTypes, std::vector<unsigned>{1});
  EXPECT_TRUE(Messages().empty());
}

TEST_F(CabCompressTest, TheFolderSourcePutsEverythingUnderTheBaseNameAndNoEmptyFolder) {
  Source("d/e/f.txt", writertest::Noise(1000000, 7));
  Source("d/g.txt", Text(1000));
  Source("h.txt", "");
  fs::create_directories(SourcePath("empty"));
  m_settings.m_nCabKind = 1;
  m_settings.m_nLzxLevel = 18;
  m_settings.output.strName = "pack.cab";
  ASSERT_EQ(All({"d/e/f.txt", "d/g.txt", "empty/", "h.txt"}, 2), 0);
  const CabinetRecords r = RecordsOf(Cabinet("pack.cab"));
  EXPECT_EQ(r.names, (std::vector<std::string>{"pack\\d\\e\\f.txt", "pack\\d\\g.txt", "pack\\h.txt"}));
  // The first file's data passes the threshold: the next begins a folder.
  EXPECT_EQ(r.fileFolders, (std::vector<unsigned>{0, 1, 1}));
  CUnCab reader;
  CabListing listing;
  ASSERT_TRUE(reader.ListArchive(bftest::WinPathOf(OutPath("pack.cab")).c_str(), listing));
  EXPECT_EQ(listing.nTotalSize, 1001000u);
}

TEST_F(CabCompressTest, PerFileAndPerFolderRunsMakeOneCabinetEach) {
  Source("x/one.txt", Text(100));
  Source("x/two.txt", Text(200));
  Source("y/three.txt", Text(300));
  Source("solo.txt", Text(400));
  m_settings.m_nCabKind = 2;
  CCabCompress writer;
  std::vector<CString> files = {"solo.txt"};
  m_settings.output.strName = "chosen.cab";
  EXPECT_EQ(Flags(writer).CompressEachFile(&m_settings, files.data(), 1), 0);
  EXPECT_EQ(RecordsOf(Cabinet("chosen.cab")).names, std::vector<std::string>{"solo.txt"});
  std::vector<CString> tree = {"x/", "x/one.txt", "x/two.txt", "y/", "y/three.txt"};
  EXPECT_EQ(Flags(writer).CompressEachFolder(&m_settings, tree.data(), int(tree.size())), 0);
  EXPECT_EQ(RecordsOf(Cabinet("x.cab")).names, (std::vector<std::string>{"x\\one.txt", "x\\two.txt"}));
  EXPECT_EQ(RecordsOf(Cabinet("y.cab")).names, std::vector<std::string>{"y\\three.txt"});
  EXPECT_TRUE(Messages().empty());
}

TEST_F(CabCompressTest, AnFciFailureIsToldInTheProgramsWordsAndKeepsNothing) {
  Source("a.txt", "a");
  m_settings.m_nCabKind = 2;
  m_settings.output.strName = "broken";
  EXPECT_EQ(All({"a.txt", "missing.txt"}, 1), -1);
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "ファイルを開けません。\r\n処理を中断します。\r\n作成途中のファイルを削除しました。"});
  EXPECT_TRUE(writertest::FilesUnder(OutPath("")).empty());
  // The reasons only FCI knows, each in the program's words: none of them is English.
  for (int code = 0; code <= 10; ++code) {
    SCOPED_TRACE(code);
    const std::string text = CCabCompress::FciErrorText(code);
    EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        << text;
  }
}

// Every reader, ours, cabextract, gcab, bsdtar, unar and 7-Zip, refuses a cabinet of
// no file; names of empty folders alone make none, and say so.
TEST_F(CabCompressTest, EmptyFoldersAloneMakeNoCabinetAndSaySo) {
  fs::create_directories(SourcePath("empty/inner"));
  m_settings.m_nCabKind = 1;
  m_settings.output.strName = "hollow";
  All({"empty/", "empty/inner/"}, 2);
  EXPECT_EQ(Messages(), std::vector<std::string>{"CAB書庫を作成できません。\r\n処理を中断します。"});
  EXPECT_TRUE(writertest::FilesUnder(OutPath("")).empty());
}

// A stop that comes once every file is in, while the cabinet is flushed: whatever the
// flush is doing then (coding the last LZX blocks, packing the last MSZIP ones, copying
// the folders' data behind the headers, or nothing left but the file's final name),
// nothing of the cabinet stays and nothing is told, as for a stop while a file goes in.
TEST_F(CabCompressTest, AStopWhileTheCabinetIsFlushedKeepsNothing) {
  class StoppedAtTheEnd : public CCabCompress {
  public:
    explicit StoppedAtTheEnd(CRunContext& context) : m_context(context) {}

  private:
    void EndNames(writer::CWriterRun&) override { m_context.RequestStop(); }
    CRunContext& m_context;
  };
  Source("text.txt", Text(400000));
  Source("blocks.bin", writertest::Noise(2 * 32768, 3));
  Source("empty", "");
  const struct {
    const char* what;
    short nKind;
    const char* name;
  } cases[] = {{"LZX", 1, "text.txt"}, {"MSZIP", 2, "text.txt"}, {"stored whole blocks", 3, "blocks.bin"},
               {"an empty file", 1, "empty"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_settings.m_nCabKind = c.nKind;
    m_settings.output.strName = c.what;
    StoppedAtTheEnd writer(m_job.m_context);
    std::vector<CString> names = {c.name};
    Flags(writer).CompressAll(&m_settings, names.data(), 1, 1);
    EXPECT_TRUE(m_job.m_context.IsStopRequested());
    m_job.m_context.ClearStop();
    EXPECT_TRUE(writertest::FilesUnder(OutPath("")).empty());
    EXPECT_TRUE(Messages().empty());
  }
}

TEST_F(CabCompressTest, SourcesOfAGigabyteOrMoreAreRefused) {
  Source("big.bin", "");
  ASSERT_EQ(truncate(SourcePath("big.bin").c_str(), off_t(1) << 30), 0);
  m_settings.output.strName = "big";
  EXPECT_EQ(All({"big.bin"}, 1), -1);
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"現バージョンでは1GB以上のCAB書庫の作成をサポートしていません。\r\n処理を中断します。"});
  EXPECT_TRUE(writertest::FilesUnder(OutPath("")).empty());
}

}  // namespace
