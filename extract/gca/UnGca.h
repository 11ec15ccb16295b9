// The GCA reader the job dispatcher runs: extracts whole GCA archives or chosen
// entries through the GCA reader library, asks for a password or a key file when a
// header cannot be read without one, and asks one yes/no question per run about files
// that already exist instead of the same-name dialog.
#pragma once

#include <afx.h>

#include <cstdint>

#include "ArchiveJob.h"
#include "../ReaderFrame.h"

class CAppSettings;
class CMainFilerDlg;
class GcaArchive;

class CUnGca : public CReaderRun {
public:
  CUnGca();
  virtual ~CUnGca();

  void ExtractAll(CAppSettings* pSettings, CString strArchiveName, int nCount, int nIndex);
  int ExtractSelected(CAppSettings* pSettings, CString* pEntryNames, int nEntryCount, CString strArchiveName,
                      short nOpenMode);
  void ListEntries(CMainFilerDlg* pDlg);

  // The reader's events and progress, on the job thread.
  int OnReaderNotify(uint32_t nCode, const CString& strText);
  int OnReaderProgress(uint64_t nPosition, uint64_t nTotal);

private:
  enum { kRunAll = 1, kRunSelected = 2 };
  // Opens the archive for a run: FALSE, after its message, when the file is not a GCA
  // archive or no credential opens it.
  BOOL OpenArchive(GcaArchive& archive, const CString& strPath, BOOL bPrompt);
  // Up to three credentials; TRUE when one opens the header.
  BOOL AskCredential(GcaArchive& archive, BOOL bMessages);
  void InstallCallbacks(GcaArchive& archive);
  BOOL HasCachedKey() const;
  PrescanResult Prescan(GcaArchive& archive);
  void ResetRunState();

  int m_nRunMode = 0;
  int m_nFileCounter = 0;
  BOOL m_bMessageShown = FALSE;   // a write or CRC message was shown in this run
  BOOL m_bQuestionAsked = FALSE;  // the overwrite question was asked in this run
  BOOL m_bOverwrite = FALSE;      // its answer was Yes
  BOOL m_bAskOverwrite = TRUE;
  uint64_t m_nLastPosition = 0;
  CString m_strArchivePath;
};
