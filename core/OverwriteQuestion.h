// Before a job writes a file: the same-name question, and whether an output would
// stand on one of its own sources.
#pragma once

#include <afx.h>

class CJobProgress;

// The same-name dialog's answer for strFolder + strName (1 overwrite, 2 overwrite
// all, 3 rename, 4 skip, 5 skip all, 6 cancel); without asking, 1 when nothing stands
// there or bOverwriteAll holds, 4 when bSkipAll holds, 7 when a folder stands there.
// The progress window, when given, is held still while the question is open, and
// the dialog stands beside it.
int ConfirmOverwrite(const CString& strFolder, const CString& strName, short bOverwriteAll, short bSkipAll,
                     CJobProgress* pProgress);
BOOL IsDistinctOutput(LPCTSTR lpszOutput, LPCTSTR lpszSource);
BOOL IsOutputNotSource(const CString& strOutFolder, const CString& strOutName, const CString& strSrcFolder,
                       const CString* pstrSrcNames, int nCount);
