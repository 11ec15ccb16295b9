// The pages of the settings dialog hand Enter and Esc to the settings dialog as
// its OK and Cancel.
#pragma once

#include <afxwin.h>

// TRUE when the message was one of those keys.
BOOL ForwardSettingsPageKey(CWnd* pPage, MSG* pMsg);
