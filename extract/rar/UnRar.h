// The RAR reader: lists and extracts RAR 4 and RAR 5 archives, solid and in
// volumes, through the RAR library's calls of the platform layer. Encrypted
// archives are named as such: nothing here can decrypt them.
#pragma once

#include <afx.h>

#include <vector>

#include "ArchiveJob.h"
#include "../ReaderFrame.h"
#include "rarlib.h"

class CAppSettings;
class CMainFilerDlg;

// What the lister finds in an archive, for the archive views and the
// information panel.
struct RarListing {
  struct Entry {
    CString strName;  // 'd' or 'f', then the entry path with '\\' between levels
    ULONGLONG nSize = 0;
    ULONGLONG nPackedSize = 0;
    DWORD nTime = 0;  // DOS date (high half) and time
  };
  std::vector<Entry> entries;
  ULONGLONG nTotalSize = 0;
  ULONGLONG nTotalPacked = 0;
  CString strMethods;  // field 1115
  CString strVersion;  // field 1117
  CString strKind;     // field 1118
};

class CUnRar : public CReaderRun {
public:
  CUnRar();
  virtual ~CUnRar();

  void ExtractAll(CAppSettings* pSettings, CString strArchiveName, int nCount, int nIndex);
  int ExtractSelected(CAppSettings* pSettings, CString* pEntryNames, int nEntryCount, CString strArchiveName,
                      short nOpenMode);
  void ListEntries(CMainFilerDlg* pDlg);

  // The walk of ListEntries over one archive; FALSE, after its message, when the
  // archive cannot be opened.
  BOOL ListArchive(LPCTSTR lpszPath, RarListing& listing);

  // The texts of the library's results, as the messages show them.
  static CString OpenErrorText(int nCode, const CString& strPath);
  static CString ProcessErrorText(int nCode);

private:
  enum EntryEnd { kEntryDone, kEntrySkipped, kRunEnds };

  // The format's steps, each over the open archive.
  BOOL OpenArchive(const CString& strPath, UINT nMode, UINT* pFlags = NULL);
  int NextEntry();
  BOOL SkipEntry(BOOL bCountDown);
  EntryEnd ExtractEntry(int nNumber, const CString& strTarget, BOOL bAsk, BOOL bSelected);
  void CloseArchive();
  // After the walk: the message of the header result that ended it.
  BOOL EndOfWalk(int nResult);

  BOOL Prescan(const CString& strPath, PrescanResult& result);
  BOOL SumSelected(const CString& strPath, CString* pEntryNames, int nEntryCount);
  void ShowOpenError(int nCode, const CString& strPath);
  void ShowProcessError(int nCode);
  void EndRun();

  static int CALLBACK ProcessCallback(UINT nMessage, LPARAM nUserData, LPARAM nP1, LPARAM nP2);
  int AskForVolume(LPCTSTR lpszVolume);

  HANDLE m_hArchive;
  RARHeaderDataEx m_header;
  CString m_strEntryName;  // UTF-8, levels separated by '\\'
  BOOL m_bFolder;
  BOOL m_bStopped;
};
