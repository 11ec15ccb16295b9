// Times the text readers alone: extracts every file of one encoded text into a
// folder as the extract command would. Used by bench/text_vs_peers.sh.
//
//   bench_text_decode <b64|uue|xxe|hqx> <encoded file> <output folder>
#include <afxwin.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "ExtractRequest.h"
#include "text/UnBase64.h"
#include "text/UnBinHex.h"
#include "text/UnUue.h"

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

template <class TReader>
int Run(CAppSettings& settings, const CString& name, const CString& strOutputFolder) {
  CArchiveJob job;
  TReader reader;
  reader.ExtractAll(WholeRequest(settings, name, strOutputFolder), job.m_context);
  return reader.GetResultFolder().IsEmpty() ? 1 : 0;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <b64|uue|xxe|hqx> <encoded file> <output folder>\n", argv[0]);
    return 2;
  }
  const fs::path input = fs::absolute(argv[2]);
  CAppSettings settings;
  settings.m_strSettingSelectedFolder = (bfwin::PosixToWin(input.parent_path().string()) + "\\").c_str();
  const CString strOutputFolder = (bfwin::PosixToWin(fs::absolute(argv[3]).string()) + "\\").c_str();
  settings.m_bUnCompressAutoFolder = FALSE;
  settings.m_bOneFolderCheck = FALSE;
  const CString name = input.filename().string().c_str();
  const std::string format = argv[1];
  if (format == "b64") return Run<CUnBase64>(settings, name, strOutputFolder);
  if (format == "uue") return Run<CUnUue>(settings, name, strOutputFolder);
  if (format == "xxe") return Run<CUnXxe>(settings, name, strOutputFolder);
  if (format == "hqx") return Run<CUnBinHex>(settings, name, strOutputFolder);
  std::fprintf(stderr, "unknown format %s\n", argv[1]);
  return 2;
}
