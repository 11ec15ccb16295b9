// Whole entries compressed ahead on worker threads: the archive keeps the names'
// order whatever order the workers finish in, a source that changed size since
// it was listed goes in as it is when read, the memory budget holds, and a stop
// in the middle leaves nothing behind.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ArchiveJob.h"
#include "Crc32.h"
#include "ProgressDlg.h"
#include "WriterTestFixture.h"
#include "ZipTestSupport.h"
#include "zip/ZipPacker.h"
#include "resource.h"

namespace {

std::string Text(size_t n, unsigned seed) {
  static const char* const kWords[] = {"entry ", "deflate ", "central ", "header ", "window ", "crc\n"};
  std::string s;
  // Spreads the seed so that small consecutive seeds start the generator far apart.
  uint32_t x = seed * 2654435761u + 1;
  while (s.size() < n) {
    // A linear congruential step. Bits 16 and up pick one of the six words.
    x = x * 1103515245u + 12345u;
    s += kWords[(x >> 16) % 6];
  }
  // Cuts the last word so that the text is exactly n bytes.
  s.resize(n);
  return s;
}

std::string Noise(size_t n, unsigned seed) { return writertest::Noise(n, seed * 2654435761u + 1); }

std::vector<std::string> NamesOf(const ziptest::Archive& archive) {
  std::vector<std::string> names;
  for (const auto& e : archive.entries) names.push_back(e.name);
  return names;
}

class ZipPackerTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(m_dir.PosixPath("src"));
    std::filesystem::create_directories(m_dir.PosixPath("out"));
    // Both folders end with a backslash.
    m_settings.m_strSettingSelectedFolder = (bftest::WinPathOf(m_dir.PosixPath("src")) + "\\").c_str();
    m_settings.output.strFolder = (bftest::WinPathOf(m_dir.PosixPath("out")) + "\\").c_str();
    m_settings.output.strName = "arc.zip";
    m_settings.m_bZipPassword = FALSE;
    m_settings.m_bCompressAutoFolder = FALSE;
    m_settings.m_bCompressNonCompress = TRUE;
    m_settings.m_strNonCompressList = "*.jpg/";
  }

  std::string Src(const std::string& name) { return m_dir.PosixPath("src/" + name); }
  CString SrcWin(const std::string& name) { return bftest::WinPathOf(Src(name)).c_str(); }

  int All(std::vector<CString> names) {
    CZipCompress writer;
    return bftest::WriterCall<CZipCompress>(writer, m_job.m_context).CompressAll(&m_settings, names.data(), static_cast<int>(names.size()), 1);
  }

  bftest::TempDir m_dir;
  bftest::JobSettings m_settings;
  CArchiveJob m_job;
};

TEST_F(ZipPackerTest, EntriesKeepTheOrderOfTheNamesWhateverOrderTheyAreCompressedIn) {
  // Large files first and tiny ones after them, so that the workers finish out of
  // order; a stored name and a file too big to be held whole among them.
  struct Case {
    int nLevel;
    BOOL bEncrypt;
  };
  // The cases are maximum deflate, fastest deflate, stored at level 0, and an encrypted deflate at
  // level 6.
  const Case cases[] = {{9, FALSE}, {1, FALSE}, {0, FALSE}, {6, TRUE}};
  std::vector<CString> names;
  std::vector<std::string> expected;
  std::vector<std::string> contents;
  for (int i = 0; i < 24; ++i) {
    // Indexes 3, 8, 13, 18 and 23 get ".jpg", which the list in SetUp stores.
    const std::string name = "d/f" + std::to_string(i) + (i % 5 == 3 ? ".jpg" : ".txt");
    // The first four files are 900000, 800000, 700000 and 600000 bytes. After that the sizes are
    // (i * 397) % 3000, so index 4 is 1588 bytes. Odd indexes hold noise and even ones text.
    const size_t n = i < 4 ? 900000 - i * 100000 : (i * 397) % 3000;
    contents.push_back(i % 2 ? Noise(n, i) : Text(n, i));
    bftest::WriteFileBytes(Src(name), contents.back());
    names.push_back(name.c_str());
    expected.push_back(name);
  }
  // The file is 4321 bytes past kMaxEntrySize, so it cannot be held whole.
  const std::string big = Text(static_cast<size_t>(CZipPacker::kMaxEntrySize) + 4321, 99);
  bftest::WriteFileBytes(Src("d/big.txt"), big);
  names.push_back("d/big.txt");
  expected.push_back("d/big.txt");
  contents.push_back(big);
  // The folder entry "d/" is expected before every file.
  expected.insert(expected.begin(), "d/");

  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.nLevel) + (c.bEncrypt ? ", encrypted" : ""));
    m_settings.m_nZipLevel = static_cast<short>(c.nLevel);
    m_settings.m_bZipPassword = c.bEncrypt;
    bftest::Script script;
    if (c.bEncrypt) ziptest::AnswerPassword(script, "pw");
    // Every case writes the same "arc.zip", so each later case must overwrite the one before.
    script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_OVERWRITE, bftest::Repeat::Always);  // overwrite
    ASSERT_EQ(All(names), 0);
    const ziptest::Archive archive = ziptest::Read(m_dir.PosixPath("out/arc.zip"), c.bEncrypt ? "pw" : "");
    ASSERT_TRUE(archive.ok);
    ASSERT_EQ(NamesOf(archive), expected);
    // Index 0 is the folder, so entry i holds contents[i - 1].
    for (size_t i = 1; i < archive.entries.size(); ++i) {
      const ziptest::Entry& e = archive.entries[i];
      EXPECT_TRUE(e.dataOk && e.localMatches) << e.name;
      EXPECT_EQ(e.data, contents[i - 1]) << e.name;
      const bool bStored = c.nLevel == 0 || e.name.find(".jpg") != std::string::npos;
      EXPECT_EQ(e.method, bStored ? 0 : 8) << e.name;
      EXPECT_EQ(e.flag & 1, c.bEncrypt ? 1 : 0) << e.name;
    }
  }
}

TEST_F(ZipPackerTest, SourceIsTakenAsItIsWhenReadWhateverSizeItWasListedWith) {
  const std::string grown = Text(100000, 3);
  bftest::WriteFileBytes(Src("grown.txt"), grown);
  bftest::WriteFileBytes(Src("shrunk.txt"), "tiny");
  bftest::WriteFileBytes(Src("past.txt"), Text(5000, 4));
  CZipPacker packer(2, 4096);
  // Each Queue gives a key, the path, a listed size and a level. "grown.txt" is listed as 10 bytes
  // but holds 100000.
  ASSERT_TRUE(packer.Queue(1, SrcWin("grown.txt"), 10, 6));
  ASSERT_TRUE(packer.Queue(2, SrcWin("shrunk.txt"), 3000, 0));
  // "past.txt" is listed as 100 bytes but holds 5000, which is more than the limit of 4096.
  ASSERT_TRUE(packer.Queue(3, SrcWin("past.txt"), 100, 6));  // grew past what is held whole
  // "gone.txt" was never written.
  ASSERT_TRUE(packer.Queue(4, SrcWin("gone.txt"), 100, 6));

  CZipPacker::Result result;
  ASSERT_TRUE(packer.Take(1, &result, 60000));
  // A whole-entry limit of 4096 lets nothing of 100000 bytes in: this one was
  // read with the limit of the packer below.
  EXPECT_EQ(result.status, CZipPacker::kTooLarge);

  // A packer without the 4096 limit reads the whole 100000 bytes. The size and CRC then come from
  // what was read, not from the listed 10.
  CZipPacker roomy(2);
  ASSERT_TRUE(roomy.Queue(1, SrcWin("grown.txt"), 10, 6));
  ASSERT_TRUE(roomy.Take(1, &result, 60000));
  ASSERT_EQ(result.status, CZipPacker::kPacked);
  EXPECT_EQ(result.nSize, grown.size());
  EXPECT_EQ(result.nCrc, crc::Crc32(0, grown.data(), grown.size()));
  std::string inflated;
  ASSERT_TRUE(ziptest::Inflate(std::string(result.data.begin(), result.data.end()), grown.size(), &inflated));
  EXPECT_EQ(inflated, grown);

  ASSERT_TRUE(packer.Take(2, &result, 60000));
  ASSERT_EQ(result.status, CZipPacker::kPacked);
  // Level 0 keeps the bytes as they are, so "tiny" comes back unchanged.
  EXPECT_EQ(std::string(result.data.begin(), result.data.end()), "tiny");
  ASSERT_TRUE(packer.Take(3, &result, 60000));
  EXPECT_EQ(result.status, CZipPacker::kTooLarge);
  ASSERT_TRUE(packer.Take(4, &result, 60000));
  EXPECT_EQ(result.status, CZipPacker::kCannotOpen);
  // Once a result is taken, its key is no longer queued.
  EXPECT_FALSE(packer.IsQueued(4));
}

TEST_F(ZipPackerTest, FullBudgetRefusesMoreUntilAResultIsTaken) {
  bftest::WriteFileBytes(Src("a.txt"), "a");
  // Each counts as the largest whole entry, so the budget fills after a few.
  int nQueued = 0;
  CZipPacker packer(1);
  while (nQueued < 100 && packer.Queue(nQueued, SrcWin("a.txt"), CZipPacker::kMaxEntrySize, 1)) ++nQueued;
  EXPECT_GE(nQueued, 1);
  // Checks that the entries admitted before the refusal, less one, fit the budget at twice
  // kMaxEntrySize each.
  EXPECT_LE(static_cast<ULONGLONG>(nQueued - 1) * 2 * CZipPacker::kMaxEntrySize, CZipPacker::kMemoryBudget);
  EXPECT_LT(nQueued, 100);
  CZipPacker::Result result;
  ASSERT_TRUE(packer.Take(0, &result, 60000));
  // Taking one result frees room, so a further entry is accepted.
  EXPECT_TRUE(packer.Queue(nQueued, SrcWin("a.txt"), CZipPacker::kMaxEntrySize, 1));
}

// Counts the end-program calls. The handler is installed in place of the usual one.
int g_nProgramEnds = 0;
void CountProgramEnd(int) { ++g_nProgramEnds; }

TEST_F(ZipPackerTest, StopWhileEntriesAreCompressedRemovesThePartialArchive) {
  std::vector<CString> names;
  for (int i = 0; i < 60; ++i) {
    const std::string name = "t" + std::to_string(i) + ".txt";
    // Sixty files of 1.5 MB at level 9 give the run enough work that the stop lands while entries
    // are still being compressed.
    bftest::WriteFileBytes(Src(name), Text(1500000, i));
    names.push_back(name.c_str());
  }
  m_settings.m_nZipLevel = 9;
  bftest::Script script;
  script.AnswerMessageBox("", IDYES);  // the stop question
  g_nProgramEnds = 0;
  const CProgressDlg::PFN_ENDPROGRAM pfnOld = CProgressDlg::SetEndProgramHandler(&CountProgramEnd);
  // The stop button is pressed as soon as the progress window shows.
  std::atomic<bool> bDone{false};
  // Polls every 5 ms for the progress window and clicks abort once. bDone ends the polling if the
  // run finishes first.
  std::thread presser([&bDone] {
    while (!bDone) {
      if (const HWND hProgress = bftest::FindTopLevel(bftest::WindowQuery("", "", IDD_PROGRESS))) {
        bftest::Click(hProgress, IDC_PROGRESS_ABORT);
        return;
      }
      ::Sleep(5);
    }
  });
  All(names);
  bDone = true;
  presser.join();
  // The stop flag is read before EndProgramIfStopped, which should call the counting handler
  // exactly once. The old handler is put back after that.
  const BOOL bStopped = m_job.m_context.IsStopRequested();
  CProgressDlg::EndProgramIfStopped(m_job.m_context);
  CProgressDlg::SetEndProgramHandler(pfnOld);

  ASSERT_TRUE(bStopped) << "the run ended before the stop; it needs more work to stop in";
  EXPECT_EQ(g_nProgramEnds, 1);
  EXPECT_TRUE(std::filesystem::is_empty(m_dir.PosixPath("out"))) << "neither the archive nor its temporary file stays";
}

}  // namespace
