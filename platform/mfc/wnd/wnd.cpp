/*
 * Binds CWnd objects to native windows. CreateHooked arms a per-thread create hook so that the
 * CWnd being created is attached and subclassed to AfxWndProc before its window's first message.
 * The previous procedure is kept in m_pfnSuper and also as a window property. AfxWndProc looks the
 * CWnd up in the permanent map and runs CallWndProc, which records the current message in thread
 * state for Default and tears the binding down after WM_NCDESTROY. FromHandle hands out per-thread
 * temporary wrappers for windows that have no permanent CWnd; a wrapper is retired when a
 * permanent CWnd attaches.
 */
#include <mutex>

#include "afxstate.h"
#include "win/user_hooks.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

namespace bfmfc {

namespace {

// The window's procedure before we subclassed it, as a window property, so
// that a window whose CWnd went away without giving the procedure back
// still reaches it.
const char kSuperProp[] = "BfAfxSuperProc";

// The class of windows created with no class name: double clicks, redraw
// on resizing, no background of its own.
const char kAfxWndClass[] = "BfAfxWnd";

void RegisterAfxWndClass() {
  static std::once_flag once;
  // call_once registers the class at most once per process, even when several threads create
  // windows. The class procedure is DefWindowProc because each CWnd subclasses its window to
  // AfxWndProc.
  std::call_once(once, [] {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kAfxWndClass;
    ::RegisterClass(&wc);
  });
}

// Called for every window this thread creates, before its first message.
void OnWindowCreated(HWND hWnd, CREATESTRUCT* cs, void* data) {
  ThreadState& ts = State();
  // wndInit is non-null only inside CreateHooked, so windows created by other code on this thread
  // are left alone.
  CWnd* pWnd = ts.wndInit;
  if (!pWnd) return;
  // Cleared before Hook runs, so a window created from PreSubclassWindow cannot claim the same
  // CWnd.
  ts.wndInit = nullptr;
  BfWndAccess::Hook(pWnd, hWnd);
}

}  // namespace

// Returns null when the property was never set or has been removed.
WNDPROC StoredSuperProc(HWND hWnd) { return reinterpret_cast<WNDPROC>(::GetProp(hWnd, kSuperProp)); }

}  // namespace bfmfc

using namespace bfmfc;

void BfWndAccess::MakeTemporary(CWnd* pWnd, HWND hWnd) {
  pWnd->m_hWnd = hWnd;
  // WF_TEMPORARY makes the destructor leave the window alone.
  pWnd->m_nFlags |= WF_TEMPORARY;
}

void BfWndAccess::Hook(CWnd* pWnd, HWND hWnd) {
  // Attaching first puts the object in the permanent map. Subclassing last means AfxWndProc
  // already finds this CWnd when the first message arrives.
  pWnd->Attach(hWnd);
  pWnd->PreSubclassWindow();
  pWnd->SubclassProc();
}

void CWnd::SubclassProc() {
  auto old =
      reinterpret_cast<WNDPROC>(::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
  // Keeping AfxWndProc as its own super procedure would make DefWindowProc re-enter AfxWndProc
  // endlessly, so the procedure stored in the property is reused.
  if (old == AfxWndProc) {
    // Already ours: a CWnd that went away left its window subclassed.
    old = StoredSuperProc(m_hWnd);
  } else {
    ::SetProp(m_hWnd, kSuperProp, reinterpret_cast<HANDLE>(old));
  }
  // Can be null when no stored procedure was found; DefWindowProc then falls back to
  // ::DefWindowProc.
  m_pfnSuper = old;
}

CWnd::CWnd() = default;

CWnd::~CWnd() {
  if (!m_hWnd) return;
  if (m_nFlags & WF_TEMPORARY) return;
  // Only the CWnd registered as the window's permanent owner destroys it; a stale or replaced
  // object returns here.
  if (PermanentWnds().Lookup(m_hWnd) != this) return;
  HWND h = m_hWnd;
  // DestroyWindow works only on this thread's windows. It sends WM_NCDESTROY through CallWndProc,
  // whose teardown detaches the object and leaves m_hWnd null.
  if (::GetWindowThreadProcessId(h, nullptr) == ::GetCurrentThreadId() && ::IsWindow(h)) {
    ::DestroyWindow(h);
  }
  // A non-null m_hWnd means no teardown ran, so the original procedure is restored and the object
  // detaches by hand.
  if (m_hWnd) {
    // Still there (another thread's window): it keeps working without us.
    if (m_pfnSuper && ::IsWindow(h)) ::SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    Detach();
  }
}

// ---------------------------------------------------------------------------
// Handle map

CWnd* CWnd::FromHandlePermanent(HWND hWnd) { return PermanentWnds().Lookup(hWnd); }

CWnd* CWnd::FromHandle(HWND hWnd) {
  return FromHandleOfClass(hWnd, RUNTIME_CLASS(CWnd), [] { return new CWnd; });
}

// Lookup order is the permanent map first, then this thread's temporaries. A temporary of the
// wrong class is moved to retiredWnds, not deleted, and replaced with one from pfnNew. For
// example, a request for a derived class after FromHandle made a plain CWnd retires the CWnd.
CWnd* bfmfc::FromHandleOfClass(HWND hWnd, const CRuntimeClass* pClass, CWnd* (*pfnNew)()) {
  if (!hWnd) return nullptr;
  if (CWnd* p = PermanentWnds().Lookup(hWnd)) return p;
  TempMaps& temps = State().temps;
  auto it = temps.wnds.find(hWnd);
  if (it != temps.wnds.end()) {
    if (it->second->IsKindOf(pClass)) return it->second;
    temps.retiredWnds.push_back(it->second);
    temps.wnds.erase(it);
  }
  CWnd* p = pfnNew();
  BfWndAccess::MakeTemporary(p, hWnd);
  temps.wnds.emplace(hWnd, p);
  return p;
}

void CWnd::DeleteTempMap() { State().temps.FreeIdle(); }

BOOL CWnd::Attach(HWND hWndNew) {
  // Fails for a null handle or when this object already holds a window.
  if (!hWndNew || m_hWnd) return FALSE;
  m_hWnd = hWndNew;
  PermanentWnds().Add(hWndNew, this);
  // A temporary wrapper made earlier on this thread gives way to us; it
  // stays usable as long as the window, for whoever still holds it.
  TempMaps& temps = State().temps;
  auto it = temps.wnds.find(hWndNew);
  if (it != temps.wnds.end()) {
    temps.retiredWnds.push_back(it->second);
    temps.wnds.erase(it);
  }
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  // After this, AfxWndProc no longer finds the object and sends the window's messages to its
  // stored procedure.
  if (h) PermanentWnds().Remove(h, this);
  m_hWnd = nullptr;
  return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  // Uses the same attach, PreSubclassWindow, subclass order as the create hook.
  if (!Attach(hWnd)) return FALSE;
  PreSubclassWindow();
  SubclassProc();
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  HWND hWndControl = ::GetDlgItem(CWnd::SafeHwndOf(pParent), static_cast<int>(nID));
  return hWndControl ? SubclassWindow(hWndControl) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  if (!m_hWnd) return nullptr;
  if (m_pfnSuper) {
    ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    ::RemoveProp(m_hWnd, kSuperProp);
  }
  m_pfnSuper = nullptr;
  return Detach();
}

void CWnd::PreSubclassWindow() {}

// ---------------------------------------------------------------------------
// Creation and destruction

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // The default class is registered only when a window first needs it.
  if (!cs.lpszClass) {
    RegisterAfxWndClass();
    cs.lpszClass = kAfxWndClass;
  }
  return TRUE;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void* pContext) {
  // A RECT becomes x, y, width and height. nID travels in the menu slot, which a child window
  // reads as its control ID.
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, CWnd::SafeHwndOf(pParentWnd),
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, CWnd::SafeHwndOf(pParentWnd),
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  // One window per object: creating again while attached fails.
  if (m_hWnd) return FALSE;
  CREATESTRUCT cs{};
  cs.dwExStyle = dwExStyle;
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.style = static_cast<LONG>(dwStyle);
  cs.x = x;
  cs.y = y;
  cs.cx = nWidth;
  cs.cy = nHeight;
  cs.hwndParent = hWndParent;
  cs.hMenu = nIDorHMenu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = lpParam;
  // No WM_NCDESTROY will arrive for a vetoed window, so PostNcDestroy is called here to give a
  // class that cleans up there the same chance.
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  // The hook attaches this CWnd inside CreateWindowEx, before WM_NCCREATE reaches the window.
  HWND hWnd = BfWndAccess::CreateHooked(this, [&] {
    return ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx,
                            cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  });
  return hWnd != nullptr;
}

HWND BfWndAccess::CreateHooked(CWnd* pWnd, const std::function<HWND()>& create) {
  ThreadState& ts = State();
  // outer is put back only if no window claimed pWnd, which lets creations nest.
  CWnd* outer = ts.wndInit;
  ts.wndInit = pWnd;
  // The previous hook is restored afterwards, so an enclosing hook keeps working.
  bfwin::CreateHook prev = bfwin::SetThreadCreateHook({&OnWindowCreated, nullptr});
  HWND hWnd = create();
  bfwin::SetThreadCreateHook(prev);
  if (ts.wndInit == pWnd) ts.wndInit = outer;  // no window came to take it
  return hWnd;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // Cleanup happens later, when WM_NCDESTROY passes through CallWndProc.
  return ::DestroyWindow(m_hWnd);
}

void CWnd::PostNcDestroy() {}

void CWnd::OnNcDestroy() {
  // Default runs first so the super procedure still sees WM_NCDESTROY before the binding is
  // removed.
  Default();
  BfWndAccess::AfterNcDestroy(this);
}

void BfWndAccess::AfterNcDestroy(CWnd* pWnd) {
  // A null m_hWnd means the teardown already ran, so a second call from CallWndProc or OnNcDestroy
  // does nothing.
  if (!pWnd->m_hWnd) return;
  ::RemoveProp(pWnd->m_hWnd, kSuperProp);
  // The thread's main window going ends the thread's message loop.
  CWinThread* pThread = AfxGetThread();
  if (pThread && pThread->m_pMainWnd == pWnd) {
    ::PostQuitMessage(0);
    pThread->m_pMainWnd = nullptr;
  }
  pWnd->Detach();
  // PostNcDestroy comes last because it may delete the object; nothing touches pWnd after it.
  pWnd->m_pfnSuper = nullptr;
  pWnd->PostNcDestroy();
}

// ---------------------------------------------------------------------------
// The window procedure

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // No CWnd means the window outlived its object, so the message goes to the procedure stored in
  // the property.
  CWnd* pWnd = PermanentWnds().Lookup(hWnd);
  if (!pWnd) {
    WNDPROC super = StoredSuperProc(hWnd);
    return super ? ::CallWindowProc(super, hWnd, message, wParam, lParam)
                 : ::DefWindowProc(hWnd, message, wParam, lParam);
  }
  return CWnd::CallWndProc(pWnd, hWnd, message, wParam, lParam);
}

LRESULT CWnd::CallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ThreadState& ts = State();
  // Saved and restored around the call, so after a nested SendMessage the outer handler's Default
  // still replays the outer message.
  MSG saved = ts.current;
  ts.current.hwnd = hWnd;
  ts.current.message = message;
  ts.current.wParam = wParam;
  ts.current.lParam = lParam;
  ++ts.dispatchDepth;
  LRESULT lResult = 0;
  try {
    lResult = pWnd->WindowProc(message, wParam, lParam);
  } catch (CException* e) {
    // As in MFC, an exception that reaches the window procedure is shown
    // to the user and the message fails.
    lResult = BfWndAccess::ReportHandlerException(e, hWnd, message);
  }
  // A handler may have destroyed the window or deleted the object.
  if (message == WM_NCDESTROY && PermanentWnds().Lookup(hWnd) == pWnd) BfWndAccess::AfterNcDestroy(pWnd);
  --ts.dispatchDepth;
  ts.current = saved;
  return lResult;
}

LRESULT BfWndAccess::ReportHandlerException(CException* e, HWND hWnd, UINT message) {
  char text[512] = "";
  // Used when the exception supplies no message text of its own.
  if (!e->GetErrorMessage(text, sizeof(text))) lstrcpyn(text, "内部エラーが発生しました。", sizeof(text));
  // The text already sits in the local buffer, so the exception can be freed before the box is
  // shown.
  e->Delete();
  AfxMessageBox(text, MB_ICONEXCLAMATION);
  // -1 from WM_CREATE makes window creation fail. Validating the window after WM_PAINT stops the
  // same failing paint from being requested again at once.
  if (message == WM_CREATE) return -1;
  if (message == WM_PAINT) ::ValidateRect(hWnd, nullptr);
  return 0;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT lResult = 0;
  // OnWndMsg returns false for messages no handler took; those go to the super procedure.
  if (!OnWndMsg(message, wParam, lParam, &lResult)) lResult = DefWindowProc(message, wParam, lParam);
  return lResult;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
  // Replays the message CallWndProc recorded, with its original parameters, so it is meaningful
  // only inside a dispatched handler.
  const MSG& m = State().current;
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

const MSG* CWnd::GetCurrentMessage() {
  // One buffer per thread: the returned pointer stays valid until the next call on the same
  // thread.
  thread_local MSG msg;
  msg = State().current;
  msg.time = static_cast<DWORD>(::GetMessageTime());
  DWORD pos = ::GetMessagePos();
  // GET_X_LPARAM sign-extends, so positions left of or above the primary monitor come out
  // negative.
  msg.pt.x = GET_X_LPARAM(pos);
  msg.pt.y = GET_Y_LPARAM(pos);
  return &msg;
}

BOOL CWnd::PreTranslateMessage(MSG* pMsg) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  DWORD self = ::GetCurrentThreadId();
  // The target window is offered the message first, then each ancestor in turn.
  for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
    // Another thread's window (an owner across threads) is not ours to call.
    if (::GetWindowThreadProcessId(hWnd, nullptr) != self) break;
    if (CWnd* pWnd = PermanentWnds().Lookup(hWnd)) {
      if (pWnd->PreTranslateMessage(pMsg)) return TRUE;
    }
    // hWndStop is still offered the message before the walk stops.
    if (hWnd == hWndStop) break;
  }
  return FALSE;
}
