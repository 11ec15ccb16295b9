// The tooltips of the split and CRC list dialogs: one tooltip control per
// dialog, one tool per control, whose text may change while the dialog is open.
#pragma once

#include <afxwin.h>

class CDialogTips {
public:
  CDialogTips() = default;
  CDialogTips(const CDialogTips&) = delete;
  CDialogTips& operator=(const CDialogTips&) = delete;

  // The tooltip control of the dialog; it goes with the dialog's window.
  void Create(CWnd* pDialog);
  void Add(int nID, LPCTSTR lpszText);
  void Update(int nID, LPCTSTR lpszText);
  // The tip the control shows now; empty when it has none.
  CString GetText(int nID) const;

  HWND m_hTooltip = NULL;

private:
  HWND m_hDialog = NULL;
};
