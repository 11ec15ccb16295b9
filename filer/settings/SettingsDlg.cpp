/*
 * Builds and runs the tree-driven settings dialog. Pages are registered with AddPage before
 * Create. OnInitDialog turns the records into tree items in the order they were added, expands
 * them all and shows the first page; each page's window is made only when ShowPage first needs it.
 * A tree selection change hides the old page and shows the new one. On OK, OnCommand first asks
 * every made page through CheckPages, and only then does OnOK pull each made page's data and
 * notify the owner. The records own their page objects: DestroyPages destroys and deletes them,
 * and the destructor frees the records.
 */
#include "settings/SettingsDlg.h"

#include "EtcSettingDlg.h"
#include "window/MainMessages.h"
#include "SettingsPageKey.h"

BEGIN_MESSAGE_MAP(CSettingsDlg, CDialog)
  ON_NOTIFY(TVN_GETDISPINFO, IDC_SETTINGS_TREE, OnTreeGetDispInfo)
  ON_NOTIFY(TVN_SELCHANGED, IDC_SETTINGS_TREE, OnTreeSelChanged)
END_MESSAGE_MAP()

CSettingsDlg::CSettingsDlg(CWnd* pOwner) : CDialog(IDD, pOwner), m_pOwner(pOwner) {}

// Pages go first because DestroyPages reads the records. It sets each m_pWnd to NULL, so running
// it again after OnOK or OnCancel has already destroyed the pages finds nothing left.
CSettingsDlg::~CSettingsDlg() {
  DestroyPages();
  for (INT_PTR i = 0; i < m_pages.GetSize(); i++) delete m_pages[i];
  m_pages.RemoveAll();
}

CWnd* CSettingsDlg::AddPage(CRuntimeClass* pClass, LPCTSTR lpszCaption, UINT nDialogId, CWnd* pParent) {
  // Refused once the window exists, since the tree is built only in OnInitDialog and a later page
  // would never get an item. CreateObject needs a dynamically creatable class, and an object that
  // is not a CWnd is deleted again.
  if (m_hWnd != NULL || pClass == NULL) return NULL;
  CObject* pObject = pClass->CreateObject();
  if (pObject == NULL) return NULL;
  if (!pObject->IsKindOf(RUNTIME_CLASS(CWnd))) {
    delete pObject;
    return NULL;
  }
  auto* pInfo = new SettingsPageInfo;
  pInfo->m_pWnd = static_cast<CWnd*>(pObject);
  // Any CWnd class that is not a CDialog is made through CreateWnd instead of from a template.
  pInfo->m_bViewClass = !pObject->IsKindOf(RUNTIME_CLASS(CDialog));
  pInfo->m_nDialogId = nDialogId;
  pInfo->m_strCaption = lpszCaption;
  pInfo->m_pParent = pParent;
  // AddPage always leaves the parent caption empty; only a caller that edits the record through
  // GetPageInfo can set one.
  pInfo->m_strParentCaption.Empty();
  m_pages.Add(pInfo);
  return pInfo->m_pWnd;
}

BOOL CSettingsDlg::Create() { return CDialog::Create(IDD, m_pOwner); }

BOOL CSettingsDlg::CreateWnd(CWnd* pWnd, void* pContext) {
  // CreatePage moves and sizes this zero-sized window right after it is made.
  return pWnd->Create(NULL, NULL, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, 0, pContext);
}

void CSettingsDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SETTINGS_FRAME, m_frame);
  DDX_Control(pDX, IDC_SETTINGS_TREE, m_tree);
  DDX_Control(pDX, IDC_SETTINGS_CAPTION, m_caption);
}

BOOL CSettingsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Every page goes into the hidden frame's rectangle, taken in client coordinates and shrunk by 2
  // pixels per side. A frame at (10,10)-(410,310) gives pages (12,12)-(408,308).
  m_frame.GetWindowRect(m_rcPage);
  ScreenToClient(m_rcPage);
  m_rcPage.DeflateRect(2, 2);
  SetWindowText(m_strTitle);

  m_caption.m_crText = ::GetSysColor(COLOR_BTNFACE);
  m_caption.m_strFaceName = "ＭＳ Ｐゴシック";
  m_caption.m_nFontHeight = 14;
  m_caption.m_nFontWeight = FW_BOLD;
  m_caption.m_strBackText = m_strLogoText;

  InitTreeCtrl();
  ExpandAll();
  if (m_pages.GetSize() > 0) ShowPage(m_pages[0], SW_SHOW);

  // The window is hidden while it is centered on the desktop, then shown again.
  ShowWindow(SW_HIDE);
  CenterWindow(GetDesktopWindow());
  ShowWindow(SW_SHOW);
  // The first page has the focus.
  return FALSE;
}

// Pages are inserted in the order they were added, so a parent given by m_pParent must have been
// added earlier to be found in m_itemMap. Otherwise the item falls back to a parent found by
// caption, and then to the root.
void CSettingsDlg::InitTreeCtrl() {
  for (INT_PTR i = 0; i < m_pages.GetSize(); i++) {
    SettingsPageInfo* pInfo = m_pages[i];
    HTREEITEM hParent = TVI_ROOT;
    void* pItem = NULL;
    if (pInfo->m_pParent != NULL && m_itemMap.Lookup(pInfo->m_pParent, pItem)) {
      hParent = static_cast<HTREEITEM>(pItem);
    } else if (!pInfo->m_strParentCaption.IsEmpty()) {
      if (HTREEITEM hFound = FindItem(pInfo->m_strParentCaption)) hParent = hFound;
    }
    // The text is a callback, so the tree asks OnTreeGetDispInfo for each caption. The item data
    // is the page's record.
    HTREEITEM hItem = m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM, LPSTR_TEXTCALLBACK, 0, 0, 0, 0,
                                        reinterpret_cast<LPARAM>(pInfo), hParent, TVI_LAST);
    m_itemMap.SetAt(pInfo->m_pWnd, hItem);
  }
}

// Walks the tree in pre-order: a child first, else the next sibling of this item or of its nearest
// ancestor that has one. With A holding B and C, and D after A, B leads to C and C leads to D.
HTREEITEM CSettingsDlg::GetNextItemAny(HTREEITEM hItem) const {
  if (HTREEITEM hChild = m_tree.GetChildItem(hItem)) return hChild;
  for (HTREEITEM h = hItem; h != NULL; h = m_tree.GetParentItem(h))
    if (HTREEITEM hNext = m_tree.GetNextSiblingItem(h)) return hNext;
  return NULL;
}

// Captions are compared without regard to case. The first match in pre-order wins, and items
// without a record are passed over.
HTREEITEM CSettingsDlg::FindItem(const CString& strText) const {
  for (HTREEITEM h = m_tree.GetRootItem(); h != NULL; h = GetNextItemAny(h)) {
    auto* pInfo = reinterpret_cast<SettingsPageInfo*>(m_tree.GetItemData(h));
    if (pInfo != NULL && pInfo->m_strCaption.CompareNoCase(strText) == 0) return h;
  }
  return NULL;
}

void CSettingsDlg::ExpandBranch(HTREEITEM hItem) {
  if (!m_tree.ItemHasChildren(hItem)) return;
  m_tree.Expand(hItem, TVE_EXPAND);
  for (HTREEITEM h = m_tree.GetChildItem(hItem); h != NULL; h = m_tree.GetNextSiblingItem(h)) ExpandBranch(h);
}

void CSettingsDlg::ExpandAll() {
  for (HTREEITEM h = m_tree.GetRootItem(); h != NULL; h = m_tree.GetNextSiblingItem(h)) ExpandBranch(h);
  if (HTREEITEM hSelected = m_tree.GetSelectedItem()) m_tree.EnsureVisible(hSelected);
}

// A dialog page is made from its own template with this dialog as parent and loses its caption
// bar. Any other window goes through CreateWnd and loses its border.
BOOL CSettingsDlg::CreatePage(SettingsPageInfo* pInfo) {
  CWnd* pWnd = pInfo->m_pWnd;
  if (!pInfo->m_bViewClass) {
    if (!static_cast<CDialog*>(pWnd)->Create(pInfo->m_nDialogId, this)) return FALSE;
    pWnd->ModifyStyle(WS_CAPTION, 0);
  } else {
    if (!CreateWnd(pWnd)) return FALSE;
    pWnd->ModifyStyle(WS_BORDER | WS_THICKFRAME, 0);
  }
  // Right after the tree in the z-order, and so in the tab order.
  pWnd->SetWindowPos(&m_tree, m_rcPage.left, m_rcPage.top, m_rcPage.Width(), m_rcPage.Height(),
                     SWP_FRAMECHANGED);
  pWnd->Invalidate();
  return TRUE;
}

void CSettingsDlg::ShowPage(SettingsPageInfo* pInfo, int nShow) {
  if (pInfo == NULL) return;
  // The caption is cleared first, so if a page's window cannot be made, the strip stays empty and
  // nothing is shown.
  if (m_caption.m_hWnd != NULL) m_caption.SetWindowText("");
  if (pInfo->m_pWnd->m_hWnd == NULL && !CreatePage(pInfo)) return;
  pInfo->m_pWnd->ShowWindow(nShow);
  if (nShow != SW_SHOW) return;
  pInfo->m_pWnd->SetFocus();
  void* pItem = NULL;
  // When the selection moves, selecting the item raises TVN_SELCHANGED. OnTreeSelChanged then
  // hides the previously selected page and runs ShowPage for this page again, which finds its
  // window made and only shows it.
  if (m_itemMap.Lookup(pInfo->m_pWnd, pItem)) m_tree.SelectItem(static_cast<HTREEITEM>(pItem));
  m_caption.SetWindowText(pInfo->m_strCaption);
}

SettingsPageInfo* CSettingsDlg::FindPageInfo(CWnd* pPage) const {
  for (INT_PTR i = 0; i < m_pages.GetSize(); i++)
    if (m_pages[i]->m_pWnd == pPage) return m_pages[i];
  return NULL;
}

// Returns the first visible page in add order. IsWindowVisible is FALSE for every page while the
// dialog itself is hidden.
SettingsPageInfo* CSettingsDlg::ShownPage() const {
  for (INT_PTR i = 0; i < m_pages.GetSize(); i++) {
    CWnd* pWnd = m_pages[i]->m_pWnd;
    if (pWnd->m_hWnd != NULL && pWnd->IsWindowVisible()) return m_pages[i];
  }
  return NULL;
}

void CSettingsDlg::OnTreeGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* pDispInfo = reinterpret_cast<NMTVDISPINFO*>(pNMHDR);
  auto* pInfo = reinterpret_cast<SettingsPageInfo*>(pDispInfo->item.lParam);
  // The notification's lParam may be empty, so the record is read back from the item's data.
  if (pInfo == NULL) pInfo = reinterpret_cast<SettingsPageInfo*>(m_tree.GetItemData(pDispInfo->item.hItem));
  // lstrcpyn cuts a long caption to fit the buffer, counting the terminating null.
  if (pInfo != NULL && (pDispInfo->item.mask & TVIF_TEXT) && pDispInfo->item.pszText != NULL &&
      pDispInfo->item.cchTextMax > 0)
    lstrcpyn(pDispInfo->item.pszText, pInfo->m_strCaption, pDispInfo->item.cchTextMax);
  *pResult = 0;
}

void CSettingsDlg::OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* pView = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
  *pResult = 0;
  if (pView->itemNew.hItem == NULL) return;
  auto* pNew = reinterpret_cast<SettingsPageInfo*>(m_tree.GetItemData(pView->itemNew.hItem));
  if (pNew == NULL) return;
  if (pView->itemOld.hItem != NULL) {
    auto* pOld = reinterpret_cast<SettingsPageInfo*>(m_tree.GetItemData(pView->itemOld.hItem));
    // The old page is hidden only when it differs from the new one and has a window. The new
    // page's window is made on its first selection.
    if (pOld != NULL && pOld != pNew && pOld->m_pWnd->m_hWnd != NULL) ShowPage(pOld, SW_HIDE);
  }
  ShowPage(pNew, SW_SHOW);
}

BOOL CSettingsDlg::PageAllowsOK(CWnd* pPage) {
  // The read-size page's own data exchange names a bad size in its message.
  if (pPage->IsKindOf(RUNTIME_CLASS(CEtcSettingDlg))) {
    auto* pSizes = static_cast<CEtcSettingDlg*>(pPage);
    // UpdateData(TRUE) fails on the page's own data exchange error, and the sizes are checked only
    // after it succeeds.
    return pSizes->UpdateData(TRUE) && pSizes->SizesInRange();
  }
  // A page that does not derive from CSettingsPageCheck never blocks OK.
  auto* pCheck = dynamic_cast<CSettingsPageCheck*>(pPage);
  return pCheck == NULL || pCheck->CheckBeforeSettingsOK();
}

BOOL CSettingsDlg::CheckPages() {
  for (INT_PTR i = 0; i < m_pages.GetSize(); i++) {
    SettingsPageInfo* pInfo = m_pages[i];
    // A page never shown has no window and still holds the owner's preset values, so it is not
    // checked. The first failing page in add order is shown, and OK stops there.
    if (pInfo->m_pWnd->m_hWnd == NULL) continue;
    if (PageAllowsOK(pInfo->m_pWnd)) continue;
    ShowPage(pInfo, SW_SHOW);
    return FALSE;
  }
  return TRUE;
}

BOOL CSettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Returning TRUE marks the command as handled, so a failed check leaves the dialog open and OnOK
  // is not called.
  if (LOWORD(wParam) == IDOK && !CheckPages()) return TRUE;
  if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
    // From a page's Enter or Esc the page is the command's window; the command
    // is the dialog's own.
    if (FindPageInfo(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam))) != NULL) lParam = 0;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CSettingsDlg::PreTranslateMessage(MSG* pMsg) {
  // Esc cancels only from inside a page (the page's own key handling).
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CSettingsDlg::UpdateAllPages() {
  // Only made pages can hold values that differ from the owner's presets, and their checks already
  // passed in OnCommand before OnOK runs.
  for (INT_PTR i = 0; i < m_pages.GetSize(); i++)
    if (m_pages[i]->m_pWnd->m_hWnd != NULL) m_pages[i]->m_pWnd->UpdateData(TRUE);
}

void CSettingsDlg::OnOK() {
  UpdateAllPages();
  if (m_pOwner != NULL) {
    // wParam 1 means OK and 2 means Cancel. With an owner, the window stays until the owner
    // destroys it.
    m_pOwner->PostMessage(WM_SETTINGS_CLOSED, 1, 0);
    return;
  }
  // Without an owner the dialog tears itself down, and the destructor's later DestroyPages finds
  // every m_pWnd already NULL.
  DestroyPages();
  DestroyWindow();
}

// Cancel runs no data exchange, so the pages' members keep whatever their own handlers have
// stored.
void CSettingsDlg::OnCancel() {
  if (m_pOwner != NULL) {
    m_pOwner->PostMessage(WM_SETTINGS_CLOSED, 2, 0);
    return;
  }
  DestroyPages();
  DestroyWindow();
}

void CSettingsDlg::DestroyPages() {
  for (INT_PTR i = 0; i < m_pages.GetSize(); i++) {
    SettingsPageInfo* pInfo = m_pages[i];
    if (pInfo->m_pWnd == NULL) continue;
    if (pInfo->m_pWnd->m_hWnd != NULL) pInfo->m_pWnd->DestroyWindow();
    delete pInfo->m_pWnd;
    pInfo->m_pWnd = NULL;
  }
}
