// Text put on the clipboard as CF_TEXT, owned by the application's main window.
#pragma once

#include <afx.h>

BOOL CopyTextToClipboard(LPCTSTR lpszText);
