// The job dispatcher: which reader, writer or engine a job runs. The program's
// tables hold one line per class; a number without a line runs nothing, exactly
// like a number outside the tables, and the caller's wait ends at once.
#include "JobDispatch.h"

#include <map>
#include <mutex>

#include "AppSettings.h"
#include "ArchiveEntrySet.h"
#include "JobCodes.h"

namespace JobDispatch {

namespace {

// The program's tables; until they are set every code runs nothing.
JobTables g_tables = {};

// Each finder gives NULL while its table entry is unset, so a job runs nothing rather than
// crashing before SetTables.
JobLine FindWriter(int nFormat) { return g_tables.pfnFindWriter ? g_tables.pfnFindWriter(nFormat) : NULL; }
ReaderLine FindReader(int nKind) { return g_tables.pfnFindReader ? g_tables.pfnFindReader(nKind) : NULL; }
JobLine FindEngine(int nJobCode) { return g_tables.pfnFindEngine ? g_tables.pfnFindEngine(nJobCode) : NULL; }
JobLine FindMemoryRelease() { return g_tables.pfnFindMemoryRelease ? g_tables.pfnFindMemoryRelease() : NULL; }

// The kind the shown archive was identified as; none without a sink.
int ShownArchiveKind(const IArchiveListSink* pSink) { return pSink ? pSink->Kind() : kArchiveNone; }

std::mutex g_testLinesLock;
// The map is a function-local static, made on first use; g_testLinesLock guards each lookup and
// each change.
std::map<short, JobLine>& TestLines() {
  static std::map<short, JobLine> lines;
  return lines;
}

// A missing code gives NULL, which leaves the job to the regular tables.
JobLine FindTestLine(short nJobCode) {
  std::lock_guard<std::mutex> lock(g_testLinesLock);
  const auto it = TestLines().find(nJobCode);
  return it == TestLines().end() ? NULL : it->second;
}

// The base itself, which would be kind 0 (none), is excluded. For example, with base 100, codes
// 101 to 115 fall in the range and 100 and 116 do not.
bool InKindRange(int nJobCode, int nBase) { return nJobCode > nBase && nJobCode <= nBase + kJobLastKind; }

}  // namespace

bool HasReader(JobCode nJobCode) {
  return InKindRange(nJobCode, kJobExtractAllBase) && FindReader(nJobCode - kJobExtractAllBase) != NULL;
}

namespace {

// A kind with no reader line leaves the job untouched, so the caller's wait ends at once.
void RunReaderJob(CArchiveJob& job, int nKind, ReaderOperation op) {
  if (ReaderLine pfnLine = FindReader(nKind)) pfnLine(job, op);
}

void RunOperation(CArchiveJob& job) {
  const int nCode = job.m_nJobCode;
  // A test line is checked first, so it overrides any code, including one the tables would run.
  if (JobLine pfnTest = FindTestLine(job.m_nJobCode)) {
    pfnTest(job);
  } else if (nCode >= kJobFirstWriter && nCode <= kJobLastKind) {
    if (JobLine pfnLine = FindWriter(nCode)) pfnLine(job);
  } else if (InKindRange(nCode, kJobExtractAllBase)) {
    RunReaderJob(job, nCode - kJobExtractAllBase, kExtractAll);
  } else if (InKindRange(nCode, kJobExtractSelectedBase)) {
    RunReaderJob(job, nCode - kJobExtractSelectedBase, kExtractSelected);
  } else if (InKindRange(nCode, kJobOpenInsideBase)) {
    RunReaderJob(job, nCode - kJobOpenInsideBase, kOpenInside);
  } else if (nCode == kJobDivide || nCode == kJobCrcList || nCode == kJobCrcCheck) {
    if (JobLine pfnLine = FindEngine(nCode)) pfnLine(job);
  }
}

}  // namespace

CompressOperation ChooseCompressOperation(CompressRule rule, const CompressRequest& request) {
  // For example, a folder source with nEachMode 1 gives one archive per folder, while 2 gives
  // nothing. A text encoder writes one output for 0 and one per file for any other value.
  if (rule == kRuleEachFile) return kCompressEachFile;
  const int nEachMode = request.nEachMode;
  if (rule == kRuleTextEncoder) return nEachMode == 0 ? kCompressAll : kCompressEachFile;
  switch (request.nSource) {
    case kCompressFromFiles:
      if (rule == kRuleGca) return kCompressEachFile;
      return nEachMode == 0 ? kCompressAll : nEachMode == 1 ? kCompressEachFile : kCompressNothing;
    case kCompressFromFolder:
      return nEachMode == 0 ? kCompressAll : nEachMode == 1 ? kCompressEachFolder : kCompressNothing;
    case kCompressFromPanes:
      return kCompressAll;
    default:
      return kCompressNothing;
  }
}

// The whole struct is copied; a later call replaces every finder, including any left null.
void SetTables(const JobTables& tables) { g_tables = tables; }

void SetTestLine(JobCode nJobCode, JobLine pfnLine) {
  std::lock_guard<std::mutex> lock(g_testLinesLock);
  if (pfnLine)
    TestLines()[nJobCode] = pfnLine;
  else
    TestLines().erase(nJobCode);
}

}  // namespace JobDispatch

void CArchiveJob::Run() {
  using namespace JobDispatch;
  switch (m_nMode) {
    case kJobOperation:
      RunOperation(*this);
      break;
    case kJobListing:
      // A listing with no sink asks the reader table for kArchiveNone.
      if (ReaderLine pfnLine = FindReader(ShownArchiveKind(m_pListSink))) pfnLine(*this, kListEntries);
      break;
    case kJobMemoryRelease:
      if (JobLine pfnLine = FindMemoryRelease()) pfnLine(*this);
      break;
    default:
      break;
  }
}
