#include "TextClipboard.h"

#include <cstring>

#include <afxwin.h>
#include <windows.h>

#include "win/clipboard.h"

BOOL CopyTextToClipboard(LPCTSTR lpszText) {
  if (!lpszText) lpszText = "";
  const size_t nBytes = strlen(lpszText) + 1;
  HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nBytes);
  if (!hMem) return FALSE;
  void* p = GlobalLock(hMem);
  if (!p) {
    GlobalFree(hMem);
    return FALSE;
  }
  memcpy(p, lpszText, nBytes);
  GlobalUnlock(hMem);
  // While someone else holds the clipboard nothing is replaced, and the block
  // that nobody took is freed.
  if (!OpenClipboard(AfxGetMainWnd()->GetSafeHwnd())) {
    GlobalFree(hMem);
    return FALSE;
  }
  EmptyClipboard();
  if (!SetClipboardData(CF_TEXT, hMem)) GlobalFree(hMem);
  return CloseClipboard();
}
