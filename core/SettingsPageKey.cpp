#include "SettingsPageKey.h"

BOOL ForwardSettingsPageKey(CWnd* pPage, MSG* pMsg) {
  if (pMsg->message != WM_KEYDOWN || (pMsg->wParam != VK_RETURN && pMsg->wParam != VK_ESCAPE)) return FALSE;
  // Sent, not posted: the settings dialog checks the pages at once, while this
  // page still has the focus it will get back after a refused OK.
  if (CWnd* pSettings = pPage->GetParent())
    pSettings->SendMessage(WM_COMMAND, pMsg->wParam == VK_RETURN ? IDOK : IDCANCEL,
                           reinterpret_cast<LPARAM>(pPage->GetSafeHwnd()));
  return TRUE;
}
