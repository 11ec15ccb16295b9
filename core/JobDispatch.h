// The dispatcher's steps for one handler class. Each job makes one reader, writer or
// engine with new, hands it the job's request and run context, runs one of its
// operations, reads back the result folder of an extraction and deletes it. Every
// step calls the family's operations by name, so one template serves each family
// and the dispatcher's tables hold one line per class.
#pragma once

#include "ArchiveJob.h"

namespace JobDispatch {

enum ReaderOperation { kExtractAll, kExtractSelected, kOpenInside, kListEntries };

// OpenMode: what a reader does with the entries it extracted.
enum : short {
  kOpenWithAssociation = 1,
  kOpenIntoOutputFolder = 2,
};

// The open-with choice of an open-inside job (0 associated program, 1 Notepad, 2-4
// the configured programs, 5 the Open With box) as the reader's OpenMode.
inline short OpenModeFromChoice(short nChoice) {
  return nChoice == 0 ? static_cast<short>(kOpenWithAssociation) : static_cast<short>(nChoice + 2);
}

// How a writer family picks its operation from the compress source and the
// per-item settings of the dialog that started it.
enum CompressRule {
  kRuleArchive = 1,  // archive writers: by source and its per-item setting
  kRuleGca,          // as archives, but the file dialog always makes one per file
  kRuleTextEncoder,  // by the file dialog's per-item setting alone
  kRuleEachFile,     // one compressed file per input file, always
};

enum CompressOperation { kCompressNothing, kCompressAll, kCompressEachFile, kCompressEachFolder };

// Whether a whole-archive extraction job of this code has a reader to run it.
bool HasReader(JobCode nJobCode);

CompressOperation ChooseCompressOperation(CompressRule rule, const CompressRequest& request);

// A reader's run decides which of the context's answers "for all" it shares: a
// whole-archive run all three, a selected-entry run into the output folder overwrite
// and skip, a run that opens what it wrote none.
template <class TReader>
void RunReader(CArchiveJob& job, ReaderOperation op) {
  ExtractRequest& request = job.m_extract;
  // A whole-archive job names its archive by position; without that name there is
  // nothing to extract.
  if (op == kExtractAll && (request.sources.nIndex < 0 || request.sources.nIndex >= request.sources.GetCount()))
    return;
  TReader* pReader = new TReader();
  switch (op) {
    case kExtractAll:
      pReader->ExtractAll(request, job.m_context);
      job.m_strResultName = pReader->GetResultFolder();
      break;
    case kExtractSelected:
      request.nOpenMode = kOpenIntoOutputFolder;
      pReader->ExtractSelected(request, job.m_context);
      job.m_strResultName = pReader->GetResultFolder();
      break;
    case kOpenInside:
      request.nOpenMode = OpenModeFromChoice(job.m_nOpenWithChoice);
      pReader->ExtractSelected(request, job.m_context);
      break;
    case kListEntries:
      pReader->ListEntries(*job.m_pListSink, request, job.m_context);
      break;
  }
  delete pReader;
}

template <class TWriter, CompressRule kRule>
void RunWriter(CArchiveJob& job) {
  const CompressRequest& request = job.m_compress;
  TWriter* pWriter = new TWriter();
  switch (ChooseCompressOperation(kRule, request)) {
    case kCompressAll:
      if constexpr (kRule != kRuleEachFile) pWriter->CompressAll(request, job.m_context);
      break;
    case kCompressEachFile:
      pWriter->CompressEachFile(request, job.m_context);
      break;
    case kCompressEachFolder:
      if constexpr (kRule == kRuleArchive || kRule == kRuleGca) pWriter->CompressEachFolder(request, job.m_context);
      break;
    case kCompressNothing:
      break;
  }
  delete pWriter;
}

// Divide and the CRC lists: one operation over the job's request of that kind, no
// flags, no result.
template <class TEngine, auto kRequest, auto kOperation>
void RunEngine(CArchiveJob& job) {
  TEngine* pEngine = new TEngine();
  (pEngine->*kOperation)(job.*kRequest, job.m_context);
  delete pEngine;
}

template <class TRelease>
void RunMemoryRelease(CArchiveJob& job) {
  TRelease* pRelease = new TRelease();
  pRelease->SetCallbacks(MemoryReleaseBeginCallback, MemoryReleaseStepCallback);
  pRelease->Run(job.m_memoryRelease.nLevel);
  delete pRelease;
}

typedef void (*JobLine)(CArchiveJob& job);
typedef void (*ReaderLine)(CArchiveJob& job, ReaderOperation op);

// Which class runs each job: the program fills the tables in at start-up (app/),
// so that the worker knows no reader, writer or engine by name. Each finder gives
// NULL for a number without a line.
struct JobTables {
  JobLine (*pfnFindWriter)(int nFormat);   // by CompressFormat
  ReaderLine (*pfnFindReader)(int nKind);  // by ArchiveKind
  JobLine (*pfnFindEngine)(int nJobCode);  // split and the CRC lists
  JobLine (*pfnFindMemoryRelease)();
};
void SetTables(const JobTables& tables);

// Tests stand an operation of their own in for one job code of the operation mode;
// NULL takes the stand-in away again.
void SetTestLine(JobCode nJobCode, JobLine pfnLine);

}  // namespace JobDispatch
