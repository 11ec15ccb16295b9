/*
 * Passes a listing job's progress and outcome from the job thread to the window. Progress goes out
 * as posted bar positions. The outcome is stored under the lock and then announced by the done
 * message, after which Take hands it over once.
 */
#include "window/WindowListSink.h"

#include <commctrl.h>

CWindowListSink::CWindowListSink(HWND hNotify, UINT nDoneMessage, HWND hBar, const CString& strPath,
                                 ArchiveKind nKind)
    : m_hNotify(hNotify), m_nDoneMessage(nDoneMessage), m_hBar(hBar), m_strPath(strPath), m_nKind(nKind) {}

void CWindowListSink::Progress(int nPercent) {
  if (m_hBar) ::PostMessage(m_hBar, PBM_SETPOS, nPercent, 0);
}

void CWindowListSink::Listed(std::unique_ptr<ArchiveListing> pListing) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_end.pListing = std::move(pListing);
  }
  if (m_hNotify) ::PostMessage(m_hNotify, m_nDoneMessage, 0, 0);
}

void CWindowListSink::Unlistable(int nReason, LONGLONG nUnpackedTotal, LONGLONG nPackedTotal) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_end.nUnlistable = nReason;
    m_end.nUnpackedTotal = nUnpackedTotal;
    m_end.nPackedTotal = nPackedTotal;
  }
  if (m_hNotify) ::PostMessage(m_hNotify, m_nDoneMessage, 0, 0);
}

// Resets after the move, so a second call returns an empty End.
CWindowListSink::End CWindowListSink::Take() {
  std::lock_guard<std::mutex> lock(m_lock);
  End end = std::move(m_end);
  m_end = End();
  return end;
}
