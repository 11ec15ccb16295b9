// The tooltips of a dialog or page: one tooltip control per window, one tool per
// control, whose text may change while the window is open. The tooltip either
// subclasses the controls to see the mouse, or the window relays its mouse
// messages from PreTranslateMessage, so that controls drawn by the layer need no
// subclassing.
#pragma once

#include <afxwin.h>

class CDialogTips {
public:
  CDialogTips() = default;
  CDialogTips(const CDialogTips&) = delete;
  CDialogTips& operator=(const CDialogTips&) = delete;

  // The control goes with the window that owns it. bSubclass: the tooltip
  // watches the controls itself; otherwise the owner calls Relay.
  void Create(CWnd* pOwner, BOOL bSubclass);
  void Add(int nID, LPCTSTR lpszText);
  void Update(int nID, LPCTSTR lpszText);
  // Mouse moves and button presses over the owner's controls.
  void Relay(MSG* pMsg);
  // The text a control's tip shows now; empty when it has none.
  CString GetText(int nID) const;

  HWND m_hTooltip = NULL;

private:
  HWND m_hOwner = NULL;
  UINT m_uToolFlags = 0;
};
