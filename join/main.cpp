// Start-up of Divide: the framework runs the application object; on a desktop
// the windows are shown there.
#include <afxwin.h>

#include "DivideApp.h"
#include "win/present.h"
#include "win/screen.h"

CDivideApp theApp;

int main(int, char**) {
  if (!bfwin::StartPresenter()) bfwin::SetNoScreen(true);
  const int nExitCode = AfxWinMain(NULL, NULL, const_cast<LPTSTR>(""), SW_SHOWNORMAL);
  bfwin::StopPresenter();
  return nExitCode;
}
