// What the writer run does for a format whose archives an outside program makes:
// the options are asked once, names the program would misread are logged and
// left out, an archive left without sources starts nothing, and a failed archive
// ends the run only where the format says so.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <string>
#include <vector>

#include "AppSettings.h"
#include "WriterCall.h"
#include "WriterRun.h"
#include "resource.h"

namespace {

using writer::ProgramRun;

// A program format that records what the run asks of it. Each archive is one
// name; a name holding '*' is refused, and a name starting with "fail" fails.
class CRecordingWriter : public writer::CProgramWriter {
public:
  CRecordingWriter(BOOL bRunsWithoutNames, BOOL bFailureEndsRun, BOOL bBegins = TRUE) : m_bBegins(bBegins) {
    m_format.bProgramMade = TRUE;
    m_format.bRunsWithoutNames = bRunsWithoutNames;
    m_format.bFailureEndsRun = bFailureEndsRun;
    m_format.nRefusedLog = IDS_WRITER_LOG_WILDCARD_NAME;
  }

  int m_nBegun = 0;
  std::vector<std::string> m_started;

private:
  const writer::WriterFormat& Format() const override { return m_format; }
  BOOL BeginRun(const CompressRequest&) override {
    ++m_nBegun;
    return m_bBegins;
  }
  BOOL ProgramRuns(writer::RunKind, const CompressRequest& request, std::deque<ProgramRun>& runs) override {
    const CString* pNames = request.sources.names.GetData();
    const int nCount = request.sources.GetCount();
    for (int i = 0; i < nCount; ++i) {
      runs.emplace_back();
      ProgramRun& run = runs.back();
      run.strArchive = pNames[i];
      if (pNames[i].Find('*') >= 0) {
        run.refused.Add(pNames[i]);
      } else {
        run.args.Add(pNames[i]);
        ++run.nSources;
      }
    }
    return TRUE;
  }
  writer::EntryOutcome RunProgram(const CompressRequest&, CRunContext&, const ProgramRun& run) override {
    m_started.push_back(static_cast<LPCTSTR>(run.strArchive));
    return run.strArchive.Left(4) == "fail" ? writer::kEntryTold : writer::kEntryWritten;
  }

  writer::WriterFormat m_format;
  BOOL m_bBegins;
};

using Names = std::vector<std::string>;

TEST(ProgramFormatTest, EachRunStartsTheProgramPerArchiveAsTheFormatSays) {
  struct Case {
    const char* label;
    BOOL bRunsWithoutNames, bFailureEndsRun, bBegins;
    Names names;
    int nBegun;
    Names started;
    const char* log;
  } const cases[] = {
      {"every archive", FALSE, FALSE, TRUE, {"a", "b"}, 1, {"a", "b"}, ""},
      {"a refused name is logged and starts nothing", FALSE, FALSE, TRUE, {"a*", "b"}, 1, {"b"},
       "[ﾜｲﾙﾄﾞｶｰﾄﾞを含む名前]->a*\r\n"},
      {"a failure goes on", FALSE, FALSE, TRUE, {"fail1", "b"}, 1, {"fail1", "b"}, ""},
      {"a failure ends the run", FALSE, TRUE, TRUE, {"fail1", "b"}, 1, {"fail1"}, ""},
      {"no names ask nothing", FALSE, FALSE, TRUE, {}, 0, {}, ""},
      {"no names still begin where the program takes a whole folder", TRUE, FALSE, TRUE, {}, 1, {}, ""},
      {"options refused", FALSE, FALSE, FALSE, {"a"}, 1, {}, ""},
  };
  for (const Case& c : cases) {
    for (int nRun = 0; nRun < 3; ++nRun) {
      SCOPED_TRACE(std::string(c.label) + ", run " + std::to_string(nRun));
      CRecordingWriter writer(c.bRunsWithoutNames, c.bFailureEndsRun, c.bBegins);
      std::vector<CString> names;
      for (const std::string& name : c.names) names.push_back(name.c_str());
      bftest::JobSettings settings;
      const int nCount = static_cast<int>(names.size());
      CRunContext context;
      bftest::WriterCall<CRecordingWriter> call(writer, context);
      const int nResult = nRun == 0   ? call.CompressAll(&settings, names.data(), nCount, writer::kSourceFiles)
                          : nRun == 1 ? call.CompressEachFile(&settings, names.data(), nCount)
                                      : call.CompressEachFolder(&settings, names.data(), nCount);
      EXPECT_EQ(nResult, 0);
      EXPECT_EQ(writer.m_nBegun, c.nBegun);
      EXPECT_EQ(writer.m_started, c.started);
      EXPECT_EQ(std::string(context.log.GetText()), c.log);
      EXPECT_EQ(!context.log.IsEmpty(), c.log[0] != 0);
    }
  }
}

}  // namespace
