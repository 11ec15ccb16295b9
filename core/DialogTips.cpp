/*
 * Wraps one tooltip control. Create makes it, owned by the dialog, and Add, Update and GetText
 * each name a tool by its control's window handle, which ToolOf finds from the dialog item ID.
 * Until Create has made the control, these calls do nothing, and GetText returns empty.
 */
#include "DialogTips.h"

#include <commctrl.h>

namespace {

TOOLINFO ToolOf(HWND hOwner, UINT uFlags, int nID) {
  TOOLINFO ti = {};
  ti.cbSize = sizeof ti;
  ti.uFlags = uFlags;
  ti.hwnd = hOwner;
  // The tools are keyed by the item's HWND (TTF_IDISHWND), so an ID with no control gives a null
  // key.
  ti.uId = reinterpret_cast<UINT_PTR>(::GetDlgItem(hOwner, nID));
  return ti;
}

}  // namespace

void CDialogTips::Create(CWnd* pOwner, BOOL bSubclass) {
  m_hOwner = pOwner->GetSafeHwnd();
  m_uToolFlags = bSubclass ? TTF_IDISHWND | TTF_SUBCLASS : TTF_IDISHWND;
  // The tooltip is owned by m_hOwner, so Windows destroys it with that window.
  m_hTooltip = ::CreateWindowEx(0, TOOLTIPS_CLASS, NULL, TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, m_hOwner, NULL, AfxGetInstanceHandle(), NULL);
}

void CDialogTips::Add(int nID, LPCTSTR lpszText) {
  if (!m_hTooltip) return;
  TOOLINFO ti = ToolOf(m_hOwner, m_uToolFlags, nID);
  ti.lpszText = const_cast<LPTSTR>(lpszText);
  ::SendMessage(m_hTooltip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void CDialogTips::Update(int nID, LPCTSTR lpszText) {
  if (!m_hTooltip) return;
  TOOLINFO ti = ToolOf(m_hOwner, m_uToolFlags, nID);
  ti.lpszText = const_cast<LPTSTR>(lpszText);
  ::SendMessage(m_hTooltip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}

void CDialogTips::Relay(MSG* pMsg) {
  if (!m_hTooltip) return;
  // Only mouse moves and left button presses and releases are relayed.
  if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_LBUTTONUP)
    ::SendMessage(m_hTooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(pMsg));
}

CString CDialogTips::GetText(int nID) const {
  if (!m_hTooltip) return CString();
  // The buffer holds 1100 bytes, and TTM_GETTEXT is given that size.
  char text[1100] = "";
  TOOLINFO ti = ToolOf(m_hOwner, m_uToolFlags, nID);
  ti.lpszText = text;
  ::SendMessage(m_hTooltip, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&ti));
  return text;
}
