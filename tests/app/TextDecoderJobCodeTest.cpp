// The text decoders run by their job codes through the program's tables.
#include "JobStart.h"
#include "../extract/TextDecoderReaderTest.h"

namespace {

TEST_F(TextDecoderReaderTest, DispatcherRunsEachDecoderForItsJobCode) {
  for (Kind kind : kAllKinds) {
    SCOPED_TRACE(kKindNames[kind]);
    // Clears the output folder before each kind, so the a.txt checked below can only come from
    // this kind's job.
    fs::remove_all(OutPath(""));
    const std::string name = std::string("job") + kKindNames[kind];
    WriteText(name, TextOf(kind, {{"a.txt", kKindNames[kind]}}));
    CString names[] = {name.c_str()};
    // The archive kind is kArchiveBase64 plus the Kind's value; for example, kind 2 runs
    // kArchiveBase64 + 2.
    bftest::StartJob(m_job, ExtractAllJob(static_cast<ArchiveKind>(static_cast<int>(kArchiveBase64) + kind)), &m_settings, names, 1, 0, "", 0);
    // The job counts as finished once m_pThread reads NULL again.
    ASSERT_TRUE(bftest::WaitUntil([&] { return m_job.m_pThread.load() == NULL; }, 120000));
    EXPECT_EQ(bftest::ReadFileBytes(OutPath("a.txt")), kKindNames[kind]);
    // The result name is the output folder in Windows form, with a trailing backslash.
    EXPECT_EQ(std::string(m_job.GetResultName()), bftest::WinPathOf(m_dir.PosixPath("out")) + "\\");
  }
}

}  // namespace
