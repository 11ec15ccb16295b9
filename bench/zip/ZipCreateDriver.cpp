// Times the ZIP writer alone: makes one archive of a folder tree as the folder
// compress command would (every file and empty folder, the archive's own folder
// around them), with the level given: the writer without the program's start,
// windows and job thread, for profiling it.
//
//   bench_zip_create <source folder> <output folder> <archive name> [level]
#include <afxwin.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "zip/ZipCompress.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <source folder> <output folder> <archive name> [level]\n", argv[0]);
    return 2;
  }
  const fs::path source = fs::absolute(argv[1]);
  std::vector<std::string> names;
  for (auto it = fs::recursive_directory_iterator(source); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), source).generic_string();
    if (it->is_directory()) {
      if (fs::is_empty(it->path())) names.push_back(rel + "/");
    } else {
      names.push_back(rel);
    }
  }
  // The folder walk gives each folder's names together.
  std::sort(names.begin(), names.end());
  std::vector<CString> cnames;
  for (const std::string& n : names) cnames.emplace_back(n.c_str());

  CAppSettings settings;
  settings.m_strSettingSelectedFolder = (bfwin::PosixToWin(source.string()) + "\\").c_str();
  settings.m_nZipLevel = static_cast<short>(argc > 4 ? std::atoi(argv[4]) : 9);
  settings.m_bZipPassword = FALSE;
  CArchiveJob job;
  CZipCompress writer;
  CompressRequest request =
      CompressRequestOf(settings, settings.m_strSettingSelectedFolder, kCompressFromFolder, kFormatZip);
  request.sources.SetNames(cnames.data(), static_cast<int>(cnames.size()));
  request.strOutputFolder = (bfwin::PosixToWin(fs::absolute(argv[2]).string()) + "\\").c_str();
  request.strOutputName = argv[3];
  return writer.CompressAll(request, job.m_context) == 0 ? 0 : 1;
}
