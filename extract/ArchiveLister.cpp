#include "ArchiveLister.h"

#include <afxwin.h>
#include <commctrl.h>


CArchiveLister::CArchiveLister(CMainFilerDlg* pDialog) : m_bReady(FALSE), m_nBarPos(-1) {
  m_bReady = FindListTarget(pDialog, m_target) && m_target.pEntries && m_target.pNames;
}

void CArchiveLister::Begin() {
  if (m_target.pShownArchive) {
    const CString& strPath = m_target.strArchivePath;
    *m_target.pShownArchive = strPath.Mid(strPath.ReverseFind('\\') + 1);
  }
  if (m_target.hBar) {
    ::SendMessage(m_target.hBar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    ::SendMessage(m_target.hBar, PBM_SETSTEP, 1, 0);
  }
  SetBar(0);
}

void CArchiveLister::Add(const CString& strTyped, ULONGLONG nSize, ULONGLONG nPacked, DWORD nTime) {
  ArchiveEntrySet& set = *m_target.pEntries;
  set.unpackedSizes.push_back(static_cast<LONGLONG>(nSize));
  PackedSize packed;
  packed.low = static_cast<uint32_t>(nPacked);
  packed.high = static_cast<uint32_t>(nPacked >> 32);
  set.packedSizes.push_back(packed);
  set.entryTimes.push_back(static_cast<int32_t>(nTime));
  set.entryCount += 1;
  m_target.pNames->AddTail(strTyped);
}

void CArchiveLister::AddDated(const CString& strTyped, ULONGLONG nSize, ULONGLONG nPacked, const CString& strDate) {
  Add(strTyped, nSize, nPacked, 0);
  m_target.pEntries->dateTexts.push_back(strDate);
}

void CArchiveLister::SetTotals(ULONGLONG nSize, ULONGLONG nPacked) {
  m_target.pEntries->unpackedTotal = static_cast<LONGLONG>(nSize);
  m_target.pEntries->packedTotal = static_cast<LONGLONG>(nPacked);
}

void CArchiveLister::SetTimesAreUnix(BOOL bUnix) { m_target.pEntries->timesAreUnix = bUnix ? 1 : 0; }

void CArchiveLister::Step(ULONGLONG nOffset, ULONGLONG nLength) {
  if (nLength < 100) return;
  const ULONGLONG nPos = nOffset / (nLength / 100);
  SetBar(static_cast<int>(nPos > 100 ? 100 : nPos));
}

void CArchiveLister::SetMethods(const CString& strText) {
  if (m_target.pMethods && !strText.IsEmpty()) *m_target.pMethods = strText;
}

void CArchiveLister::SetVersion(const CString& strText) {
  if (m_target.pVersion && !strText.IsEmpty()) *m_target.pVersion = strText;
}

void CArchiveLister::SetNote(const CString& strText) {
  if (m_target.pNote && !strText.IsEmpty()) *m_target.pNote = strText;
}

void CArchiveLister::SetBar(int nPos) {
  // A send to the main window's thread per change: at most a hundred a listing.
  if (nPos == m_nBarPos) return;
  m_nBarPos = nPos;
  if (m_target.hBar) ::SendMessage(m_target.hBar, PBM_SETPOS, nPos, 0);
}

void CArchiveLister::Listed() {
  SetBar(0);
  if (m_target.hNotify) ::SendMessage(m_target.hNotify, kArchiveListedMessage, 0, 0);
}

void CArchiveLister::Unlistable(int nReason) {
  if (m_target.hNotify) ::SendMessage(m_target.hNotify, kArchiveUnlistableMessage, nReason, 0);
}
