// Batches of gzip and bzip2 files run by their job codes through the program's tables.
#include <filesystem>

#include "../extract/TarFamilyReaderTest.h"
#include "../extract/TarTestArchive.h"
#include "resource.h"

namespace fs = std::filesystem;

namespace {

// Two empty subclasses give the one fixture a suite name per format.
class Bz2ReaderTest : public TarFamilyReaderTest {};
class GzReaderTest : public TarFamilyReaderTest {};

TEST_F(Bz2ReaderTest, SkippingOneFileOfABatchLeavesTheRestToRun) {
  m_settings.m_bUnCompressAutoFolder = FALSE;
  bftest::WriteFileBytes(SrcPath("a.bz2"), tartest::Bzip2("new a"));
  bftest::WriteFileBytes(SrcPath("b.bz2"), tartest::Bzip2("new b"));
  // An existing output "a" makes the first file meet a name conflict, while b meets none.
  bftest::WriteFileBytes(OutPath("a"), "old a");
  // Skip answers the same-name dialog for a only: "old a" stays and b is still extracted.
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_SKIP);
  RunBatch(ExtractAllJob(kArchiveBzip2), {"a.bz2", "b.bz2"});
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("a")), "old a");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("b")), "new b");
  // CancelAll staying 0 shows that the skip did not reach the rest of the batch.
  EXPECT_EQ(m_job.m_context.CancelAll.load(), 0);
}

TEST_F(GzReaderTest, SkippingOneFileOfABatchLeavesTheRestToRun) {
  m_settings.m_bUnCompressAutoFolder = FALSE;
  bftest::WriteFileBytes(SrcPath("a.gz"), tartest::Gzip("new a"));
  bftest::WriteFileBytes(SrcPath("b.gz"), tartest::Gzip("new b"));
  bftest::WriteFileBytes(OutPath("a"), "old a");
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_SKIP);
  RunBatch(ExtractAllJob(kArchiveGzip), {"a.gz", "b.gz"});
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("a")), "old a");
  EXPECT_EQ(bftest::ReadFileBytes(OutPath("b")), "new b");
  EXPECT_EQ(m_job.m_context.CancelAll.load(), 0);
}

TEST_F(GzReaderTest, CancelStopsTheBatch) {
  m_settings.m_bUnCompressAutoFolder = FALSE;
  bftest::WriteFileBytes(SrcPath("a.gz"), tartest::Gzip("new a"));
  bftest::WriteFileBytes(SrcPath("b.gz"), tartest::Gzip("new b"));
  bftest::WriteFileBytes(OutPath("a"), "old a");
  // Cancel-batch sets CancelAll to 1 and ends the batch before b.gz, so no "b" is written.
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_SAME_NAME), IDC_CANCEL_BATCH);
  RunBatch(ExtractAllJob(kArchiveGzip), {"a.gz", "b.gz"});
  EXPECT_EQ(m_job.m_context.CancelAll.load(), 1);
  EXPECT_FALSE(fs::exists(OutPath("b")));
}

}  // namespace
