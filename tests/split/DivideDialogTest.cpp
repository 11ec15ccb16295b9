/*
 * Points the application at a temporary folder for one test and puts it back afterwards.
 * ScopedSettings swaps theApp's profile name for a copied INI path and makes work and
 * home/Desktop. It also saves and clears HOME, XDG_CONFIG_HOME and XDG_DATA_HOME and sets HOME to
 * the temporary home; its destructor frees the copy and restores each variable as it was.
 * StandInMainWindow makes a recorded window the main window and unhooks it before destroying it.
 */
#include "DivideDialogTest.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "win/clipboard.h"

namespace splittest {

ScopedSettings::ScopedSettings() : m_pszOldProfile(theApp.m_pszProfileName) {
  // strdup keeps the path alive after the temporary string dies; the destructor frees it.
  theApp.m_pszProfileName = ::strdup(Win("BrineFarrow.ini").c_str());
  std::filesystem::create_directories(Posix("work"));
  std::filesystem::create_directories(Posix("home/Desktop"));
  for (const char* pszName : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
    const char* pszValue = std::getenv(pszName);
    // bSet tells a variable that was unset from one set to an empty value.
    m_saved.push_back({pszName, pszValue != nullptr, pszValue ? pszValue : ""});
    ::unsetenv(pszName);
  }
  ::setenv("HOME", Posix("home").c_str(), 1);
}

ScopedSettings::~ScopedSettings() {
  std::free(const_cast<char*>(theApp.m_pszProfileName));
  theApp.m_pszProfileName = m_pszOldProfile;
  // theApp outlives the test, so paths the test added to the divide history are cleared here.
  theApp.m_settings.m_DividePaths.RemoveAll();
  for (const SavedVariable& saved : m_saved) {
    if (saved.bSet)
      ::setenv(saved.pszName, saved.strValue.c_str(), 1);
    else
      ::unsetenv(saved.pszName);
  }
}

StandInMainWindow::StandInMainWindow() {
  m_hWnd = m_rec.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320, 200, NULL, 0, 0, "BrineFarrow");
  m_wnd.Attach(m_hWnd);
  AfxGetApp()->m_pMainWnd = &m_wnd;
}

StandInMainWindow::~StandInMainWindow() {
  // The main window pointer is cleared and the CWnd detached before the handle is destroyed.
  AfxGetApp()->m_pMainWnd = NULL;
  m_wnd.Detach();
  ::DestroyWindow(m_hWnd);
  bftest::Pump();
}

std::string ClipboardText() {
  std::string text;
  if (!::OpenClipboard(NULL)) return text;
  if (HANDLE hData = ::GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(::GlobalLock(hData))) {
      text = p;
      ::GlobalUnlock(hData);
    }
  }
  ::CloseClipboard();
  return text;
}

std::string PicturePath(const char* name) {
#ifdef TEST_OUTPUT_DIR
  std::filesystem::path dir = TEST_OUTPUT_DIR;
#else
  // The test program lies in <build>/tests/split.
  std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../../test-output";
#endif
  std::filesystem::create_directories(dir);
  return (dir.lexically_normal() / name).string();
}

}  // namespace splittest
