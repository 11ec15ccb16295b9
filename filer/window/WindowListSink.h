// The main window's side of a listing. The window makes one on its own thread for
// each listing; the job thread hands it the bar's steps and the listing's end, which
// it passes on by posted messages, so that the window takes the entries into its
// record on its own thread, never while it paints them.
#pragma once

#include <afxwin.h>

#include <memory>
#include <mutex>

#include "ArchiveEntrySet.h"

class CWindowListSink : public IArchiveListSink {
public:
  // hNotify gets nDoneMessage at the listing's end; hBar, the information panel's
  // bar, the steps. An empty path (nothing shown) lists nothing.
  CWindowListSink(HWND hNotify, UINT nDoneMessage, HWND hBar, const CString& strPath, ArchiveKind nKind);

  CString ArchivePath() const override { return m_strPath; }
  ArchiveKind Kind() const override { return m_nKind; }
  void Progress(int nPercent) override;
  void Listed(std::unique_ptr<ArchiveListing> pListing) override;
  void Unlistable(int nReason, LONGLONG nUnpackedTotal, LONGLONG nPackedTotal) override;

  // On the window's thread, once the done message came or the job ended: what the
  // listing ended with, once; neither when it failed with its own message or was
  // taken already.
  struct End {
    std::unique_ptr<ArchiveListing> pListing;
    int nUnlistable = 0;
    LONGLONG nUnpackedTotal = 0, nPackedTotal = 0;  // an unlistable archive's
  };
  End Take();

private:
  const HWND m_hNotify;
  const UINT m_nDoneMessage;
  const HWND m_hBar;
  const CString m_strPath;
  const ArchiveKind m_nKind;
  std::mutex m_lock;
  End m_end;
};
