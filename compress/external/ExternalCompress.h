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
  // Sources left out: the program would read '*' or '?' in their names as
  // patterns that take other files along.
  CStringArray skipped;
  int nSources = 0;  // passed on; with none the program would take a whole folder
};

// What the two writers share: the program, the password asked once per
// operation, and a run judged by its exit code.
class CExternalWriter {
public:
  JobFlag* m_pOverwriteAll = NULL;
  JobFlag* m_pSkipAll = NULL;

protected:
  // The program found and there, and the password asked when bAskPassword;
  // FALSE when there is nothing to run.
  BOOL Begin(CAppSettings* pSettings, int nKind, BOOL bAskPassword);
  void Run(CAppSettings* pSettings, ExternalRun& run);

  CString m_strProgram;
  CString m_strPassword;
  BOOL m_bPasswordAsked = FALSE;
};

class C7zCompress : public CExternalWriter {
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

};

class CRarCompress : public CExternalWriter {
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

};
