// The compress commands: the selected files, the whole current folder, or the
// two panes' selection, each into the options dialog's destination, the
// desktop, here or the configured folder. A command gathers the names, decides
// the destination and the archive's name, refuses an output that would replace
// one of its own sources, and runs the writer as one job through the frame.
#include <shellapi.h>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "CompressFormats.h"
#include "Files.h"
#include "JobCodes.h"
#include "commands/JobCommandFrame.h"
#include "commands/CompressCommands.h"
#include "OverwriteQuestion.h"
#include "PathNames.h"
#include "settings/SettingsRunners.h"
#include "resource.h"

namespace {

const UINT kOutputIsSource = IDS_FILER_OUTPUT_IS_SOURCE;
const UINT kSelectItems = IDS_FILER_SELECT_FILES_OR_FOLDERS;

// The writer's job code for a folder-order type (the folder and two-pane
// dialogs offer no GZ, BZ2 or text encodings); 0 runs nothing.
JobCode JobCodeOfFolderType(short nType) { return WriterJob(FormatOfFolderType(nType)); }

JobCode JobCodeOfFileType(short nType) {
  return nType >= 1 && nType <= FILE_FORMAT_COUNT ? WriterJob(static_cast<CompressFormat>(nType)) : kJobNone;
}

CString ArchiveNameFor(const CString& strSource, short nJobCode, const CString& strExt) {
  if (KeepsWholeName(nJobCode)) return strSource + strExt;
  return RemoveExtension(strSource) + strExt;
}

// The folder a command without a dialog writes to.
CString FixedDestination(int nDestination, const CString& strHere, const CString& strConfigured) {
  switch (nDestination) {
    case CCompressCommands::kCompressToDesktop: return theApp.GetDesktopFolder();
    case CCompressCommands::kCompressToHere: return strHere;
    default: return AppendBackslash(strConfigured);
  }
}

void OpenFolder(CWnd& wnd, const CString& strFolder) {
  ::ShellExecute(wnd.GetSafeHwnd(), "open", "EXPLORER.EXE", strFolder, NULL, SW_SHOW);
}

}  // namespace

BEGIN_MESSAGE_MAP(CCompressCommands, CCommandGroup)
ON_COMMAND(ID_COMPRESS_FILES_DIALOG, OnFileCompressSettings)
ON_COMMAND(ID_COMPRESS_FILES_DESKTOP, OnFileCompressDesktop)
ON_COMMAND(ID_COMPRESS_FILES_HERE, OnFileCompressHere)
ON_COMMAND(ID_COMPRESS_FILES_CONFIGURED, OnFileCompressDefault)
ON_COMMAND(ID_COMPRESS_FOLDER_DIALOG, OnFolderCompressSettings)
ON_COMMAND(ID_COMPRESS_FOLDER_DESKTOP, OnFolderCompressDesktop)
ON_COMMAND(ID_COMPRESS_FOLDER_HERE, OnFolderCompressHere)
ON_COMMAND(ID_COMPRESS_FOLDER_CONFIGURED, OnFolderCompressDefault)
ON_COMMAND(ID_COMPRESS_PANE_DIALOG, OnItemCompressSettings)
ON_COMMAND(ID_COMPRESS_PANE_DESKTOP, OnItemCompressDesktop)
ON_COMMAND(ID_COMPRESS_PANE_HERE, OnItemCompressHere)
ON_COMMAND(ID_COMPRESS_PANE_CONFIGURED, OnItemCompressDefault)
END_MESSAGE_MAP()

void CCompressCommands::OnFileCompressSettings() { CompressFiles(kCompressToDialog); }
void CCompressCommands::OnFileCompressDesktop() { CompressFiles(kCompressToDesktop); }
void CCompressCommands::OnFileCompressHere() { CompressFiles(kCompressToHere); }
void CCompressCommands::OnFileCompressDefault() { CompressFiles(kCompressToConfigured); }
void CCompressCommands::OnFolderCompressSettings() { CompressFolder(kCompressToDialog); }
void CCompressCommands::OnFolderCompressDesktop() { CompressFolder(kCompressToDesktop); }
void CCompressCommands::OnFolderCompressHere() { CompressFolder(kCompressToHere); }
void CCompressCommands::OnFolderCompressDefault() { CompressFolder(kCompressToConfigured); }
void CCompressCommands::OnItemCompressSettings() { CompressPaneItems(kCompressToDialog); }
void CCompressCommands::OnItemCompressDesktop() { CompressPaneItems(kCompressToDesktop); }
void CCompressCommands::OnItemCompressHere() { CompressPaneItems(kCompressToHere); }
void CCompressCommands::OnItemCompressDefault() { CompressPaneItems(kCompressToConfigured); }

CString CCompressCommands::CompressExtension(short nJobCode) const {
  // The file order of the formats is the order of the writers' job codes.
  return CCompressFormats(*m_pSettings, FILE_FORMAT_COUNT).Extension(nJobCode);
}

BOOL CCompressCommands::CompressOutputsAreNotSources(const JobOutput& output, const CStringArray& names,
                                                     short nJobCode, BOOL bEachFile) {
  const CString strExt = CompressExtension(nJobCode);
  const int nCount = static_cast<int>(names.GetSize());
  BOOL bDistinct = TRUE;
  if (bEachFile && nCount > 1) {
    for (int i = 0; i < nCount && bDistinct; i++)
      bDistinct = IsOutputNotSource(output.strFolder, ArchiveNameFor(names[i], nJobCode, strExt),
                                    m_folder.CurrentFolder(), names.GetData(), nCount);
  } else {
    bDistinct = IsOutputNotSource(output.strFolder, output.strName, m_folder.CurrentFolder(), names.GetData(), nCount);
  }
  if (!bDistinct) AfxMessageBox(kOutputIsSource, MB_OK);
  return bDistinct;
}

void CCompressCommands::CompressFiles(int nDestination) {
  CAppSettings& s = *m_pSettings;
  JobCommand cmd(kJobFamilyFileCompress);
  cmd.nCompressSource = kCompressFromFiles;
  cmd.select = [&](CStringArray& names) {
    return m_selection.TakeFileListSelection(names);
  };
  if (nDestination == kCompressToDialog)
    cmd.optionDialog = [&] {
      return RunCompressDialog(s, m_folder.CurrentFolder(), cmd.names[0], static_cast<int>(cmd.names.GetSize()),
                                 cmd.output);
    };
  cmd.destination = [&] {
    if (nDestination != kCompressToDialog) {
      cmd.output.strFolder = FixedDestination(nDestination, m_folder.CurrentFolder(), s.m_strDefCompressPath);
      const short nCode = JobCodeOfFileType(s.m_nCompressType);
      cmd.output.strName = ArchiveNameFor(cmd.names[0], nCode, CompressExtension(nCode));
    }
    cmd.nJobCode = JobCodeOfFileType(s.m_nCompressType);
    return cmd.output.strFolder;
  };
  cmd.checkOutputName = [&] {
    return CompressOutputsAreNotSources(cmd.output, cmd.names, cmd.nJobCode, s.m_bCompressEachMode == 1);
  };
  cmd.openResults = [&](const CStringArray&) {
    if (s.m_bCompressAfterOpen) OpenFolder(m_owner, cmd.output.strFolder);
  };
  m_jobs.RunJobCommand(cmd);
}

void CCompressCommands::CompressFolder(int nDestination) {
  CAppSettings& s = *m_pSettings;
  CStringArray subfolders;
  CString strFolderName;
  JobCommand cmd(kJobFamilyFolderCompress);
  cmd.nCompressSource = kCompressFromFolder;
  // The whole tree: the subfolders' trees first, then the folder's own files.
  cmd.select = [&](CStringArray& names) {
    CStringArray files;
    m_selection.ListedSubfolders(subfolders);
    for (INT_PTR i = 0; i < subfolders.GetSize(); i++)
      m_folder.CollectTreeEntries(m_folder.CurrentFolder() + subfolders[i] + "\\", names);
    m_folder.CollectFolderFiles(m_folder.CurrentFolder(), files);
    names.Append(files);
    // The archive is named after the folder; a drive's root goes by the
    // folder list's name for it.
    CString strParent;
    SplitPath(m_folder.CurrentFolder(), strParent, strFolderName, 2);
    if (strFolderName.IsEmpty()) strFolderName = m_selection.FolderListSelection();
    // A folder with nothing in it gives no names, and no job.
    return TRUE;
  };
  // The destination, the name and the guard of an output inside the tree it is
  // made from come before the device check, where the options dialog decides them.
  cmd.optionDialog = [&]() -> INT_PTR {
    if (nDestination == kCompressToDialog) {
      const INT_PTR nResult =
          RunFolderCompressDialog(s, m_folder.CurrentFolder(), strFolderName, static_cast<int>(cmd.names.GetSize()),
                                    cmd.output);
      if (nResult != IDOK) return nResult;
    } else {
      cmd.output.strFolder =
          nDestination == kCompressToHere
              ? FolderCompressSameFolder(m_folder.CurrentFolder())
              : FixedDestination(nDestination, m_folder.CurrentFolder(), s.m_strDefFolderCompressPath);
      const CString strExt = CompressExtension(JobCodeOfFolderType(s.m_nFolderCompressType));
      cmd.output.strName = strExt.IsEmpty() ? CString() : strFolderName + strExt;
    }
    cmd.nJobCode = JobCodeOfFolderType(s.m_nFolderCompressType);
    return FolderOutputIsOutsideTree(cmd.output, subfolders, cmd.nJobCode) ? IDOK : IDCANCEL;
  };
  cmd.openResults = [&](const CStringArray&) {
    // "Here" leaves the view where the archive is.
    if (nDestination == kCompressToHere) {
      const CString strParent = FolderCompressSameFolder(m_folder.CurrentFolder());
      m_folder.SetCurrentFolder(strParent);
      m_folder.RefreshFiler();
      m_folder.ShowFolderDate("");
      m_folder.TrackFolder(strParent);
    }
    if (s.m_bFolderCompressAfterOpen) OpenFolder(m_owner, cmd.output.strFolder);
  };
  m_jobs.RunJobCommand(cmd);
}

BOOL CCompressCommands::FolderOutputIsOutsideTree(const JobOutput& output, const CStringArray& subfolders,
                                                  short nJobCode) {
  const CAppSettings& s = *m_pSettings;
  const CString strExt = CompressExtension(nJobCode);
  BOOL bDistinct = TRUE;
  if (s.m_bFolderCompressEachMode) {
    // An archive per subfolder needs subfolders; without any nothing is made.
    if (subfolders.GetSize() == 0) return FALSE;
    for (int i = 0; i < subfolders.GetSize() && bDistinct; i++)
      bDistinct =
          IsDistinctOutput(output.strFolder + subfolders[i] + strExt, m_folder.CurrentFolder() + subfolders[i] + "\\");
  } else {
    bDistinct = IsDistinctOutput(output.strFolder + output.strName, m_folder.CurrentFolder());
  }
  if (!bDistinct) AfxMessageBox(kOutputIsSource, MB_OK);
  return bDistinct;
}

void CCompressCommands::CompressPaneItems(int nDestination) {
  CAppSettings& s = *m_pSettings;
  CString strFirst;
  int nFiles = 0, nFolders = 0;
  JobCommand cmd(kJobFamilyPaneCompress);
  cmd.nCompressSource = kCompressFromPanes;
  // Every selected folder is taken as its whole tree.
  cmd.select = [&](CStringArray& names) {
    if (m_selection.GetPaneSelCount(FALSE) == 0) {
      AfxMessageBox(kSelectItems, MB_OK);
      return FALSE;
    }
    CStringArray picked;
    if (!m_selection.TakePaneSelection(picked, 0)) return FALSE;
    strFirst = picked[0];
    for (int i = 0; i < picked.GetSize(); i++) {
      if (IsFolder(m_folder.CurrentFolder() + picked[i])) {
        nFolders++;
        m_folder.CollectTreeEntries(m_folder.CurrentFolder() + picked[i] + "\\", names);
      } else {
        nFiles++;
        names.Add(picked[i]);
      }
    }
    return TRUE;
  };
  if (nDestination == kCompressToDialog)
    cmd.optionDialog = [&] {
      return RunItemCompressDialog(s, m_folder.CurrentFolder(), RemoveExtension(strFirst),
                                     static_cast<int>(cmd.names.GetSize()), nFiles, nFolders, cmd.output);
    };
  cmd.destination = [&] {
    if (nDestination != kCompressToDialog) {
      cmd.output.strFolder = FixedDestination(nDestination, m_folder.CurrentFolder(), s.m_strDefItemCompressPath);
      const CString strExt = CompressExtension(JobCodeOfFolderType(s.m_nItemCompressType));
      cmd.output.strName = strExt.IsEmpty() ? CString() : RemoveExtension(strFirst) + strExt;
    }
    cmd.nJobCode = JobCodeOfFolderType(s.m_nItemCompressType);
    return cmd.output.strFolder;
  };
  cmd.checkOutputName = [&] { return CompressOutputsAreNotSources(cmd.output, cmd.names, cmd.nJobCode, FALSE); };
  cmd.openResults = [&](const CStringArray&) {
    if (s.m_bItemCompressAfterOpen) OpenFolder(m_owner, cmd.output.strFolder);
  };
  m_jobs.RunJobCommand(cmd);
}
