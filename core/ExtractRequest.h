// An extraction job's request: which archive or entries, where to, and the options
// the user chose for this run.
#pragma once

#include "JobRequest.h"

// What the run does with the entries it extracted.
enum ExtractOpenMode : short {
  kExtractOpenWithAssociation = 1,  // open them with their associated programs
  kExtractIntoOutputFolder = 2,     // leave them in the output folder
  // 3 Notepad, 4-6 the configured open-with programs, 7 the Open With box
};

struct ExtractOptions {
  BOOL bAutoFolder = FALSE;      // make a folder named after the archive
  BOOL bWholeAutoFolder = FALSE;  // the whole-archive command's choice, which the text
                                  // decoders' selected-entry runs follow
  BOOL bOneFolderCheck = FALSE;  // ... unless the archive holds one item or one folder
  BOOL bOneFile = FALSE;
  BOOL bOneFolder = FALSE;
  BOOL bTailDigit = FALSE;       // strip trailing digits off the automatic folder's name
  BOOL bTailChar = FALSE;        // ... and these characters
  CString strDeleteChar;
  BOOL bMultiCommon = FALSE;
  BOOL bDropFolders = FALSE;     // a selected-entry run writes the files without their folders
  BOOL bOpenResultFolder = FALSE;  // a selected-entry run into the output folder shows it afterwards
};

struct ExtractRequest {
  JobSources sources;         // the archives, or the selected entries of strArchivePath
  CString strArchivePath;     // a selected-entry run's archive
  CString strOutputFolder;    // with its trailing backslash
  CString strWorkFolder;      // where runs that open what they wrote put it
  short nOpenMode = kExtractIntoOutputFolder;
  CString strOpenWith[3];     // the configured open-with programs (open modes 4-6)
  CString str7zProgram;       // the configured 7-Zip; empty to look on the path
  ExtractOptions options;
  PasswordPolicy passwords;
};

// Whether a job code runs a reader's extraction, and whether over selected entries.
inline bool IsSelectedEntryJob(JobCode nJobCode) {
  return (nJobCode > kJobExtractSelectedBase && nJobCode <= kJobExtractSelectedBase + kJobLastKind) ||
         (nJobCode > kJobOpenInsideBase && nJobCode <= kJobOpenInsideBase + kJobLastKind);
}
inline bool IsExtractJob(JobCode nJobCode) {
  return (nJobCode > kJobExtractAllBase && nJobCode <= kJobExtractAllBase + kJobLastKind) || IsSelectedEntryJob(nJobCode);
}

class CAppSettings;
// What the saved settings ask of an extraction: bSelected for a run over chosen
// entries (its own automatic-folder and folder-dropping settings), else a
// whole-archive run. The sources' folder is the filer's current folder, given;
// the output folder is the command's to set.
ExtractRequest ExtractRequestOf(const CAppSettings& settings, const CString& strCurFolder, BOOL bSelected);
