// The GCA writer: GCA archives are made by the outside GCA archiver, started once per
// archive with an argument vector built from the GCA options, the credential asked
// once per job, and its exit code read.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include "ArchiveJob.h"

class CAppSettings;

class CGcaCompress {
public:
  CGcaCompress();
  virtual ~CGcaCompress();

  int CompressAll(CAppSettings* pSettings, CString* pNames, int nCount, int nSource);
  int CompressEachFile(CAppSettings* pSettings, CString* pNames, int nCount);
  int CompressEachFolder(CAppSettings* pSettings, CString* pNames, int nCount);

  // 0 to go on, -1 when the user cancels the credential.
  int AskPasswordOrKeyFile(CAppSettings* pSettings);

  // The arguments of one run after the program itself: the mode, the switches, the
  // credential, the archive and the source, each one argument.
  static void BuildArguments(const CAppSettings* pSettings, short nKind, const CString& strCredential,
                             const CString& strArchive, const CString& strSource, CStringArray& args);

  JobFlag* m_pOverwriteAll = NULL;
  JobFlag* m_pSkipAll = NULL;

private:
  // The program found and checked, and the credential asked; FALSE to do nothing.
  BOOL Prepare(CAppSettings* pSettings);
  // One archive; FALSE, after its message, when the program failed.
  BOOL RunOne(CAppSettings* pSettings, const CString& strArchive, const CString& strSource);

  CString m_strProgram;
  short m_nKind;           // 0 none, 1 password, 2 key file
  CString m_strCredential;  // the password or the key file's path
};
