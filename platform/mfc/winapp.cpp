#include <cstdlib>
#include <cstring>
#include <string>

#include "afxwin.h"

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

IMPLEMENT_DYNAMIC(CWinApp, CObject)

CWinApp::CWinApp(LPCTSTR lpszAppName)
    : m_pszAppName(::strdup(lpszAppName ? lpszAppName : ProgramTitle().c_str())), m_pszProfileName(nullptr) {
  g_app = this;
}

CWinApp::~CWinApp() {
  std::free(const_cast<char*>(m_pszAppName));
  std::free(const_cast<char*>(m_pszProfileName));
  if (g_app == this) g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }
