// From a window message to the handler of the message map: the decoding of
// each signature, command and notification routing, and reflection.
#include "afxstate.h"

using namespace bfmfc;

namespace {

// Every WM_CTLCOLOR variant is handled as one. message - WM_CTLCOLORMSGBOX gives the CTLCOLOR
// index the handler receives; for example, WM_CTLCOLORSTATIC gives 6.
bool IsCtlColor(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

// The cast is only right if the entry's nSig matches the signature its handler was declared with.
// A mismatch calls the handler with arguments of the wrong type.
template <class Fn>
Fn As(const AFX_MSGMAP_ENTRY* e) {
  return BfFromPmsg<Fn>(e->pfn);
}

// GET_X_LPARAM and GET_Y_LPARAM keep the sign, so a point left of or above the window comes out
// negative. LOWORD would turn -1 into 65535.
CPoint PointOf(LPARAM lParam) { return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); }

}  // namespace

// Commands and notifications go through routing and reflection; every other message is looked up
// in the map by id alone. FALSE means no handler took the message, and *pResult is then left
// untouched.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    *pResult = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    LRESULT lResult = 0;
    // OnNotify reads hwndFrom, so a notification without a header or sender is not routed.
    if (!pNMHDR || !pNMHDR->hwndFrom || !OnNotify(wParam, lParam, &lResult)) return FALSE;
    *pResult = lResult;
    return TRUE;
  }
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(IsCtlColor(message) ? WM_CTLCOLOR : message, 0, 0);
  if (!e) return FALSE;
  return DispatchWndMsg(e, message, wParam, lParam, pResult);
}

// The switch on nSig unpacks wParam and lParam into the handler's argument types. A void handler
// leaves the result 0, except that the owner-draw, measure and delete handlers report TRUE. An
// unknown signature returns FALSE and writes no result.
BOOL CWnd::DispatchWndMsg(const AFX_MSGMAP_ENTRY* e, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT r = 0;
  switch (e->nSig) {
    case AfxSig_lwl:
      r = (this->*As<LRESULT (CWnd::*)(WPARAM, LPARAM)>(e))(wParam, lParam);
      break;
    case AfxSig_vv:
      (this->*As<void (CWnd::*)()>(e))();
      break;
    case AfxSig_bv:
      r = (this->*As<BOOL (CWnd::*)()>(e))();
      break;
    case AfxSig_uv:
      r = (this->*As<UINT (CWnd::*)()>(e))();
      break;
    case AfxSig_hv:
      r = reinterpret_cast<LRESULT>((this->*As<HCURSOR (CWnd::*)()>(e))());
      break;
    case AfxSig_is:
      r = (this->*As<int (CWnd::*)(LPCREATESTRUCT)>(e))(reinterpret_cast<LPCREATESTRUCT>(lParam));
      break;
    case AfxSig_bs:
      r = (this->*As<BOOL (CWnd::*)(LPCREATESTRUCT)>(e))(reinterpret_cast<LPCREATESTRUCT>(lParam));
      break;
    case AfxSig_bD:
      r = (this->*As<BOOL (CWnd::*)(CDC*)>(e))(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
      break;
    case AfxSig_vb:
      (this->*As<void (CWnd::*)(BOOL)>(e))(static_cast<BOOL>(wParam));
      break;
    case AfxSig_vbw:
      (this->*As<void (CWnd::*)(BOOL, UINT)>(e))(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
      break;
    case AfxSig_vbh:
      (this->*As<void (CWnd::*)(BOOL, DWORD)>(e))(static_cast<BOOL>(wParam), static_cast<DWORD>(lParam));
      break;
    case AfxSig_vW:
      (this->*As<void (CWnd::*)(CWnd*)>(e))(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
      break;
    case AfxSig_vWp:
      (this->*As<void (CWnd::*)(CWnd*, CPoint)>(e))(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), PointOf(lParam));
      break;
    // The low word of wParam becomes the first argument, the high word becomes the BOOL, and
    // lParam gives the window.
    case AfxSig_vwWb:
      (this->*As<void (CWnd::*)(UINT, CWnd*, BOOL)>(e))(
          LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), static_cast<BOOL>(HIWORD(wParam)));
      break;
    case AfxSig_bWww:
      r = (this->*As<BOOL (CWnd::*)(CWnd*, UINT, UINT)>(e))(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),
                                                            LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_vwii:
      (this->*As<void (CWnd::*)(UINT, int, int)>(e))(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_vii:
      (this->*As<void (CWnd::*)(int, int)>(e))(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      break;
    case AfxSig_vwp:
      (this->*As<void (CWnd::*)(UINT, CPoint)>(e))(static_cast<UINT>(wParam), PointOf(lParam));
      break;
    case AfxSig_bwsp:
      // The high word is cast to short so that a negative amount stays negative: 0xFF88 arrives as
      // -120.
      r = (this->*As<BOOL (CWnd::*)(UINT, short, CPoint)>(e))(LOWORD(wParam), static_cast<short>(HIWORD(wParam)),
                                                              PointOf(lParam));
      break;
    case AfxSig_lp:
      r = (this->*As<LRESULT (CWnd::*)(CPoint)>(e))(PointOf(lParam));
      break;
    case AfxSig_vwww:
      (this->*As<void (CWnd::*)(UINT, UINT, UINT)>(e))(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_vt:
      (this->*As<void (CWnd::*)(UINT_PTR)>(e))(static_cast<UINT_PTR>(wParam));
      break;
    case AfxSig_vwl:
      (this->*As<void (CWnd::*)(UINT, LPARAM)>(e))(static_cast<UINT>(wParam), lParam);
      break;
    case AfxSig_vwwW:
      (this->*As<void (CWnd::*)(UINT, UINT, CScrollBar*)>(e))(
          LOWORD(wParam), HIWORD(wParam),
          FromHandleAs<CScrollBar>(reinterpret_cast<HWND>(lParam), RUNTIME_CLASS(CScrollBar)));
      break;
    case AfxSig_hDWw:
      r = reinterpret_cast<LRESULT>((this->*As<HBRUSH (CWnd::*)(CDC*, CWnd*, UINT)>(e))(
          CDC::FromHandle(reinterpret_cast<HDC>(wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)),
          message - WM_CTLCOLORMSGBOX));
      break;
    case AfxSig_vOWNER:
      (this->*As<void (CWnd::*)(int, LPDRAWITEMSTRUCT)>(e))(static_cast<int>(wParam),
                                                            reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      r = TRUE;
      break;
    case AfxSig_vMEASURE:
      (this->*As<void (CWnd::*)(int, LPMEASUREITEMSTRUCT)>(e))(static_cast<int>(wParam),
                                                               reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      r = TRUE;
      break;
    // The handler's int is the result the control uses to order the two items.
    case AfxSig_iCOMPARE:
      r = (this->*As<int (CWnd::*)(int, LPCOMPAREITEMSTRUCT)>(e))(static_cast<int>(wParam),
                                                                  reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
      break;
    case AfxSig_vDELETE:
      (this->*As<void (CWnd::*)(int, LPDELETEITEMSTRUCT)>(e))(static_cast<int>(wParam),
                                                              reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
      r = TRUE;
      break;
    // The key or character is in the low word of wParam, the caret index in the high word, and the
    // list box in lParam.
    case AfxSig_iwWw:
      r = (this->*As<int (CWnd::*)(UINT, CListBox*, UINT)>(e))(
          LOWORD(wParam), FromHandleAs<CListBox>(reinterpret_cast<HWND>(lParam), RUNTIME_CLASS(CListBox)),
          HIWORD(wParam));
      break;
    case AfxSig_vMwb:
      (this->*As<void (CWnd::*)(CMenu*, UINT, BOOL)>(e))(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)),
                                                         LOWORD(lParam), static_cast<BOOL>(HIWORD(lParam)));
      break;
    case AfxSig_vwwh:
      (this->*As<void (CWnd::*)(UINT, UINT, HMENU)>(e))(LOWORD(wParam), HIWORD(wParam),
                                                        reinterpret_cast<HMENU>(lParam));
      break;
    case AfxSig_lwwM:
      r = (this->*As<LRESULT (CWnd::*)(UINT, UINT, CMenu*)>(e))(LOWORD(wParam), HIWORD(wParam),
                                                                CMenu::FromHandle(reinterpret_cast<HMENU>(lParam)));
      break;
    case AfxSig_vh:
      (this->*As<void (CWnd::*)(HDROP)>(e))(reinterpret_cast<HDROP>(wParam));
      break;
    case AfxSig_vMINMAX:
      (this->*As<void (CWnd::*)(MINMAXINFO*)>(e))(reinterpret_cast<MINMAXINFO*>(lParam));
      break;
    case AfxSig_vPOS:
      (this->*As<void (CWnd::*)(WINDOWPOS*)>(e))(reinterpret_cast<WINDOWPOS*>(lParam));
      break;
    case AfxSig_vws:
      (this->*As<void (CWnd::*)(int, LPSTYLESTRUCT)>(e))(static_cast<int>(wParam),
                                                         reinterpret_cast<LPSTYLESTRUCT>(lParam));
      break;
    default:
      return FALSE;
  }
  *pResult = r;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Commands and notifications

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A null lParam means no control sent the command; otherwise the high word is the control's
  // notification code.
  UINT nID = LOWORD(wParam);
  auto hWndCtrl = reinterpret_cast<HWND>(lParam);
  int nCode = HIWORD(wParam);
  if (!hWndCtrl) {
    // Menus and accelerators (code 1) are both plain commands.
    nCode = CN_COMMAND;
  } else {
    // While UpdateData fills the controls, the notifications it causes are
    // not the user's doing and go nowhere.
    if (State().lockoutNotify == m_hWnd) return TRUE;
    LRESULT ignored = 0;
    // Reflection comes first: a child that handles its own notification keeps it from the parent's
    // map. The child's result is discarded, because OnWndMsg always answers WM_COMMAND with 1.
    if (ReflectLastMsg(hWndCtrl, &ignored)) return TRUE;
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

// The id is taken from the sending window, with idFrom as the fallback when that window's id is 0.
// The notification code is packed as MAKELONG(code, WM_NOTIFY), so the map can tell it apart from
// a WM_COMMAND code. AFX_NOTIFY carries the header and the result pointer to the handler.
BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
  HWND hWndCtrl = pNMHDR->hwndFrom;
  UINT nID = static_cast<UINT>(::GetWindowLongPtr(hWndCtrl, GWLP_ID));
  if (nID == 0) nID = static_cast<UINT>(pNMHDR->idFrom);
  if (State().lockoutNotify == m_hWnd) return TRUE;
  if (ReflectLastMsg(hWndCtrl, pResult)) return TRUE;
  AFX_NOTIFY notify = {pResult, pNMHDR};
  return OnCmdMsg(nID, static_cast<int>(MAKELONG(pNMHDR->code, WM_NOTIFY)), &notify, nullptr);
}

// ---------------------------------------------------------------------------
// Reflection

BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
  // Only a permanent wrapper of a window on this thread is offered the message; a window seen only
  // through a temporary wrapper gets no reflection. What is offered is the message now being
  // processed, taken from the thread state, not one built from the arguments.
  CWnd* pChild = PermanentWnds().Lookup(hWndChild);
  if (!pChild || ::GetWindowThreadProcessId(hWndChild, nullptr) != ::GetCurrentThreadId()) return FALSE;
  const MSG& m = State().current;
  LRESULT ignored = 0;
  return pChild->OnChildNotify(m.message, m.wParam, m.lParam, pResult ? pResult : &ignored);
}

// This virtual is the child's hook; by default it tries the reflected entries of its own map.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

// The child's map is searched under WM_REFLECT_BASE + message. WM_COMMAND entries are keyed by the
// notification code, and WM_NOTIFY entries by the low word of NMHDR::code.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_COMMAND: {
      const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0);
      if (!e) return FALSE;
      // A BOOL handler can return FALSE to pass the notification on to the parent as well. A void
      // handler always counts as handled.
      if (e->nSig == AfxSigCmd_b) return (this->*As<BOOL (CCmdTarget::*)()>(e))();
      (this->*e->pfn)();
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
      const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_REFLECT_BASE + WM_NOTIFY, LOWORD(pNMHDR->code), 0);
      if (!e) return FALSE;
      if (e->nSig == AfxSigNotify_b) return (this->*As<BOOL (CCmdTarget::*)(NMHDR*, LRESULT*)>(e))(pNMHDR, pResult);
      (this->*As<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e))(pNMHDR, pResult);
      return TRUE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
      const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_REFLECT_BASE + message, 0, 0);
      if (!e) return FALSE;
      (this->*As<void (CWnd::*)(UINT, UINT)>(e))(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    }
    default:
      break;
  }
  // A control asked for colours receives its DC and the CTLCOLOR index, and its brush becomes the
  // parent's answer.
  if (IsCtlColor(message)) {
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0);
    if (!e) return FALSE;
    HBRUSH hbr = (this->*As<HBRUSH (CWnd::*)(CDC*, UINT)>(e))(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                                              message - WM_CTLCOLORMSGBOX);
    // A control that returns no brush leaves the colours to its parent.
    if (!hbr) return FALSE;
    *pResult = reinterpret_cast<LRESULT>(hbr);
    return TRUE;
  }
  return FALSE;
}

// ---------------------------------------------------------------------------
// The default handlers that offer a message to the control it is about

HBRUSH CWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  LRESULT r = 0;
  // A window asking about itself, as a dialog does for its own background, is not reflected to
  // itself.
  if (pWnd && pWnd->m_hWnd != m_hWnd && ReflectLastMsg(pWnd->m_hWnd, &r)) return reinterpret_cast<HBRUSH>(r);
  return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  // Only a menu with a permanent CMenu wrapper draws its own items; any other menu falls through
  // to Default.
  if (lpDrawItemStruct->CtlType == ODT_MENU) {
    // An owner-drawn menu item: hwndItem is the menu's handle.
    if (CMenu* pMenu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(lpDrawItemStruct->hwndItem))) {
      pMenu->DrawItem(lpDrawItemStruct);
      return;
    }
  } else if (ReflectLastMsg(lpDrawItemStruct->hwndItem)) {
    return;
  }
  Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  if (lpMeasureItemStruct->CtlType == ODT_MENU) {
    // The message does not name the menu: the one being tracked, else the
    // window's menu bar, measures it.
    CMenu* pMenu = State().trackingMenu;
    // Only a permanent wrapper is found, so a menu bar used through a temporary handle is not
    // asked.
    if (pMenu == nullptr) pMenu = CMenu::FromHandlePermanent(::GetMenu(m_hWnd));
    if (pMenu != nullptr) {
      pMenu->MeasureItem(lpMeasureItemStruct);
      return;
    }
  } else {
    // The message names the control only by id; a combo box asks while it
    // is being created, before its parent can find it.
    HWND hWndChild = ::GetDlgItem(m_hWnd, static_cast<int>(lpMeasureItemStruct->CtlID));
    // If the control cannot be found yet, GetDlgItem gives null and the message goes to Default.
    if (hWndChild && ReflectLastMsg(hWndChild)) return;
  }
  Default();
}

int CWnd::OnCompareItem(int nIDCtl, LPCOMPAREITEMSTRUCT lpCompareItemStruct) {
  LRESULT r = 0;
  // The reflected result is the comparison the control sorts by. Without a handler, Default
  // answers.
  if (ReflectLastMsg(lpCompareItemStruct->hwndItem, &r)) return static_cast<int>(r);
  return static_cast<int>(Default());
}

void CWnd::OnDeleteItem(int nIDCtl, LPDELETEITEMSTRUCT lpDeleteItemStruct) {
  if (ReflectLastMsg(lpDeleteItemStruct->hwndItem)) return;
  Default();
}

int CWnd::OnVKeyToItem(UINT nKey, CListBox* pListBox, UINT nIndex) {
  LRESULT r = 0;
  // The reflected result is the index the list box acts on. Without a handler, Default answers.
  if (ReflectLastMsg(CWnd::SafeHwndOf(pListBox), &r)) return static_cast<int>(r);
  return static_cast<int>(Default());
}

int CWnd::OnCharToItem(UINT nChar, CListBox* pListBox, UINT nIndex) {
  LRESULT r = 0;
  if (ReflectLastMsg(CWnd::SafeHwndOf(pListBox), &r)) return static_cast<int>(r);
  return static_cast<int>(Default());
}

void CWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // The handle is null for a window's own scroll bars, so those skip reflection and go straight to
  // Default.
  HWND hWndCtrl = CWnd::SafeHwndOf(pScrollBar);
  if (hWndCtrl && ReflectLastMsg(hWndCtrl)) return;
  Default();
}

void CWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  HWND hWndCtrl = CWnd::SafeHwndOf(pScrollBar);
  if (hWndCtrl && ReflectLastMsg(hWndCtrl)) return;
  Default();
}
