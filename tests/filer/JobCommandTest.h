// What the suites of the main window's job commands share: the window run on a
// temporary tree with the settings of a fresh installation, a private home (its
// Desktop made), recording stand-ins for outside programs first on PATH, and the
// selection made as a user leaves it.
#pragma once

#include <gtest/gtest.h>

#include <afxwin.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BrineFarrowApp.h"
#include "FilerTestSupport.h"
#include "window/MainFilerDlg.h"
#include "ShellTestEnv.h"
#include "StandIns.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "MainFilerDlgAccess.h"

namespace filertest {

class JobCommandTest : public ::testing::Test {
protected:
  // The stand-ins for the outside programs the commands may start; the filer
  // starts in work/.
  explicit JobCommandTest(std::initializer_list<const char*> standIns) {
    theApp.m_settings.m_bTaskTray = FALSE;
    for (const char* name : standIns) m_stand.Add(name);
    m_env.Set("PATH", m_stand.BinFolder() + ":" + (getenv("PATH") ? getenv("PATH") : ""));
    std::filesystem::create_directories(m_home.Home() + "/Desktop");
    m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  }
  ~JobCommandTest() override { theApp.m_settings.m_bTaskTray = FALSE; }

  std::string Posix(const std::string& rel) const { return m_dir.PosixPath(rel); }
  std::string Win(const std::string& rel) const { return bftest::WinPathOf(m_dir.PosixPath(rel)); }
  std::string WinFolder(const std::string& rel) const { return Win(rel) + "\\"; }
  void Put(const std::string& rel, const std::string& bytes) { bftest::WriteFileBytes(Posix(rel), bytes); }
  std::string Bytes(const std::string& rel) const { return bftest::ReadFileBytes(Posix(rel)); }
  std::string Desktop(const std::string& rel) const { return m_home.Home() + "/Desktop/" + rel; }

  void Run(const std::function<void(CMainFilerDlg&, HWND)>& shown) { RunMainWindow(m_script, shown); }

  // Exactly these files selected in the file list; nothing is told to the window.
  static void SelectFiles(CMainFilerDlg& dlg, const std::vector<std::string>& names) {
    filertest::SelectInFileList(dlg, names);
  }

  // Exactly these items (as the pane holds them: "d" or "f" and the name)
  // selected in the active pane.
  static void SelectPaneItems(CMainFilerDlg& dlg, const std::vector<std::string>& items) {
    CPaneListBox& pane = Inside(dlg).m_panes.ActivePane();
    pane.SetSel(-1, FALSE);
    for (int i = 0; i < pane.GetCount(); i++) {
      CString text;
      pane.GetText(i, text);
      for (const std::string& item : items)
        if (item == static_cast<LPCTSTR>(text)) pane.SetSel(i, TRUE);
    }
    EXPECT_EQ(pane.GetSelCount(), static_cast<int>(items.size()));
  }

  static void Command(CMainFilerDlg& dlg, UINT id) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }

  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& box : m_script.MessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  bftest::TempDir m_dir;
  ProgramSettingsScope m_settingsScope{m_dir, "work"};
  bftest::StandIns m_stand{m_dir.PosixPath("standins")};
  bftest::TempHome m_home;
  bftest::ScopedEnv m_env;
  bftest::Script m_script;
};

}  // namespace filertest
