// A whole-archive run of a reader as the dispatcher starts it, for tests that only
// look at what it wrote.
#pragma once

#include <string>

#include "JobStart.h"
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
  bftest::JobSettings settings;
  if (bEachIntoItsFolder) settings.m_bOneFolderCheck = FALSE;
  settings.m_strSettingSelectedFolder = (bftest::WinPathOf(folderPosix) + "\\").c_str();
  settings.output.strFolder = (bftest::WinPathOf(outPosix) + "\\").c_str();
  CRunContext context;
  context.OverwriteAll = bOverwriteAll ? 1 : 0;
  const CString names[] = {name.c_str()};
  TReader reader;
  reader.ExtractAll(bftest::ExtractRequestFor(settings, ExtractAllJob(kArchiveZip), names, 1, 0, ""), context);
  return std::string(context.log.GetText());
}

}  // namespace readertest
