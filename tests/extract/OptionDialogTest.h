// What the extract option dialog suites share: the application's profile pointed
// at a temporary INI file, the settings the dialogs touch put back to their
// defaults, a look into a combo box's list, and where the pictures go.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BrineFarrowApp.h"
#include "TestSupport.h"
#include "bftest/testing.h"

namespace extracttest {

class OptionDialogTest : public ::testing::Test {
protected:
  OptionDialogTest() : m_pszOldProfile(theApp.m_pszProfileName) {
    theApp.m_pszProfileName = ::strdup(bftest::WinPathOf(m_dir.PosixPath("BrineFarrow.ini")).c_str());
    CAppSettings& s = theApp.m_settings;
    s.m_UnCompPaths.RemoveAll();
    s.m_UnitUnCompPaths.RemoveAll();
    s.m_bUnCompressSamePath = 0;
    s.m_bUnCompressAutoFolder = 1;
    s.m_bUnCompressAfterOpen = 0;
    s.m_bUnitUnCompressSamePath = 0;
    s.m_bUnitUnCompressAutoFolder = 1;
    s.m_bUnitUnCompressNotFolder = 1;
    s.m_bUnitUnCompressAfterOpen = 0;
    m_strCurFolder = CString(WinPath("current").c_str()) + "\\";
  }
  ~OptionDialogTest() override {
    std::free(const_cast<char*>(theApp.m_pszProfileName));
    theApp.m_pszProfileName = m_pszOldProfile;
  }

  std::string WinPath(const std::string& rel) const { return bftest::WinPathOf(m_dir.PosixPath(rel)); }
  std::string IniText() const {
    const std::string path = m_dir.PosixPath("BrineFarrow.ini");
    return std::filesystem::exists(path) ? bftest::ReadFileBytes(path) : std::string();
  }

  bftest::TempDir m_dir;
  LPCTSTR m_pszOldProfile;
  CString m_strCurFolder;  // the filer's current folder the dialogs are given
};

inline std::vector<std::string> ComboItems(HWND dlg, int id) {
  HWND combo = ::GetDlgItem(dlg, id);
  std::vector<std::string> items;
  const int count = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; i++) {
    char text[1100] = "";
    ::SendMessage(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    items.push_back(text);
  }
  return items;
}

inline std::string Caption(HWND hwnd) {
  char text[512] = "";
  ::GetWindowText(hwnd, text, sizeof text);
  return text;
}

inline bool Enabled(HWND dlg, int id) { return ::IsWindowEnabled(::GetDlgItem(dlg, id)) != FALSE; }

inline std::string PicturePath(const char* name) {
  std::filesystem::create_directories(TEST_OUTPUT_DIR);
  return std::string(TEST_OUTPUT_DIR) + "/" + name;
}

}  // namespace extracttest
