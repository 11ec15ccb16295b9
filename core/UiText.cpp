/*
 * Fetches string-table texts by id, as a CString or a pointer.
 */
#include "UiText.h"

#include <afxwin.h>

CString UiText(UINT nID) {
  CString s;
  s.LoadString(nID);
  return s;
}

LPCTSTR UiTextPtr(UINT nID) {
  const char* text = bfwin::FindStringResource(AfxGetResourceHandle(), nID, nullptr);
  return text ? text : "";
}
