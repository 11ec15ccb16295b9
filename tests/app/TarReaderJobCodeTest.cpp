// The TAR family readers run by their job codes through the program's tables.
#include "JobStart.h"
#include "../extract/TarReaderTest.h"

namespace {

TEST_F(TarReaderTest, DispatcherRunsEachReaderForItsJobCode) {
  const std::string tar = tartest::MakeTar({File("docs/a.txt", "a")});
  const struct {
    JobCode code;
    const char* name;
    int form;
  } cases[] = {{ExtractAllJob(kArchiveTar), "job.tar", 0}, {ExtractAllJob(kArchiveTbz), "job.tbz", 2}, {ExtractAllJob(kArchiveTgz), "job.tgz", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The output is emptied before each case, so a file left by an earlier case cannot pass the
    // check.
    ClearOut();
    bftest::WriteFileBytes(SrcPath(c.name), kForms[c.form].wrap(tar));
    CArchiveJob job;
    CString names[] = {c.name};
    bftest::StartJob(job, c.code, &m_settings, names, 1, 0, "", 0);
    ASSERT_TRUE(bftest::WaitUntil([&] { return job.m_pThread.load() == NULL; }, 120000));
    // Every archive named "job" extracts into a folder "job", so all three cases read the same
    // path.
    EXPECT_EQ(bftest::ReadFileBytes(OutPath("job/docs/a.txt")), "a");
  }
}

}  // namespace
