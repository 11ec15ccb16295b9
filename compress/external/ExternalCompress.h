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

// What the two writers share: the three runs (all names into one archive, one
// archive per file, one per folder below the current one), the program and the
// password asked once per operation, the names left out told in the error log,
// and each run of the program judged by its exit code. A writer builds the
// argument vector of one archive of each run.
class CExternalWriter {
public:
  virtual ~CExternalWriter() = default;

  int CompressAll(CAppSettings* pSettings, CString* pNames, int nCount, int nSource);
  int CompressEachFile(CAppSettings* pSettings, CString* pNames, int nCount);
  int CompressEachFolder(CAppSettings* pSettings, CString* pNames, int nCount);

  JobFlag* m_pOverwriteAll = NULL;
  JobFlag* m_pSkipAll = NULL;
  // The job's error log: names left out and the programs' warnings.
  CErrorLog* m_pLog = NULL;
  CErrorLog& Log() { return m_pLog ? *m_pLog : m_ownLog; }
  CErrorLog m_ownLog;  // for a writer run without a job

protected:
  // The program and the password; FALSE when there is nothing to run.
  virtual BOOL BeginRun(CAppSettings* pSettings) = 0;
  // The run of the one archive of the names from nSource; FALSE for a source
  // that runs nothing.
  virtual BOOL BuildAll(CAppSettings* pSettings, const CString* pNames, int nCount, int nSource,
                        ExternalRun& run) = 0;
  // The run of the archive strBase of one file, or of one folder below the current
  // one (bFolder), strItem.
  virtual void BuildEach(CAppSettings* pSettings, const CString& strItem, const CString& strBase, BOOL bFolder,
                         ExternalRun& run) = 0;

  // The program found and there, and the password asked when bAskPassword;
  // FALSE when there is nothing to run.
  BOOL Begin(CAppSettings* pSettings, int nKind, BOOL bAskPassword);
  void Run(CAppSettings* pSettings, ExternalRun& run);
  // One archive of each item, named strBase.
  int RunEach(CAppSettings* pSettings, const CStringArray& items, const CStringArray& bases, BOOL bFolders);

  CString m_strProgram;
  CString m_strPassword;
  BOOL m_bPasswordAsked = FALSE;
};

class C7zCompress : public CExternalWriter {
public:
  C7zCompress();
  virtual ~C7zCompress();

  // The run of one archive from the command text of the settings, the archive
  // base and the sources (relative to strFolder).
  static void BuildRun(const CAppSettings* pSettings, const CString& strPassword, const CString& strBase,
                       const CStringArray& sources, const CString& strFolder, ExternalRun& run);

private:
  BOOL BeginRun(CAppSettings* pSettings) override;
  BOOL BuildAll(CAppSettings* pSettings, const CString* pNames, int nCount, int nSource, ExternalRun& run) override;
  void BuildEach(CAppSettings* pSettings, const CString& strItem, const CString& strBase, BOOL bFolder,
                 ExternalRun& run) override;
};

class CRarCompress : public CExternalWriter {
public:
  CRarCompress();
  virtual ~CRarCompress();

  // The run of one archive: bKeepFolders (-ep1) keeps the sources' folders below
  // the current one; strArchiveFolder, when given, is the folder in the archive.
  static void BuildRun(const CAppSettings* pSettings, const CString& strPassword, BOOL bKeepFolders,
                       const CString& strArchiveFolder, const CString& strBase, const CStringArray& sources,
                       ExternalRun& run);

private:
  BOOL BeginRun(CAppSettings* pSettings) override;
  BOOL BuildAll(CAppSettings* pSettings, const CString* pNames, int nCount, int nSource, ExternalRun& run) override;
  void BuildEach(CAppSettings* pSettings, const CString& strItem, const CString& strBase, BOOL bFolder,
                 ExternalRun& run) override;
};
