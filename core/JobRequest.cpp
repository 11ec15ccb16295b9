/*
 * Appends to and clears the error log, and resets a run context's answers, log and stop.
 */
#include "JobRequest.h"

void CErrorLog::Add(const CString& strLine) {
  m_strText += strLine;
  m_bLogged = TRUE;
}

void CErrorLog::Clear() {
  m_strText.Empty();
  m_bLogged = FALSE;
}

void CRunContext::Reset() {
  OverwriteAll = 0;
  SkipAll = 0;
  CancelAll = 0;
  log.Clear();
  ClearStop();
}
