// The GCA writer: GCA archives are made by the outside GCA archiver, a program
// format of the writer run (WriterRun.h) started once per archive with an argument
// vector built from the GCA options and the credential asked once per job; its
// exit code is read, and the first failed archive ends the run.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include <deque>

#include "WriterRun.h"


class CGcaCompress : public writer::CProgramWriter {
public:
  CGcaCompress();
  virtual ~CGcaCompress();

  // 0 to go on, -1 when the user cancels the credential.
  int AskPasswordOrKeyFile(const GcaOptions& options);

  // The arguments of one run after the program itself: the mode, the switches, the
  // credential, the archive and the source, each one argument.
  static void BuildArguments(const GcaOptions& options, short nKind, const CString& strCredential,
                             const CString& strArchive, const CString& strSource, CStringArray& args);

private:
  const writer::WriterFormat& Format() const override;
  // The program found and checked, and the credential asked; FALSE to do nothing.
  BOOL BeginRun(const CompressRequest& request) override;
  BOOL ProgramRuns(writer::RunKind kind, const CompressRequest& request,
                   std::deque<writer::ProgramRun>& runs) override;
  // kEntryTold, after its message, when the program failed.
  writer::EntryOutcome RunProgram(const CompressRequest& request, CRunContext& context,
                                  const writer::ProgramRun& run) override;
  // The run of the archive strArchive of strSource.
  void AddRun(const CompressRequest& request, const CString& strArchive, const CString& strSource,
              std::deque<writer::ProgramRun>& runs) const;

  CString m_strProgram;
  short m_nKind;           // 0 none, 1 password, 2 key file
  CString m_strCredential;  // the password or the key file's path
};
