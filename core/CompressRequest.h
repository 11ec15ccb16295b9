// A compression job's request: which files and folders, the archive to make and
// the format's options the user chose for this run.
#pragma once

#include "JobRequest.h"

// Which command chose the sources: each reads its own per-item setting.
enum CompressSource : short {
  kCompressFromFiles = 1,   // file compress
  kCompressFromFolder = 2,  // folder compress
  kCompressFromPanes = 3,   // two-pane compress
};

struct CompressRequest {
  JobSources sources;
  CompressFormat nFormat = kFormatZip;
  CompressSource nSource = kCompressFromFiles;
  CString strOutputFolder;  // with its trailing backslash
  CString strOutputName;    // the archive's name the dialog chose; empty for the rule's
  BOOL bEachItem = FALSE;   // one archive per file or folder
  BOOL bAutoFolder = FALSE;
  BOOL bStoreListed = FALSE;  // store the files the no-compression list names
  CString strNonCompressList;
  PasswordPolicy passwords;
};
