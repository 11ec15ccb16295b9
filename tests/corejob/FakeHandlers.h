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

  void Clear() { *this = HandlerLog(); }
};
extern HandlerLog g_log;

// A reader with all three flags. By the archive's name it extracts into a folder of
// that name, or answers "cancel" ("cancel.zip") or "overwrite all" ("all.zip").
class CFakeReader {
public:
  CFakeReader() { ++g_log.made; }
  virtual ~CFakeReader() { ++g_log.deleted; }

  void ExtractAll(CAppSettings* pSettings, CString strArchive, int nCount, int nIndex);
  int ExtractSelected(CAppSettings* pSettings, CString* pNames, int nCount, CString strArchive, short nOpenMode);
  int ListEntries(CMainFilerDlg* pDialog);
  CString GetResultFolder() { return m_strResultFolder; }

  JobFlag* m_pOverwriteAll = nullptr;
  JobFlag* m_pSkipAll = nullptr;
  JobFlag* m_pCancelAll = nullptr;

protected:
  void Seen();
  CString m_strResultFolder;
};

// A reader that has no cancel-all flag (as the GCA and 7z readers).
class CFakeTwoFlagReader {
public:
  CFakeTwoFlagReader() { ++g_log.made; }
  virtual ~CFakeTwoFlagReader() { ++g_log.deleted; }

  void ExtractAll(CAppSettings*, CString strArchive, int nCount, int nIndex);
  int ExtractSelected(CAppSettings*, CString*, int, CString, short) { return 0; }
  int ListEntries(CMainFilerDlg*) { return 0; }
  CString GetResultFolder() { return "C:\\out\\two\\"; }

  JobFlag* m_pOverwriteAll = nullptr;
  JobFlag* m_pSkipAll = nullptr;
};

// An archive writer (CompressAll with the source, per file, per folder).
class CFakeArchiveWriter {
public:
  CFakeArchiveWriter() { ++g_log.made; }
  virtual ~CFakeArchiveWriter() { ++g_log.deleted; }

  int CompressAll(CAppSettings* pSettings, CString* pNames, int nCount, short nSource);
  int CompressEachFile(CAppSettings* pSettings, CString* pNames, int nCount);
  int CompressEachFolder(CAppSettings* pSettings, CString* pNames, int nCount);

  JobFlag* m_pOverwriteAll = nullptr;
  JobFlag* m_pSkipAll = nullptr;
};

// A text encoder (CompressAll without a source, per file).
class CFakeEncoder {
public:
  CFakeEncoder() { ++g_log.made; }
  virtual ~CFakeEncoder() { ++g_log.deleted; }

  int CompressAll(CAppSettings* pSettings, CString* pNames, int nCount);
  int CompressEachFile(CAppSettings* pSettings, CString* pNames, int nCount);

  JobFlag* m_pOverwriteAll = nullptr;
  JobFlag* m_pSkipAll = nullptr;
};

// A one-file-per-file writer (as GZ and BZ2): per file only.
class CFakeEachFileWriter {
public:
  CFakeEachFileWriter() { ++g_log.made; }
  virtual ~CFakeEachFileWriter() { ++g_log.deleted; }

  int CompressEachFile(CAppSettings* pSettings, CString* pNames, int nCount);

  JobFlag* m_pOverwriteAll = nullptr;
  JobFlag* m_pSkipAll = nullptr;
};

// The split engine's shape.
class CFakeEngine {
public:
  CFakeEngine() { ++g_log.made; }
  virtual ~CFakeEngine() { ++g_log.deleted; }
  int Divide(CAppSettings* pSettings, CString* pNames, int nCount);
};

// The memory release engine's shape: it reports the begin, steps 1-3 and the end.
class CFakeMemoryRelease {
public:
  CFakeMemoryRelease() { ++g_log.made; }
  virtual ~CFakeMemoryRelease() { ++g_log.deleted; }
  void SetCallbacks(void (*pfnBegin)(int), void (*pfnStep)(int)) {
    m_pfnBegin = pfnBegin;
    m_pfnStep = pfnStep;
  }
  void Run();

private:
  void (*m_pfnBegin)(int) = nullptr;
  void (*m_pfnStep)(int) = nullptr;
};

}  // namespace jobtest
