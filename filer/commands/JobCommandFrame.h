// The steps every command that runs a job on the main window's job object takes,
// written once. A command describes itself as a family (the order of its steps,
// which watchers it pauses, which job flags it clears) plus a few hooks for what
// only it knows (its names, its option dialog, its destination, its job code), and
// CMainFilerDlg::RunJobCommand walks the family's steps.
//
// Whatever way the command ends once it has sent the window to the tray,
// disabled it or paused a watcher, the frame undoes exactly that: the window is
// enabled again, brought back from the tray it went to (TaskTray) and every
// watcher it paused is resumed once.
//
// Using it (a compress command, say), inside a command group that was handed the
// window's job starter (`m_jobs`), folder and selection:
//
//   JobCommand cmd(kJobFamilyFileCompress);
//   cmd.nCompressSource = kCompressFromFiles;
//   cmd.select = [&](CStringArray& names) { return m_selection.TakeFileListSelection(names); };
//   cmd.optionDialog = [&] {  // the 設定→ command only
//     return RunCompressDialog(s, m_folder.CurrentFolder(), cmd.names[0], (int)cmd.names.GetSize(), cmd.output);
//   };
//   cmd.destination = [&] { cmd.nJobCode = ...; return cmd.output.strFolder; };
//   cmd.checkOutputName = [&] { return TRUE; };  // FALSE after its message
//   cmd.openResults = [&](const CStringArray&) { /* the file manager on the destination */ };
//   m_jobs.RunJobCommand(cmd);  // 0 when its jobs ran, -1 when it ended early
//
// A hook left empty skips the step it serves where skipping makes sense (no
// option dialog: step 4 is left out; no destination: `output`'s folder as it
// stands; no select: the names given in `names`).
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include <functional>

#include "CompressRequest.h"
#include "DivideRequest.h"
#include "JobCodes.h"

// The steps, numbered as the frame's design numbers them; the four after them
// mark the places in an order where a family does something of its own.
enum JobStep : BYTE {
  kStepEnd = 0,                // ends a family's order
  kStepFolderGuard = 1,        // the current folder still there, else end (leaving a maximised view first)
  kStepSelection = 2,          // `select` fills the names; FALSE ends
  kStepTray = 3,               // to the tray when TaskTray is set
  kStepOptionDialog = 4,       // `optionDialog`; anything but IDOK ends
  kStepOutputDevice = 5,       // the destination's drive can be written to
  kStepCreateFolder = 6,       // the destination made
  kStepResetErrorLog = 7,      // the error log emptied
  kStepDisableWindow = 8,      // the main window (and the settings dialog) disabled
  kStepClearFlags = 9,         // OverwriteAll, SkipAll (and CancelAll when the family says)
  kStepSuspendWatchers = 10,   // the watchers paused
  kStepStartJob = 11,          // the job started
  kStepPump = 12,              // messages pumped until the job has ended
  kStepOutputHistory = 13,     // the output folder(s) into the output history
  kStepEnableWindow = 14,      // the window enabled, the job flags cleared
  kStepOpenResults = 15,       // `openResults` with the result folders
  kStepShowErrorLog = 16,      // the error log shown when anything was logged, then emptied
  kStepRestoreTray = 17,       // back from the tray when TaskTray is set
  kStepResumeWatchers = 18,    // every watcher paused is resumed
  kStepFormatCode = 19,        // `jobCode` for the job about to start; 0 leaves that job out
  kStepOutputNameCheck = 20,   // `checkOutputName`; FALSE ends
  kStepEachJob = 21,           // the steps up to kStepEachJobEnd run once per name (archive);
  kStepEachJobEnd = 22,        //   the loop stops early when CancelAll is set
};

enum JobFamilyFlag : BYTE {
  kFamilyZoomFirst = 1,         // a moved current folder also leaves the maximised view
  kFamilyClearsCancelAll = 2,   // step 9 clears CancelAll too
  kFamilyBothWatchers = 4,      // step 10 pauses the right pane's watcher too in the two-pane filer
};

struct JobFamily {
  LPCTSTR lpszName;
  const JobStep* pSteps;  // ends with kStepEnd
  BYTE nFlags;
};

// The families, each in its order.
extern const JobFamily kJobFamilyExtractAll;         // 32833, 32834, 32854
extern const JobFamily kJobFamilyExtractAllDialog;   // 32773
extern const JobFamily kJobFamilyExtractSelected;      // 32835, 32836, 32853
extern const JobFamily kJobFamilyExtractSelectedDialog;  // 32778
extern const JobFamily kJobFamilyOpenEntry;          // 32820, 32822, 40004-40006, 40008
extern const JobFamily kJobFamilyFileCompress;       // 32772 (with its dialog), 32837, 32838, 32850
extern const JobFamily kJobFamilyFolderCompress;     // 32774 (with its dialog), 32843, 32844, 32852
extern const JobFamily kJobFamilyPaneCompress;       // 33012 (with its dialog), 33013-33015
extern const JobFamily kJobFamilyDivideDialog;        // 32906, 33018
extern const JobFamily kJobFamilyDivide;              // 32907-32909, 33019-33021
extern const JobFamily kJobFamilyCrcList;            // 32911-32914, 33016, 33017
extern const JobFamily kJobFamilyCrcVerify;          // 32782

struct JobCommand {
  explicit JobCommand(const JobFamily& family) : pFamily(&family) {}

  const JobFamily* pFamily;

  // Step 2. Fills `names` (relative to the current folder, or entry paths);
  // FALSE ends the command, after the hook has told the user why. Without a
  // hook the names set beforehand are taken; none ends the command silently.
  std::function<BOOL(CStringArray& names)> select;
  // Step 4: the option dialog through the settings record; IDOK goes on.
  std::function<INT_PTR()> optionDialog;
  // Step 5: the folder the device check and step 6 work on. The hook sets
  // `output` itself where the job is to write there.
  std::function<CString()> destination;
  // Step 20: FALSE ends the command (the hook has shown its message).
  std::function<BOOL()> checkOutputName;
  // Step 19: the job code for job nJob (its index in `names` inside a loop,
  // else 0); 0 leaves the job out.
  std::function<JobCode(int nJob)> jobCode;
  // Step 13 in place of the default (the last job's result folder after a job,
  // else the destination): the folders to record.
  std::function<void(CStringArray& folders)> historyFolders;
  // Step 15: the non-empty result folders of the jobs, in order.
  std::function<void(const CStringArray& results)> openResults;

  // What step 11 hands the job besides the names (and, inside a loop, the
  // name's index). `output` is where an extraction or a compression writes, as
  // the option dialog or the destination hook decided it.
  JobOutput output;
  // A split's or a CRC list's request as the command made it (a split's options
  // and output, as its option dialog or destination decided them); step 11 adds
  // the names and their folder.
  DivideRequest divide;
  CrcListRequest crcList;
  CompressSource nCompressSource = kCompressFromFiles;
  JobCode nJobCode = kJobNone;
  int nIndex = 0;
  CString strArchivePath;
  short nOpenWithChoice = 0;

  // Filled by the run.
  CStringArray names;
  CStringArray results;  // GetResultName of each job that gave one
  int nJobsRun = 0;
};

// Test seam: called before each step the frame takes (bUndo FALSE) and for each
// undo action on a way out (bUndo TRUE, with the step it undoes: 14, 17 or 18).
// Returning FALSE for a step that can fail (1, 2, 4, 5, 6, 19, 20) makes it fail
// as though its check had; the return is ignored otherwise.
typedef BOOL (*JobStepProbe)(int nStep, BOOL bUndo);
extern JobStepProbe g_pfnJobStepProbe;
