// The listing frame every reader's ListEntries runs on the job thread: it finds the
// main dialog's record through the core lookup, names the archive, moves the
// information panel's bar while the headers are walked, fills the entry record and
// the name list, and tells the main window by a blocking send.
#pragma once

#include <afx.h>

#include "ArchiveEntrySet.h"

class CMainFilerDlg;

class CArchiveLister {
public:
  explicit CArchiveLister(CMainFilerDlg* pDialog);
  CArchiveLister(const CArchiveLister&) = delete;
  CArchiveLister& operator=(const CArchiveLister&) = delete;

  // FALSE when the dialog shows no archive: nothing to list.
  BOOL IsReady() const { return m_bReady; }
  const CString& ArchivePath() const { return m_target.strArchivePath; }

  // The start: the archive's name on the selected-file line, the bar at 0 of 100.
  void Begin();
  // One entry: strTyped is 'd' or 'f' and the path; nPacked ~0 when unknown.
  void Add(const CString& strTyped, ULONGLONG nSize, ULONGLONG nPacked, DWORD nTime);
  // 7z: no time, the program's date text.
  void AddDated(const CString& strTyped, ULONGLONG nSize, ULONGLONG nPacked, const CString& strDate);
  void SetTotals(ULONGLONG nSize, ULONGLONG nPacked);
  void SetTimesAreUnix(BOOL bUnix);
  // The walk reached nOffset of nLength bytes: the bar moves when its percent changed.
  void Step(ULONGLONG nOffset, ULONGLONG nLength);
  void SetMethods(const CString& strText);
  void SetVersion(const CString& strText);
  void SetNote(const CString& strText);

  // The end: bar back to 0, then WM_ARCHIVE_LISTED.
  void Listed();
  // WM_ARCHIVE_UNLISTABLE with its reason.
  void Unlistable(int nReason);

private:
  void SetBar(int nPos);

  ArchiveListTarget m_target;
  BOOL m_bReady;
  int m_nBarPos;
};
