// The option-dialog runners: each shows its dialog preset from the settings record
// and gives the dialog's result, IDOK when confirmed. On IDOK the choices are stored
// in the record and their section written, the output folder (and name) of the
// coming job go to `output` and the destination is added to its history.
// strCurFolder is the filer's current folder, which the same-folder choices are
// about. They live with the dialogs, above the core that keeps the record.
#pragma once

#include <afx.h>

class CAppSettings;
struct DivideRequest;
struct JobOutput;

INT_PTR RunUnCompressDialog(CAppSettings& s, const CString& strCurFolder, int nArchiveCount, JobOutput& output);
// bKeepsFolders: the shown archive's format cannot drop the entries' folders.
INT_PTR RunUnitUnCompressDialog(CAppSettings& s, const CString& strCurFolder, int nEntryCount, JobOutput& output, BOOL bKeepsFolders = FALSE);
INT_PTR RunCompressDialog(CAppSettings& s, const CString& strCurFolder, CString strFirstName, int nItemCount, JobOutput& output);
INT_PTR RunFolderCompressDialog(CAppSettings& s, const CString& strCurFolder, CString strFolderName, int nItemCount, JobOutput& output);
INT_PTR RunItemCompressDialog(CAppSettings& s, const CString& strCurFolder, CString strFirstName, int nItemCount, int nFileCount, int nFolderCount,
                              JobOutput& output);
// The split's choices go into its request as well.
INT_PTR RunDivideDialog(CAppSettings& s, const CString& strCurFolder, CString strFirstName, int nFileCount, DivideRequest& request);
INT_PTR RunNetStatDialog(CAppSettings& s);
INT_PTR RunIpConfigDialog(CAppSettings& s);
// The host typed goes to *pHost (when given) on OK.
INT_PTR RunPingDialog(CAppSettings& s, CString* pHost = NULL);
INT_PTR RunTraceRtDialog(CAppSettings& s, CString* pHost = NULL);
INT_PTR RunNSLookUpDialog(CAppSettings& s, CString* pHost = NULL);
INT_PTR RunExtendedSettingsSheet(CAppSettings& s);
INT_PTR RunPopupMenuSheet(CAppSettings& s);
