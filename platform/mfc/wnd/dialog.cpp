#include "afxstate.h"
#include "win/dialog_hooks.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CUserException, CException)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

using namespace bfmfc;

namespace {

// Every message reaches the dialog through AfxWndProc first, so the
// dialog procedure leaves everything to the dialog manager.
INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

LPCDLGTEMPLATE LoadDialogTemplate(LPCTSTR lpszTemplateName) {
  HINSTANCE hInst = AfxGetResourceHandle();
  HRSRC hRes = ::FindResource(hInst, lpszTemplateName, RT_DIALOG);
  if (!hRes) return nullptr;
  return static_cast<LPCDLGTEMPLATE>(::LockResource(::LoadResource(hInst, hRes)));
}

// The window a modal dialog or message box belongs to: the given parent or
// the thread's main window, and of that the top-level window, since a
// popup cannot be owned by a child. With no parent given it is the main
// window's last active popup, so that what a modeless dialog opens belongs
// to that dialog and comes back to it.
HWND ModalOwner(CWnd* pParentWnd) {
  HWND hWnd = CWnd::SafeHwndOf(pParentWnd);
  const bool fromMain = !hWnd;
  if (fromMain) hWnd = CWnd::SafeHwndOf(AfxGetMainWnd());
  while (hWnd && (::GetWindowLong(hWnd, GWL_STYLE) & WS_CHILD)) hWnd = ::GetParent(hWnd);
  if (fromMain && hWnd) hWnd = ::GetLastActivePopup(hWnd);
  return hWnd;
}

}  // namespace

namespace bfmfc {
HWND SafeOwner(CWnd* pParentWnd) { return ModalOwner(pParentWnd); }
}  // namespace bfmfc

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : m_pParentWnd(pParentWnd), m_lpszTemplateName(lpszTemplateName) {}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_pParentWnd(pParentWnd), m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)) {}

BOOL CDialog::CreateFromTemplate(LPCTSTR lpszTemplateName, HWND hWndOwner) {
  LPCDLGTEMPLATE lpTemplate = LoadDialogTemplate(lpszTemplateName);
  if (!lpTemplate) return FALSE;
  HWND hWnd = BfWndAccess::CreateHooked(
      this, [&] { return ::CreateDialogIndirectParam(AfxGetInstanceHandle(), lpTemplate, hWndOwner, AfxDlgProc, 0); });
  if (!hWnd || m_hWnd != hWnd) return FALSE;
  // Scripts find a dialog by the id of its template.
  if (IS_INTRESOURCE(lpszTemplateName))
    bfwin::SetDialogTemplateId(hWnd, static_cast<int>(reinterpret_cast<ULONG_PTR>(lpszTemplateName)));
  return TRUE;
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd) {
  if (m_hWnd) return FALSE;
  m_lpszTemplateName = lpszTemplateName;
  if (!pParentWnd) pParentWnd = AfxGetMainWnd();
  m_pParentWnd = pParentWnd;
  return CreateFromTemplate(lpszTemplateName, CWnd::SafeHwndOf(pParentWnd));
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd); }

INT_PTR CDialog::DoModal() {
  if (m_hWnd) return -1;
  HWND hWndOwner = ModalOwner(m_pParentWnd);
  bool enableOwner = false;
  if (hWndOwner && ::IsWindowEnabled(hWndOwner)) {
    ::EnableWindow(hWndOwner, FALSE);
    enableOwner = true;
  }
  m_nModalResult = -1;
  m_nFlags |= WF_CONTINUEMODAL;
  // OnInitDialog may end the dialog before the loop starts.
  if (CreateFromTemplate(m_lpszTemplateName, hWndOwner) && (m_nFlags & WF_CONTINUEMODAL)) {
    DWORD dwFlags = MLF_SHOWONIDLE;
    if (GetStyle() & DS_NOIDLEMSG) dwFlags |= MLF_NOIDLEMSG;
    RunModalLoop(dwFlags);
  }
  m_nFlags &= ~WF_CONTINUEMODAL;
  if (m_hWnd) {
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  }
  // The owner is enabled before the dialog goes, so that it can take the
  // activation back, as on Windows.
  if (enableOwner) ::EnableWindow(hWndOwner, TRUE);
  if (hWndOwner && m_hWnd && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(hWndOwner);
  DestroyWindow();
  return m_nModalResult;
}

void CDialog::EndDialog(int nResult) {
  if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) EndModalLoop(nResult);
  if (m_hWnd) ::EndDialog(m_hWnd, nResult);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
  CRect before;
  GetWindowRect(&before);
  const bool wasVisible = (GetStyle() & WS_VISIBLE) != 0;
  const BOOL result = OnInitDialog();
  // A dialog left where its template put it comes up centred on its owner
  // (on the screen without one), as MFC places modal dialogs and message
  // boxes: it started hidden, is still hidden, was not moved by its own
  // initialisation, and has no owner or a disabled one.
  if (m_hWnd && !wasVisible && !(GetStyle() & (WS_VISIBLE | WS_CHILD))) {
    CRect after;
    GetWindowRect(&after);
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    if (after.left == before.left && after.top == before.top && (!owner || !::IsWindowEnabled(owner))) CenterWindow();
  }
  return result;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }

void CDialog::PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
  ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(CWnd::SafeHwndOf(pWndCtrl)), 1);
}

void CDialog::SetDefID(UINT nID) { ::SendMessage(m_hWnd, DM_SETDEFID, nID, 0); }

DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0)); }

void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) { return PreTranslateInput(pMsg); }

BOOL CDialog::PreTranslateInput(MSG* pMsg) {
  bool key = pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST;
  bool mouse = pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST;
  if (!key && !mouse) return FALSE;
  if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
  return ::IsDialogMessage(m_hWnd, pMsg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Only menu-style commands (ids from 0x8000, below the system commands).
  if (nCode != CN_COMMAND || nID < 0x8000 || nID >= 0xF000) return FALSE;
  CWinThread* pThread = AfxGetThread();
  if (pThread && pThread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CCmdTarget* pApp = AfxGetApp();
  return pApp && pApp != pThread && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
