// The TAR family and single-file writers run by their job codes through the program's tables.
#include "../compress/TarCompressTest.h"
#include "JobStart.h"

namespace {

TEST_F(TarCompressTest, DispatcherRunsTheTarFamilyAndTheSingleFileWriters) {
  Source("a.txt", Pattern(10));
  CString names[] = {"a.txt"};
  m_settings.nSource = 1;
  m_settings.m_bCompressEachMode = FALSE;
  m_settings.output.strName = "";
  m_job.m_nMode = kJobOperation;
  const struct {
    JobCode code;
    const char* output;
  } cases[] = {{WriterJob(kFormatTgz), "job4.tar.gz"}, {WriterJob(kFormatTbz), "job5.tar.bz2"}, {WriterJob(kFormatTar), "job6.tar"}, {WriterJob(kFormatGzip), "job7.gz"}, {WriterJob(kFormatBzip2), "job8.bz2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    m_settings.output.strName = c.output;
    m_job.m_nJobCode = c.code;
    // The request is built again for each case, so each run gets that case's name and code.
    m_job.m_compress = bftest::CompressJobRequest(m_settings, c.code, names, 1);
    m_job.Run();
    EXPECT_TRUE(fs::exists(OutPath(c.output)));
  }
  // No message came up over all five runs.
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
