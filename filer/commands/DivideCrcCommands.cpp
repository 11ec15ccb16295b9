// The split and CRC commands: the selected files cut into pieces beside the
// join program, a CRC16 or CRC32 list of the selected files or of the current
// folder's files, and the selected CRC lists verified. The CRC jobs last until
// the user closes their window.
#include <shellapi.h>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "BrineFarrowApp.h"
#include "JobCodes.h"
#include "commands/JobCommandFrame.h"
#include "commands/CompressCommands.h"
#include "commands/DivideCrcCommands.h"
#include "PathNames.h"
#include "settings/SettingsRunners.h"
#include "resource.h"

// Each split command comes in a file-list and a pane form for all four destinations, and each CRC
// list command in a 16 and a 32 form, so the handlers below differ only in the arguments they pass
// on.
BEGIN_MESSAGE_MAP(CDivideCrcCommands, CCommandGroup)
ON_COMMAND(ID_SPLIT_DIALOG, OnDivideSettings)
ON_COMMAND(ID_SPLIT_DESKTOP, OnDivideDesktop)
ON_COMMAND(ID_SPLIT_HERE, OnDivideHere)
ON_COMMAND(ID_SPLIT_CONFIGURED, OnDivideDefault)
ON_COMMAND(ID_SPLIT_PANE_DIALOG, OnItemDivideSettings)
ON_COMMAND(ID_SPLIT_PANE_DESKTOP, OnItemDivideDesktop)
ON_COMMAND(ID_SPLIT_PANE_HERE, OnItemDivideHere)
ON_COMMAND(ID_SPLIT_PANE_CONFIGURED, OnItemDivideDefault)
ON_COMMAND(ID_CRC_FILES16, OnCrc16Files)
ON_COMMAND(ID_CRC_FILES32, OnCrc32Files)
ON_COMMAND(ID_CRC_FOLDER16, OnCrc16Folder)
ON_COMMAND(ID_CRC_FOLDER32, OnCrc32Folder)
ON_COMMAND(ID_CRC_PANE16, OnItemCrc16)
ON_COMMAND(ID_CRC_PANE32, OnItemCrc32)
ON_COMMAND(ID_CTX_CRC_CHECK, OnCrcCheck)
END_MESSAGE_MAP()

void CDivideCrcCommands::OnDivideSettings() { DivideFiles(CCompressCommands::kCompressToDialog, FALSE); }
void CDivideCrcCommands::OnDivideDesktop() { DivideFiles(CCompressCommands::kCompressToDesktop, FALSE); }
void CDivideCrcCommands::OnDivideHere() { DivideFiles(CCompressCommands::kCompressToHere, FALSE); }
void CDivideCrcCommands::OnDivideDefault() { DivideFiles(CCompressCommands::kCompressToConfigured, FALSE); }
void CDivideCrcCommands::OnItemDivideSettings() { DivideFiles(CCompressCommands::kCompressToDialog, TRUE); }
void CDivideCrcCommands::OnItemDivideDesktop() { DivideFiles(CCompressCommands::kCompressToDesktop, TRUE); }
void CDivideCrcCommands::OnItemDivideHere() { DivideFiles(CCompressCommands::kCompressToHere, TRUE); }
void CDivideCrcCommands::OnItemDivideDefault() { DivideFiles(CCompressCommands::kCompressToConfigured, TRUE); }
void CDivideCrcCommands::OnCrc16Files() { ListCrcOfSelection(kCrc16, FALSE); }
void CDivideCrcCommands::OnCrc32Files() { ListCrcOfSelection(kCrc32, FALSE); }
void CDivideCrcCommands::OnItemCrc16() { ListCrcOfSelection(kCrc16, TRUE); }
void CDivideCrcCommands::OnItemCrc32() { ListCrcOfSelection(kCrc32, TRUE); }
void CDivideCrcCommands::OnCrc16Folder() { ListCrcOfFolder(kCrc16); }
void CDivideCrcCommands::OnCrc32Folder() { ListCrcOfFolder(kCrc32); }

// Fills a JobCommand whose callbacks RunJobCommand calls. They capture request, folders, cmd, s
// and nDestination by reference, so they may be called only while RunJobCommand is still running
// inside this call.
void CDivideCrcCommands::DivideFiles(int nDestination, BOOL bPane) {
  CAppSettings& s = *m_pSettings;
  const BOOL bDialog = nDestination == CCompressCommands::kCompressToDialog;
  // Only the dialog destination uses the dialog job family; desktop, here and configured all share
  // the plain divide family.
  JobCommand cmd(bDialog ? kJobFamilyDivideDialog : kJobFamilyDivide);
  cmd.nJobCode = kJobDivide;
  // Filled in as the command goes; the job copies it when it starts.
  DivideRequest& request = cmd.divide;
  // The options start from the settings; the dialog, which receives request, may change them
  // before the job starts.
  request.options = DivideOptionsOf(s);
  cmd.select = [&](CStringArray& names) {
    // The pane form passes 1 to TakePaneSelection, the file-list form takes the file list's
    // selection; a FALSE from either ends the command.
    if (!(bPane ? m_selection.TakePaneSelection(names, 1) : m_selection.TakeFileListSelection(names))) return FALSE;
    // The pieces of one file are named after it, less its extension.
    if (!bDialog) request.strOutputName = RemoveExtension(names[0]);
    return TRUE;
  };
  if (bDialog) {
    cmd.optionDialog = [&] {
      // The dialog gets the current folder, the first selected name and the count of names, and
      // writes its choices into request.
      return RunDivideDialog(s, m_folder.CurrentFolder(), cmd.names[0], static_cast<int>(cmd.names.GetSize()), request);
    };
    // With the dialog, the destination is whatever folder the dialog left in request.
    cmd.destination = [&] { return request.strOutputFolder; };
  } else {
    cmd.destination = [&] {
      // The configured path gets a backslash appended, because historyFolders appends file names
      // straight onto strOutputFolder.
      request.strOutputFolder = nDestination == CCompressCommands::kCompressToDesktop ? theApp.GetDesktopFolder()
                                : nDestination == CCompressCommands::kCompressToHere  ? m_folder.CurrentFolder()
                                                                   : AppendBackslash(s.m_strDefDividePath);
      return request.strOutputFolder;
    };
  }
  // The folders the pieces go to: with AutoFolder one per file, named as the
  // split names its pieces; each once.
  CStringArray folders;
  // This also fills folders, which openResults reads, so nothing opens unless this runs first.
  cmd.historyFolders = [&](CStringArray& history) {
    auto add = [&](const CString& strFolder) {
      // Linear check that keeps each folder once: with AutoFolder, "a.txt" and "a.doc" both give
      // Out\a\, which is listed once.
      for (int i = 0; i < folders.GetSize(); i++)
        if (folders[i] == strFolder) return;
      folders.Add(strFolder);
    };
    // With one file its folder comes from strOutputName, which the dialog may have changed; with
    // several files each file's own name less its extension is used.
    if (!request.options.bAutoFolder)
      add(request.strOutputFolder);
    else if (cmd.names.GetSize() == 1)
      add(request.strOutputFolder + request.strOutputName + "\\");
    else
      for (int i = 0; i < cmd.names.GetSize(); i++)
        add(request.strOutputFolder + RemoveExtension(cmd.names[i]) + "\\");
    history.Append(folders);
  };
  cmd.openResults = [&](const CStringArray&) {
    // With m_bDivideAfterOpen off nothing opens; otherwise each distinct folder opens in Explorer,
    // owned by the main window.
    if (!s.m_bDivideAfterOpen) return;
    for (int i = 0; i < folders.GetSize(); i++)
      ::ShellExecute(m_owner.GetSafeHwnd(), "open", "EXPLORER.EXE", folders[i], NULL, SW_SHOW);
  };
  m_jobs.RunJobCommand(cmd);
}

void CDivideCrcCommands::ListCrcOfSelection(CrcKind nKind, BOOL bPane) {
  JobCommand cmd(kJobFamilyCrcList);
  cmd.nJobCode = kJobCrcList;
  // Same selection rule as splitting; the CRC kind travels in cmd.crcList.
  cmd.select = [&](CStringArray& names) {
    return bPane ? m_selection.TakePaneSelection(names, 1) : m_selection.TakeFileListSelection(names);
  };
  cmd.crcList.nKind = nKind;
  m_jobs.RunJobCommand(cmd);
}

void CDivideCrcCommands::ListCrcOfFolder(CrcKind nKind) {
  JobCommand cmd(kJobFamilyCrcList);
  cmd.nJobCode = kJobCrcList;
  // A folder without files of its own starts nothing and says nothing.
  cmd.select = [&](CStringArray& names) {
    // select returns TRUE even when names stays empty, which is the case the comment above covers.
    m_folder.CollectFolderFiles(m_folder.CurrentFolder(), names);
    return TRUE;
  };
  cmd.crcList.nKind = nKind;
  m_jobs.RunJobCommand(cmd);
}

void CDivideCrcCommands::OnCrcCheck() {
  JobCommand cmd(kJobFamilyCrcVerify);
  cmd.nJobCode = kJobCrcCheck;
  cmd.select = [&](CStringArray& names) {
    // Only the selection's CRC list files are taken; select returns TRUE even when there are none.
    for (int i = 0; i < m_selection.SelectedSets().crcListCount; i++) names.Add(m_selection.SelectedSets().crcLists[i]);
    return TRUE;
  };
  m_jobs.RunJobCommand(cmd);
}
