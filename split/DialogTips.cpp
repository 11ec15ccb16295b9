/*
 * Keeps one Win32 tooltip control per dialog, and each tool in it stands for one child control.
 * Create must run first: Add, Update and GetText all return at once while m_hTooltip is NULL. No
 * tool is stored here; each call rebuilds the same key from the dialog and the control ID.
 */
#include "DialogTips.h"

#include <commctrl.h>

namespace {

// TTF_IDISHWND keys the tool by the control's window handle, and TTF_SUBCLASS lets the tooltip
// watch that control's mouse messages itself, so the dialog never has to relay them.
TOOLINFO ToolOf(HWND hDialog, int nID) {
  TOOLINFO ti = {};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = hDialog;
  ti.uId = reinterpret_cast<UINT_PTR>(::GetDlgItem(hDialog, nID));
  return ti;
}

}  // namespace

void CDialogTips::Create(CWnd* pDialog) {
  m_hDialog = pDialog->GetSafeHwnd();
  m_hTooltip = ::CreateWindowEx(0, TOOLTIPS_CLASS, NULL, TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, m_hDialog, NULL, AfxGetInstanceHandle(), NULL);
}

void CDialogTips::Add(int nID, LPCTSTR lpszText) {
  if (!m_hTooltip) return;
  TOOLINFO ti = ToolOf(m_hDialog, nID);
  ti.lpszText = const_cast<LPTSTR>(lpszText);
  ::SendMessage(m_hTooltip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void CDialogTips::Update(int nID, LPCTSTR lpszText) {
  if (!m_hTooltip) return;
  TOOLINFO ti = ToolOf(m_hDialog, nID);
  ti.lpszText = const_cast<LPTSTR>(lpszText);
  ::SendMessage(m_hTooltip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}

CString CDialogTips::GetText(int nID) const {
  if (!m_hTooltip) return CString();
  char text[1100] = "";
  TOOLINFO ti = ToolOf(m_hDialog, nID);
  ti.lpszText = text;
  ::SendMessage(m_hTooltip, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&ti));
  return text;
}
