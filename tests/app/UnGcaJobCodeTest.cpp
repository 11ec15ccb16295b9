// The GCA reader run by its job code through the program's tables.
#include "JobStart.h"
#include "../extract/ReaderTest.h"
#include "GcaFixtureSet.h"

namespace {

// This is an empty subclass that gives these tests their own fixture name over ReaderTest.
class UnGcaJobTest : public ReaderTest {};

TEST_F(UnGcaJobTest, DispatcherRunsTheGcaReaderForItsJobCode) {
  // With the automatic folder off, the checked path is docs/guide.txt directly under the output
  // folder.
  m_settings.m_bUnCompressAutoFolder = FALSE;
  WriteArchive("solid.gca", bftest::ReadFileBytes(bftest::FixturePath("gca/solid.gca")));
  CString names[] = {"solid.gca"};
  bftest::StartJob(m_job, ExtractAllJob(kArchiveGca), &m_settings, names, 1, 0, "", 0);
  ASSERT_TRUE(bftest::WaitUntil([&] { return m_job.m_pThread.load() == NULL; }, 120000));
  // The expected bytes are entries[2] of FixtureSet()[1], the fixture data for solid.gca's guide.
  const gcatest::Bytes guide = gcatest::FixtureSet()[1].entries[2].data;
  EXPECT_TRUE(bftest::ReadFileBytes(OutPath("docs/guide.txt")) == std::string(guide.begin(), guide.end()));
}

}  // namespace
