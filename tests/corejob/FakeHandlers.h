// Readers, writers and engines that record how the dispatcher's steps call them.
// They follow the handlers' own conventions: a constructor without arguments, flag
// pointer members, one operation per object, deletion through a virtual destructor.
#pragma once

#include <afx.h>

#include <string>
#include <vector>

#include "ArchiveJob.h"

namespace jobtest {

// What the last handler saw, and how many handlers were made and deleted.
struct HandlerLog {
  int made = 0;
  int deleted = 0;
  std::vector<std::string> calls;  // "ExtractAll b.zip 3 1" and the like
  JobFlag* overwriteAll = nullptr;
  JobFlag* skipAll = nullptr;
  JobFlag* cancelAll = nullptr;
  CAppSettings* settings = nullptr;
  CString* names = nullptr;
  short openMode = 0;
  const void* request = nullptr;  // an engine's request
  const CRunContext* context = nullptr;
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

// The overwrite-all and skip-all pointers every reader and writer has.
class CTwoFlagHandler : public CCountedHandler {
public:
  JobFlag* m_pOverwriteAll = nullptr;
  JobFlag* m_pSkipAll = nullptr;

protected:
  // Records the call with the flags, settings and names it was given.
  void Record(const std::string& call, CAppSettings* pSettings = nullptr, CString* pNames = nullptr);
};

// A reader: it records the request and context it was given. By the archive's name
// it extracts into a folder of that name, or answers "cancel" ("cancel.zip") or
// "overwrite all" ("all.zip") in the context.
class CFakeReader : public CCountedHandler {
public:
  void ExtractAll(const ExtractRequest& request, CRunContext& context);
  int ExtractSelected(const ExtractRequest& request, CRunContext& context);
  int ListEntries(CMainFilerDlg* pDialog, const ExtractRequest& request, CRunContext& context);
  CString GetResultFolder() { return m_strResultFolder; }

private:
  CString m_strResultFolder;
};

// A one-file-per-file writer (as GZ and BZ2): per file only.
class CFakeEachFileWriter : public CTwoFlagHandler {
public:
  int CompressEachFile(CAppSettings* pSettings, CString* pNames, int nCount);
};

// A text encoder: CompressAll without a source, and per file.
class CFakeEncoder : public CFakeEachFileWriter {
public:
  int CompressAll(CAppSettings* pSettings, CString* pNames, int nCount);
};

// An archive writer: CompressAll with the source, per file and per folder.
class CFakeArchiveWriter : public CFakeEachFileWriter {
public:
  int CompressAll(CAppSettings* pSettings, CString* pNames, int nCount, short nSource);
  int CompressEachFolder(CAppSettings* pSettings, CString* pNames, int nCount);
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
