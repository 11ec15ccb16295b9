// The LZH reader run by its job code through the program's tables.
#include "JobStart.h"
#include "../extract/UnLzhTest.h"

namespace {

TEST_F(UnLzhTest, DispatcherRunsTheLzhReaderForItsJobCode) {
  m_settings.m_bOneFolderCheck = TRUE;
  Entry a = Stored(2, "a.txt", "a");
  a.folder = "docs\xFF";
  WriteArchive("job.lzh", MakeArchive({a}));
  CString names[] = {"job.lzh"};
  bftest::StartJob(m_job, ExtractAllJob(kArchiveLzh), &m_settings, names, 1, 0, "", 0);
  ASSERT_TRUE(bftest::WaitUntil([&] { return m_job.m_pThread.load() == NULL; }, 120000));
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("docs/a.txt")), "a");
  EXPECT_EQ(std::string(m_job.GetResultName()), OutWin("docs") + "\\");
}

}  // namespace
