// The split engine run by its job code through the program's tables.
#include "../split/DivideFileTest.h"

namespace {

TEST_F(DivideFileTest, DispatcherRunsTheSplitForItsJobCode) {
  bftest::WriteFileBytes(SourcePath("job.txt"), Pattern(1200));
  CString names[] = {"job.txt"};
  CArchiveJob job;
  // The request is filled inside the job before Start, which gets NULL for the settings. The
  // folders, name and options come from the fixture's request.
  DivideRequest& request = job.m_divide;
  request.sources.strFolder = m_request.sources.strFolder;
  request.sources.names.Add(names[0]);
  request.strOutputFolder = m_request.strOutputFolder;
  request.strOutputName = "job";
  request.options = m_request.options;
  job.Start(kJobSplit, NULL, names, 1, 0, "", 0);
  ASSERT_TRUE(bftest::WaitUntil([&] { return job.m_pThread.load() == NULL; }, kLongWait));
  divide::DivideTrailer trailer;
  // Joining through job.exe, the restore file named after "job", must give back the 1200 bytes.
  EXPECT_EQ(JoinFromRestoreFile("job.exe", &trailer), Pattern(1200));
}

}  // namespace
