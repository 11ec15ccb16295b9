// A whole-archive run of a reader as the dispatcher starts it, for tests that only
// look at what it wrote.
#pragma once

#include <string>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "TestSupport.h"

namespace readertest {

// Extracts folderPosix/name into outPosix; the error log. bEachIntoItsFolder: every
// archive into a folder of its name, whatever it holds; bOverwriteAll answers the
// same-name questions of archives that hold an entry more than once.
template <class TReader>
std::string ExtractAllInto(const std::string& folderPosix, const std::string& name, const std::string& outPosix,
                           bool bEachIntoItsFolder = false, bool bOverwriteAll = false) {
  CAppSettings settings;
  if (bEachIntoItsFolder) settings.m_bOneFolderCheck = FALSE;
  settings.m_strSettingSelectedFolder = (bftest::WinPathOf(folderPosix) + "\\").c_str();
  settings.m_strOutputFolder = (bftest::WinPathOf(outPosix) + "\\").c_str();
  CArchiveJob job;
  job.OverwriteAll = bOverwriteAll ? 1 : 0;
  TReader reader;
  reader.m_pOverwriteAll = &job.OverwriteAll;
  reader.m_pSkipAll = &job.SkipAll;
  reader.m_pCancelAll = &job.CancelAll;
  reader.ExtractAll(&settings, name.c_str(), 1, 0);
  return std::string(settings.m_strErrorLog);
}

}  // namespace readertest
