// The extract commands of the context menus: the selected archives extracted
// whole, one job each; the selected entries of the shown archive extracted into a
// folder; and the selected entries opened from the work folder. Each runs through
// the job-command frame in its family's order.
#include <shellapi.h>

#include "AppSettings.h"
#include "BrineFarrowApp.h"
#include "FileType.h"
#include "Files.h"
#include "JobCodes.h"
#include "PathNames.h"
#include "commands/JobCommandFrame.h"
#include "commands/ExtractCommands.h"
#include "settings/SettingsRunners.h"
#include "resource.h"

namespace {

// The kind the classifier reads an archive as, whose reader the job runs; 0 for
// what is no archive.
ArchiveKind ArchiveKindOf(const CString& strPath, int nHeadBytes) {
  // The classifier's file type is mapped to an archive kind; callers pass the head size as the
  // file-type size setting shifted left by 10, so a setting of 64 gives 65536 bytes.
  return ArchiveKindOfFileType(CFileType().IdentifyArchive(strPath, nHeadBytes));
}

// A run that wrote nothing has taken its folder away again: nothing to show.
void OpenFolderWindow(HWND hWnd, const CString& strFolder) {
  // A result that is a file or is missing opens no window; a folder opens in Explorer.
  if (!IsFolder(strFolder)) return;
  ::ShellExecute(hWnd, "open", "EXPLORER.EXE", strFolder, NULL, SW_SHOW);
}

}  // namespace

// Each menu id has one handler; the three registered-program items use consecutive ids from
// ID_CTX_ENTRY_OPENWITH_FIRST and pass choices 2 to 4.
BEGIN_MESSAGE_MAP(CExtractCommands, CCommandGroup)
ON_COMMAND(ID_CTX_EXTRACT_DIALOG, OnExtractSettings)
ON_COMMAND(ID_CTX_EXTRACT_DESKTOP, OnExtractDesktop)
ON_COMMAND(ID_CTX_EXTRACT_HERE, OnExtractHere)
ON_COMMAND(ID_CTX_EXTRACT_CONFIGURED, OnExtractDefault)
ON_COMMAND(ID_CTX_ENTRY_EXTRACT_DIALOG, OnUnitExtractSettings)
ON_COMMAND(ID_CTX_ENTRY_EXTRACT_DESKTOP, OnUnitExtractDesktop)
ON_COMMAND(ID_CTX_ENTRY_EXTRACT_HERE, OnUnitExtractHere)
ON_COMMAND(ID_CTX_ENTRY_EXTRACT_CONFIGURED, OnUnitExtractDefault)
ON_COMMAND(ID_CTX_ENTRY_OPEN, OnOpenEntryAssociated)
ON_COMMAND(ID_CTX_ENTRY_NOTEPAD, OnOpenEntryNotepad)
ON_COMMAND(ID_CTX_ENTRY_OPENWITH_FIRST, OnOpenEntryProgram1)
ON_COMMAND(ID_CTX_ENTRY_OPENWITH_FIRST + 1, OnOpenEntryProgram2)
ON_COMMAND(ID_CTX_ENTRY_OPENWITH_FIRST + 2, OnOpenEntryProgram3)
ON_COMMAND(ID_CTX_ENTRY_OPENCHOOSER, OnOpenEntryOpenWith)
END_MESSAGE_MAP()

void CExtractCommands::OnExtractSettings() { ExtractSelectedArchives(TRUE, CString()); }
void CExtractCommands::OnExtractDesktop() { ExtractSelectedArchives(FALSE, AppendBackslash(theApp.GetDesktopFolder())); }
// The current folder goes in as it is, while the desktop and default folders get a trailing
// backslash; the frame later checks and creates whichever folder this becomes.
void CExtractCommands::OnExtractHere() { ExtractSelectedArchives(FALSE, m_folder.CurrentFolder()); }
void CExtractCommands::OnExtractDefault() {
  ExtractSelectedArchives(FALSE, AppendBackslash(m_pSettings->m_strDefUnCompressPath));
}

void CExtractCommands::OnUnitExtractSettings() { ExtractSelectedEntries(TRUE, CString()); }
void CExtractCommands::OnUnitExtractDesktop() { ExtractSelectedEntries(FALSE, AppendBackslash(theApp.GetDesktopFolder())); }
void CExtractCommands::OnUnitExtractHere() { ExtractSelectedEntries(FALSE, m_folder.CurrentFolder()); }
void CExtractCommands::OnUnitExtractDefault() {
  ExtractSelectedEntries(FALSE, AppendBackslash(m_pSettings->m_strDefUnitUnCompressPath));
}

// The argument is the open-with choice handed to the job: 0 by association, 1 the text editor, 2
// to 4 the registered programs, 5 the Open With box.
void CExtractCommands::OnOpenEntryAssociated() { OpenSelectedEntries(0); }
void CExtractCommands::OnOpenEntryNotepad() { OpenSelectedEntries(1); }
void CExtractCommands::OnOpenEntryProgram1() { OpenSelectedEntries(2); }
void CExtractCommands::OnOpenEntryProgram2() { OpenSelectedEntries(3); }
void CExtractCommands::OnOpenEntryProgram3() { OpenSelectedEntries(4); }
void CExtractCommands::OnOpenEntryOpenWith() { OpenSelectedEntries(5); }

// Returns the frame's result, 0 when every step passed and -1 when one ended the command. The
// lambdas hold cmd and s by reference, which works because the frame calls them only inside
// RunJobCommand.
int CExtractCommands::ExtractSelectedArchives(BOOL bDialog, const CString& strFolder) {
  CAppSettings& s = *m_pSettings;
  JobCommand cmd(bDialog ? kJobFamilyExtractAllDialog : kJobFamilyExtractAll);
  cmd.select = [this](CStringArray& names) {
    // TRUE even with nothing selected: the frame's selection step then sees no names and ends the
    // command.
    for (int i = 0; i < m_selection.SelectedSets().archiveCount; ++i) names.Add(m_selection.SelectedSets().archives[i]);
    return TRUE;
  };
  if (bDialog)
    cmd.optionDialog = [&] {
      return RunUnCompressDialog(s, m_folder.CurrentFolder(), static_cast<int>(cmd.names.GetSize()), cmd.output);
    };
  else
    cmd.output.strFolder = strFolder;
  // Called once per archive with its index; a file the classifier reads as no archive gets
  // kJobNone, so no job starts for it and the others go on.
  cmd.jobCode = [&](int nJob) {
    const ArchiveKind kind = ArchiveKindOf(m_folder.CurrentFolder() + cmd.names[nJob], s.m_nFileTypeSize << 10);
    return kind ? ExtractAllJob(kind) : kJobNone;
  };
  cmd.openResults = [&](const CStringArray& results) {
    if (!s.m_bUnCompressAfterOpen) return;
    // Several archives into one folder open it once when the user asked so.
    if (cmd.names.GetSize() < 2 || !s.m_bMultiCommon) {
      for (int i = 0; i < results.GetSize(); ++i) OpenFolderWindow(m_owner.GetSafeHwnd(), results[i]);
    } else {
      OpenFolderWindow(m_owner.GetSafeHwnd(), cmd.output.strFolder);
    }
  };
  return m_jobs.RunJobCommand(cmd);
}

int CExtractCommands::ExtractSelectedEntries(BOOL bDialog, const CString& strFolder) {
  CAppSettings& s = *m_pSettings;
  JobCommand cmd(bDialog ? kJobFamilyExtractSelectedDialog : kJobFamilyExtractSelected);
  // The entries come from the shown archive; this family has no per-job loop, so one job extracts
  // them all.
  cmd.select = [this](CStringArray& names) { return m_selection.TakeArchiveEntrySelection(names); };
  if (bDialog)
    cmd.optionDialog = [&] {
      const INT_PTR nResult = RunUnitUnCompressDialog(s, m_folder.CurrentFolder(), static_cast<int>(cmd.names.GetSize()),
                                                        cmd.output, m_selection.ShownArchiveKeepsFolders());
      // A cancelled dialog clears the info text; the frame then ends the command at the
      // option-dialog step.
      if (nResult != IDOK) m_views.ClearInfoText();
      return nResult;
    };
  else
    cmd.output.strFolder = strFolder;
  // The job index is ignored: the archive is always the selected name in the current folder.
  cmd.jobCode = [&](int) {
    const ArchiveKind kind = ArchiveKindOf(m_folder.CurrentFolder() + m_selection.SelectedName(), s.m_nFileTypeSize << 10);
    return kind ? ExtractSelectedJob(kind) : kJobNone;
  };
  cmd.strArchivePath = m_selection.SelectedName();
  return m_jobs.RunJobCommand(cmd);
}

int CExtractCommands::OpenSelectedEntries(short nOpenWithChoice) {
  CAppSettings& s = *m_pSettings;
  JobCommand cmd(kJobFamilyOpenEntry);
  cmd.select = [this](CStringArray& names) { return m_selection.TakeArchiveEntrySelection(names); };
  // The entries go to the work folder; the output folder stays the user's.
  cmd.destination = [] { return CString(theApp.m_szWorkFolder); };
  // The open family has no create-folder or history step, so the work folder is only checked by
  // the output-device step.
  cmd.jobCode = [&](int) {
    const ArchiveKind kind = ArchiveKindOf(m_folder.CurrentFolder() + m_selection.SelectedName(), s.m_nFileTypeSize << 10);
    return kind ? OpenInsideJob(kind) : kJobNone;
  };
  cmd.strArchivePath = m_selection.SelectedName();
  cmd.nOpenWithChoice = nOpenWithChoice;
  return m_jobs.RunJobCommand(cmd);
}
