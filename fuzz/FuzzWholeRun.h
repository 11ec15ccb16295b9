// A whole-archive run of a reader over the fuzz input's file, as a user's extraction
// makes it: straight into a destination of the process's own, which is emptied after
// each input and removed when the process ends.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "ExtractRequest.h"
#include "win/paths.h"

namespace fuzzfile {

// The destination's name lives as long as the process: the handler that removes
// the folder at its end runs after the static objects are gone.
inline const char* OutputFolder() {
  static char name[] = "/tmp/bf_fuzz_out.XXXXXX";
  static const bool bMade = [] {
    if (!mkdtemp(name)) return false;
    std::atexit([] {
      std::error_code error;
      std::filesystem::remove_all(name, error);
    });
    return true;
  }();
  (void)bMade;
  return name;
}

// Extracts the archive at posix whole with a reader of type Reader, answering every
// same-name question with overwrite, then empties the destination.
template <class Reader>
void ExtractWhole(const std::string& posix) {
  static CAppSettings settings;
  settings.m_strSettingSelectedFolder =
      (bfwin::PosixToWin(std::filesystem::path(posix).parent_path().string()) + "\\").c_str();
  settings.m_bUnCompressAutoFolder = FALSE;
  settings.m_bOneFolderCheck = FALSE;
  ExtractRequest request = ExtractRequestOf(settings, settings.m_strSettingSelectedFolder, FALSE);
  request.sources.names.Add(std::filesystem::path(posix).filename().string().c_str());
  request.strOutputFolder = (bfwin::PosixToWin(OutputFolder()) + "\\").c_str();
  CArchiveJob job;
  job.m_context.OverwriteAll = 1;
  {
    Reader whole;
    whole.ExtractAll(request, job.m_context);
  }
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(OutputFolder(), error)) {
    // A file or folder the archive made read-only goes as any other.
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 error);
    std::filesystem::remove_all(entry.path(), error);
  }
}

}  // namespace fuzzfile
