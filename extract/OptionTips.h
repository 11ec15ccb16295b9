// The tooltips of the option dialogs and pages: one tooltip control per window,
// one tool per control. The window relays its mouse messages to the control from
// PreTranslateMessage, so that controls drawn by the layer need no subclassing.
// Also the key filter the pages of the settings dialog share.
#pragma once

#include <afxwin.h>

class COptionTips {
public:
  COptionTips() = default;
  COptionTips(const COptionTips&) = delete;
  COptionTips& operator=(const COptionTips&) = delete;

  // The control goes with the window that owns it.
  void Create(CWnd* pOwner);
  void Add(int nID, LPCTSTR lpszText);
  void Update(int nID, LPCTSTR lpszText);
  // Mouse moves and button presses over the owner's controls.
  void Relay(MSG* pMsg);
  // The text a control's tip shows now; empty when it has none.
  CString GetText(int nID) const;

  HWND m_hTooltip = NULL;

private:
  HWND m_hOwner = NULL;
};

// The pages of the settings dialog hand Enter and Esc to the settings dialog as its
// OK and Cancel; TRUE when the message was one of them.
BOOL ForwardSettingsPageKey(CWnd* pPage, MSG* pMsg);
