#include "BrineFarrowApp.h"

#include <afxdisp.h>

#include <cstdlib>
#include <cstring>

#include "PasswordDlg.h"

namespace {

const char kIniName[] = "BrineFarrow.ini";

// A malloc'd copy, which the framework frees with the application object.
LPTSTR DuplicateText(LPCTSTR lpsz) {
  const size_t nBytes = std::strlen(lpsz) + 1;
  LPTSTR p = static_cast<LPTSTR>(std::malloc(nBytes));
  if (p) std::memcpy(p, lpsz, nBytes);
  return p;
}

}  // namespace

CBrineFarrowApp theApp;

BEGIN_MESSAGE_MAP(CBrineFarrowApp, CWinApp)
  ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CBrineFarrowApp::CBrineFarrowApp()
    : m_lstArchiveEntries(10) {
  m_szWorkFolder[0] = '\0';
}

int CBrineFarrowApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt) {
  if ((nType & MB_TYPEMASK) == MB_OK && !IsTellingBeforeAskingAgain()) ++m_nNotices;
  return CWinApp::DoMessageBox(lpszPrompt, nType, nIDPrompt);
}

BOOL CBrineFarrowApp::InitInstance() {
  AfxEnableControlContainer();
  Enable3dControls();

  // Every profile call of the program reads and writes the INI file beside the
  // program, wherever it was started from.
  std::free(const_cast<LPTSTR>(m_pszProfileName));
  m_pszProfileName = DuplicateText(GetProgramFolder() + kIniName);

  m_settings.Load();

  const HINSTANCE hOldResources = AfxGetResourceHandle();
  AfxSetResourceHandle(m_hInstance);
  if (m_pfnRunMainWindow) m_pfnRunMainWindow(*this);
  AfxSetResourceHandle(hOldResources);

  // No message loop of the framework's: the program ends with its main window.
  return FALSE;
}
