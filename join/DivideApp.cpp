#include "DivideApp.h"

#include "JoinDlg.h"

BEGIN_MESSAGE_MAP(CDivideApp, CWinApp)
  ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

BOOL CDivideApp::InitInstance() {
  // The controls are drawn by the layer: ActiveX, 3-D and the common
  // controls need nothing turned on, and the resources are the program's own.
  Enable3dControls();
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  CJoinDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  m_pMainWnd = NULL;
  return FALSE;
}
