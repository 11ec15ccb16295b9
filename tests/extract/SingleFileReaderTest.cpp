// What the gzip and bzip2 readers do alike around the one file inside: the size
// limit, looked at before anything is made, and the stop. Each format comes in as a
// small struct.
#include <string>
#include <vector>

#include "TarFamilyReaderTest.h"
#include "TarTestArchive.h"
#include "tar/UnBz2.h"
#include "tar/UnGzip.h"

namespace {

struct GzForm {
  using Reader = CUnGzip;
  static constexpr const char* kName = "Gz";
  static constexpr const char* kArchive = "big.gz";
  // Zeros after the member are padding, not a member.
  static std::string Compress(const std::string& data) { return tartest::Gzip(data, "inside.txt"); }
  static constexpr const char* kOutput = "inside.txt";
  static constexpr const char* kLimitMessage = "現バージョンでは2GB以上のGZIP形式の解凍には対応していません。";
};

struct Bz2Form {
  using Reader = CUnBz2;
  static constexpr const char* kName = "Bz2";
  static constexpr const char* kArchive = "big.bz2";
  static std::string Compress(const std::string& data) { return tartest::Bzip2(data); }
  static constexpr const char* kOutput = "big";
  static constexpr const char* kLimitMessage = "現バージョンでは2GB以上のBZIP2形式の解凍には対応していません。";
};

struct FormNames {
  template <class TForm>
  static std::string GetName(int) {
    return TForm::kName;
  }
};

template <class TForm>
class SingleFileReaderTest : public TarFamilyReaderTest {};

using Forms = ::testing::Types<GzForm, Bz2Form>;
TYPED_TEST_SUITE(SingleFileReaderTest, Forms, FormNames);

TYPED_TEST(SingleFileReaderTest, FilesOfTwoGigabytesOrMoreAreRefusedBeforeAnythingIsMade) {
  this->m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  this->m_settings.m_bUnCompressAutoFolder = FALSE;
  for (const unsigned long long size : {(1ull << 31) - 1, 1ull << 31}) {
    SCOPED_TRACE(size);
    this->ClearOut();
    this->WriteSparse(TypeParam::kArchive, TypeParam::Compress("inside"), size);
    const size_t nBefore = this->Messages().size();
    this->template ExtractAll<typename TypeParam::Reader>(TypeParam::kArchive);
    if (size < (1ull << 31)) {
      EXPECT_EQ(bftest::ReadFileBytes(this->OutPath(TypeParam::kOutput)), "inside");
      EXPECT_EQ(this->Messages().size(), nBefore);
    } else {
      EXPECT_TRUE(this->FilesUnder(this->OutPath("")).empty());
      ASSERT_EQ(this->Messages().size(), nBefore + 1);
      EXPECT_EQ(this->Messages().back(), TypeParam::kLimitMessage);
    }
  }
}

// The stop asked for in the progress window reaches the reader through its run's
// context: the file it was writing goes, and the program is then asked to end once.
TYPED_TEST(SingleFileReaderTest, AStopInTheRunsContextLeavesNothingBehind) {
  this->m_settings.m_bUnCompressAutoFolder = FALSE;
  this->WriteArchive(TypeParam::kArchive, TypeParam::Compress(std::string(3000000, 'x')));
  this->m_job.m_context.RequestStop();
  ReaderTest::ProgramEnds() = 0;
  const CProgressDlg::PFN_ENDPROGRAM pfnOld = CProgressDlg::SetEndProgramHandler(&ReaderTest::CountProgramEnd);
  const CString strResult = this->template ExtractAll<typename TypeParam::Reader>(TypeParam::kArchive);
  CProgressDlg::EndProgramIfStopped(this->m_job.m_context);
  CProgressDlg::SetEndProgramHandler(pfnOld);

  EXPECT_EQ(strResult, "");
  EXPECT_TRUE(this->FilesUnder(this->OutPath("")).empty());
  EXPECT_EQ(ReaderTest::ProgramEnds(), 1);
  EXPECT_FALSE(this->m_job.m_context.IsStopRequested());
}

}  // namespace
