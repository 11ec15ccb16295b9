// Divides one file with the program's own divide engine and the join program
// image the program carries, for the join tests: those link the join
// program's resources, whose dialog numbers the program's own share, so the
// split runs in this process of its own.
//   divide_driver <source folder\> <file name> <output folder\> <piece bytes>
// The folders are in the program's form, with their trailing backslash.
// Anything the engine has to say goes to the standard error output.
#include <afxwin.h>

#include <cstdlib>

#include "JobRequest.h"
#include "DivideFile.h"
#include "DivideFormat.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  DivideRequest request;
  request.sources.strFolder = argv[1];
  request.strOutputFolder = argv[3];
  request.options.nSizeMode = 2;
  request.options.nOwnUnit = 1;  // bytes
  request.options.nOwnSize = std::atoi(argv[4]);
  request.options.bAutoFolder = FALSE;
  request.options.nRecType = divide::kRestoreProgram;
  const CString strName = argv[2];
  request.sources.names.Add(strName);
  const int nDot = strName.ReverseFind('.');
  request.strOutputName = nDot > 0 ? strName.Left(nDot) : strName;
  CRunContext context;
  CDivideFile engine;
  engine.Divide(request, context);
  return 0;
}
