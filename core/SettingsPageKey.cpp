#include "SettingsPageKey.h"

BOOL ForwardSettingsPageKey(CWnd* pPage, MSG* pMsg) {
  if (pMsg->message != WM_KEYDOWN || (pMsg->wParam != VK_RETURN && pMsg->wParam != VK_ESCAPE)) return FALSE;
  if (CWnd* pSettings = pPage->GetTopLevelParent())
    if (pSettings != pPage) pSettings->PostMessage(WM_COMMAND, pMsg->wParam == VK_RETURN ? IDOK : IDCANCEL, 0);
  return TRUE;
}
