#include <cstdlib>
#include <cstring>
#include <string>

#include "afxwin.h"
#include "wnd/afxstate.h"

namespace {
CWinApp* g_app = nullptr;

// As MFC does without a title, the application is named after its program
// file, without the extension.
std::string ProgramTitle() {
  std::string path = bfwin::ProgramPathPosix();
  std::string name = path.substr(path.find_last_of('/') + 1);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}
}  // namespace

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName)
    : m_pszAppName(::strdup(lpszAppName ? lpszAppName : ProgramTitle().c_str())), m_pszProfileName(nullptr) {
  g_app = this;
  // The application object is the CWinThread of the thread that makes it.
  bfmfc::CurrentThread() = this;
  m_hThread = ::GetCurrentThread();
  m_nThreadID = ::GetCurrentThreadId();
  m_bAutoDelete = FALSE;
}

CWinApp::~CWinApp() {
  std::free(const_cast<char*>(m_pszAppName));
  std::free(const_cast<char*>(m_pszProfileName));
  if (g_app == this) g_app = nullptr;
  if (bfmfc::CurrentThread() == this) bfmfc::CurrentThread() = nullptr;
  m_hThread = nullptr;  // the pseudo handle of the calling thread is not closed
}

CWinApp* AfxGetApp() { return g_app; }

BOOL CWinApp::InitInstance() { return TRUE; }

// With no main window nothing could ever end the loop, so it ends at once.
int CWinApp::Run() {
  if (!m_pMainWnd) ::PostQuitMessage(0);
  return CWinThread::Run();
}

int CWinApp::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

void CWinApp::OnHelp() {}
