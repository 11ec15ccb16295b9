// The split and CRC commands: the selected files cut into pieces beside the
// join program, a CRC16 or CRC32 list of the selected files or of the current
// folder's files, and the selected CRC lists verified. The CRC jobs last until
// the user closes their window.
#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "JobCodes.h"
#include "commands/JobCommandFrame.h"
#include "window/MainFilerDlg.h"

void CMainFilerDlg::OnDivideSettings() { SplitFiles(kCompressToDialog, FALSE); }
void CMainFilerDlg::OnDivideDesktop() { SplitFiles(kCompressToDesktop, FALSE); }
void CMainFilerDlg::OnDivideHere() { SplitFiles(kCompressToHere, FALSE); }
void CMainFilerDlg::OnDivideDefault() { SplitFiles(kCompressToConfigured, FALSE); }
void CMainFilerDlg::OnItemDivideSettings() { SplitFiles(kCompressToDialog, TRUE); }
void CMainFilerDlg::OnItemDivideDesktop() { SplitFiles(kCompressToDesktop, TRUE); }
void CMainFilerDlg::OnItemDivideHere() { SplitFiles(kCompressToHere, TRUE); }
void CMainFilerDlg::OnItemDivideDefault() { SplitFiles(kCompressToConfigured, TRUE); }
void CMainFilerDlg::OnCrc16Files() { ListCrcOfSelection(1, FALSE); }
void CMainFilerDlg::OnCrc32Files() { ListCrcOfSelection(2, FALSE); }
void CMainFilerDlg::OnItemCrc16() { ListCrcOfSelection(1, TRUE); }
void CMainFilerDlg::OnItemCrc32() { ListCrcOfSelection(2, TRUE); }
void CMainFilerDlg::OnCrc16Folder() { ListCrcOfFolder(1); }
void CMainFilerDlg::OnCrc32Folder() { ListCrcOfFolder(2); }

void CMainFilerDlg::SplitFiles(int nDestination, BOOL bPane) {
  CAppSettings& s = *m_pSettings;
  CFileUtil& util = theApp.m_fileUtil;
  const BOOL bDialog = nDestination == kCompressToDialog;
  JobCommand cmd(bDialog ? kJobFamilySplitDialog : kJobFamilySplit);
  cmd.nJobCode = kJobSplit;
  cmd.select = [&](CStringArray& names) {
    if (!(bPane ? TakePaneSelection(names, 1) : TakeFileListSelection(names))) return FALSE;
    // The pieces of one file are named after it, less its extension.
    if (!bDialog) s.m_strOutputName = util.RemoveExtension(names[0]);
    return TRUE;
  };
  if (bDialog) {
    cmd.optionDialog = [&] { return s.RunDivideDialog(cmd.names[0], static_cast<int>(cmd.names.GetSize())); };
  } else {
    cmd.destination = [&] {
      s.m_strOutputFolder = nDestination == kCompressToDesktop ? theApp.GetDesktopFolder()
                            : nDestination == kCompressToHere  ? m_strCurFolder
                                                               : util.AppendBackslash(s.m_strDefDividePath);
      return s.m_strOutputFolder;
    };
  }
  // The folders the pieces go to: with AutoFolder one per file, named as the
  // split names its pieces; each once.
  CStringArray folders;
  cmd.historyFolders = [&](CStringArray& history) {
    auto add = [&](const CString& strFolder) {
      for (int i = 0; i < folders.GetSize(); i++)
        if (folders[i] == strFolder) return;
      folders.Add(strFolder);
    };
    if (!s.m_bDivideAutoFolder)
      add(s.m_strOutputFolder);
    else if (cmd.names.GetSize() == 1)
      add(s.m_strOutputFolder + s.m_strOutputName + "\\");
    else
      for (int i = 0; i < cmd.names.GetSize(); i++) add(s.m_strOutputFolder + util.RemoveExtension(cmd.names[i]) + "\\");
    history.Append(folders);
  };
  cmd.openResults = [&](const CStringArray&) {
    if (!s.m_bDivideAfterOpen) return;
    for (int i = 0; i < folders.GetSize(); i++)
      ::ShellExecute(GetSafeHwnd(), "open", "EXPLORER.EXE", folders[i], NULL, SW_SHOW);
  };
  RunJobCommand(cmd);
}

void CMainFilerDlg::ListCrcOfSelection(short nCrcMode, BOOL bPane) {
  JobCommand cmd(kJobFamilyCrcList);
  cmd.nJobCode = kJobCrcList;
  cmd.select = [&](CStringArray& names) {
    return bPane ? TakePaneSelection(names, 1) : TakeFileListSelection(names);
  };
  cmd.beforeStart = [&](int) { m_pSettings->m_nCrcMode = nCrcMode; };
  RunJobCommand(cmd);
}

void CMainFilerDlg::ListCrcOfFolder(short nCrcMode) {
  JobCommand cmd(kJobFamilyCrcList);
  cmd.nJobCode = kJobCrcList;
  // A folder without files of its own starts nothing and says nothing.
  cmd.select = [&](CStringArray& names) {
    CollectFolderFiles(m_strCurFolder, names);
    return TRUE;
  };
  cmd.beforeStart = [&](int) { m_pSettings->m_nCrcMode = nCrcMode; };
  RunJobCommand(cmd);
}

void CMainFilerDlg::OnCrcCheck() {
  JobCommand cmd(kJobFamilyCrcVerify);
  cmd.nJobCode = kJobCrcCheck;
  cmd.select = [&](CStringArray& names) {
    for (int i = 0; i < m_selection.crcListCount; i++) names.Add(m_selection.crcLists[i]);
    return TRUE;
  };
  RunJobCommand(cmd);
}
