// The writers that make their archives by running an outside archiver: 7z and
// ZIP[7z] through the 7-Zip program, RAR through the rar program. They are
// program formats of the writer run (WriterRun.h): each builds one argument
// vector per archive (names after "--", never through a shell); questions,
// limits and progress are the program's own.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include <deque>

#include "WriterRun.h"


// What one archive of a writer hands the program.
using ExternalRun = writer::ProgramRun;

// What the two writers share: the program and the password asked once per
// operation, the archives of each run, and each run of the program judged by
// its exit code. A writer builds the argument vector of one archive of each run.
class CExternalWriter : public writer::CProgramWriter {
protected:
  // The run of the one archive of the names from nSource; FALSE for a source
  // that runs nothing.
  virtual BOOL BuildAll(const CompressRequest& request, ExternalRun& run) = 0;
  // The run of the archive strBase of one file, or of one folder below the current
  // one (bFolder), strItem.
  virtual void BuildEach(const CompressRequest& request, const CString& strItem, const CString& strBase,
                         BOOL bFolder, ExternalRun& run) = 0;

  const writer::WriterFormat& Format() const override;
  BOOL ProgramRuns(writer::RunKind kind, const CompressRequest& request,
                   std::deque<writer::ProgramRun>& runs) override;
  writer::EntryOutcome RunProgram(const CompressRequest& request, CRunContext& context,
                                  const writer::ProgramRun& run) override;

  // The program found and there, and the password asked when bAskPassword;
  // FALSE when there is nothing to run.
  BOOL Begin(const CString& strConfigured, int nKind, BOOL bAskPassword);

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
  static void BuildRun(const CompressRequest& request, const CString& strPassword, const CString& strBase,
                       const CStringArray& sources, const CString& strFolder, ExternalRun& run);

private:
  BOOL BeginRun(const CompressRequest& request) override;
  BOOL BuildAll(const CompressRequest& request, ExternalRun& run) override;
  void BuildEach(const CompressRequest& request, const CString& strItem, const CString& strBase, BOOL bFolder,
                 ExternalRun& run) override;
};

class CRarCompress : public CExternalWriter {
public:
  CRarCompress();
  virtual ~CRarCompress();

  // The run of one archive: bKeepFolders (-ep1) keeps the sources' folders below
  // the current one; strArchiveFolder, when given, is the folder in the archive.
  static void BuildRun(const CompressRequest& request, const CString& strPassword, BOOL bKeepFolders,
                       const CString& strArchiveFolder, const CString& strBase, const CStringArray& sources,
                       ExternalRun& run);

private:
  BOOL BeginRun(const CompressRequest& request) override;
  BOOL BuildAll(const CompressRequest& request, ExternalRun& run) override;
  void BuildEach(const CompressRequest& request, const CString& strItem, const CString& strBase, BOOL bFolder,
                 ExternalRun& run) override;
};
