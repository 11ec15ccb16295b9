// Times the text writers alone: encodes one file into one output as the file
// compress dialog's run would. Used by bench/text_vs_peers.sh.
//
//   bench_text_encode <b64|uue|xxe|hqx> <source file> <output folder> <output name>
#include <afxwin.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "AppSettings.h"
#include "ArchiveJob.h"
#include "text/Base64Encoder.h"
#include "text/BinHexEncoder.h"
#include "text/UueEncoder.h"

namespace fs = std::filesystem;

// Builds a compress request from the settings for the one named file in the selected folder, sends
// its output to the given folder and name, and returns 0 only when the encoder's CompressAll
// returns 0, otherwise 1.
template <class TEncoder>
int Run(CAppSettings& settings, CString& name, const JobOutput& output) {
  CRunContext context;
  TEncoder encoder;
  CompressRequest request =
      CompressRequestOf(settings, settings.m_strSettingSelectedFolder, kCompressFromFiles, kFormatBase64);
  // The request carries exactly one source name, the bare file name, resolved against the selected
  // folder that main sets.
  request.sources.SetNames(&name, 1);
  request.strOutputFolder = output.strFolder;
  request.strOutputName = output.strName;
  return encoder.CompressAll(request, context) == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  // Fewer than four arguments after the program name exits with 2, as an unknown format does
  // below.
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s <b64|uue|xxe|hqx> <source file> <output folder> <output name>\n", argv[0]);
    return 2;
  }
  const fs::path source = fs::absolute(argv[2]);
  CAppSettings settings;
  // The source's parent folder in Windows form with a trailing backslash, so that the bare name
  // alone finds the file.
  settings.m_strSettingSelectedFolder = (bfwin::PosixToWin(source.parent_path().string()) + "\\").c_str();
  JobOutput output;
  output.strFolder = (bfwin::PosixToWin(fs::absolute(argv[3]).string()) + "\\").c_str();
  output.strName = argv[4];
  // The text formats' header, line length, size and attribution options are set before any encoder
  // reads the settings.
  settings.m_nBase64Header = 1;
  settings.m_nBase64LineLength = 76;
  settings.m_nBase64Attribution = 644;
  settings.m_bUueSize = 1;
  settings.m_nUueAttribution = 644;
  settings.m_bXxeSize = 1;
  settings.m_nXxeAttribution = 644;
  settings.m_nBinHexSign = 1;
  CString name = source.filename().string().c_str();
  // The format word picks the encoder type; for example "hqx" runs CBinHexEncoder.
  const std::string format = argv[1];
  if (format == "b64") return Run<CBase64Encoder>(settings, name, output);
  if (format == "uue") return Run<CUueEncoder>(settings, name, output);
  if (format == "xxe") return Run<CXxeEncoder>(settings, name, output);
  if (format == "hqx") return Run<CBinHexEncoder>(settings, name, output);
  std::fprintf(stderr, "unknown format %s\n", argv[1]);
  return 2;
}
