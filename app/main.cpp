// Start-up of BrineFarrow: the arguments become the command line the program
// expects, and the framework runs the application object `theApp`.
#include <string>
#include <vector>

#include <afxwin.h>

#include "ArchiveJob.h"
#include "BrineFarrowApp.h"
#include "ProgramParts.h"
#include "win/paths.h"
#include "win/present.h"
#include "win/screen.h"
#include "win/process.h"

int main(int argc, char** argv) {
  // The application object lives in the core library: naming it here is what
  // links it into the program.
  if (AfxGetApp() != &theApp) return -1;
  InstallProgramParts();

  std::string strCmdLine;
  // The arguments as the program reads them; they live as long as the process.
  static std::vector<std::string> args;
  static std::vector<char*> argPointers;
  args.push_back(bfwin::PosixToWin(argv[0]));
  for (int i = 1; i < argc; ++i) {
    // A file or folder named on the command line arrives as Explorer hands one
    // over: as its Windows path.
    std::string strArg = bfwin::PosixToWin(argv[i]);
    if (GetFileAttributes(strArg.c_str()) == INVALID_FILE_ATTRIBUTES) strArg = argv[i];
    if (!strCmdLine.empty()) strCmdLine += ' ';
    strCmdLine += bfwin::QuoteArgument(strArg);
    args.push_back(strArg);
  }
  for (std::string& strArg : args) argPointers.push_back(&strArg[0]);
  argPointers.push_back(nullptr);
  __argc = argc;
  __argv = argPointers.data();
  // On a desktop the windows are shown there; without one (or with
  // BF_HEADLESS set) the program runs headless, and nobody will ever see a
  // window of it: no font is loaded and nothing painted.
  if (bfwin::StartPresenter())
    bfwin::SetDisplayLostHandler(CArchiveJob::StopOnDisplayLoss);
  else
    bfwin::SetNoScreen(true);
  // The signals that ask the program to end (a session ending, `timeout`, Ctrl+C,
  // a closed terminal or ssh session) stop its run as the stop button does, but
  // without its question: nobody may be there to answer.
  CArchiveJob::StopOnEndSignals();
  int nResult = AfxWinMain(NULL, NULL, &strCmdLine[0], SW_SHOWNORMAL);
  bfwin::StopPresenter();
  return nResult;
}
