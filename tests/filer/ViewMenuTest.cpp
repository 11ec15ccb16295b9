// The View menu's options: marks, INI keys and their effects (the attribute
// filters' listing, the window's band, the menu style's restart).
#include <gtest/gtest.h>

#include <afxwin.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BrineFarrowApp.h"
#include "FilerTestSupport.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "ShellTestEnv.h"
#include "StandIns.h"
#include "bftest/testing.h"
#include "resource.h"
#include "MainFilerDlgAccess.h"

namespace {

namespace fs = std::filesystem;

// Every message box is answered with OK, so no command's box blocks a test.
class ViewMenuTest : public filertest::MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  }
};

// Reads the check mark of a main-menu item found by its command ID.
bool Checked(HWND hwnd, UINT id) { return (::GetMenuState(::GetMenu(hwnd), id, MF_BYCOMMAND) & MF_CHECKED) != 0; }

// Index 2 of the main menu, then index 2 of that submenu, is the attribute submenu that
// AttributeItems reads.
HMENU AttributesMenu(HWND hwnd) { return ::GetSubMenu(::GetSubMenu(::GetMenu(hwnd), 2), 2); }

// The attribute submenu's items after its two flags: 0 for a separator.
std::vector<UINT> AttributeItems(HWND hwnd) {
  std::vector<UINT> ids;
  HMENU menu = AttributesMenu(hwnd);
  for (int i = 0; i < ::GetMenuItemCount(menu); i++) ids.push_back(::GetMenuItemID(menu, i));
  return ids;
}

std::vector<std::string> FileListNames(HWND hwnd) {
  std::vector<std::string> names;
  HWND list = ::GetDlgItem(hwnd, IDC_FILELIST);
  const int count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; i++) {
    // LB_GETTEXT writes into this fixed 1040-byte buffer.
    char text[1040] = "";
    ::SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    names.push_back(text);
  }
  return names;
}

// This is a substring test, so a row may hold more than the bare name.
bool Lists(HWND hwnd, const std::string& name) {
  for (const std::string& n : FileListNames(hwnd))
    if (n.find(name) != std::string::npos) return true;
  return false;
}

// The two flags are always listed. Only when they match are a separator and one joint command
// added: for (true, true) the command that clears both, for (false, false) the one that sets both.
// For (true, false) the list is just the two flags.
std::vector<UINT> ExpectedAttributeItems(bool hideSystem, bool hideHidden) {
  std::vector<UINT> ids = {ID_VIEW_HIDESYSTEM, ID_VIEW_HIDEHIDDEN};
  if (hideSystem == hideHidden) {
    ids.push_back(0);
    ids.push_back(hideSystem ? ID_VIEW_CLEARBOTHATTRIBUTES : ID_VIEW_CHECKBOTHATTRIBUTES);
  }
  return ids;
}

// Each of the four starting combinations is covered. The joint commands appear only where the
// submenu offers them, when both flags match.
TEST_F(ViewMenuTest, AttributeCommandsOverTheFourFlagCombinations) {
  struct Case {
    bool system, hidden;  // at the start
    UINT command;
    bool systemAfter, hiddenAfter;
  } cases[] = {
      {false, false, ID_VIEW_HIDESYSTEM, true, false},
      {false, false, ID_VIEW_HIDEHIDDEN, false, true},
      {false, false, ID_VIEW_CHECKBOTHATTRIBUTES, true, true},
      {true, false, ID_VIEW_HIDESYSTEM, false, false},
      {true, false, ID_VIEW_HIDEHIDDEN, true, true},
      {false, true, ID_VIEW_HIDESYSTEM, true, true},
      {false, true, ID_VIEW_HIDEHIDDEN, false, false},
      {true, true, ID_VIEW_HIDESYSTEM, false, true},
      {true, true, ID_VIEW_HIDEHIDDEN, true, false},
      {true, true, ID_VIEW_CLEARBOTHATTRIBUTES, false, false},
  };
  // .dotfile is the file that shows or hides with the hidden flag; plain.txt should be listed in
  // every case.
  bftest::WriteFileBytes(Posix("start/.dotfile"), "x");
  bftest::WriteFileBytes(Posix("start/plain.txt"), "x");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("case " + std::to_string(n));
    // The INI is deleted before each run, so IniValue reads only what the command wrote.
    fs::remove(Posix("BrineFarrow.ini"));
    theApp.m_settings.m_bNotShowSystem = c.system;
    theApp.m_settings.m_bNotShowHidden = c.hidden;
    // Each case gets its own late file because files left in start pile up across runs.
    const std::string late = "late" + std::to_string(n++) + ".txt";
    filertest::RunMainWindow(m_script, [&](CMainFilerDlg&, HWND hwnd) {
      // The start-up state.
      EXPECT_EQ(Checked(hwnd, ID_VIEW_HIDESYSTEM), c.system);
      EXPECT_EQ(Checked(hwnd, ID_VIEW_HIDEHIDDEN), c.hidden);
      EXPECT_EQ(AttributeItems(hwnd), ExpectedAttributeItems(c.system, c.hidden));
      EXPECT_EQ(Lists(hwnd, ".dotfile"), !c.hidden);
      // A file the listing has not seen yet: only a new listing shows it.
      bftest::WriteFileBytes(Posix("start/" + late), "x");
      ::SendMessage(hwnd, WM_COMMAND, c.command, 0);
      EXPECT_EQ(Checked(hwnd, ID_VIEW_HIDESYSTEM), c.systemAfter);
      EXPECT_EQ(Checked(hwnd, ID_VIEW_HIDEHIDDEN), c.hiddenAfter);
      EXPECT_EQ(AttributeItems(hwnd), ExpectedAttributeItems(c.systemAfter, c.hiddenAfter));
      EXPECT_EQ(IniValue("View", "NotShowSystem"), c.systemAfter ? 1 : 0);
      EXPECT_EQ(IniValue("View", "NotShowHidden"), c.hiddenAfter ? 1 : 0);
      EXPECT_EQ(theApp.m_settings.m_bNotShowSystem, c.systemAfter);
      EXPECT_EQ(theApp.m_settings.m_bNotShowHidden, c.hiddenAfter);
      // The late file was written after the first listing, so seeing it here shows that the
      // command listed the folder again.
      EXPECT_TRUE(Lists(hwnd, late));
      EXPECT_TRUE(Lists(hwnd, "plain.txt"));
      EXPECT_EQ(Lists(hwnd, ".dotfile"), !c.hiddenAfter);
    });
  }
}

// WM_ZOOM_VIEW maximises the view and hides the file list. An attribute command has to undo this
// so that the new listing can be seen.
TEST_F(ViewMenuTest, AnAttributeChangeLeavesTheMaximisedViewToShowTheNewListing) {
  filertest::RunMainWindow(m_script, [&](CMainFilerDlg& dlg, HWND hwnd) {
    ::SendMessage(hwnd, WM_ZOOM_VIEW, 0, 0);
    ASSERT_TRUE(Inside(dlg).m_bViewZoomed);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(hwnd, IDC_FILELIST)));
    ::SendMessage(hwnd, WM_COMMAND, ID_VIEW_HIDEHIDDEN, 0);
    EXPECT_FALSE(Inside(dlg).m_bViewZoomed);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(hwnd, IDC_FILELIST)));
  });
}

TEST_F(ViewMenuTest, AlwaysOnTopAndTrayWhileWorkingFlipMarkKeyAndBand) {
  theApp.m_settings.m_bForeGround = FALSE;
  theApp.m_settings.m_bTaskTray = FALSE;
  filertest::RunMainWindow(m_script, [&](CMainFilerDlg&, HWND hwnd) {
    // Each command toggles its option: the first pass turns it on (1) and the second turns it off
    // (0). ForeGround is also checked against WS_EX_TOPMOST.
    for (int on : {1, 0}) {
      ::SendMessage(hwnd, WM_COMMAND, ID_VIEW_FOREGROUND, 0);
      EXPECT_EQ(Checked(hwnd, ID_VIEW_FOREGROUND), on == 1);
      EXPECT_EQ(IniValue("View", "ForeGround"), on);
      EXPECT_EQ((::GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, on == 1);
      ::SendMessage(hwnd, WM_COMMAND, ID_VIEW_TASKTRAY, 0);
      EXPECT_EQ(Checked(hwnd, ID_VIEW_TASKTRAY), on == 1);
      EXPECT_EQ(IniValue("View", "TaskTray"), on);
      EXPECT_EQ(theApp.m_settings.m_bTaskTray, on);
    }
  });
  // The next start puts the window on top again.
  theApp.m_settings.m_bForeGround = TRUE;
  // Starting with m_bForeGround TRUE makes the window topmost from the start.
  filertest::RunMainWindow(m_script, [&](CMainFilerDlg&, HWND hwnd) {
    EXPECT_TRUE(Checked(hwnd, ID_VIEW_FOREGROUND));
    EXPECT_NE(::GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  });
  // Puts back the default so later tests start without always-on-top.
  theApp.m_settings.m_bForeGround = FALSE;
}

// Judging by the marks checked below, style 1 is Luna and 2 is Classic. Picking the style already
// in force does nothing. Picking a changed style writes the INI, starts the restart program and
// closes the window. If that program is missing, the INI is still written, one message box appears
// and the window stays.
TEST_F(ViewMenuTest, AMenuStyleChangeStartsTheProgramAgainAndAFailedStartKeepsItRunning) {
  bftest::StandIns stand(Posix("stand"));
  stand.Add("BrineFarrow");
  struct Case {
    short style;  // at the start
    UINT command;
    const char* program;  // under the test folder; NULL: nothing starts
    bool closes;
    int iniAfter;  // -1: not written
  } cases[] = {
      {2, ID_MENUSTYLE_CLASSIC, nullptr, false, -1},
      {1, ID_MENUSTYLE_LUNA, nullptr, false, -1},
      {2, ID_MENUSTYLE_LUNA, "stand/bin/BrineFarrow", true, 1},
      {1, ID_MENUSTYLE_CLASSIC, "stand/bin/BrineFarrow", true, 2},
      {2, ID_MENUSTYLE_LUNA, "stand/bin/missing", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + (c.program ? c.program : ""));
    fs::remove(Posix("BrineFarrow.ini"));
    theApp.m_settings.m_nMenuStyle = c.style;
    // The number of boxes so far is kept so each case counts only its own boxes.
    const size_t asked = m_script.MessageBoxes().size();
    bool visibleAfter = false;
    filertest::RunMainWindow(m_script, [&](CMainFilerDlg& dlg, HWND hwnd) {
      // A style already in force needs no program at all.
      Inside(dlg).m_commands.m_viewCommands.m_strRestartProgram = Win(c.program ? c.program : "stand/bin/BrineFarrow").c_str();
      ::SendMessage(hwnd, WM_COMMAND, c.command, 0);
      visibleAfter = ::IsWindowVisible(hwnd) != FALSE;
      const bool changed = c.iniAfter != -1;
      // now is the style in force after the command: the new one if the INI was written, the
      // starting one otherwise.
      const short now = changed ? static_cast<short>(c.iniAfter) : c.style;
      EXPECT_EQ(Checked(hwnd, ID_MENUSTYLE_LUNA), now == 1);
      EXPECT_EQ(Checked(hwnd, ID_MENUSTYLE_CLASSIC), now == 2);
    });
    EXPECT_EQ(visibleAfter, !c.closes);
    EXPECT_EQ(IniValue("Style", "MenuStyle"), c.iniAfter);
    if (c.closes) {
      const bftest::StartedProgram started = stand.WaitFor("BrineFarrow");
      // The restarted program was given a working folder and no arguments.
      EXPECT_FALSE(started.cwd.empty());
      EXPECT_TRUE(started.args.empty());
    } else {
      EXPECT_FALSE(stand.WasStarted("BrineFarrow"));
    }
    // Only the failed start says anything.
    const bool failed = !c.closes && c.iniAfter != -1;
    EXPECT_EQ(m_script.MessageBoxes().size(), asked + (failed ? 1 : 0));
  }
  // Puts back style 2, the Classic style, for later tests.
  theApp.m_settings.m_nMenuStyle = 2;
}

}  // namespace
