// Times the RAR reader alone: extracts one archive (with its volumes) into a
// folder as the extract command would, [repeat] times, and prints the seconds
// the extractions took: the program's own start is not part of them.
//
//   bench_rar_extract <archive> <output folder> [repeat]
#include <afxwin.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "ExtractRequest.h"
#include "rar/UnRar.h"
#include "win/paths.h"

namespace {

// A whole-archive request for the one archive of the name into the folder, as the
// settings make it.
ExtractRequest WholeRequest(const CAppSettings& settings, const CString& strName, const CString& strOutputFolder) {
  ExtractRequest request = ExtractRequestOf(settings, settings.m_strSettingSelectedFolder, FALSE);
  request.sources.names.Add(strName);
  request.strOutputFolder = strOutputFolder;
  return request;
}

}  // namespace

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <archive> <output folder>\n", argv[0]);
    return 2;
  }
  const fs::path archive = fs::absolute(argv[1]);
  CAppSettings settings;
  settings.m_bUnCompressAutoFolder = FALSE;
  settings.m_strSettingSelectedFolder = (bfwin::PosixToWin(archive.parent_path().string()) + "\\").c_str();
  const CString strOutputFolder = (bfwin::PosixToWin(fs::absolute(argv[2]).string()) + "\\").c_str();
  const int nRepeat = argc > 3 ? std::atoi(argv[3]) : 1;
  bool bAllDone = true;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < nRepeat; ++i) {
    CArchiveJob job;
    job.m_context.OverwriteAll = 1;
    CUnRar reader;
    reader.ExtractAll(WholeRequest(settings, archive.filename().string().c_str(), strOutputFolder), job.m_context);
    bAllDone = bAllDone && !reader.GetResultFolder().IsEmpty();
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("%.3f\n", elapsed.count());
  return bAllDone ? 0 : 1;
}
