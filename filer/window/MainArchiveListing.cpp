// The shown archive's listing as the window keeps it: the record the listers
// on the job thread fill, the icon cache by extension that the file lists and
// the archive views share, and the end of a listing that found no entries.
#include "window/MainFilerDlg.h"

#include "BrineFarrowApp.h"
#include "ExtensionIcons.h"
#include "window/MainMessages.h"
#include "resource.h"
#include "UiText.h"

static_assert(kArchiveListedMessage == WM_ARCHIVE_LISTED, "the listers send the main window's number");
static_assert(kArchiveUnlistableMessage == WM_ARCHIVE_UNLISTABLE, "the listers send the main window's number");

// The lookup the listers on the job thread find this dialog's record through.
BOOL CMainFilerDlg::ListTargetOf(CMainFilerDlg* pDlg, ArchiveListTarget& target) {
  if (pDlg->m_archiveEntries.listKind == kArchiveNone) return FALSE;
  target.strArchivePath = pDlg->m_strCurFolder + pDlg->m_strSelName;
  target.pShownArchive = &pDlg->m_strShownArchive;
  target.pEntries = &pDlg->m_archiveEntries;
  target.pNames = &theApp.m_lstArchiveEntries;
  target.pMethods = pDlg->m_infoPane.Field(kFieldMethods);
  target.pVersion = pDlg->m_infoPane.Field(kFieldVersion);
  target.pNote = pDlg->m_infoPane.Field(kFieldNote);
  target.hBar = pDlg->m_infoPane.m_progress.m_hWnd;
  target.hNotify = pDlg->m_hWnd;
  return TRUE;
}

namespace {

struct ListTargetInstaller {
  ListTargetInstaller() { SetListTargetLookup(&CMainFilerDlg::ListTargetOf); }
} g_listTargetInstaller;

}  // namespace

LRESULT CMainFilerDlg::OnArchiveIdentified(WPARAM wParam, LPARAM) {
  m_viewPane.ShowUnlistableArchive(wParam);
  m_bSelHasArchive = 0;
  lstrcpy(m_szStatus, UiTextPtr(IDS_FILER_STATUS_IDENTIFIED));
  return 0;
}
