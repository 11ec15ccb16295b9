// The extract commands of the context menus: the selected archives extracted
// whole, one job each; the chosen entries of the shown archive extracted into a
// folder; and the chosen entries opened from the work folder. Each runs through
// the job-command frame in its family's order.
#include <shellapi.h>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "FileType.h"
#include "JobCodes.h"
#include "commands/JobCommandFrame.h"
#include "window/MainFilerDlg.h"
#include "resource.h"

namespace {

// The reader job codes are the whole-archive codes the classifier gives, moved
// to the chosen-entry and open-inside ranges.
const short kChosenOffset = kJobExtractSelectedBase - kJobExtractAllBase;
const short kOpenOffset = kJobOpenInsideBase - kJobExtractAllBase;

void OpenFolderWindow(HWND hWnd, const CString& strFolder) {
  ::ShellExecute(hWnd, "open", "EXPLORER.EXE", strFolder, NULL, SW_SHOW);
}

}  // namespace

void CMainFilerDlg::OnExtractSettings() { ExtractSelectedArchives(TRUE, CString()); }
void CMainFilerDlg::OnExtractDesktop() { ExtractSelectedArchives(FALSE, theApp.m_fileUtil.AppendBackslash(theApp.GetDesktopFolder())); }
void CMainFilerDlg::OnExtractHere() { ExtractSelectedArchives(FALSE, m_strCurFolder); }
void CMainFilerDlg::OnExtractDefault() {
  ExtractSelectedArchives(FALSE, theApp.m_fileUtil.AppendBackslash(m_pSettings->m_strDefUnCompressPath));
}

void CMainFilerDlg::OnUnitExtractSettings() { ExtractChosenEntries(TRUE, CString()); }
void CMainFilerDlg::OnUnitExtractDesktop() { ExtractChosenEntries(FALSE, theApp.m_fileUtil.AppendBackslash(theApp.GetDesktopFolder())); }
void CMainFilerDlg::OnUnitExtractHere() { ExtractChosenEntries(FALSE, m_strCurFolder); }
void CMainFilerDlg::OnUnitExtractDefault() {
  ExtractChosenEntries(FALSE, theApp.m_fileUtil.AppendBackslash(m_pSettings->m_strDefUnitUnCompressPath));
}

void CMainFilerDlg::OnOpenEntryAssociated() { OpenChosenEntries(0); }
void CMainFilerDlg::OnOpenEntryNotepad() { OpenChosenEntries(1); }
void CMainFilerDlg::OnOpenEntryProgram1() { OpenChosenEntries(2); }
void CMainFilerDlg::OnOpenEntryProgram2() { OpenChosenEntries(3); }
void CMainFilerDlg::OnOpenEntryProgram3() { OpenChosenEntries(4); }
void CMainFilerDlg::OnOpenEntryOpenWith() { OpenChosenEntries(5); }

int CMainFilerDlg::ExtractSelectedArchives(BOOL bDialog, const CString& strFolder) {
  CAppSettings& s = *m_pSettings;
  JobCommand cmd(bDialog ? kJobFamilyExtractAllDialog : kJobFamilyExtractAll);
  cmd.select = [this](CStringArray& names) {
    for (int i = 0; i < m_selection.archiveCount; ++i) names.Add(m_selection.archives[i]);
    return TRUE;
  };
  if (bDialog)
    cmd.optionDialog = [&] { return s.RunUnCompressDialog(static_cast<int>(cmd.names.GetSize())); };
  else
    cmd.destination = [&] {
      s.m_strOutputFolder = strFolder;
      return strFolder;
    };
  cmd.jobCode = [&](int nJob) {
    CFileType type;
    return static_cast<short>(type.IdentifyArchive(m_strCurFolder + cmd.names[nJob], s.m_nFileTypeSize << 10));
  };
  cmd.openResults = [&](const CStringArray& results) {
    if (!s.m_bUnCompressAfterOpen) return;
    // Several archives into one folder open it once when the user asked so.
    if (cmd.names.GetSize() < 2 || !s.m_bMultiCommon) {
      for (int i = 0; i < results.GetSize(); ++i) OpenFolderWindow(GetSafeHwnd(), results[i]);
    } else {
      OpenFolderWindow(GetSafeHwnd(), s.m_strOutputFolder);
    }
  };
  return RunJobCommand(cmd);
}

int CMainFilerDlg::ExtractChosenEntries(BOOL bDialog, const CString& strFolder) {
  CAppSettings& s = *m_pSettings;
  JobCommand cmd(bDialog ? kJobFamilyExtractChosenDialog : kJobFamilyExtractChosen);
  cmd.select = [this](CStringArray& names) { return TakeArchiveEntrySelection(names); };
  if (bDialog)
    cmd.optionDialog = [&] {
      const INT_PTR nResult = s.RunUnitUnCompressDialog(static_cast<int>(cmd.names.GetSize()));
      if (nResult != IDOK && m_infoPane.m_hWnd != NULL) m_infoPane.SetDlgItemText(IDC_INFO_TEXT, "");
      return nResult;
    };
  else
    cmd.destination = [&] {
      s.m_strOutputFolder = strFolder;
      return strFolder;
    };
  cmd.jobCode = [&](int) {
    CFileType type;
    const int nCode = type.IdentifyArchive(m_strCurFolder + m_strSelName, s.m_nFileTypeSize << 10);
    return static_cast<short>(nCode == 0 ? 0 : nCode + kChosenOffset);
  };
  cmd.strArchivePath = m_strSelName;
  return RunJobCommand(cmd);
}

int CMainFilerDlg::OpenChosenEntries(short nOpenWithChoice) {
  CAppSettings& s = *m_pSettings;
  JobCommand cmd(kJobFamilyOpenEntry);
  cmd.select = [this](CStringArray& names) { return TakeArchiveEntrySelection(names); };
  // The entries go to the work folder; the output folder stays the user's.
  cmd.destination = [] { return CString(theApp.m_szWorkFolder); };
  cmd.jobCode = [&](int) {
    CFileType type;
    const int nCode = type.IdentifyArchive(m_strCurFolder + m_strSelName, s.m_nFileTypeSize << 10);
    return static_cast<short>(nCode == 0 ? 0 : nCode + kOpenOffset);
  };
  cmd.strArchivePath = m_strSelName;
  cmd.nOpenWithChoice = nOpenWithChoice;
  return RunJobCommand(cmd);
}
