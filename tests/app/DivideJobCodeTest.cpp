// The split engine run by its job code through the program's tables.
#include "../split/DivideFileTest.h"

namespace {

TEST_F(DivideFileTest, DispatcherRunsTheDivideForItsJobCode) {
  bftest::WriteFileBytes(SourcePath("job.txt"), Pattern(1200));
  CArchiveJob job;
  DivideRequest request = m_request;
  request.sources.names.Add("job.txt");
  request.strOutputName = "job";
  job.StartDivide(request);
  ASSERT_TRUE(bftest::WaitUntil([&] { return job.m_pThread.load() == NULL; }, kLongWait));
  divide::DivideTrailer trailer;
  EXPECT_EQ(JoinFromRestoreFile("job.exe", &trailer), Pattern(1200));
}

}  // namespace
