// What every page of the settings dialog shares: Enter and Esc in a page become
// the settings dialog's OK and Cancel, and a page that has values to check before
// the settings dialog's OK says so through CSettingsPageCheck.
#pragma once

#include <afxwin.h>

// TRUE when the message was one of those keys; the command has then been sent to
// the page's parent with the page as its window.
BOOL ForwardSettingsPageKey(CWnd* pPage, MSG* pMsg);

// A page whose values the settings dialog checks, in tree order, before its OK
// goes on. Only pages whose window exists are asked.
class CSettingsPageCheck {
public:
  // FALSE when a value cannot be saved; the page has already said why (a message
  // box). The settings dialog then shows the page and refuses the OK.
  virtual BOOL CheckBeforeSettingsOK() = 0;

protected:
  ~CSettingsPageCheck() = default;
};
