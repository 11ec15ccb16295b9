// The ZIP writer run by its job code through the program's tables.
#include "../compress/ZipCompressTest.h"
#include "JobStart.h"

namespace {

TEST_F(ZipCompressTest, DispatcherRunsTheZipWriterForCodeOne) {
  Source("a.txt", Pattern(10));
  Source("b.txt", Pattern(10));
  CString names[] = {"a.txt", "b.txt"};
  m_settings.nSource = 1;
  m_settings.m_bCompressEachMode = TRUE;
  m_settings.output.strName = "";
  m_job.m_nMode = kJobOperation;
  m_job.m_nJobCode = WriterJob(kFormatZip);
  m_job.m_compress = bftest::CompressJobRequest(m_settings, m_job.m_nJobCode, names, 2);
  m_job.Run();
  EXPECT_EQ(FilesUnder(OutPath("")), (std::set<std::string>{"a.zip", "b.zip"}));
}

}  // namespace
