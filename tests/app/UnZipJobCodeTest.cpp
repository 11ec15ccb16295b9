// The ZIP reader run by its job code through the program's tables.
#include "JobStart.h"
#include "../extract/UnZipTest.h"

namespace {

TEST_F(UnZipTest, DispatcherRunsTheZipReaderForItsJobCode) {
  WriteArchive("job.zip", ziptest::MakeZip({Stored("docs/a.txt", "a")}));
  CString names[] = {"job.zip"};
  bftest::StartJob(m_job, ExtractAllJob(kArchiveZip), &m_settings, names, 1, 0, "", 0);
  ASSERT_TRUE(bftest::WaitUntil([&] { return m_job.m_pThread.load() == NULL; }, 120000));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("docs/a.txt")), "a");
  EXPECT_EQ(std::string(m_job.GetResultName()), OutWin("docs") + "\\");
}

}  // namespace
