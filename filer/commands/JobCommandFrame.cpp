// The job-command frame: the steps of a command that runs jobs, walked in its
// family's order, and undone on every way out.
#include "commands/JobCommandFrame.h"

#include "BrineFarrowApp.h"
#include "ErrorLogDlg.h"
#include "Files.h"
#include "window/MainFilerDlg.h"
#include "UiText.h"
#include "resource.h"

// NULL outside tests. When set, it is asked before each step with the step and whether this is an
// undo; a FALSE answer ends the command at the steps that check it.
JobStepProbe g_pfnJobStepProbe = NULL;

// The request takes the settings, the current folder and whether the code is a selected-entry job,
// then the work folder and a pointer to this window's credential cache.
ExtractRequest CMainFilerDlg::ExtractRequestFor(JobCode nJobCode) {
  ExtractRequest request = ExtractRequestOf(*m_pSettings, m_strCurFolder, IsSelectedEntryJob(nJobCode));
  request.strWorkFolder = theApp.m_szWorkFolder;
  request.passwords.pCache = &m_credentials;
  return request;
}

namespace {

const UINT kFolderFailed = IDS_FILER_FOLDER_NOT_MADE;

// The orders. Extract commands take their selection where the selected
// archives or entries are first needed.
const JobStep kExtractAll[] = {
    kStepFolderGuard, kStepOutputDevice, kStepCreateFolder, kStepResetErrorLog, kStepSelection, kStepTray,
    kStepDisableWindow, kStepClearFlags, kStepSuspendWatchers, kStepEachJob, kStepFormatCode, kStepStartJob,
    kStepPump, kStepOutputHistory, kStepEachJobEnd, kStepClearFlags, kStepEnableWindow, kStepOpenResults,
    kStepShowErrorLog, kStepRestoreTray, kStepResumeWatchers, kStepEnd};
// With the option dialog, the output device and folder steps come after it, so they check and make
// the folder the user chose; without it they run first, before the selection.
const JobStep kExtractAllDialog[] = {
    kStepFolderGuard, kStepResetErrorLog, kStepSelection, kStepTray, kStepOptionDialog, kStepOutputDevice,
    kStepCreateFolder, kStepDisableWindow, kStepClearFlags, kStepSuspendWatchers, kStepEachJob, kStepFormatCode,
    kStepStartJob, kStepPump, kStepOutputHistory, kStepEachJobEnd, kStepClearFlags, kStepEnableWindow,
    kStepOpenResults, kStepShowErrorLog, kStepResumeWatchers, kStepRestoreTray, kStepEnd};
// One job for all selected entries, so no per-job loop: the format-code and start steps run once
// with job index 0.
const JobStep kExtractSelected[] = {
    kStepFolderGuard, kStepOutputDevice, kStepResetErrorLog, kStepCreateFolder, kStepSelection, kStepTray,
    kStepDisableWindow, kStepFormatCode, kStepClearFlags, kStepSuspendWatchers, kStepStartJob, kStepPump,
    kStepResumeWatchers, kStepClearFlags, kStepEnableWindow, kStepOutputHistory, kStepShowErrorLog, kStepRestoreTray,
    kStepEnd};
const JobStep kExtractSelectedDialog[] = {
    kStepFolderGuard, kStepResetErrorLog, kStepSelection, kStepTray, kStepOptionDialog, kStepDisableWindow,
    kStepOutputDevice, kStepCreateFolder, kStepFormatCode, kStepClearFlags, kStepSuspendWatchers, kStepStartJob,
    kStepPump, kStepResumeWatchers, kStepOutputHistory, kStepShowErrorLog, kStepEnableWindow, kStepRestoreTray,
    kStepEnd};
// No create-folder, history or error-log steps: the entries go to the work folder.
const JobStep kOpenEntry[] = {
    kStepFolderGuard, kStepOutputDevice, kStepSelection, kStepTray, kStepDisableWindow, kStepFormatCode,
    kStepSuspendWatchers, kStepStartJob, kStepPump, kStepResumeWatchers, kStepEnableWindow, kStepRestoreTray, kStepEnd};
// History is recorded before the job starts, so without a historyFolders callback it records the
// destination, not a result.
const JobStep kFileCompress[] = {
    kStepFolderGuard, kStepSelection, kStepTray, kStepOptionDialog, kStepOutputDevice, kStepOutputNameCheck,
    kStepCreateFolder, kStepOutputHistory, kStepDisableWindow, kStepClearFlags, kStepSuspendWatchers, kStepStartJob,
    kStepPump, kStepResumeWatchers, kStepRestoreTray, kStepEnableWindow, kStepOpenResults, kStepEnd};
const JobStep kFolderCompress[] = {
    kStepFolderGuard, kStepTray, kStepSelection, kStepOptionDialog, kStepOutputDevice, kStepCreateFolder,
    kStepOutputHistory, kStepDisableWindow, kStepClearFlags, kStepSuspendWatchers, kStepStartJob, kStepPump,
    kStepResumeWatchers, kStepEnableWindow, kStepOpenResults, kStepRestoreTray, kStepEnd};
const JobStep kPaneCompress[] = {
    kStepFolderGuard, kStepTray, kStepSelection, kStepOptionDialog, kStepOutputDevice, kStepOutputNameCheck,
    kStepCreateFolder, kStepOutputHistory, kStepDisableWindow, kStepClearFlags, kStepSuspendWatchers, kStepStartJob,
    kStepPump, kStepResumeWatchers, kStepEnableWindow, kStepOpenResults, kStepRestoreTray, kStepEnd};
const JobStep kDivideDialog[] = {
    kStepFolderGuard, kStepSelection, kStepTray, kStepOptionDialog, kStepDisableWindow, kStepOutputDevice,
    kStepCreateFolder, kStepOutputHistory, kStepSuspendWatchers, kStepStartJob, kStepPump, kStepOpenResults,
    kStepResumeWatchers, kStepEnableWindow, kStepRestoreTray, kStepEnd};
// No format-code step: the start step takes cmd.nJobCode as it is.
const JobStep kDivide[] = {
    kStepFolderGuard, kStepOutputDevice, kStepCreateFolder, kStepSelection, kStepTray, kStepDisableWindow,
    kStepOutputHistory, kStepSuspendWatchers, kStepStartJob, kStepPump, kStepOpenResults, kStepResumeWatchers,
    kStepEnableWindow, kStepRestoreTray, kStepEnd};
const JobStep kCrcList[] = {
    kStepFolderGuard, kStepSelection, kStepTray, kStepDisableWindow, kStepSuspendWatchers, kStepStartJob, kStepPump,
    kStepResumeWatchers, kStepEnableWindow, kStepRestoreTray, kStepEnd};
const JobStep kCrcVerify[] = {
    kStepFolderGuard, kStepSelection, kStepTray, kStepDisableWindow, kStepSuspendWatchers, kStepStartJob, kStepPump,
    kStepEnableWindow, kStepRestoreTray, kStepResumeWatchers, kStepEnd};

// Scans up to kStepEnd, which every order ends with.
BOOL HasStep(const JobFamily& family, JobStep nStep) {
  for (const JobStep* p = family.pSteps; *p != kStepEnd; ++p)
    if (*p == nStep) return TRUE;
  return FALSE;
}

BOOL Probe(int nStep, BOOL bUndo = FALSE) { return g_pfnJobStepProbe == NULL || g_pfnJobStepProbe(nStep, bUndo); }

}  // namespace

// One run of a command through its family's steps. The destructor is the undo
// every way out passes.
class CJobFrameRun {
public:
  // Holds the command by reference; the run writes names, results and nJobsRun back into it.
  CJobFrameRun(CMainFilerDlg& dlg, JobCommand& cmd) : m_dlg(dlg), m_cmd(cmd), m_s(*dlg.m_pSettings) {}
  ~CJobFrameRun() { Undo(); }

  // Returns 0 when the order reached kStepEnd, -1 when a step ended the command; either way the
  // destructor undoes what is still open.
  int Run() {
    const JobStep* pSteps = m_cmd.pFamily->pSteps;
    for (int i = 0; pSteps[i] != kStepEnd; ++i) {
      if (pSteps[i] != kStepEachJob) {
        if (!Take(pSteps[i], 0)) return -1;
        continue;
      }
      // A kStepEachJob block runs the steps up to its kStepEachJobEnd once per name. In
      // kExtractAll that is indices 10 to 13 per archive; i is then set to 14, so the walk resumes
      // at 15. Without an end marker i becomes nEnd - 1 and the walk stops at kStepEnd.
      int nEnd = i + 1;
      while (pSteps[nEnd] != kStepEachJobEnd && pSteps[nEnd] != kStepEnd) ++nEnd;
      for (int nJob = 0; nJob < m_cmd.names.GetSize(); ++nJob) {
        // A cancel stops the remaining jobs but not the steps after the block; families that clear
        // CancelAll before the loop keep an earlier cancel from stopping this run.
        if (m_dlg.m_job.m_context.CancelAll) break;
        // Reset per job so one skipped archive does not skip the next.
        m_bSkipJob = FALSE;
        for (int k = i + 1; k < nEnd; ++k)
          if (!Take(pSteps[k], nJob)) return -1;
      }
      i = pSteps[nEnd] == kStepEnd ? nEnd - 1 : nEnd;
    }
    return 0;
  }

private:
  BOOL Flag(BYTE nFlag) const { return (m_cmd.pFamily->nFlags & nFlag) != 0; }

  // OverwriteAll and SkipAll answers never outlive a run; CancelAll is cleared only in families
  // flagged kFamilyClearsCancelAll.
  void ClearFlags() {
    m_dlg.m_job.m_context.OverwriteAll = 0;
    m_dlg.m_job.m_context.SkipAll = 0;
    if (Flag(kFamilyClearsCancelAll)) m_dlg.m_job.m_context.CancelAll = 0;
  }

  CString Destination() {
    // Worked out once, so in dialog orders the first call must come after the option dialog has
    // written cmd.output. A destination callback takes precedence over cmd.output.strFolder.
    if (!m_bDestinationKnown) {
      m_strDestination = m_cmd.destination ? m_cmd.destination() : m_cmd.output.strFolder;
      m_bDestinationKnown = TRUE;
    }
    return m_strDestination;
  }

  void AddOutputHistory(const CString& strFolder) {
    // A job that gave no result name leaves no history entry.
    if (strFolder.IsEmpty()) return;
    m_dlg.m_panes.m_history.AddOutputFolder(strFolder);
    m_dlg.m_panes.AddOutputHistoryMenu(strFolder);
  }

  // A watcher without a running thread is not paused and so not resumed; one
  // Resume per Suspend keeps a pause that someone else holds.
  void Suspend(CFolderWatcher& watcher) {
    // Two slots: the main watcher and, with kFamilyBothWatchers, the right pane's.
    if (watcher.Suspend() != static_cast<DWORD>(-1)) m_pSuspended[m_nSuspended++] = &watcher;
  }

  // Resumes in reverse order and counts down to zero, so the undo after a resume step resumes
  // nothing twice.
  void ResumeAll() {
    while (m_nSuspended > 0) m_pSuspended[--m_nSuspended]->Resume();
  }

  // A split's or a CRC list's sources: the command's names in the current folder.
  void TakeSources(JobSources& sources) const {
    sources.strFolder = m_dlg.m_strCurFolder;
    sources.names.Copy(m_cmd.names);
  }

  // FALSE ends the command.
  BOOL Take(JobStep nStep, int nJob) {
    switch (nStep) {
      case kStepFolderGuard:
        // Passes only when the current folder checks out; on failure a zoom-first family first
        // leaves the zoomed view.
        if (Probe(nStep) && m_dlg.m_panes.CheckCurrentFolder() == 0) return TRUE;
        if (Flag(kFamilyZoomFirst)) m_dlg.LeaveZoomedView();
        return FALSE;
      case kStepSelection:
        if (!Probe(nStep)) return FALSE;
        // A select callback may refuse; an empty selection also ends the command.
        if (m_cmd.select && !m_cmd.select(m_cmd.names)) return FALSE;
        return m_cmd.names.GetSize() > 0;
      case kStepTray:
        Probe(nStep);
        // m_bTray records that this run moved the window, so only then is it brought back.
        if (m_s.m_bTaskTray) {
          m_dlg.m_tray.GoToTray();
          m_bTray = TRUE;
        }
        return TRUE;
      case kStepOptionDialog:
        if (!m_cmd.optionDialog) return TRUE;
        // Anything but IDOK, such as a cancel, ends the command.
        return Probe(nStep) && m_cmd.optionDialog() == IDOK;
      case kStepOutputDevice:
        return Probe(nStep) && CMainFilerDlg::CheckOutputDevice(Destination());
      case kStepCreateFolder:
        return Probe(nStep) && m_dlg.CreateOutputFolder(Destination());
      case kStepResetErrorLog:
        Probe(nStep);
        m_dlg.m_job.m_context.log.Clear();
        return TRUE;
      case kStepDisableWindow:
        Probe(nStep);
        m_dlg.EnableMainWindow(FALSE);
        m_bDisabled = TRUE;
        return TRUE;
      case kStepClearFlags:
        Probe(nStep);
        ClearFlags();
        return TRUE;
      case kStepSuspendWatchers:
        Probe(nStep);
        Suspend(m_dlg.m_panes.m_watcherMain);
        if (Flag(kFamilyBothWatchers) && m_dlg.m_panes.RightPaneWatcher() != NULL) Suspend(*m_dlg.m_panes.RightPaneWatcher());
        return TRUE;
      case kStepFormatCode: {
        const BOOL bGo = Probe(nStep);
        // A refused probe yields kJobNone; otherwise the callback decides per job index, else the
        // fixed code. Code 0 marks the job skipped, and the last result is cleared so history
        // cannot record the previous job's folder.
        m_nCode = !bGo ? kJobNone : m_cmd.jobCode ? m_cmd.jobCode(nJob) : m_cmd.nJobCode;
        m_bSkipJob = m_nCode == 0;
        m_strLastResult.Empty();
        return TRUE;
      }
      case kStepOutputNameCheck:
        if (!m_cmd.checkOutputName) return TRUE;
        return Probe(nStep) && m_cmd.checkOutputName();
      case kStepStartJob: {
        // Set even for a skipped job, so a later history step records the result rather than the
        // destination.
        m_bPassedStart = TRUE;
        if (m_bSkipJob) return TRUE;
        Probe(nStep);
        // Orders without a format-code step start with the command's fixed code.
        if (!HasStep(*m_cmd.pFamily, kStepFormatCode)) m_nCode = m_cmd.nJobCode;
        const BOOL bLoop = HasStep(*m_cmd.pFamily, kStepEachJob);
        // The result is this job's alone: a job that writes nothing must not
        // hand on the folder of the one before.
        m_dlg.m_job.m_strResultName.Empty();
        if (IsExtractJob(m_nCode)) {
          ExtractRequest request = m_dlg.ExtractRequestFor(m_nCode);
          request.sources.names.Copy(m_cmd.names);
          // Inside a loop the job's own index, otherwise the command's.
          request.sources.nIndex = bLoop ? nJob : m_cmd.nIndex;
          request.strArchivePath = m_cmd.strArchivePath;
          request.strOutputFolder = m_cmd.output.strFolder;
          m_dlg.m_job.StartExtract(m_nCode, request, m_cmd.nOpenWithChoice);
        } else if (IsCompressJob(m_nCode)) {
          CompressRequest request = CompressRequestOf(m_s, m_dlg.m_strCurFolder, m_cmd.nCompressSource, m_nCode);
          request.strOutputFolder = m_cmd.output.strFolder;
          request.strOutputName = m_cmd.output.strName;
          request.sources.names.Copy(m_cmd.names);
          m_dlg.m_job.StartCompress(m_nCode, std::move(request));
        } else if (m_nCode == kJobDivide) {
          DivideRequest request = m_cmd.divide;
          TakeSources(request.sources);
          m_dlg.m_job.StartDivide(request);
        } else if (IsCrcListJob(m_nCode)) {
          CrcListRequest request = m_cmd.crcList;
          TakeSources(request.sources);
          m_dlg.m_job.StartCrcList(m_nCode, request);
        } else {
          // Nothing started, so the pump step does not wait.
          return TRUE;  // a code no job has
        }
        m_bJobStarted = TRUE;
        m_cmd.nJobsRun++;
        return TRUE;
      }
      case kStepPump:
        // Waits only for a job this run started; only non-empty result names go into cmd.results
        // for openResults.
        if (!m_bJobStarted) return TRUE;
        Probe(nStep);
        m_dlg.WaitForJob();
        m_bJobStarted = FALSE;
        m_strLastResult = m_bSkipJob ? CString() : m_dlg.m_job.GetResultName();
        if (!m_strLastResult.IsEmpty()) m_cmd.results.Add(m_strLastResult);
        return TRUE;
      case kStepOutputHistory: {
        // An archive left out has nothing to record.
        if (m_bSkipJob) return TRUE;
        Probe(nStep);
        // Source order: the historyFolders callback, else this job's result once the start step
        // has passed, else the destination. Example: an extract-all job records each archive's
        // result folder; a compress, whose history step precedes its start, records the
        // destination.
        CStringArray folders;
        if (m_cmd.historyFolders)
          m_cmd.historyFolders(folders);
        else if (m_bPassedStart)
          folders.Add(m_strLastResult);
        else
          folders.Add(Destination());
        for (int i = 0; i < folders.GetSize(); ++i) AddOutputHistory(folders[i]);
        return TRUE;
      }
      case kStepEnableWindow:
        Probe(nStep);
        m_dlg.EnableMainWindow(TRUE);
        m_bDisabled = FALSE;
        // Families with a clear-flags step clear the flags again as the window comes back.
        if (HasStep(*m_cmd.pFamily, kStepClearFlags)) ClearFlags();
        return TRUE;
      case kStepOpenResults:
        Probe(nStep);
        if (m_cmd.openResults) m_cmd.openResults(m_cmd.results);
        return TRUE;
      case kStepShowErrorLog:
        Probe(nStep);
        if (!m_dlg.m_job.m_context.log.IsEmpty()) {
          // Owned by the main window only while it has a window handle; the log is emptied whether
          // or not it was shown.
          CErrorLogDlg dlg(m_dlg.GetSafeHwnd() != NULL ? &m_dlg : NULL);
          dlg.m_strText = m_dlg.m_job.m_context.log.GetText();
          dlg.DoModal();
        }
        m_dlg.m_job.m_context.log.Clear();
        return TRUE;
      case kStepRestoreTray:
        Probe(nStep);
        // Back from wherever this command sent it, even if the setting changed meanwhile.
        if (m_bTray) m_dlg.m_tray.RestoreFromTray();
        m_bTray = FALSE;
        return TRUE;
      case kStepResumeWatchers:
        Probe(nStep);
        ResumeAll();
        return TRUE;
      default:
        return TRUE;
    }
  }

  // Runs from the destructor. After a full run the steps have already reset these flags, so it
  // acts only on what an early exit left: it waits for a started job, then enables the window,
  // restores the tray and resumes watchers, each probed as an undo.
  void Undo() {
    if (m_bJobStarted) m_dlg.WaitForJob();
    if (m_bDisabled) {
      Probe(kStepEnableWindow, TRUE);
      m_dlg.EnableMainWindow(TRUE);
      m_bDisabled = FALSE;
    }
    if (m_bTray) {
      Probe(kStepRestoreTray, TRUE);
      m_dlg.m_tray.RestoreFromTray();
      m_bTray = FALSE;
    }
    if (m_nSuspended > 0) {
      Probe(kStepResumeWatchers, TRUE);
      ResumeAll();
    }
  }

  CMainFilerDlg& m_dlg;
  JobCommand& m_cmd;
  CAppSettings& m_s;
  CString m_strDestination;
  BOOL m_bDestinationKnown = FALSE;
  CString m_strLastResult;
  JobCode m_nCode = kJobNone;
  BOOL m_bSkipJob = FALSE;
  // Whether the start step has been reached in this run; decides what history records.
  BOOL m_bPassedStart = FALSE;
  // A job started but not yet waited for by the pump step.
  BOOL m_bJobStarted = FALSE;
  BOOL m_bTray = FALSE;
  BOOL m_bDisabled = FALSE;
  CFolderWatcher* m_pSuspended[2] = {};
  int m_nSuspended = 0;
};

// Each family: a name, its step order and its flags.
const JobFamily kJobFamilyExtractAll = {"whole-archive extract", kExtractAll,
                                        kFamilyClearsCancelAll | kFamilyBothWatchers};
const JobFamily kJobFamilyExtractAllDialog = {"whole-archive extract with options", kExtractAllDialog,
                                              kFamilyClearsCancelAll | kFamilyBothWatchers};
const JobFamily kJobFamilyExtractSelected = {"selected-entry extract", kExtractSelected, kFamilyZoomFirst};
const JobFamily kJobFamilyExtractSelectedDialog = {"selected-entry extract with options", kExtractSelectedDialog,
                                                 kFamilyZoomFirst};
const JobFamily kJobFamilyOpenEntry = {"open an entry", kOpenEntry, kFamilyZoomFirst};
const JobFamily kJobFamilyFileCompress = {"file compress", kFileCompress, kFamilyZoomFirst};
const JobFamily kJobFamilyFolderCompress = {"folder compress", kFolderCompress, kFamilyZoomFirst};
const JobFamily kJobFamilyPaneCompress = {"two-pane compress", kPaneCompress, kFamilyZoomFirst | kFamilyBothWatchers};
const JobFamily kJobFamilyDivideDialog = {"divide with options", kDivideDialog, kFamilyZoomFirst | kFamilyBothWatchers};
const JobFamily kJobFamilyDivide = {"divide", kDivide, kFamilyZoomFirst | kFamilyBothWatchers};
const JobFamily kJobFamilyCrcList = {"CRC list", kCrcList, kFamilyZoomFirst | kFamilyBothWatchers};
const JobFamily kJobFamilyCrcVerify = {"CRC verify", kCrcVerify, kFamilyBothWatchers};

// The run lives on the stack, so its undo runs as soon as Run returns, on success or on -1.
int CMainFilerDlg::RunJobCommand(JobCommand& command) {
  CJobFrameRun run(*this, command);
  return run.Run();
}

void CMainFilerDlg::LeaveZoomedView() {
  // Only a zoomed view is left; the zoom button's icon then follows the drive style setting.
  if (!m_bViewZoomed) return;
  ShowAllPanes();
  SetWindowBarIcon(IDC_WB_LISTSTYLE_ZOOM, m_pSettings->m_nDriveStyle == 1 ? 67 : 68);
}

BOOL CMainFilerDlg::CreateOutputFolder(const CString& strFolder) {
  // On failure the user is told and the command ends at the create-folder step.
  if (CreateFolderPath(strFolder)) return TRUE;
  AfxMessageBox(kFolderFailed, MB_OK);
  return FALSE;
}
