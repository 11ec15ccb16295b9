// What the filer's suites share: small ZIP archives made by hand, the names in
// an archive the program wrote, and folders as sets of relative paths.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "bftest/testing.h"

class CMainFilerDlg;
struct HWND__;

namespace filertest {

// A ZIP archive of stored files, with its central directory.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& files);

// The entry names of an archive's central directory, in order; empty when the
// file is no ZIP archive.
std::vector<std::string> ZipEntryNames(const std::string& posixPath);

// Every file and folder below a folder, relative to it with '/'; folders end with '/'.
std::set<std::string> TreeOf(const std::string& posixFolder);

// The program's settings read from and written to an INI file in `dir`, the
// filer starting in `dir` with its work folder inside; returns the profile
// name before, which RestoreProfile puts back.
const char* UseTestProfile(const bftest::TempDir& dir);
void RestoreProfile(const char* pszOldProfile);

// The main window run modally as the program's main window; `shown` runs in it
// through the script, then the window is closed with its close command.
void RunMainWindow(bftest::Script& script, const std::function<void(CMainFilerDlg&, HWND__*)>& shown);

// The settings a main-window test starts from, made in a temporary folder:
// the INI file there, the filer in one pane on "start", the work folder
// under "temp"; the program's own come back at the end.
class ProgramSettingsScope {
public:
  explicit ProgramSettingsScope(const bftest::TempDir& dir);
  ~ProgramSettingsScope();
  ProgramSettingsScope(const ProgramSettingsScope&) = delete;
  ProgramSettingsScope& operator=(const ProgramSettingsScope&) = delete;

private:
  const char* m_oldProfile;
};

// ---- Main-window command tests ----
// A main window on a temporary tree, in the settings of ProgramSettingsScope.
class MainWindowTest : public ::testing::Test {
protected:
  void SetUp() override { m_settingsScope.emplace(m_dir); }
  void TearDown() override { m_settingsScope.reset(); }

  std::string Posix(const std::string& rel) const { return m_dir.PosixPath(rel); }
  std::string Win(const std::string& rel) const { return bftest::WinPathOf(m_dir.PosixPath(rel)); }
  std::string WinFolder(const std::string& rel) const { return Win(rel) + "\\"; }
  void Write(const std::string& rel, const std::string& bytes = "x");
  void Run(const std::function<void(CMainFilerDlg&, HWND__*)>& shown) { RunMainWindow(m_script, shown); }
  // A number of the INI file; -1 when the key is not there.
  int IniValue(const char* section, const char* key) const;

  bftest::TempDir m_dir;
  const std::string m_strProfile = Win("BrineFarrow.ini");
  std::optional<ProgramSettingsScope> m_settingsScope;
  bftest::Script m_script;
};

}  // namespace filertest
