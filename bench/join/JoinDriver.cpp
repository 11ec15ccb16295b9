// Joins the pieces beside a join program image the way its user does, with
// the main dialog's join button, for the split benchmark: the join program's
// dialogs share numbers with the program's, so the join runs in a process of
// its own. Run it with BF_HEADLESS set.
//   bench_join_driver <image, in the program's form> <image bytes>
// Exits with 1 when the join had anything to say but the tray icon's
// complaint.
#include <afxwin.h>

#include <cstdlib>

#include "DivideApp.h"
#include "JoinDlg.h"
#include "bftest/testing.h"

CDivideApp theApp;

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  bftest::Script script;
  script.OnDialog(bftest::Target::Dialog(CJoinDlg::IDD),
                  [](HWND hDlg) { ::PostMessage(hDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
  CJoinDlg dlg;
  dlg.m_strImagePath = argv[1];
  dlg.m_nImageSize = std::strtoull(argv[2], NULL, 10);
  theApp.m_pMainWnd = &dlg;
  dlg.DoModal();
  theApp.m_pMainWnd = NULL;
  return script.MessageBoxes().empty() ? 0 : 1;
}
