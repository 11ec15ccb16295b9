// The writers that make their archives by running an outside archiver: 7z and
// ZIP[7z] through the 7-Zip program, RAR through the rar program. Each builds
// one argument vector per archive (names after "--", never through a shell),
// runs the program and judges its exit code; questions, limits and progress are
// the program's own.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include "ArchiveJob.h"

class CAppSettings;

// What one run of a writer hands the program: the arguments and the folder the
// program runs in (empty: ours).
struct ExternalRun {
  CStringArray args;
  CString strFolder;
  CString strArchive;  // the archive's path, for the error log
};

class C7zCompress {
public:
  C7zCompress();
  virtual ~C7zCompress();

  int CompressAll(CAppSettings* pSettings, CString* pNames, int nCount, int nSource);
  int CompressEachFile(CAppSettings* pSettings, CString* pNames, int nCount);
  int CompressEachFolder(CAppSettings* pSettings, CString* pNames, int nCount);

  // The run of one archive from the command text of the settings, the archive
  // base and the sources (relative to strFolder).
  static void BuildRun(const CAppSettings* pSettings, const CString& strPassword, const CString& strBase,
                       const CStringArray& sources, const CString& strFolder, ExternalRun& run);

  JobFlag* m_pOverwriteAll = NULL;
  JobFlag* m_pSkipAll = NULL;

private:
  BOOL Begin(CAppSettings* pSettings);
  void Run(CAppSettings* pSettings, ExternalRun& run);

  CString m_strProgram;
  CString m_strPassword;
  BOOL m_bPasswordAsked;
};

class CRarCompress {
public:
  CRarCompress();
  virtual ~CRarCompress();

  int CompressAll(CAppSettings* pSettings, CString* pNames, int nCount, int nSource);
  int CompressEachFile(CAppSettings* pSettings, CString* pNames, int nCount);
  int CompressEachFolder(CAppSettings* pSettings, CString* pNames, int nCount);

  // The run of one archive: bKeepFolders (-ep1) keeps the sources' folders below
  // the current one; strArchiveFolder, when given, is the folder in the archive.
  static void BuildRun(const CAppSettings* pSettings, const CString& strPassword, BOOL bKeepFolders,
                       const CString& strArchiveFolder, const CString& strBase, const CStringArray& sources,
                       ExternalRun& run);

  JobFlag* m_pOverwriteAll = NULL;
  JobFlag* m_pSkipAll = NULL;

private:
  BOOL Begin(CAppSettings* pSettings);
  void Run(CAppSettings* pSettings, ExternalRun& run);

  CString m_strProgram;
  CString m_strPassword;
  BOOL m_bPasswordAsked;
};
