// What every archive writer owes the user whatever its format, as the writer run
// gives it: a failure part way keeps nothing, an existing archive stays until the
// new one is whole, the archive may replace one of its own sources, a stop ends a
// per-file run between outputs, and an output that cannot be made is told in the
// format's words. GCA and RAR archives are made by outside programs that this system
// lacks (their own suites run them as recording stand-ins): they are not here.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <set>
#include <string>
#include <vector>

#include "CabTestArchive.h"
#include "LzhTestSupport.h"
#include "ProgressDlg.h"
#include "TarTestSupport.h"
#include "WriterTestFixture.h"
#include "ZipTestSupport.h"
#include "resource.h"
#include "cab/CabCompress.h"
#include "lzh/LzhCompress.h"
#include "tar/TarCompress.h"
#include "zip/ZipCompress.h"

namespace {

using writertest::FilesUnder;

// The bytes of an entry of an archive read back; "" when the archive does not
// read whole or lacks the entry.
template <class TArchive>
std::string DataOf(const TArchive& archive, const std::string& name) {
  if (!archive.ok) return "";
  const auto* pEntry = writertest::Find(archive, name);
  return pEntry ? pEntry->data : "";
}

std::string TarDataOf(const std::string& path, const std::string& name) {
  const tartest::Archive archive = tartest::Read(path);
  if (!archive.ok) return "";
  for (const auto& e : archive.entries)
    if (e.rawName == name) return e.data;
  return "";
}

const char kCannotOpenEndsRun[] = "ファイルを開けません。\r\n処理を中断します。\r\n作成途中のファイルを削除しました。";

// The failures a run tells.
enum Failure { kSourceGone, kSourceGoneSkipped, kWriteFailed, kCreateFailed };

// The run's own words for a failure; a format names an output that cannot be made
// in its kCreateFailed, by run.
template <class TFormat>
struct RunWords {
  static std::string Says(Failure failure, int nRun = 0) {
    switch (failure) {
      case kSourceGone:
        return kCannotOpenEndsRun;
      case kSourceGoneSkipped:
        return "ファイルを開けません。\r\n処理を飛ばします。";
      case kWriteFailed:
        return "ファイル書き込みに失敗しました。\r\n処理を中断します。\r\n作成途中のファイルを削除しました。";
      case kCreateFailed:
        break;
    }
    return std::string(TFormat::kCreateFailed[nRun]) + (nRun == 0 ? "\r\n処理を中断します。" : "\r\n処理を飛ばします。");
  }
};

// One format: its writer, its extension, what makes its data as large as the
// source (so that a size limit on the output is reached), its reader, and its
// words for the failures.
struct ZipFormat : RunWords<ZipFormat> {
  static constexpr const char* kName = "Zip";
  using Writer = CZipCompress;
  static constexpr const char* kExtension = ".zip";
  static void Set(bftest::JobSettings& settings) {
    settings.m_nZipLevel = 0;
    settings.m_bZipPassword = FALSE;
  }
  static std::string Data(const std::string& path, const std::string& name) {
    return DataOf(ziptest::Read(path), name);
  }
  static constexpr const char* kCreateFailed[3] = {"ZIPファイル作成に失敗しました。", "ZIPファイル作成に失敗しました。",
                                                   "ZIPファイル作成に失敗しました。"};
};

struct LzhFormat : RunWords<LzhFormat> {
  static constexpr const char* kName = "Lzh";
  using Writer = CLzhCompress;
  static constexpr const char* kExtension = ".lzh";
  static void Set(bftest::JobSettings& settings) {
    settings.m_nLzhLevel = 2;
    settings.m_nLzhHeader = 2;
  }
  static std::string Data(const std::string& path, const std::string& name) {
    return DataOf(lzhwtest::Read(path), name);
  }
  static constexpr const char* kCreateFailed[3] = {"Lzhファイル作成に失敗しました。", "LZHファイル作成に失敗しました。",
                                                   "LZH書庫を作成できません。"};
};

struct TarFormat : RunWords<TarFormat> {
  static constexpr const char* kName = "Tar";
  using Writer = CTarCompress;
  static constexpr const char* kExtension = ".tar";
  static void Set(bftest::JobSettings&) {}
  static std::string Data(const std::string& path, const std::string& name) { return TarDataOf(path, name); }
  static constexpr const char* kCreateFailed[3] = {"TAR書庫作成に失敗しました。", "TAR書庫を作成できません。",
                                                   "TAR書庫を作成できませんでした。"};
};

struct TgzFormat : TarFormat {
  static constexpr const char* kName = "Tgz";
  using Writer = CTgzCompress;
  static constexpr const char* kExtension = ".tar.gz";
  static void Set(bftest::JobSettings& settings) { settings.m_nGZipLevel = 9; }
};

// Stored, and read back here: the data is as large as its source. What the cabinet
// calls meet is told in the run's own words.
struct CabFormat : RunWords<CabFormat> {
  static constexpr const char* kName = "Cab";
  using Writer = CCabCompress;
  static constexpr const char* kExtension = ".cab";
  static void Set(bftest::JobSettings& settings) { settings.m_nCabKind = 0; }
  static std::string Data(const std::string& path, const std::string& name) {
    const cabtest::Archive archive = cabtest::Read(bftest::ReadFileBytes(path));
    const auto it = archive.files.find(name);
    return archive.ok && it != archive.files.end() ? it->second : "";
  }
  static constexpr const char* kCreateFailed[3] = {"CAB書庫を作成できません。", "CAB書庫を作成できません。",
                                                   "CAB書庫を作成できません。"};
};

template <class TFormat>
class WriterRunTest : public writertest::WriterTest {
protected:
  void SetUp() override {
    WriterTest::SetUp();
    m_settings.output.strName = Output().c_str();
    TFormat::Set(m_settings);
  }

  static std::string Output(const std::string& base = "arc") { return base + TFormat::kExtension; }
  void All(std::vector<CString> names) {
    typename TFormat::Writer writer;
    Flags(writer).CompressAll(&m_settings, names.data(), static_cast<int>(names.size()), 1);
  }
  void EachFile(std::vector<CString> names) {
    typename TFormat::Writer writer;
    Flags(writer).CompressEachFile(&m_settings, names.data(), static_cast<int>(names.size()));
  }
  void EachFolder(std::vector<CString> names) {
    typename TFormat::Writer writer;
    Flags(writer).CompressEachFolder(&m_settings, names.data(), static_cast<int>(names.size()));
  }
};

using Formats = ::testing::Types<ZipFormat, LzhFormat, TarFormat, TgzFormat, CabFormat>;
struct FormatNames {
  template <class TFormat>
  static std::string GetName(int) {
    return TFormat::kName;
  }
};
TYPED_TEST_SUITE(WriterRunTest, Formats, FormatNames);

// Seeded text that compresses.
std::string Text(size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>("abcdefgh ijklmnop\n"[(i * seed + i / 7) % 18]);
  return s;
}

TYPED_TEST(WriterRunTest, UnreadableSourceStopsTheRunAndKeepsNothing) {
  this->Source("a.txt", Text(100));
  this->Source("c.txt", Text(100));
  this->All({"a.txt", "gone.txt", "c.txt"});
  EXPECT_EQ(this->Messages(), std::vector<std::string>{TypeParam::Says(kSourceGone)});
  EXPECT_TRUE(FilesUnder(this->OutPath("")).empty()) << "an archive without the missing file would pass for the whole";
}

TYPED_TEST(WriterRunTest, UnreadableSourceLeavesAnExistingArchiveAloneAndAPerFileRunGoesOn) {
  const std::string output = this->Output();
  bftest::WriteFileBytes(this->OutPath(output), "old");
  // A source that cannot be opened, first or later: nothing replaces the old
  // archive, not even one of the names before it.
  this->Source("a.txt", Text(10));
  for (const std::vector<CString>& names : {std::vector<CString>{"gone.txt"}, std::vector<CString>{"gone.txt", "a.txt"},
                                            std::vector<CString>{"a.txt", "gone.txt"}}) {
    this->m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_OVERWRITE);
    this->All(names);
    EXPECT_EQ(bftest::ReadFileBytes(this->OutPath(output)), "old");
  }
  this->m_settings.output.strName = "";
  this->Source("b.txt", Text(100));
  this->EachFile({"gone.txt", "b.txt"});
  const std::string gone = TypeParam::Says(kSourceGone);
  EXPECT_EQ(this->Messages(), (std::vector<std::string>{gone, gone, gone, TypeParam::Says(kSourceGoneSkipped)}));
  EXPECT_EQ(FilesUnder(this->OutPath("")), (std::set<std::string>{output, this->Output("b")}));
  EXPECT_EQ(TypeParam::Data(this->OutPath(this->Output("b")), "b.txt"), Text(100));
}

TYPED_TEST(WriterRunTest, ArchiveMayReplaceOneOfItsOwnSources) {
  const std::string output = this->Output();
  this->Source(output, Text(5000));
  this->m_settings.output.strFolder = this->m_settings.m_strSettingSelectedFolder;
  this->m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_OVERWRITE);
  this->All({output.c_str()});
  EXPECT_EQ(TypeParam::Data(this->SourcePath(output), output), Text(5000))
      << "the source was read whole before it was replaced";
}

TYPED_TEST(WriterRunTest, WriteFailureKeepsNothingAndTheArchiveItWasToReplaceStays) {
  this->Source("small.txt", Text(1000));
  this->Source("big.bin", writertest::Noise(300000, 9));
  const std::string output = this->Output();
  bftest::WriteFileBytes(this->OutPath(output), "old");
  this->m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_OVERWRITE);
  writertest::WithFileSizeLimit(100000, [&] { this->All({"small.txt", "big.bin"}); });

  EXPECT_EQ(this->Messages(), std::vector<std::string>{TypeParam::Says(kWriteFailed)});
  EXPECT_EQ(FilesUnder(this->OutPath("")), std::set<std::string>{output});
  EXPECT_EQ(bftest::ReadFileBytes(this->OutPath(output)), "old");
}

TYPED_TEST(WriterRunTest, ArchiveThatCannotBeCreatedIsReportedInEachRunsWords) {
  this->Source("a.txt", Text(100));
  this->Source("f/b.txt", Text(100));
  bftest::WriteFileBytes(this->m_dir.PosixPath("plain"), "x");
  this->m_settings.output.strFolder = (bftest::WinPathOf(this->m_dir.PosixPath("plain")) + "\\sub\\").c_str();
  this->All({"a.txt"});
  this->m_settings.output.strName = "";
  this->EachFile({"a.txt"});
  this->EachFolder({"f/b.txt"});
  EXPECT_EQ(this->Messages(), (std::vector<std::string>{TypeParam::Says(kCreateFailed, 0), TypeParam::Says(kCreateFailed, 1),
                                                        TypeParam::Says(kCreateFailed, 2)}));
}

int g_nProgramEnds = 0;
void CountProgramEnd(int) { ++g_nProgramEnds; }

// The stop question is the first message box; it is answered before the rest.
template <class TFormat>
class WriterRunStopTest : public WriterRunTest<TFormat> {
protected:
  void SetUp() override {
    this->m_script.AnswerMessageBox("", IDYES);
    WriterRunTest<TFormat>::SetUp();
  }
};

TYPED_TEST_SUITE(WriterRunStopTest, Formats, FormatNames);

TYPED_TEST(WriterRunStopTest, StopEndsThePerFileRunWithoutPartialOutput) {
  // The stop is pressed while the same-name question of the second file is open,
  // the one question asked with the progress window running.
  this->Source("a.txt", Text(200000));
  this->Source("b.txt", Text(200000, 3));
  this->Source("c.txt", Text(200000, 5));
  bftest::WriteFileBytes(this->OutPath(this->Output("b")), "old");
  this->m_settings.output.strName = "";
  g_nProgramEnds = 0;
  const CProgressDlg::PFN_ENDPROGRAM pfnOld = CProgressDlg::SetEndProgramHandler(&CountProgramEnd);
  this->m_script.OnDialog(bftest::Target::Dialog(IDD_SAME_NAME), [](HWND d) {
    const HWND hProgress = bftest::FindTopLevel(bftest::WindowQuery("", "", IDD_PROGRESS));
    if (hProgress) bftest::Click(hProgress, IDC_PROGRESS_ABORT);
    bftest::Click(d, IDC_OVERWRITE);
  });
  this->EachFile({"a.txt", "b.txt", "c.txt"});
  const BOOL bStopped = this->m_job.m_context.IsStopRequested();
  CProgressDlg::EndProgramIfStopped(this->m_job.m_context);
  CProgressDlg::SetEndProgramHandler(pfnOld);

  EXPECT_TRUE(bStopped);
  EXPECT_EQ(g_nProgramEnds, 1);
  EXPECT_EQ(FilesUnder(this->OutPath("")), (std::set<std::string>{this->Output("a"), this->Output("b")}));
  EXPECT_EQ(bftest::ReadFileBytes(this->OutPath(this->Output("b"))), "old");
  EXPECT_EQ(TypeParam::Data(this->OutPath(this->Output("a")), "a.txt"), Text(200000));
}

}  // namespace
