/*
 * Builds property sheets from CPropertyPage objects. Each page holds a PROPSHEETPAGE whose lParam
 * points back at it, and DoModal copies these into a header and creates a modeless system sheet,
 * which it then drives with the framework's own modal loop. A page callback plus a thread-local
 * create hook attach each page object to its window before that window gets messages. Sheet
 * notifications reach the page's virtual handlers, OnCommand records OK or Cancel once the sheet
 * has closed, and ContinueModal ends the loop when the sheet reports no current page.
 */
#include "afxdlgs.h"
#include "afxstate.h"
#include "win/dialog_hooks.h"
#include "win/resource.h"
#include "win/user_hooks.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

using namespace bfmfc;

namespace {

// Every message reaches a page through AfxWndProc first.
INT_PTR CALLBACK AfxPageDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The page's window is the first one made after the sheet's PSPCB_CREATE:
// it is attached to the page before its first message, as a CDialog's is.
struct PageHook {
  CPropertyPage* page = nullptr;
  // The hook is restored in OnPageCreated, so only one window creation ever goes to this hook.
  bfwin::CreateHook previous;
};
thread_local PageHook t_pageHook;

void OnPageCreated(HWND hWnd, CREATESTRUCT*, void*) {
  // The earlier hook comes back first, so later creations no longer reach this function.
  bfwin::SetThreadCreateHook(t_pageHook.previous);
  CPropertyPage* page = t_pageHook.page;
  // It is cleared so that a creation with no PSPCB_CREATE before it attaches nothing.
  t_pageHook.page = nullptr;
  if (page) BfWndAccess::Hook(page, hWnd);
}

UINT CALLBACK AfxPageCallback(HWND, UINT uMsg, PROPSHEETPAGE* ppsp) {
  if (uMsg == PSPCB_CREATE) {
    // lParam carries the page object, as CommonConstruct sets it.
    t_pageHook.page = reinterpret_cast<CPropertyPage*>(ppsp->lParam);
    t_pageHook.previous = bfwin::SetThreadCreateHook({&OnPageCreated, nullptr});
  }
  // A nonzero reply lets the system create the page.
  return 1;
}

CString LoadCaption(UINT nID) {
  UINT length = 0;
  // A zero id or a missing string gives an empty caption, and the text is copied using the length
  // the lookup reports.
  const char* text = nID ? bfwin::FindStringResource(AfxGetResourceHandle(), nID, &length) : nullptr;
  return text ? CString(text, static_cast<int>(length)) : CString();
}

bool IsInput(const MSG* pMsg) {
  return (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
         (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST);
}

}  // namespace

// ---------------------------------------------------------------------------
// CPropertyPage

CPropertyPage::CPropertyPage() { CommonConstruct(nullptr, 0); }

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) {
  CommonConstruct(MAKEINTRESOURCE(nIDTemplate), nIDCaption);
}

CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption) {
  CommonConstruct(lpszTemplateName, nIDCaption);
}

void CPropertyPage::Construct(UINT nIDTemplate, UINT nIDCaption) {
  CommonConstruct(MAKEINTRESOURCE(nIDTemplate), nIDCaption);
}

void CPropertyPage::Construct(LPCTSTR lpszTemplateName, UINT nIDCaption) {
  CommonConstruct(lpszTemplateName, nIDCaption);
}

void CPropertyPage::CommonConstruct(LPCTSTR lpszTemplateName, UINT nIDCaption) {
  m_lpszTemplateName = lpszTemplateName;
  // The struct is reset whole, so calling Construct on a page already used keeps no earlier flags
  // or title.
  m_psp = PROPSHEETPAGE{};
  m_psp.dwSize = sizeof(PROPSHEETPAGE);
  m_psp.dwFlags = PSP_USECALLBACK;
  // The resource module current at construction is the one the template is later loaded from.
  m_psp.hInstance = AfxGetResourceHandle();
  m_psp.pszTemplate = lpszTemplateName;
  m_psp.pfnDlgProc = AfxPageDlgProc;
  // The callback and the notifications find the page through this pointer, so the page must
  // outlive its sheet's window.
  m_psp.lParam = reinterpret_cast<LPARAM>(this);
  m_psp.pfnCallback = AfxPageCallback;
  m_strCaption = LoadCaption(nIDCaption);
  if (!m_strCaption.IsEmpty()) {
    // pszTitle points into m_strCaption, so that string must stay unchanged while a sheet is built
    // from this struct.
    m_psp.pszTitle = m_strCaption;
    m_psp.dwFlags |= PSP_USETITLE;
  }
  m_bFirstSetActive = TRUE;
}

void CPropertyPage::SetModified(BOOL bChanged) {
  if (!m_hWnd) return;
  // The sheet is the page's parent, and PSM_CHANGED or PSM_UNCHANGED marks this page for the
  // sheet's Apply button.
  if (HWND hWndSheet = ::GetParent(m_hWnd))
    ::SendMessage(hWndSheet, bChanged ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

// The first visit shows what OnInitDialog put in; later ones show the
// members again, as they stand after the page was last left.
BOOL CPropertyPage::OnSetActive() {
  if (m_bFirstSetActive) m_bFirstSetActive = FALSE;
  else UpdateData(FALSE);
  return TRUE;
}

// Data goes back into the members when the page is left, and a FALSE from UpdateData keeps the
// page active (see PSN_KILLACTIVE).
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
  // By default, applying runs OnOK and always accepts.
  OnOK();
  return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }

BOOL CPropertyPage::OnQueryCancel() { return TRUE; }

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

CPropertySheet* CPropertyPage::GetParentSheet() const {
  if (!m_hWnd) return nullptr;
  // Only a parent with a permanent CPropertySheet wrapper counts, so a page in a sheet with no
  // such wrapper gets nullptr.
  CWnd* pParent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
  return pParent && pParent->IsKindOf(RUNTIME_CLASS(CPropertySheet)) ? static_cast<CPropertySheet*>(pParent)
                                                                      : nullptr;
}

BOOL CPropertyPage::PreTranslateMessage(MSG* pMsg) {
  // Inside a sheet, the page skips CDialog's dialog-key handling, which the sheet does itself
  // through PSM_ISDIALOGMESSAGE.
  if (GetParentSheet()) return CWnd::PreTranslateMessage(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // The page's own map may take the sheet's notifications itself.
  if (CDialog::OnNotify(wParam, lParam, pResult)) return TRUE;
  auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
  // Only notifications that come from this page's own sheet are mapped to the handlers.
  if (!m_hWnd || pNMHDR->hwndFrom != ::GetParent(m_hWnd)) return FALSE;
  switch (pNMHDR->code) {
    // A result of 0 lets the page show and -1 refuses it.
    case PSN_SETACTIVE:
      *pResult = OnSetActive() ? 0 : -1;
      return TRUE;
    // A nonzero result keeps this page active, so a FALSE from OnKillActive stops the change of
    // page.
    case PSN_KILLACTIVE:
      *pResult = !OnKillActive();
      return TRUE;
    // PSNRET_INVALID_NOCHANGEPAGE keeps the sheet open on this page.
    case PSN_APPLY:
      *pResult = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
      return TRUE;
    case PSN_RESET:
      OnReset();
      *pResult = 0;
      return TRUE;
    // A nonzero result refuses the cancel.
    case PSN_QUERYCANCEL:
      *pResult = !OnQueryCancel();
      return TRUE;
  }
  return FALSE;
}

// ---------------------------------------------------------------------------
// CPropertySheet

CPropertySheet::CPropertySheet() { Construct(static_cast<LPCTSTR>(nullptr)); }

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) {
  Construct(nIDCaption, pParentWnd, iSelectPage);
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) {
  Construct(pszCaption, pParentWnd, iSelectPage);
}

void CPropertySheet::Construct(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) {
  // The temporary CString lives until the full expression ends, and Construct copies it into
  // m_strCaption.
  Construct(static_cast<LPCTSTR>(LoadCaption(nIDCaption)), pParentWnd, iSelectPage);
}

void CPropertySheet::Construct(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) {
  m_psh = PROPSHEETHEADER{};
  m_psh.dwSize = sizeof(PROPSHEETHEADER);
  // Pages are not in the header yet: DoModal writes them in from m_pages each time it runs.
  m_psh.dwFlags = PSH_PROPSHEETPAGE;
  m_psh.nStartPage = iSelectPage;
  m_strCaption = pszCaption;
  m_pParentWnd = pParentWnd;
}

void CPropertySheet::AddPage(CPropertyPage* pPage) {
  // Null pages are skipped, while a page added twice is kept twice.
  if (pPage) m_pages.push_back(pPage);
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
  return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<size_t>(nPage)] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const {
  for (int i = 0; i < GetPageCount(); ++i)
    if (m_pages[static_cast<size_t>(i)] == pPage) return i;
  return -1;
}

int CPropertySheet::GetActiveIndex() const {
  // Before the window exists, the start page is treated as the active one.
  if (!m_hWnd) return static_cast<int>(m_psh.nStartPage);
  auto hWndPage = reinterpret_cast<HWND>(::SendMessage(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0));
  for (int i = 0; i < GetPageCount(); ++i)
    if (hWndPage && m_pages[static_cast<size_t>(i)]->m_hWnd == hWndPage) return i;
  return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

BOOL CPropertySheet::SetActivePage(int nPage) {
  if (nPage < 0 || nPage >= GetPageCount()) return FALSE;
  if (!m_hWnd) {
    // Before creation, the index only picks the start page, and indexes out of range are still
    // refused.
    m_psh.nStartPage = static_cast<UINT>(nPage);
    return TRUE;
  }
  return static_cast<BOOL>(::SendMessage(m_hWnd, PSM_SETCURSEL, static_cast<WPARAM>(nPage), 0));
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }

void CPropertySheet::SetTitle(LPCTSTR lpszText) {
  m_strCaption = lpszText;
  if (m_hWnd) ::SetWindowText(m_hWnd, lpszText);
}

CWnd* CPropertySheet::GetTabControl() const {
  // The tab control may come back as a temporary wrapper.
  return m_hWnd ? CWnd::FromHandle(reinterpret_cast<HWND>(::SendMessage(m_hWnd, PSM_GETTABCONTROL, 0, 0))) : nullptr;
}

INT_PTR CPropertySheet::DoModal() {
  // Returns -1 when the sheet is already up or has no pages.
  if (m_hWnd || m_pages.empty()) return -1;
  HWND hWndOwner = SafeOwner(m_pParentWnd);
  std::vector<PROPSHEETPAGE> pages;
  for (CPropertyPage* pPage : m_pages) {
    // Every run starts each page afresh, so its first activation skips UpdateData(FALSE).
    pPage->m_bFirstSetActive = TRUE;
    pages.push_back(pPage->m_psp);
  }
  // A modeless sheet under the framework's own modal loop, so that the
  // pages' and the sheet's pre-translation see every message.
  PROPSHEETHEADER psh = m_psh;
  // PSH_MODELESS makes PropertySheet return the window at once instead of running its own loop.
  psh.dwFlags |= PSH_PROPSHEETPAGE | PSH_MODELESS;
  psh.hwndParent = hWndOwner;
  psh.hInstance = AfxGetResourceHandle();
  psh.pszCaption = m_strCaption;
  psh.nPages = static_cast<UINT>(pages.size());
  psh.ppsp = pages.data();
  bool enableOwner = false;
  // Only an owner that was enabled gets disabled here, and only that owner is enabled again at the
  // end.
  if (hWndOwner && ::IsWindowEnabled(hWndOwner)) {
    ::EnableWindow(hWndOwner, FALSE);
    enableOwner = true;
  }
  m_nModalResult = IDCANCEL;
  // CreateHooked attaches the window to this object during creation, and the test below checks
  // that the returned window is that attached one.
  HWND hWnd = BfWndAccess::CreateHooked(this, [&] { return reinterpret_cast<HWND>(::PropertySheet(&psh)); });
  if (hWnd && hWnd == m_hWnd) {
    m_bAnnounce = TRUE;
    RunModalLoop(MLF_SHOWONIDLE);
  } else {
    // A value of -1 reports that the sheet could not be created.
    m_nModalResult = -1;
  }
  m_bAnnounce = FALSE;
  // Hidden without activation, so the sheet is already off the screen when the owner takes over.
  if (m_hWnd) {
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  }
  // The owner comes back before the sheet goes, so that it takes the activation.
  if (enableOwner) ::EnableWindow(hWndOwner, TRUE);
  // Activation is handed over only while the sheet still holds it.
  if (hWndOwner && m_hWnd && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(hWndOwner);
  DestroyWindow();
  // IDOK or IDCANCEL from OnCommand, IDCANCEL when the loop ended some other way, or -1.
  return m_nModalResult;
}

// The loop goes on while the sheet is up and OK or Cancel has not ended
// it. The first time round, the sheet meets the dialog script (or, with
// nobody to answer, is cancelled) as a modal dialog does.
BOOL CPropertySheet::ContinueModal() {
  // No current page means the system sheet has closed itself, for example after OK or Cancel.
  if (!CWnd::ContinueModal() || !m_hWnd || !::SendMessage(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0)) return FALSE;
  // DoModal sets m_bAnnounce, so the announcement happens once, when the sheet first becomes
  // visible.
  if (m_bAnnounce && ::IsWindowVisible(m_hWnd)) {
    m_bAnnounce = FALSE;
    // False: ended, or cancelled by nobody and refused: it ends anyway.
    if (!bfwin::ModalDialogShown(m_hWnd)) return FALSE;
    // Checked again, because whatever answered the announcement may have closed the sheet.
    return m_hWnd && ::SendMessage(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0);
  }
  return TRUE;
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) {
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  // Only keyboard and mouse messages for the sheet or its descendants go to PSM_ISDIALOGMESSAGE.
  if (!m_hWnd || !IsInput(pMsg) || (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))) return FALSE;
  return static_cast<BOOL>(::SendMessage(m_hWnd, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(pMsg)));
}

// OK and Cancel go to the sheet's own handling; the button that ended the
// sheet is DoModal's answer.
BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  UINT nID = LOWORD(wParam);
  if (nID != IDOK && nID != IDCANCEL) return FALSE;
  // Default lets the system sheet run its own OK or Cancel handling, such as applying the pages,
  // before the result is looked at.
  Default();
  // The button is recorded only if the sheet has closed; when an apply or cancel is refused, the
  // sheet stays open and the result keeps its value.
  if (m_hWnd && !::SendMessage(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0)) m_nModalResult = static_cast<int>(nID);
  return TRUE;
}
