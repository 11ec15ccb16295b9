// The wait cursor for the life of a scope.
#pragma once

#include <afxwin.h>

class CWaitCursorScope {
public:
  CWaitCursorScope() : m_hOld(::SetCursor(::LoadCursor(NULL, IDC_WAIT))) {}
  ~CWaitCursorScope() { ::SetCursor(m_hOld); }
  CWaitCursorScope(const CWaitCursorScope&) = delete;
  CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;

private:
  HCURSOR m_hOld;
};
