/*
 * Builds one ArchiveListing while a reader walks an archive's headers. Add and AddDated append to
 * parallel per-entry vectors and the name list, and the setters fill the totals and panel texts.
 * SetBar reports the walk's percent to the sink, and Listed hands the whole listing over and
 * starts a new one.
 */
#include "ArchiveLister.h"

CArchiveLister::CArchiveLister(IArchiveListSink& sink)
    : m_sink(sink), m_strPath(sink.ArchivePath()), m_pListing(new ArchiveListing), m_nBarPos(-1) {
  m_pListing->entries.listKind = sink.Kind();
}

void CArchiveLister::Begin() { SetBar(0); }

void CArchiveLister::Add(const CString& strTyped, ULONGLONG nSize, ULONGLONG nPacked, DWORD nTime) {
  ArchiveEntrySet& set = m_pListing->entries;
  set.unpackedSizes.push_back(static_cast<LONGLONG>(nSize));
  PackedSize packed;
  // The size is split into 32-bit halves, so ~0 (unknown) stays all ones in both.
  packed.low = static_cast<uint32_t>(nPacked);
  packed.high = static_cast<uint32_t>(nPacked >> 32);
  set.packedSizes.push_back(packed);
  set.entryTimes.push_back(static_cast<int32_t>(nTime));
  set.entryCount += 1;
  m_pListing->names.AddTail(strTyped);
}

void CArchiveLister::AddDated(const CString& strTyped, ULONGLONG nSize, ULONGLONG nPacked, const CString& strDate) {
  Add(strTyped, nSize, nPacked, 0);
  m_pListing->entries.dateTexts.push_back(strDate);
}

void CArchiveLister::SetTotals(ULONGLONG nSize, ULONGLONG nPacked) {
  m_pListing->entries.unpackedTotal = static_cast<LONGLONG>(nSize);
  m_pListing->entries.packedTotal = static_cast<LONGLONG>(nPacked);
}

void CArchiveLister::SetTimesAreUnix(BOOL bUnix) { m_pListing->entries.timesAreUnix = bUnix ? 1 : 0; }

void CArchiveLister::Step(ULONGLONG nOffset, ULONGLONG nLength) {
  // Under 100 bytes the divisor would be 0. For nLength 1000 and nOffset 250, 250 / 10 gives 25;
  // an offset past the length is clamped to 100.
  if (nLength < 100) return;
  const ULONGLONG nPos = nOffset / (nLength / 100);
  SetBar(static_cast<int>(nPos > 100 ? 100 : nPos));
}

void CArchiveLister::SetMethods(const CString& strText) { m_pListing->strMethods = strText; }

void CArchiveLister::SetVersion(const CString& strText) { m_pListing->strVersion = strText; }

void CArchiveLister::SetNote(const CString& strText) { m_pListing->strNote = strText; }

void CArchiveLister::SetBar(int nPos) {
  // One report per change of the percent: at most a hundred a listing.
  if (nPos == m_nBarPos) return;
  m_nBarPos = nPos;
  m_sink.Progress(nPos);
}

void CArchiveLister::Listed() {
  SetBar(0);
  m_sink.Listed(std::move(m_pListing));
  // m_pListing is never null afterwards, so later calls still have a listing to fill.
  m_pListing.reset(new ArchiveListing);
}

void CArchiveLister::Unlistable(int nReason) {
  // Only the totals set so far go to the sink; the gathered entries stay unsent.
  m_sink.Unlistable(nReason, m_pListing->entries.unpackedTotal, m_pListing->entries.packedTotal);
}
