// The job dispatcher: which reader, writer or engine a job runs. Every table below
// holds one line per class; a number without a line runs nothing, exactly like a
// number outside the tables, and the caller's wait ends at once.
#include "JobDispatch.h"

#include <map>
#include <mutex>

#include "AppSettings.h"
#include "../compress/lzh/LzhCompress.h"
#include "../compress/text/Base64Encoder.h"
#include "../compress/text/BinHexEncoder.h"
#include "../compress/text/UueEncoder.h"
#include "../compress/tar/BZip2Compress.h"
#include "../compress/tar/GzipCompress.h"
#include "../compress/tar/TarCompress.h"
#include "../compress/zip/ZipCompress.h"
#include "../extract/lzh/UnLzh.h"
#include "../extract/tar/UnBz2.h"
#include "../extract/tar/UnGzip.h"
#include "../extract/tar/UnTar.h"
#include "../extract/tar/UnTbz.h"
#include "../extract/tar/UnTgz.h"
#include "../extract/text/UnBase64.h"
#include "../extract/text/UnBinHex.h"
#include "../extract/text/UnUue.h"
#include "../extract/zip/UnZip.h"
#include "../split/CrcList.h"
#include "../split/DivideFile.h"

namespace JobDispatch {

namespace {

enum : short {
  kSourceFileDialog = 1,
  kSourceFolderDialog = 2,
  kSourceItemDialog = 3,
};

enum : short {
  kFirstWriterCode = 1,
  kExtractAllBase = 100,
  kExtractSelectedBase = 400,
  kOpenInsideBase = 900,
  kLastKind = 15,
  kSplitCode = 601,
  kCrcListCode = 701,
  kCrcCheckCode = 801,
};

typedef void (*ReaderLine)(CArchiveJob& job, ReaderOperation op);

// The writer of each CompressFormat, one line each, for example
//   case 1: return &RunWriter<CZipCompress, kRuleArchive>;
JobLine FindWriter(int nFormat) {
  switch (nFormat) {
    case 1: return &RunWriter<CZipCompress, kRuleArchive>;
    case 2: return &RunWriter<CLzhCompress, kRuleArchive>;
    case 4: return &RunWriter<CTgzCompress, kRuleArchive>;
    case 5: return &RunWriter<CTbzCompress, kRuleArchive>;
    case 6: return &RunWriter<CTarCompress, kRuleArchive>;
    case 7: return &RunWriter<CGzipCompress, kRuleEachFile>;
    case 8: return &RunWriter<CBZip2Compress, kRuleEachFile>;
    case 12: return &RunWriter<CBase64Encoder, kRuleTextEncoder>;
    case 13: return &RunWriter<CUueEncoder, kRuleTextEncoder>;
    case 14: return &RunWriter<CXxeEncoder, kRuleTextEncoder>;
    case 15: return &RunWriter<CBinHexEncoder, kRuleTextEncoder>;
    default:
      return NULL;
  }
}

// The reader of each ArchiveListKind, which serves the whole-archive, chosen-entry
// and open-inside jobs and the listing alike, one line each, for example
//   case 1: return &RunReader<CUnZip, kFlagsAllThree>;
ReaderLine FindReader(int nKind) {
  switch (nKind) {
    case 1: return &RunReader<CUnZip, kFlagsAllThree>;
    case 2: return &RunReader<CUnLzh, kFlagsAllThree>;
    case 6: return &RunReader<CUnBz2, kFlagsAllThree>;
    case 7: return &RunReader<CUnGzip, kFlagsAllThree>;
    case 8: return &RunReader<CUnTar, kFlagsAllThree>;
    case 9: return &RunReader<CUnTbz, kFlagsAllThree>;
    case 10: return &RunReader<CUnTgz, kFlagsAllThree>;
    case 11: return &RunReader<CUnBase64, kFlagsAllThree>;
    case 12: return &RunReader<CUnUue, kFlagsAllThree>;
    case 13: return &RunReader<CUnXxe, kFlagsAllThree>;
    case 14: return &RunReader<CUnBinHex, kFlagsAllThree>;
    default:
      return NULL;
  }
}

// Split and the CRC lists, one line each, for example
//   case kSplitCode: return &RunEngine<CDivideFile, &CDivideFile::Divide>;
JobLine FindEngine(int nJobCode) {
  switch (nJobCode) {
    case kSplitCode: return &RunEngine<CDivideFile, &CDivideFile::Divide>;
    case kCrcListCode: return &RunEngine<CCrcList, &CCrcList::CalcList>;
    case kCrcCheckCode: return &RunEngine<CCrcList, &CCrcList::CheckList>;
    default:
      return NULL;
  }
}

// The memory release engine, for example
//   return &RunMemoryRelease<CMemoryRelease>;
JobLine FindMemoryRelease() { return NULL; }

// The kind under which the main dialog lists the archive it shows. The filer's main
// dialog keeps it from the identification of the selected file; without that dialog
// no archive is shown, so there is nothing to list.
int ShownArchiveKind(const CMainFilerDlg*) { return 0; }

std::mutex g_testLinesLock;
std::map<short, JobLine>& TestLines() {
  static std::map<short, JobLine> lines;
  return lines;
}

JobLine FindTestLine(short nJobCode) {
  std::lock_guard<std::mutex> lock(g_testLinesLock);
  const auto it = TestLines().find(nJobCode);
  return it == TestLines().end() ? NULL : it->second;
}

bool InKindRange(int nJobCode, int nBase) { return nJobCode > nBase && nJobCode <= nBase + kLastKind; }

}  // namespace

bool HasReader(short nJobCode) {
  return InKindRange(nJobCode, kExtractAllBase) && FindReader(nJobCode - kExtractAllBase) != NULL;
}

namespace {

void RunReaderJob(CArchiveJob& job, int nKind, ReaderOperation op) {
  if (ReaderLine pfnLine = FindReader(nKind)) pfnLine(job, op);
}

void RunOperation(CArchiveJob& job) {
  const int nCode = job.m_nJobCode;
  if (JobLine pfnTest = FindTestLine(job.m_nJobCode)) {
    pfnTest(job);
  } else if (nCode >= kFirstWriterCode && nCode <= kLastKind) {
    if (JobLine pfnLine = FindWriter(nCode)) pfnLine(job);
  } else if (InKindRange(nCode, kExtractAllBase)) {
    RunReaderJob(job, nCode - kExtractAllBase, kExtractAll);
  } else if (InKindRange(nCode, kExtractSelectedBase)) {
    RunReaderJob(job, nCode - kExtractSelectedBase, kExtractSelected);
  } else if (InKindRange(nCode, kOpenInsideBase)) {
    RunReaderJob(job, nCode - kOpenInsideBase, kOpenInside);
  } else if (nCode == kSplitCode || nCode == kCrcListCode || nCode == kCrcCheckCode) {
    if (JobLine pfnLine = FindEngine(nCode)) pfnLine(job);
  }
}

}  // namespace

short CompressSourceOf(const CAppSettings* pSettings) { return pSettings->CompressSource; }

CompressOperation ChooseCompressOperation(CompressRule rule, const CAppSettings* pSettings) {
  if (rule == kRuleEachFile) return kCompressEachFile;
  const int nEachMode = pSettings->m_bCompressEachMode;
  if (rule == kRuleTextEncoder) return nEachMode == 0 ? kCompressAll : kCompressEachFile;
  switch (pSettings->CompressSource) {
    case kSourceFileDialog:
      if (rule == kRuleGca) return kCompressEachFile;
      return nEachMode == 0 ? kCompressAll : nEachMode == 1 ? kCompressEachFile : kCompressNothing;
    case kSourceFolderDialog: {
      const int nFolderEachMode = pSettings->m_bFolderCompressEachMode;
      return nFolderEachMode == 0 ? kCompressAll : nFolderEachMode == 1 ? kCompressEachFolder : kCompressNothing;
    }
    case kSourceItemDialog:
      return kCompressAll;
    default:
      return kCompressNothing;
  }
}

void SetTestLine(short nJobCode, JobLine pfnLine) {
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
      if (ReaderLine pfnLine = FindReader(ShownArchiveKind(m_pDialog))) pfnLine(*this, kListEntries);
      break;
    case kJobMemoryRelease:
      if (JobLine pfnLine = FindMemoryRelease()) pfnLine(*this);
      break;
    default:
      break;
  }
}
