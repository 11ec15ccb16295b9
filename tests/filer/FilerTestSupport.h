// What the filer's suites share: small ZIP archives made by hand, the names in
// an archive the program wrote, and folders as sets of relative paths.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "bftest/testing.h"

class BCMenu;
class CImageList;
class CMainFilerDlg;
class CMenu;
class CShadeButton;
struct HWND__;

namespace filertest {

// A ZIP archive of stored files, with its central directory.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& files);

// The entry names of an archive's central directory, in order; empty when the
// file is no ZIP archive.
std::vector<std::string> ZipEntryNames(const std::string& posixPath);

// Every file and folder below a folder, relative to it with '/'; folders end with '/'.
std::set<std::string> TreeOf(const std::string& posixFolder);

// The main window run modally as the program's main window; `shown` runs in it
// through the script, then the window is closed with its close command;
// `made` runs on the window before it is created, `closed` on it once its window
// has gone. Returns what DoModal returned.
intptr_t RunMainWindow(bftest::Script& script, const std::function<void(CMainFilerDlg&, HWND__*)>& shown,
                       const std::function<void(CMainFilerDlg&)>& made = nullptr,
                       const std::function<void(CMainFilerDlg&)>& closed = nullptr);

// How wide a control's text is drawn in the control's own font.
int OwnFontTextWidth(HWND__* control);

// Image nImage of a list drawn over one colour, row by row (16 x 16).
std::vector<uint32_t> ImagePixels(CImageList& images, int nImage, uint32_t background = 0xFFFFFF);

// Whether a button of the window's bars, drawn at rest as it draws itself,
// shows image nImage of the main image list: its opaque pixels stand
// somewhere on the face.
bool ButtonShows(CMainFilerDlg& dlg, CShadeButton* pButton, int nImage);

// Whether item nId of pPopup, a popup of menu root, drawn at rest by the menu
// kit, shows image nImage of images beside its text.
bool MenuItemShows(BCMenu& root, CMenu* pPopup, unsigned nId, CImageList& images, int nImage);

// Goes to a folder (a Windows path ending in '\\') as every navigation does.
void GoTo(CMainFilerDlg& dlg, const std::string& folder);

// The file list's selection becomes exactly these names, the caret on the last;
// nothing is told to the window. A name not in the list is a test failure.
void SelectInFileList(CMainFilerDlg& dlg, const std::vector<std::string>& names);

// The program's INI file is "BrineFarrow.ini" in `dir` while this lives; the
// settings are not read.
class ProfileScope {
public:
  explicit ProfileScope(const bftest::TempDir& dir);
  ~ProfileScope();
  ProfileScope(const ProfileScope&) = delete;
  ProfileScope& operator=(const ProfileScope&) = delete;

private:
  const char* m_oldProfile;
};

// The settings a main-window test starts from, made in a temporary folder:
// the INI file there, the filer in one pane on `start` (a folder below `dir`,
// made here; empty for `dir` itself), the work folder under "temp"; the
// program's own come back at the end.
class ProgramSettingsScope {
public:
  explicit ProgramSettingsScope(const bftest::TempDir& dir, const std::string& start = "start");
  ~ProgramSettingsScope();
  ProgramSettingsScope(const ProgramSettingsScope&) = delete;
  ProgramSettingsScope& operator=(const ProgramSettingsScope&) = delete;

private:
  ProfileScope m_profile;
};

// ---- Main-window command tests ----
// A main window on a temporary tree, in the settings of ProgramSettingsScope.
class MainWindowTest : public ::testing::Test {
protected:
  void SetUp() override { m_settingsScope.emplace(m_dir, m_startFolder); }
  void TearDown() override { m_settingsScope.reset(); }

  std::string Posix(const std::string& rel) const { return m_dir.PosixPath(rel); }
  std::string Win(const std::string& rel) const { return bftest::WinPathOf(m_dir.PosixPath(rel)); }
  std::string WinFolder(const std::string& rel) const { return Win(rel) + "\\"; }
  void Write(const std::string& rel, const std::string& bytes = "x");
  intptr_t Run(const std::function<void(CMainFilerDlg&, HWND__*)>& shown) { return RunMainWindow(m_script, shown); }
  // A number of the INI file; -1 when the key is not there.
  int IniValue(const char* section, const char* key) const;

  bftest::TempDir m_dir;
  // The folder below m_dir the filer starts in; a fixture may set another
  // before SetUp.
  std::string m_startFolder = "start";
  const std::string m_strProfile = Win("BrineFarrow.ini");
  std::optional<ProgramSettingsScope> m_settingsScope;
  bftest::Script m_script;
};

}  // namespace filertest
