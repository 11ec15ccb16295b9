// The listing frame every reader's ListEntries runs on the job thread: it gathers
// the entry record, the name list and the information panel's texts while the
// headers are walked, reports the walk's progress, and hands the whole listing to
// the sink at the end.
#pragma once

#include <afx.h>

#include <memory>

#include "ArchiveEntrySet.h"

class CArchiveLister {
public:
  explicit CArchiveLister(IArchiveListSink& sink);
  CArchiveLister(const CArchiveLister&) = delete;
  CArchiveLister& operator=(const CArchiveLister&) = delete;

  // FALSE when no archive is shown: nothing to list.
  BOOL IsReady() const { return !m_strPath.IsEmpty(); }
  const CString& ArchivePath() const { return m_strPath; }

  // The start: the bar at 0.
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

  // The end: bar back to 0, then the listing goes to the sink.
  void Listed();
  // Shown without entries, for its reason.
  void Unlistable(int nReason);

private:
  void SetBar(int nPos);

  IArchiveListSink& m_sink;
  const CString m_strPath;
  std::unique_ptr<ArchiveListing> m_pListing;
  int m_nBarPos;
};
