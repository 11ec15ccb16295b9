// The RAR and 7z readers and the 7z writer run by their job codes through the
// program's tables.
#include <filesystem>

#include "JobStart.h"
#include "../extract/ReaderTest.h"
#include "JobCodes.h"

namespace {

namespace fs = std::filesystem;

class ArchiverJobCodeTest : public ReaderTest {
protected:
  // Starts the job on its worker thread and waits up to 120000 ms (two minutes) for m_pThread to
  // turn NULL again, which the tests take as the end of the job.
  void RunJob(JobCode nJobCode, const char* name) {
    CString names[] = {name};
    bftest::StartJob(m_job, nJobCode, &m_settings, names, 1, 0, "", 0);
    ASSERT_TRUE(bftest::WaitUntil([&] { return m_job.m_pThread.load() == NULL; }, 120000));
  }
  // A message box raised during a job shows up in m_script.MessageBoxes(), which the 7z test
  // expects to stay empty.
  bftest::Script m_script;
};

TEST_F(ArchiverJobCodeTest, DispatcherRunsTheRarReaderForItsJobCode) {
  fs::copy_file(bftest::FixturePath("rar/rar5_solid.rar"), SrcPath("solid.rar"));
  // With the automatic folder off, the entries go straight into the output folder. That is why
  // test1.bin is looked for at its top.
  m_settings.m_bUnCompressAutoFolder = FALSE;
  RunJob(ExtractAllJob(kArchiveRar), "solid.rar");
  EXPECT_EQ(fs::file_size(OutPath("test1.bin")), 4096u);
  // The result name is the output folder itself, OutWin(""), since no subfolder was made.
  EXPECT_EQ(std::string(m_job.GetResultName()), OutWin(""));
}

TEST_F(ArchiverJobCodeTest, DispatcherRunsThe7zWriterAndReaderForTheirCodes) {
  // The 7z writer needs the 7zz tool.
  ASSERT_TRUE(bftest::NeedTool("7zz"));
  bftest::WriteFileBytes(SrcPath("a.txt"), "seven\n");
  m_settings.m_n7zMode = 1;
  m_settings.m_str7zCommand = "a -mx";
  // An output name, a single source and per-file mode off ask for one archive, packed.7z, in the
  // output folder.
  m_settings.output.strName = "packed.7z";
  m_settings.nSource = 1;
  m_settings.m_bCompressEachMode = 0;
  RunJob(WriterJob(kFormat7z), "a.txt");
  ASSERT_TRUE(fs::exists(OutPath("packed.7z")));

  // The archive is moved into the source folder so that the reader, given it by name, extracts
  // a.txt back into the output folder. The round trip is then checked byte for byte.
  fs::rename(OutPath("packed.7z"), SrcPath("packed.7z"));
  m_settings.m_bUnCompressAutoFolder = FALSE;
  RunJob(ExtractAllJob(kArchive7z), "packed.7z");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("a.txt")), "seven\n");
  EXPECT_TRUE(m_script.MessageBoxes().empty());
}

}  // namespace
