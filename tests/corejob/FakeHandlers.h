// Readers, writers and engines that record how the dispatcher's steps call them.
// They follow the handlers' own conventions: a constructor without arguments, flag
// pointer members, one operation per object, deletion through a virtual destructor.
#pragma once

#include <afx.h>

#include <string>
#include <vector>

#include "ArchiveEntrySet.h"
#include "ArchiveJob.h"

namespace jobtest {

// What the last handler saw, and how many handlers were made and deleted.
struct HandlerLog {
  int made = 0;
  int deleted = 0;
  std::vector<std::string> calls;  // "ExtractAll b.zip 3 1" and the like
  JobFlag* cancelAll = nullptr;
  short openMode = 0;
  const void* request = nullptr;  // an engine's or a writer's request
  const CRunContext* context = nullptr;
  const IArchiveListSink* sink = nullptr;  // a listing's
  int level = 0;  // a memory release's

  void Clear() { *this = HandlerLog(); }
};
extern HandlerLog g_log;

// Counts the handlers made and deleted.
class CCountedHandler {
public:
  CCountedHandler() { ++g_log.made; }
  virtual ~CCountedHandler() { ++g_log.deleted; }
};

// A reader: it records the request and context it was given. By the archive's name
// it extracts into a folder of that name, or answers "cancel" ("cancel.zip") or
// "overwrite all" ("all.zip") in the context.
class CFakeReader : public CCountedHandler {
public:
  void ExtractAll(const ExtractRequest& request, CRunContext& context);
  int ExtractSelected(const ExtractRequest& request, CRunContext& context);
  int ListEntries(IArchiveListSink& sink, const ExtractRequest& request, CRunContext& context);
  CString GetResultFolder() { return m_strResultFolder; }

private:
  CString m_strResultFolder;
};

// A one-file-per-file writer (as GZ and BZ2): per file only. The writers record
// the request and context they were given, and the count of its names.
class CFakeEachFileWriter : public CCountedHandler {
public:
  int CompressEachFile(const CompressRequest& request, CRunContext& context);
};

// A text encoder: CompressAll, and per file.
class CFakeEncoder : public CFakeEachFileWriter {
public:
  int CompressAll(const CompressRequest& request, CRunContext& context);
};

// An archive writer: CompressAll (recording the request's source), per file and
// per folder.
class CFakeArchiveWriter : public CFakeEachFileWriter {
public:
  int CompressAll(const CompressRequest& request, CRunContext& context);
  int CompressEachFolder(const CompressRequest& request, CRunContext& context);
};

// The split engine's shape.
class CFakeEngine : public CCountedHandler {
public:
  int Divide(const DivideRequest& request, CRunContext& context);
};

// The memory release engine's shape: it reports the begin, steps 1-3 and the end.
class CFakeMemoryRelease : public CCountedHandler {
public:
  void SetCallbacks(void (*pfnBegin)(int), void (*pfnStep)(int)) {
    m_pfnBegin = pfnBegin;
    m_pfnStep = pfnStep;
  }
  void Run(int nLevel);

private:
  void (*m_pfnBegin)(int) = nullptr;
  void (*m_pfnStep)(int) = nullptr;
};

}  // namespace jobtest
