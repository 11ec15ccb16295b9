// Splits one file with the program's own split engine and the join program
// image the program carries, for the join tests: those link the join
// program's resources, whose dialog numbers the program's own share, so the
// split runs in this process of its own.
//   split_driver <source folder\> <file name> <output folder\> <piece bytes>
// The folders are in the program's form, with their trailing backslash.
// Anything the engine has to say goes to the standard error output.
#include <afxwin.h>

#include <cstdlib>

#include "AppSettings.h"
#include "DivideFile.h"
#include "SplitFormat.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  CAppSettings settings;
  settings.m_strSettingSelectedFolder = argv[1];
  settings.m_strOutputFolder = argv[3];
  settings.m_nDivideSizeMode = 2;
  settings.m_nDivideOwnType = 1;  // bytes
  settings.m_nDivideOwnSize = std::atoi(argv[4]);
  settings.m_bDivideAutoFolder = FALSE;
  settings.m_nDivideRecType = divide::kRestoreProgram;
  CString strName = argv[2];
  const int nDot = strName.ReverseFind('.');
  settings.m_strOutputName = nDot > 0 ? strName.Left(nDot) : strName;
  CDivideFile engine;
  engine.Divide(&settings, &strName, 1);
  return 0;
}
