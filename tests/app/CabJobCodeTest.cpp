// The CAB reader and writer run by their job codes through the program's tables.
#include "JobStart.h"
#include "../compress/WriterTestFixture.h"
#include "../extract/ReaderTest.h"

namespace {

TEST_F(ReaderTest, DispatcherRunsTheCabReaderForItsJobCode) {
  m_settings.m_bUnCompressAutoFolder = FALSE;
  // The fixture is copied by its bytes into the source folder under a new name, so the job reads
  // its own file.
  bftest::WriteFileBytes(SrcPath("job.cab"), bftest::ReadFileBytes(bftest::FixturePath("cab/normal_2files_2folders.cab")));
  CString names[] = {"job.cab"};
  bftest::StartJob(m_job, ExtractAllJob(kArchiveCab), &m_settings, names, 1, 0, "", 0);
  // Waits up to 120000 ms for the worker thread to set m_pThread back to NULL.
  ASSERT_TRUE(bftest::WaitUntil([&] { return m_job.m_pThread.load() == NULL; }, 120000));
  // lzx2.txt holds 28 bytes, and an empty Log() means the job reported nothing.
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("lzx2.txt")).size(), 28u);
  EXPECT_EQ(Log(), "");
}

class CabWriterJobTest : public writertest::WriterTest {};

// Mode, code and request are set by hand and Run is called on the test's own thread, so there is
// no wait. The name "job" comes out as job.cab.
TEST_F(CabWriterJobTest, DispatcherRunsTheCabWriterForCodeThree) {
  Source("a.txt", "a");
  CString names[] = {"a.txt"};
  m_settings.nSource = 1;
  m_settings.m_bCompressEachMode = FALSE;
  m_settings.output.strName = "job";
  m_job.m_nMode = kJobOperation;
  m_job.m_nJobCode = WriterJob(kFormatCab);
  m_job.m_compress = bftest::CompressJobRequest(m_settings, m_job.m_nJobCode, names, 1);
  m_job.Run();
  const std::string cab = bftest::ReadFileBytes(OutPath("job.cab"));
  // A CAB file starts with "MSCF". Finding the stored name a.txt shows the file went in.
  EXPECT_EQ(cab.compare(0, 4, "MSCF"), 0);
  EXPECT_NE(cab.find("a.txt"), std::string::npos);
}

}  // namespace
