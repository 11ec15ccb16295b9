// A whole-archive run of the RAR reader as the dispatcher starts it.
#pragma once

#include <string>

#include "JobStart.h"
#include "AppSettings.h"
#include "ArchiveJob.h"
#include "TestSupport.h"
#include "rar/UnRar.h"

namespace readertest {

struct RarRun {
  std::string log;
  std::string result;  // the result folder, empty when the run failed
};

// Extracts folderPosix/name into outPosix (into a folder of the archive's name
// where the settings' rule says so when bAutoFolder); pCache keeps the passwords
// between runs, as the main window does while it shows the archive.
inline RarRun ExtractRar(const std::string& folderPosix, const std::string& name, const std::string& outPosix,
                         bool bAutoFolder = true, CredentialCache* pCache = NULL) {
  bftest::JobSettings settings;
  settings.m_bUnCompressAutoFolder = bAutoFolder ? TRUE : FALSE;
  settings.m_strSettingSelectedFolder = (bftest::WinPathOf(folderPosix) + "\\").c_str();
  settings.output.strFolder = (bftest::WinPathOf(outPosix) + "\\").c_str();
  CRunContext context;
  const CString names[] = {name.c_str()};
  CUnRar reader;
  reader.ExtractAll(bftest::ExtractRequestFor(settings, ExtractAllJob(kArchiveRar), names, 1, 0, "", pCache), context);
  return {std::string(context.log.GetText()), std::string(reader.GetResultFolder())};
}

}  // namespace readertest
