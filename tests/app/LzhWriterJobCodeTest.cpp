// The LZH writer run by its job code through the program's tables.
#include "../compress/LzhCompressTest.h"
#include "JobStart.h"

namespace {

TEST_F(LzhCompressTest, DispatcherRunsTheLzhWriterForCodeTwo) {
  Source("a.txt", "a");
  CString names[] = {"a.txt"};
  m_settings.nSource = 1;
  m_settings.m_bCompressEachMode = FALSE;
  m_job.m_nMode = kJobOperation;
  m_job.m_nJobCode = WriterJob(kFormatLzh);
  m_job.m_compress = bftest::CompressJobRequest(m_settings, m_job.m_nJobCode, names, 1);
  m_job.Run();
  EXPECT_EQ(NamesOf(Archive()), std::vector<std::string>{"a.txt"});
}

}  // namespace
