// The RAR reader: lists and extracts RAR 4 and RAR 5 archives, solid and in
// volumes, through the RAR library's calls of the platform layer. Encrypted
// archives are named as such: nothing here can decrypt them.
#pragma once

#include <afx.h>

#include <vector>

#include "../ExtractRun.h"
#include "rarlib.h"

class CMainFilerDlg;

// What the lister finds in an archive, for the archive views and the
// information panel.
struct RarListing {
  typedef ListedEntry Entry;  // strName: levels separated by '\\'; nTime: DOS date and time
  std::vector<Entry> entries;
  ULONGLONG nTotalSize = 0;
  ULONGLONG nTotalPacked = 0;
  CString strMethods;  // field 1115
  CString strVersion;  // field 1117
  CString strKind;     // field 1118
};

class CUnRar : public CExtractRun {
public:
  CUnRar();
  virtual ~CUnRar();

  // The walk of ListEntries over one archive; FALSE, after its message, when the
  // archive cannot be opened.
  BOOL ListArchive(LPCTSTR lpszPath, RarListing& listing);
  void ListEntries(CMainFilerDlg* pDialog, const ExtractRequest& request, CRunContext& context);

  // The texts of the library's results, as the messages show them.
  static CString OpenErrorText(int nCode, const CString& strPath);
  static CString ProcessErrorText(int nCode);

private:
  // The run's hooks. The pre-scan and the size count walk the archive as a listing,
  // which asks for no volume; the walk that extracts opens it again to extract.
  BOOL OpenArchive(const CString& strPath) override;
  BOOL RestartWalk() override;
  PrescanResult Prescan() override;
  BOOL NextEntry() override;
  void SkipData(BOOL bCountDown) override;
  // The library hands the entry's bytes to ProcessCallback, which writes them.
  DataResult ReadData(const CString& strName) override;
  // Links of every kind are never made; the log names them.
  Admission AdmitEntry(const CString& strTarget) override;
  void EntryWritten(const CString& strPath) override;
  // The message of the header result that ended the walk.
  void WalkEnded(BOOL bWholeRun) override;
  // A folder is stored without its separator.
  CString TargetOf(const CString& strName, BOOL bFlat) override;
  void CloseArchive() override;
  BOOL IsArchiveOpen() override;

  BOOL Open(const CString& strPath, UINT nMode, UINT* pFlags = NULL);
  // FALSE, after its message, when the walk ended on damage or a missing volume.
  BOOL EndOfWalk(int nResult);
  void ShowOpenError(int nCode, const CString& strPath);
  void ShowProcessError(int nCode);

  static int CALLBACK ProcessCallback(UINT nMessage, LPARAM nUserData, LPARAM nP1, LPARAM nP2);
  int AskForVolume(LPCTSTR lpszVolume);

  HANDLE m_hArchive;
  CString m_strPath;
  RARHeaderDataEx m_header;
  // ERAR_SUCCESS while the walk goes on; then the header result that ended it, or
  // kWalkBroken once a failed step gave its message.
  int m_nWalkResult;
  BOOL m_bStopped;
  BOOL m_bWriteFailed;
};
