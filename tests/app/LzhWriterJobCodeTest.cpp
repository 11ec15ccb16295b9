// The LZH writer run by its job code through the program's tables.
#include "../compress/LzhCompressTest.h"

namespace {

TEST_F(LzhCompressTest, DispatcherRunsTheLzhWriterForCodeTwo) {
  Source("a.txt", "a");
  CString names[] = {"a.txt"};
  m_settings.CompressSource = 1;
  m_settings.m_bCompressEachMode = FALSE;
  m_job.m_nMode = kJobOperation;
  m_job.m_nJobCode = WriterJob(kFormatLzh);
  m_job.m_pSettings = &m_settings;
  m_job.m_pNames = names;
  m_job.m_nCount = 1;
  m_job.Run();
  EXPECT_EQ(NamesOf(Archive()), std::vector<std::string>{"a.txt"});
}

}  // namespace
