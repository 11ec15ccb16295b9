#include "AboutDlg.h"

namespace {

// A tab starts a large bold line, a carriage return a small bold one.
const char kCredits[] =
    "\tVersion 0.03\n"
    "\n"
    "\rBuilt with GCC " __VERSION__ "\n"
    "\rFor 32bit Windows Software\n"
    "\n"
    "At " __DATE__ " " __TIME__ "\n"
    "BrineFarrow project release\n"
    "\n"
    "\r(C) The BrineFarrow team\n"
    "\rAll rights reserved.";

}  // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialog(IDD, nullptr) { m_credits.m_strCredits = kCredits; }

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CREDITS, m_credits);
}

void CAboutDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  // The scroller lets clicks through to the dialog.
  SendMessage(WM_CLOSE);
  CDialog::OnLButtonDown(nFlags, point);
}
