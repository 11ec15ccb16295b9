// The split engine run by its job code through the program's tables.
#include "../split/DivideFileTest.h"

namespace {

TEST_F(DivideFileTest, DispatcherRunsTheSplitForItsJobCode) {
  bftest::WriteFileBytes(SourcePath("job.txt"), Pattern(1200));
  CString names[] = {"job.txt"};
  m_settings.m_strOutputName = "job";
  CArchiveJob job;
  job.Start(601, &m_settings, names, 1, 0, "", 0);
  ASSERT_TRUE(bftest::WaitUntil([&] { return job.m_pThread.load() == NULL; }, kLongWait));
  divide::DivideTrailer trailer;
  EXPECT_EQ(JoinFromRestoreFile("job.exe", &trailer), Pattern(1200));
}

}  // namespace
