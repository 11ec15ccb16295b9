// Helpers of the split and CRC list dialog suites: the application's profile and
// home pointed at a temporary folder, a stand-in main window, the clipboard's
// text and where the pictures of the dialogs go.
#pragma once

#include <gtest/gtest.h>

#include <afxwin.h>

#include <string>
#include <vector>

#include "BrineFarrowApp.h"
#include "TestSupport.h"
#include "bftest/testing.h"

namespace splittest {

// theApp's INI file, HOME (so the desktop and the trash) and current folder all
// lie in a fresh temporary folder while the object lives.
class ScopedSettings {
public:
  ScopedSettings();
  ~ScopedSettings();
  ScopedSettings(const ScopedSettings&) = delete;
  ScopedSettings& operator=(const ScopedSettings&) = delete;

  std::string Posix(const std::string& rel) const { return m_dir.PosixPath(rel); }
  std::string Win(const std::string& rel) const { return bftest::WinPathOf(m_dir.PosixPath(rel)); }
  std::string IniText() const { return bftest::ReadFileBytes(Posix("BrineFarrow.ini")); }
  // The folder the jobs and the dialogs take names from, with its backslash.
  std::string CurrentFolder() const { return Win("work") + "\\"; }

private:
  bftest::TempDir m_dir;
  LPCTSTR m_pszOldProfile;
  struct SavedVariable {
    const char* pszName;
    bool bSet;
    std::string strValue;
  };
  std::vector<SavedVariable> m_saved;
};

// A recorded window of the test thread that is the application's main window
// while it lives.
class StandInMainWindow {
public:
  StandInMainWindow();
  ~StandInMainWindow();
  HWND Handle() const { return m_hWnd; }
  bftest::MessageRecorder& Recorder() { return m_rec; }

private:
  bftest::MessageRecorder m_rec;
  HWND m_hWnd = NULL;
  CWnd m_wnd;
};

std::string ClipboardText();
// <build>/test-output/<name>, its folder made.
std::string PicturePath(const char* name);

}  // namespace splittest
