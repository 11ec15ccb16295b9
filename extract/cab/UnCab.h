// The CAB reader: lists and extracts cabinets, cabinets behind a self-extractor's stub
// and sets of cabinets over several volumes, through the cabinet calls of the platform
// layer (FDI). FDI walks the files and asks, file by file, whether and where to write
// each one; the answers are this reader's, kept in CabReaderState while the walk runs.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include <vector>

#include "../ReaderFrame.h"

class CAppSettings;
class CMainFilerDlg;
struct FDINOTIFICATION;

// What the lister finds in a cabinet, for the archive views.
struct CabListing {
  struct Entry {
    CString strName;  // 'f', then the entry path with '\\' between its levels
    ULONGLONG nSize = 0;
    DWORD nTime = 0;  // DOS date << 16 | time
  };
  std::vector<Entry> entries;
  ULONGLONG nTotalSize = 0;
  ULONGLONG nTotalPacked = 0;  // the cabinet's own size
  CString strVersion;          // field 1115, "Version 1.3"
};

class CUnCab : public CReaderRun {
public:
  CUnCab();
  virtual ~CUnCab();

  void ExtractAll(CAppSettings* pSettings, CString strArchiveName, int nCount, int nIndex);
  // The number of chosen entries that were not written whole.
  int ExtractSelected(CAppSettings* pSettings, CString* pEntryNames, int nEntryCount, CString strArchiveName,
                      short nOpenMode);
  void ListEntries(CMainFilerDlg* pDlg);

  // The walk of ListEntries over one cabinet; FALSE when none is found there.
  BOOL ListArchive(LPCTSTR lpszPath, CabListing& listing);

  // Where the cabinet starts in a file whose first bytes are pHead: 0 for a plain
  // cabinet, the offset of the first real cabinet header behind an "MZ" stub, -1 when
  // there is none.
  static LONGLONG FindCabinet(LPCTSTR lpszPath, const BYTE* pHead, int nHead, LONG* pnCabinetSize = NULL);

  // Files of the run that were not written whole (damaged, cut short or not created).
  int GetFailureCount() const { return m_nFailures; }

  // The FDI callbacks reach the running reader through these.
  INT_PTR OnCopyFile(FDINOTIFICATION* pNote);
  INT_PTR OnCloseFile(FDINOTIFICATION* pNote);
  INT_PTR OnNextCabinet(FDINOTIFICATION* pNote);
  INT_PTR OutputHandle() const { return reinterpret_cast<INT_PTR>(&m_output); }
  BOOL WriteOutput(const void* pData, UINT nBytes);
  void CountRead(UINT nBytes);

private:
  enum Mode { kModeExtractAll, kModeList, kModeExtractChosen, kModeSizeChosen, kModePrescan };

  BOOL OpenArchive(const CString& strPath);
  BOOL Walk(Mode mode);
  INT_PTR BeginEntry(const CString& strTarget, BOOL bAsk, BOOL bSelected);
  void Fail(const char* pszLine, const CString& strName);
  void EndRun();

  Mode m_nMode = kModeExtractAll;
  CString m_strArchivePath;
  CString m_strCabFolder;  // with its trailing separator
  CString m_strCabName;
  LONGLONG m_nCabOffset = 0;

  // The walk's entries.
  CPrescanWalk m_prescan;
  const CString* m_pNames = NULL;
  int m_nNameCount = 0;
  int m_nIndex = 0;  // the next chosen name; in whole-archive runs the file number
  BOOL m_bFlat = FALSE;
  BOOL m_bAsk = TRUE;
  BOOL m_bSelected = FALSE;
  BOOL m_bStop = FALSE;
  CabListing* m_pListing = NULL;
  int m_nFailures = 0;

  CCheckedFolders m_folders;

  // The file being written.
  CString m_strEntryName;
  CString m_strTarget;
  CString m_strOutputPath;
  CStringArray m_written;
};
