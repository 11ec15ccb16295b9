#include "OverwriteQuestion.h"

#include <windows.h>

#include "Files.h"
#include "JobProgress.h"
#include "SameNameDlg.h"

namespace {

// The progress window's thread should stop within moments; a thread that never answers
// must not hang the job, so the retries end after about five seconds.
const int kThreadControlTries = 5000;

}  // namespace

int ConfirmOverwrite(const CString& strFolder, const CString& strName, short bOverwriteAll,
                     short bSkipAll, CJobProgress* pProgress) {
  // One look at the name answers both questions: a reader asks this for every entry.
  const DWORD dwAttr = GetFileAttributes(strFolder + strName);
  if (dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_DIRECTORY)) return 7;
  if (bOverwriteAll || dwAttr == INVALID_FILE_ATTRIBUTES) return 1;
  if (bSkipAll) return 4;
  CSameNameDlg dlg;
  dlg.m_strText = "->" + strName;
  if (pProgress) dlg.m_hBeside = pProgress->WindowHandle();

  // The progress window's thread is held while the question is open, so that it does
  // not paint over the dialog.
  BOOL bSuspended = FALSE;
  if (pProgress) {
    for (int i = 0; i < kThreadControlTries && !bSuspended; ++i) {
      bSuspended = pProgress->Suspend() != -1;
      if (!bSuspended) Sleep(1);
    }
  }
  const int nResult = dlg.DoModal();
  if (pProgress) {
    if (bSuspended) {
      for (int i = 0; i < kThreadControlTries && pProgress->Resume() != 0; ++i) Sleep(1);
    }
    pProgress->BringToFront();
  }
  return nResult;
}

BOOL IsDistinctOutput(LPCTSTR lpszOutput, LPCTSTR lpszSource) {
  return !(Exists(lpszOutput) && CString(lpszOutput).Find(lpszSource) >= 0);
}

BOOL IsOutputNotSource(const CString& strOutFolder, const CString& strOutName,
                       const CString& strSrcFolder, const CString* pstrSrcNames, int nCount) {
  if (!Exists(strOutFolder + strOutName) || strOutFolder != strSrcFolder) return TRUE;
  for (int i = 0; i < nCount; ++i)
    if (pstrSrcNames[i] == strOutName) return FALSE;
  return TRUE;
}
