// A settings test's own INI file and list folder: the application's profile is
// pointed at a fresh temporary folder for the test, so nothing beside the
// build's program is ever read or written.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <afxwin.h>

#include "AppSettings.h"
#include "TestSupport.h"

namespace settingstest {

inline CWinApp* App() {
  if (CWinApp* pApp = AfxGetApp()) return pApp;
  static CWinApp* pFallback = new CWinApp("settingstest");
  return pFallback;
}

class SettingsTest : public ::testing::Test {
protected:
  SettingsTest() {
    m_pApp = App();
    m_pszOldProfile = m_pApp->m_pszProfileName;
    m_pApp->m_pszProfileName = ::strdup(WinPath("BrineFarrow.ini").c_str());
  }
  ~SettingsTest() override {
    std::free(const_cast<char*>(m_pApp->m_pszProfileName));
    m_pApp->m_pszProfileName = m_pszOldProfile;
  }

  std::string Posix(const std::string& rel) const { return m_dir.PosixPath(rel); }
  std::string WinPath(const std::string& rel) const { return bftest::WinPathOf(m_dir.PosixPath(rel)); }
  std::string IniPosix() const { return Posix("BrineFarrow.ini"); }
  std::string ListPosix(const std::string& name) const { return Posix("設定/" + name); }
  std::string IniText() const { return bftest::ReadFileBytes(IniPosix()); }
  std::string ListText(const std::string& name) const { return bftest::ReadFileBytes(ListPosix(name)); }
  void WriteIni(const std::string& bytes) const { bftest::WriteFileBytes(IniPosix(), bytes); }
  void WriteList(const std::string& name, const std::string& bytes) const {
    bftest::WriteFileBytes(ListPosix(name), bytes);
  }

  bftest::TempDir m_dir;
  CWinApp* m_pApp;
  LPCTSTR m_pszOldProfile;
};

}  // namespace settingstest
