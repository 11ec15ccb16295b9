// The dispatcher's steps for each handler family, run directly on the test thread
// with handlers that record how they are called.
#include <gtest/gtest.h>

#include "AppSettings.h"
#include "FakeHandlers.h"
#include "JobDispatch.h"

using namespace JobDispatch;
using jobtest::g_log;

namespace {

class JobDispatchTest : public ::testing::Test {
protected:
  // Clearing g_log makes the made and deleted counts start at zero; the extract request gets the
  // three names and a shown archive path.
  void SetUp() override {
    g_log.Clear();
    m_job.m_extract.sources.SetNames(m_names, 3);
    m_job.m_extract.strArchivePath = "shown.zip";
  }
  // The compression the settings ask for from the source, of the three names.
  void Compress(short nSource, short nFormat) {
    // Builds the request from the settings, then replaces its names so that every writer sees
    // three.
    m_job.m_compress = CompressRequestOf(m_settings, m_settings.m_strSettingSelectedFolder, nSource, nFormat);
    m_job.m_compress.sources.SetNames(m_names, 3);
  }

  CAppSettings m_settings;
  CString m_names[3] = {"a.zip", "b.zip", "c.zip"};
  CArchiveJob m_job;
};

TEST_F(JobDispatchTest, WholeArchiveExtractionGetsItsNameByIndexTheRequestAndTheContext) {
  // Index 1 picks "b.zip"; the call string carries the name, the count 3 and the index.
  m_job.m_extract.sources.nIndex = 1;
  RunReader<jobtest::CFakeReader>(m_job, kExtractAll);
  EXPECT_EQ(g_log.calls, std::vector<std::string>{"ExtractAll b.zip 3 1"});
  EXPECT_EQ(g_log.request, &m_job.m_extract);
  EXPECT_EQ(g_log.context, &m_job.m_context);
  // The result name is the fake reader's folder for "b.zip".
  EXPECT_EQ(m_job.GetResultName(), "C:\\out\\b\\");
  EXPECT_EQ(g_log.made, 1);
  EXPECT_EQ(g_log.deleted, 1);
}

TEST_F(JobDispatchTest, WholeArchiveIndexOutsideTheNamesRunsNothing) {
  m_job.m_strResultName = "C:\\out\\earlier\\";
  // -1, 3 and 100 all fall outside the three names, and an empty list fails even at index 0; in
  // each case no reader is constructed and the earlier result name stays.
  for (int nIndex : {-1, 3, 100}) {
    m_job.m_extract.sources.nIndex = nIndex;
    RunReader<jobtest::CFakeReader>(m_job, kExtractAll);
  }
  m_job.m_extract.sources.names.RemoveAll();
  m_job.m_extract.sources.nIndex = 0;
  RunReader<jobtest::CFakeReader>(m_job, kExtractAll);
  EXPECT_EQ(g_log.made, 0);
  EXPECT_EQ(m_job.GetResultName(), "C:\\out\\earlier\\");
}

TEST_F(JobDispatchTest, SelectedEntriesGoToTheOutputFolder) {
  RunReader<jobtest::CFakeReader>(m_job, kExtractSelected);
  // The last field is the open mode the dispatcher sets for a selected extraction, 2, which sends
  // the fake to the selected-output folder.
  EXPECT_EQ(g_log.calls, std::vector<std::string>{"ExtractSelected shown.zip 3 2"});
  EXPECT_EQ(g_log.request, &m_job.m_extract);
  EXPECT_EQ(g_log.context, &m_job.m_context);
  EXPECT_EQ(m_job.GetResultName(), "C:\\out\\selected\\");
}

TEST_F(JobDispatchTest, OpenInsideTurnsTheOpenWithChoiceIntoAnOpenModeAndKeepsTheResult) {
  const struct {
    short choice;
    short openMode;
  } cases[] = {{0, 1}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}};
  m_job.m_strResultName = "C:\\out\\earlier\\";
  for (const auto& c : cases) {
    g_log.Clear();
    m_job.m_nOpenWithChoice = c.choice;
    RunReader<jobtest::CFakeReader>(m_job, kOpenInside);
    EXPECT_EQ(g_log.openMode, c.openMode) << c.choice;
    // One handler is made and deleted for each choice.
    EXPECT_EQ(g_log.deleted, 1);
  }
  EXPECT_EQ(m_job.GetResultName(), "C:\\out\\earlier\\") << "an open-inside job keeps the last extraction's folder";
}

TEST_F(JobDispatchTest, ListingGetsTheRequestTheContextAndTheSink) {
  // A sink whose members do nothing; only its address is compared.
  struct : IArchiveListSink {
    CString ArchivePath() const override { return "C:\\a.zip"; }
    ArchiveKind Kind() const override { return kArchiveZip; }
    void Progress(int) override {}
    void Listed(std::unique_ptr<ArchiveListing>) override {}
    void Unlistable(int, LONGLONG, LONGLONG) override {}
  } sink;
  m_job.m_pListSink = &sink;
  RunReader<jobtest::CFakeReader>(m_job, kListEntries);
  EXPECT_EQ(g_log.calls, std::vector<std::string>{"ListEntries"});
  EXPECT_EQ(g_log.request, &m_job.m_extract);
  EXPECT_EQ(g_log.context, &m_job.m_context);
  EXPECT_EQ(g_log.sink, &sink);
}

// By the cases: under the archive rule, source 1 goes by the per-file setting (0 all, 1 per file,
// other nothing), source 2 by the per-folder setting (0 all, 1 per folder, other nothing), source
// 3 always writes all, and sources 0 and 4 write nothing. GCA always writes per file from source
// 1. The text encoder writes all for per-file 0 and per file for 1 or 2, whatever the source. The
// each-file rule always writes per file.
TEST(CompressRules, ChooseTheOperationBySourceAndPerItemSettings) {
  const CompressOperation kNothing = kCompressNothing, kAll = kCompressAll, kFile = kCompressEachFile,
                          kFolder = kCompressEachFolder;
  const struct {
    CompressRule rule;
    short source;
    BOOL eachMode, folderEachMode;
    CompressOperation expected;
  } cases[] = {
      {kRuleArchive, 1, 0, 1, kAll},
      {kRuleArchive, 1, 1, 0, kFile},
      {kRuleArchive, 1, 2, 0, kNothing},  // an unknown per-file value writes nothing
      {kRuleArchive, 2, 1, 0, kAll},
      {kRuleArchive, 2, 0, 1, kFolder},
      {kRuleArchive, 2, 0, 5, kNothing},
      {kRuleArchive, 3, 1, 1, kAll},
      {kRuleArchive, 0, 0, 0, kNothing},
      {kRuleArchive, 4, 0, 0, kNothing},
      {kRuleGca, 1, 0, 0, kFile},  // one archive per file even when the dialog said one of all
      {kRuleGca, 1, 2, 0, kFile},
      {kRuleGca, 2, 0, 0, kAll},
      {kRuleGca, 2, 0, 1, kFolder},
      {kRuleGca, 3, 0, 0, kAll},
      {kRuleTextEncoder, 1, 0, 1, kAll},  // the encoders go by the file dialog's setting alone
      {kRuleTextEncoder, 2, 0, 1, kAll},
      {kRuleTextEncoder, 0, 1, 0, kFile},
      {kRuleTextEncoder, 3, 2, 0, kFile},
      {kRuleEachFile, 1, 0, 0, kFile},
      {kRuleEachFile, 2, 0, 1, kFile},
      {kRuleEachFile, 9, 7, 7, kFile},
  };
  CAppSettings settings;
  for (const auto& c : cases) {
    settings.m_bCompressEachMode = c.eachMode;
    settings.m_bFolderCompressEachMode = c.folderEachMode;
    // Each rule gets a format of its own family, so the request is built as it would be for that
    // writer.
    const short nFormat = c.rule == kRuleGca           ? kFormatGca
                          : c.rule == kRuleTextEncoder ? kFormatBase64
                          : c.rule == kRuleEachFile    ? kFormatGzip
                                                       : kFormatZip;
    EXPECT_EQ(ChooseCompressOperation(c.rule, CompressRequestOf(settings, settings.m_strSettingSelectedFolder, c.source, nFormat)), c.expected)
        << "rule " << c.rule << " source " << c.source << " each " << c.eachMode << "/" << c.folderEachMode;
  }
}

TEST_F(JobDispatchTest, WritersGetTheRequestTheContextAndTheOperationTheirRuleChooses) {
  m_settings.m_bFolderCompressEachMode = 0;
  Compress(kCompressFromFolder, kFormatZip);
  RunWriter<jobtest::CFakeArchiveWriter, kRuleArchive>(m_job);
  // kCompressFromFolder reaches the writer as source 2; the name field is empty for writers.
  EXPECT_EQ(g_log.calls, std::vector<std::string>{"CompressAll  3 2"}) << "the source goes to the writer";
  EXPECT_EQ(g_log.request, &m_job.m_compress);
  EXPECT_EQ(g_log.context, &m_job.m_context);

  g_log.Clear();
  m_settings.m_bFolderCompressEachMode = 1;
  Compress(kCompressFromFolder, kFormatZip);
  RunWriter<jobtest::CFakeArchiveWriter, kRuleArchive>(m_job);
  EXPECT_EQ(g_log.calls, std::vector<std::string>{"CompressEachFolder  3 0"});

  g_log.Clear();
  // Per-file setting 0 makes the encoder write all even though the source is a folder; the
  // encoder's call records source 0.
  m_settings.m_bCompressEachMode = 0;
  Compress(kCompressFromFolder, kFormatBase64);
  RunWriter<jobtest::CFakeEncoder, kRuleTextEncoder>(m_job);
  EXPECT_EQ(g_log.calls, std::vector<std::string>{"CompressAll  3 0"});

  g_log.Clear();
  Compress(kCompressFromFolder, kFormatGzip);
  // The each-file rule writes per file whatever the settings say.
  RunWriter<jobtest::CFakeEachFileWriter, kRuleEachFile>(m_job);
  EXPECT_EQ(g_log.calls, std::vector<std::string>{"CompressEachFile  3 0"});
}

TEST_F(JobDispatchTest, WriterWithNothingToDoIsMadeAndDeletedWithoutWriting) {
  // Value 2 is neither 0 nor 1, so the archive rule chooses nothing for files, yet the writer is
  // still made and deleted.
  m_settings.m_bCompressEachMode = 2;
  Compress(kCompressFromFiles, kFormatZip);
  RunWriter<jobtest::CFakeArchiveWriter, kRuleArchive>(m_job);
  EXPECT_TRUE(g_log.calls.empty());
  EXPECT_EQ(g_log.made, 1);
  EXPECT_EQ(g_log.deleted, 1);
}

TEST_F(JobDispatchTest, EnginesGetTheirRequestAndTheRunContext) {
  for (const CString& strName : m_names) m_job.m_divide.sources.names.Add(strName);
  // The template is given the job's request member and the engine method to call; it passes that
  // member and the job's context.
  RunEngine<jobtest::CFakeEngine, &CArchiveJob::m_divide, &jobtest::CFakeEngine::Divide>(m_job);
  EXPECT_EQ(g_log.calls, std::vector<std::string>{"Divide  3 0"});
  EXPECT_EQ(g_log.request, &m_job.m_divide);
  EXPECT_EQ(g_log.context, &m_job.m_context);
  EXPECT_EQ(g_log.deleted, 1);
}

TEST_F(JobDispatchTest, MemoryReleaseRunsAtTheLevelItsRequestNames) {
  // The level in the job's memory-release request is the one that reaches Run.
  m_job.m_memoryRelease.nLevel = 7;
  RunMemoryRelease<jobtest::CFakeMemoryRelease>(m_job);
  EXPECT_EQ(g_log.level, 7);
  EXPECT_EQ(g_log.deleted, 1);
}

}  // namespace
