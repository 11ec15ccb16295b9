/*
 * Gives a dialog's controls tooltips through one tooltip window that the owner creates with Create
 * before any other call; every other method does nothing while no tooltip window exists. Each
 * control is found by its window handle, so Add, Update and GetText reach the same tip by the
 * control's ID. The owner passes its messages to Relay so the tips can follow the mouse.
 * ForwardSettingsPageKey turns a settings page's Enter or Escape into the surrounding window's OK
 * or Cancel.
 */
#include "OptionTips.h"

#include <commctrl.h>

namespace {

TOOLINFO ToolOf(HWND hOwner, int nID) {
  TOOLINFO ti = {};
  ti.cbSize = sizeof ti;
  // TTF_IDISHWND makes uId the control's window handle, so the tip covers the control's whole
  // area.
  ti.uFlags = TTF_IDISHWND;
  ti.hwnd = hOwner;
  ti.uId = reinterpret_cast<UINT_PTR>(::GetDlgItem(hOwner, nID));
  return ti;
}

}  // namespace

void COptionTips::Create(CWnd* pOwner) {
  m_hOwner = pOwner->GetSafeHwnd();
  m_hTooltip = ::CreateWindowEx(0, TOOLTIPS_CLASS, NULL, TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, m_hOwner, NULL, AfxGetInstanceHandle(), NULL);
}

void COptionTips::Add(int nID, LPCTSTR lpszText) {
  if (!m_hTooltip) return;
  TOOLINFO ti = ToolOf(m_hOwner, nID);
  ti.lpszText = const_cast<LPTSTR>(lpszText);
  ::SendMessage(m_hTooltip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void COptionTips::Update(int nID, LPCTSTR lpszText) {
  if (!m_hTooltip) return;
  TOOLINFO ti = ToolOf(m_hOwner, nID);
  ti.lpszText = const_cast<LPTSTR>(lpszText);
  ::SendMessage(m_hTooltip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}

void COptionTips::Relay(MSG* pMsg) {
  if (!m_hTooltip) return;
  if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_LBUTTONUP)
    ::SendMessage(m_hTooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(pMsg));
}

CString COptionTips::GetText(int nID) const {
  if (!m_hTooltip) return CString();
  char text[1100] = "";
  TOOLINFO ti = ToolOf(m_hOwner, nID);
  ti.lpszText = text;
  ::SendMessage(m_hTooltip, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&ti));
  return text;
}

BOOL ForwardSettingsPageKey(CWnd* pPage, MSG* pMsg) {
  // TRUE for either key, even when no other window takes it, so the page itself never acts on
  // Enter or Escape.
  if (pMsg->message != WM_KEYDOWN || (pMsg->wParam != VK_RETURN && pMsg->wParam != VK_ESCAPE)) return FALSE;
  if (CWnd* pSettings = pPage->GetTopLevelParent())
    if (pSettings != pPage) pSettings->PostMessage(WM_COMMAND, pMsg->wParam == VK_RETURN ? IDOK : IDCANCEL, 0);
  return TRUE;
}
