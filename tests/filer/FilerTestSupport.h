// What the filer's suites share: small ZIP archives made by hand, the names in
// an archive the program wrote, and folders as sets of relative paths.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"

class CMainFilerDlg;
struct HWND__;

namespace bftest {
class Script;
}

namespace filertest {

// A ZIP archive of stored files, with its central directory.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& files);

// The entry names of an archive's central directory, in order; empty when the
// file is no ZIP archive.
std::vector<std::string> ZipEntryNames(const std::string& posixPath);

// Every file and folder below a folder, relative to it with '/'; folders end with '/'.
std::set<std::string> TreeOf(const std::string& posixFolder);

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

}  // namespace filertest
