// The CAB reader: lists and extracts cabinets, cabinets behind a self-extractor's stub
// and sets of cabinets over several volumes, through the cabinet calls of the platform
// layer (FDI). FDI drives its own walk and asks, file by file, whether and where to
// write each one, while the extraction run pulls entries one at a time: the walk runs
// as a coroutine on a stack of its own that hands over to the run at each question and
// waits for the answer, so only one side runs at any time (CabWalk in UnCab.cpp). A
// whole-cabinet run asks nothing: its walk decodes ahead on a thread of its own while the
// run writes (CabAheadQueue).
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include <memory>
#include <vector>

#include "../ExtractRun.h"

class IArchiveListSink;
struct FDINOTIFICATION;
class CabWalk;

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

class CUnCab : public CExtractRun {
public:
  CUnCab();
  virtual ~CUnCab();

  // The number of selected entries that were not written whole.
  int ExtractSelected(const ExtractRequest& request, CRunContext& context);

  // The walk of ListEntries over one cabinet; FALSE when none is found there.
  BOOL ListArchive(LPCTSTR lpszPath, CabListing& listing);
  void ListEntries(IArchiveListSink& sink, const ExtractRequest& request, CRunContext& context);

  // Where the cabinet starts in a file whose first bytes are pHead: 0 for a plain
  // cabinet, the offset of the first real cabinet header behind an "MZ" stub, -1 when
  // there is none.
  static LONGLONG FindCabinet(LPCTSTR lpszPath, const BYTE* pHead, int nHead, LONG* pnCabinetSize = NULL);

  // Files of the run that were not written whole (damaged, cut short or not created).
  int GetFailureCount() const { return m_nFailures; }

  // The FDI callbacks (on the walk's stack) reach the running reader through these.
  INT_PTR OnCopyFile(FDINOTIFICATION* pNote);
  INT_PTR OnCloseFile(FDINOTIFICATION* pNote);
  INT_PTR OnNextCabinet(FDINOTIFICATION* pNote);
  INT_PTR OutputHandle() const { return reinterpret_cast<INT_PTR>(&m_output); }
  BOOL WriteOutput(const void* pData, UINT nBytes);
  void CountRead(UINT nBytes);

protected:
  BOOL OpenArchive(const CString& strPath) override;
  PrescanResult Prescan() override;
  BOOL RestartWalk() override;
  BOOL NextEntry() override;
  void SkipData(BOOL bCountDown) override;
  DataResult ReadData(const CString& strName) override;
  Admission AdmitEntry(const CString& strTarget) override;
  void EntryWritten(const CString& strPath) override;
  CString TargetOf(const CString& strName, BOOL bFlat) override;
  void CloseArchive() override;

private:
  BOOL FindIn(const CString& strPath, const std::vector<BYTE>& head, LONG* pnCabinetSize);
  void StartWalk();
  void EndWalk();
  void Fail(const char* pszLine, const CString& strName);
  void WalkFailure(UINT nLine, const CString& strName);
  void TakeEntry(const CString& strName, long nLength, USHORT nDate, USHORT nTime, USHORT nAttributes);
  BOOL TakeAheadEntry();
  BOOL WriteAheadData();

  CString m_strCabFolder;  // with its trailing separator
  CString m_strCabName;
  LONGLONG m_nCabOffset = 0;
  BOOL m_bListing = FALSE;  // a listing's walk logs nothing
  int m_nFailures = 0;
  int m_nSelectedMet = 0;     // selected entries the walk came to

  // The walk, and what it told of the current entry.
  std::unique_ptr<CabWalk> m_pWalk;
  BOOL m_bAhead = FALSE;  // the walk decodes ahead of the run on a thread of its own
  enum WalkState { kWalkNotStarted, kWalking, kWalkEnded };
  WalkState m_nWalkState = kWalkNotStarted;
  INT_PTR m_nAnswer = 0;  // the answer to the walk's question, given as it resumes
  BOOL m_bWalkOk = TRUE;
  int m_nWalkError = 0;
  DWORD m_nDosTime = 0;   // DOS date << 16 | time
  USHORT m_nAttributes = 0;
  int m_nCloseError = 0;  // the file's end as FDI told it
  long m_nCloseBytes = 0;
  BOOL m_bKeptDamaged = FALSE;
};
