// The text encoders run by their job codes through the program's tables.
#include "../compress/TextEncoderTestSupport.h"
#include "JobStart.h"

namespace {

namespace fs = std::filesystem;
using TextJobTest = texttest::TextEncoderTest;

TEST_F(TextJobTest, JobCodesTwelveToFifteenChooseByTheFileDialogsEachModeWhateverTheSource) {
  struct Case {
    JobCode code;
    int eachMode;
    short source;
    std::vector<std::string> outputs;
  };
  // With each mode 0, one archive named arc comes out whatever nSource is. Modes 1 and 2 give one
  // file per input, named by the input's stem and the format's extension.
  const Case cases[] = {
      {WriterJob(kFormatBase64), 0, 1, {"arc.b64"}},           {WriterJob(kFormatUue), 0, 3, {"arc.uue"}},           {WriterJob(kFormatXxe), 1, 2, {"a.xxe", "b.xxe"}},
      {WriterJob(kFormatBinHex), 1, 1, {"a.hqx", "b.hqx"}},    {WriterJob(kFormatUue), 2, 1, {"a.uue", "b.uue"}},
  };
  Source("a.txt", "first");
  Source("b.txt", "second");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Clears the output so each case sees only its own files.
    ClearOutput();
    m_settings.m_bCompressEachMode = c.eachMode;
    // Folder each mode stays at 1, so only m_bCompressEachMode and nSource vary between cases.
    m_settings.m_bFolderCompressEachMode = 1;
    m_settings.nSource = c.source;
    CString names[2] = {"a.txt", "b.txt"};
    bftest::StartJob(m_job, c.code, &m_settings, names, 2, 0, "", 0);
    const DWORD start = ::GetTickCount();
    // Messages for this thread are dispatched while waiting, for up to 60000 ms. The unsigned
    // DWORD subtraction keeps the timeout right even if GetTickCount wraps.
    while (m_job.m_pThread != NULL && ::GetTickCount() - start < 60000) {
      MSG msg;
      while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
      ::Sleep(1);
    }
    ASSERT_EQ(m_job.m_pThread, nullptr);
    std::vector<std::string> made;
    for (const auto& e : fs::directory_iterator(OutPath(""))) made.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted; each case lists its
    // outputs already sorted.
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, c.outputs);
  }
}

}  // namespace
