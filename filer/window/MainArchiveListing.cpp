// The shown archive's listing as the window keeps it: the record it takes from
// the listing's sink, the icon cache by extension that the file lists and
// the archive views share, and the end of a listing that found no entries.
#include "window/MainFilerDlg.h"

#include "BrineFarrowApp.h"
#include "ExtensionIcons.h"
#include "window/MainMessages.h"
#include "resource.h"
#include "UiText.h"

void CMainFilerDlg::TakeListing() {
  if (!m_pListSink) return;
  CWindowListSink::End end = m_pListSink->Take();
  // An LZH archive of level 3 is named unlistable and then listed all the same.
  if (end.nUnlistable != 0) {
    m_archiveEntries.unpackedTotal = end.nUnpackedTotal;
    m_archiveEntries.packedTotal = end.nPackedTotal;
    OnArchiveIdentified(end.nUnlistable, 0);
  }
  if (end.pListing) {
    ArchiveListing& listing = *end.pListing;
    m_archiveEntries = std::move(listing.entries);
    // Moved over one by one, so that a large listing is not held twice.
    CStringList& names = theApp.m_lstArchiveEntries;
    names.RemoveAll();
    while (!listing.names.IsEmpty()) names.AddTail(listing.names.RemoveHead());
    const std::pair<int, const CString*> fields[] = {
        {kFieldMethods, &listing.strMethods}, {kFieldVersion, &listing.strVersion}, {kFieldNote, &listing.strNote}};
    for (const auto& [nField, pText] : fields)
      if (!pText->IsEmpty()) *m_infoPane.Field(nField) = *pText;
    SendMessage(WM_ARCHIVE_LISTED);
  }
}

LRESULT CMainFilerDlg::OnListingDone(WPARAM, LPARAM) {
  TakeListing();
  return 0;
}

LRESULT CMainFilerDlg::OnArchiveIdentified(WPARAM wParam, LPARAM) {
  m_viewPane.ShowUnlistableArchive(wParam);
  m_bSelHasArchive = 0;
  lstrcpy(m_szStatus, UiTextPtr(IDS_FILER_STATUS_IDENTIFIED));
  return 0;
}
