// Helpers shared by the application-core suites: the application's profile pointed
// at a temporary INI file, and where the pictures of the dialogs go.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "BrineFarrowApp.h"
#include "TestSupport.h"

namespace coreapp {

// theApp reads and writes <temp>/BrineFarrow.ini while the object lives; the
// profile it had comes back afterwards.
class ScopedProfile {
public:
  ScopedProfile() : m_old(theApp.m_pszProfileName) {
    m_ini = m_dir.PosixPath("BrineFarrow.ini");
    theApp.m_pszProfileName = ::strdup(bftest::WinPathOf(m_ini).c_str());
  }
  ~ScopedProfile() {
    std::free(const_cast<char*>(theApp.m_pszProfileName));
    theApp.m_pszProfileName = m_old;
  }
  ScopedProfile(const ScopedProfile&) = delete;
  ScopedProfile& operator=(const ScopedProfile&) = delete;

  const std::string& IniPosix() const { return m_ini; }
  std::string IniWin() const { return bftest::WinPathOf(m_ini); }

private:
  bftest::TempDir m_dir;
  LPCTSTR m_old;
  std::string m_ini;
};

// <build>/test-output/<name>, its folder made.
std::string PicturePath(const char* name);

}  // namespace coreapp
