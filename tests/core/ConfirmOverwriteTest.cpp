// The same-name question asked before a file is created.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "OverwriteQuestion.h"
#include "ProgressDlg.h"
#include "TestSupport.h"

namespace {

// The answers ConfirmOverwrite returns, as the cases below expect them: 1 to write the file, 4 to
// skip it, 7 when a folder of that name stands where the file would go.
enum { kOverwrite = 1, kSkip = 4, kFolderInTheWay = 7 };

class ConfirmOverwriteTest : public ::testing::Test {
protected:
  // Each test starts with a file holding "old" and an empty folder, so the cases can tell an
  // existing file, a folder and a missing name apart; the file's bytes are read again afterwards
  // to show nothing wrote to it.
  void SetUp() override {
    bftest::WriteFileBytes(m_dir.PosixPath("exists.txt"), "old");
    std::filesystem::create_directory(m_dir.PosixPath("folder"));
  }

  bftest::TempDir m_dir;
  // The folder argument ConfirmOverwrite takes: the temporary folder's Windows path, ending in a
  // backslash so a bare name can follow it.
  CString m_folder = CString(bfwin::PosixToWin(m_dir.Posix()).c_str()) + "\\";
};

// As the table runs: a folder gives 7 under either flag; an existing file is overwritten whenever
// overwriteAll is set, even with skipAll too; a missing name is always written; skipAll alone
// skips the existing file.
TEST_F(ConfirmOverwriteTest, AnswersWithoutAskingWhenTheFlagsOrTheTargetDecide) {
  const struct {
    const char* name;
    short overwriteAll, skipAll;
    int expected;
  } cases[] = {
      {"folder", 1, 0, kFolderInTheWay},  // even overwrite-all cannot replace a folder
      {"folder", 0, 1, kFolderInTheWay},
      {"exists.txt", 1, 0, kOverwrite},
      {"exists.txt", 1, 1, kOverwrite},
      {"missing.txt", 0, 0, kOverwrite},
      {"missing.txt", 0, 1, kOverwrite},
      {"exists.txt", 0, 1, kSkip},
  };
  for (const auto& c : cases) {
    CProgressDlg progress;
    EXPECT_EQ(ConfirmOverwrite(m_folder, c.name, c.overwriteAll, c.skipAll, &progress), c.expected)
        << c.name << " " << c.overwriteAll << c.skipAll;
    EXPECT_EQ(progress.Resume(), 0) << "no question, so the progress window was never held";
  }
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("exists.txt")), "old");
}

TEST_F(ConfirmOverwriteTest, WithoutADisplayTheQuestionIsAnsweredWithSkip) {
  // With no progress window, the question goes to standard error as a line holding "->exists.txt",
  // and skip is the answer.
  testing::internal::CaptureStderr();
  EXPECT_EQ(ConfirmOverwrite(m_folder, "exists.txt", 0, 0, nullptr), kSkip);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("->exists.txt"), std::string::npos);
  EXPECT_EQ(bftest::ReadFileBytes(m_dir.PosixPath("exists.txt")), "old");
}

// Here a progress window is passed and the question is really asked; the answer is still skip, and
// Resume gives 0 afterwards.
TEST_F(ConfirmOverwriteTest, ProgressWindowRunsAgainAfterTheQuestion) {
  CProgressDlg progress;
  EXPECT_EQ(ConfirmOverwrite(m_folder, "exists.txt", 0, 0, &progress), kSkip);
  EXPECT_EQ(progress.Resume(), 0);
}

}  // namespace
