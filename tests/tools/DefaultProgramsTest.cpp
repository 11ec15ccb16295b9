// The programs and shell folders that stand for the launcher menu's default
// programs and folders: the first installed candidate of each, the user's
// editor, the folder a program starts in, the programs and locations that
// show the folders Linux has none of, and folders with nothing to show.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DefaultPrograms.h"
#include "ShellTestEnv.h"
#include "StandIns.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "resource.h"

namespace {

namespace fs = std::filesystem;

class DefaultProgramsTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_home.Env().Set("PATH", m_stand.BinFolder());
    m_home.Env().Unset("VISUAL");
    m_home.Env().Unset("EDITOR");
  }
  // The vector with its program as the name alone, after checking that the
  // program is the stand-in's whole path.
  std::vector<std::string> Named(const std::vector<CString>& argv) {
    std::vector<std::string> words;
    for (const CString& w : argv) words.emplace_back(w);
    if (!words.empty()) {
      const std::string name = words[0].substr(words[0].rfind('\\') + 1);
      EXPECT_EQ(words[0], bftest::WinPathOf(m_stand.BinFolder() + "/" + name));
      words[0] = name;
    }
    return words;
  }

  bftest::TempHome m_home;
  bftest::StandIns m_stand{m_home.Dir().PosixPath("stand-ins")};
};

TEST_F(DefaultProgramsTest, EachCommandTakesItsFirstInstalledCandidate) {
  using V = std::vector<std::string>;
  const struct {
    UINT nId;
    V installed;
    const char* editor;  // $EDITOR, nullptr for unset
    V expected;          // empty: nothing stands for it
  } cases[] = {
      {ID_LAUNCH_CALC, {}, nullptr, {}},
      {ID_LAUNCH_CALC, {"xcalc"}, nullptr, {"xcalc"}},
      {ID_LAUNCH_CALC, {"xcalc", "gnome-calculator"}, nullptr, {"gnome-calculator"}},
      {ID_LAUNCH_IEXPLORE, {"sensible-browser"}, nullptr, {"sensible-browser"}},
      {ID_LAUNCH_OUTLOOK, {"xdg-email"}, nullptr, {"xdg-email"}},
      {ID_LAUNCH_CONSOLE, {"xterm"}, nullptr, {"xterm"}},
      {ID_LAUNCH_CONSOLE, {"xterm", "x-terminal-emulator"}, nullptr, {"x-terminal-emulator"}},
      {ID_LAUNCH_NOTEPAD, {"x-terminal-emulator"}, "vi -n", {"x-terminal-emulator", "-e", "vi", "-n"}},
      {ID_LAUNCH_NOTEPAD, {"x-terminal-emulator"}, nullptr, {"x-terminal-emulator", "-e", "sensible-editor"}},
      {ID_LAUNCH_NOTEPAD, {"xdg-open"}, "vi", {}},
      {ID_OTHER_TASKMANAGER, {"xterm", "x-terminal-emulator"}, nullptr, {"x-terminal-emulator", "-e", "htop"}},
      {ID_OTHER_TASKMANAGER, {"xterm", "lxtask"}, nullptr, {"lxtask"}},
      {ID_LAUNCH_PAINT, {"gimp"}, nullptr, {"gimp"}},
      {ID_LAUNCH_REGEDIT, {"dconf-editor"}, nullptr, {"dconf-editor"}},
      {ID_LAUNCH_ADDRESSBOOK, {"xdg-email", "xdg-open", "x-terminal-emulator"}, nullptr, {}},
      {ID_LAUNCH_SYNC, {"xdg-open", "x-terminal-emulator"}, nullptr, {}},
      {ID_LAUNCH_EUDCEDIT, {"xdg-open", "x-terminal-emulator"}, nullptr, {}},
      {ID_FOLDER_DESKTOP, {"xdg-open"}, nullptr, {}},
      {ID_LAUNCH_ADDRESSBOOK, {"kaddressbook", "evolution"}, nullptr, {"kaddressbook"}},
      {ID_LAUNCH_ADDRESSBOOK, {"evolution"}, nullptr, {"evolution", "--component=contacts"}},
      {ID_LAUNCH_SYNC, {"grsync"}, nullptr, {"grsync"}},
      {ID_LAUNCH_EUDCEDIT, {"fontforge"}, nullptr, {"fontforge", "-new"}},
      // Shell folders that only a program of the desktop shows.
      {ID_FOLDER_CONTROLPANEL, {"lxqt-config", "xfce4-settings-manager"}, nullptr, {"xfce4-settings-manager"}},
      {ID_FOLDER_PRINTERS, {"gnome-control-center"}, nullptr, {"gnome-control-center", "printers"}},
      {ID_FOLDER_NETCONNECTIONS, {"gnome-control-center", "nm-connection-editor"}, nullptr, {"nm-connection-editor"}},
      {ID_FOLDER_NETWORK, {"xdg-open"}, nullptr, {"xdg-open", "network:///"}},
      {ID_FOLDER_RECENT, {"xdg-open", "gio"}, nullptr, {"gio", "open", "recent:///"}},
      {ID_FOLDER_RECYCLEBIN, {"gio"}, nullptr, {"gio", "open", "trash:///"}},
      {ID_FOLDER_TASKS, {"x-terminal-emulator"}, nullptr, {}},
      {ID_FOLDER_TASKS, {"xterm", "crontab"}, nullptr, {"xterm", "-e", "crontab", "-e"}},
  };
  for (const auto& c : cases) {
    fs::remove_all(m_stand.BinFolder());
    fs::create_directories(m_stand.BinFolder());
    for (const std::string& name : c.installed) m_stand.Add(name);
    if (c.editor)
      m_home.Env().Set("EDITOR", c.editor);
    else
      m_home.Env().Unset("EDITOR");
    EXPECT_EQ(Named(DefaultProgramArgv(c.nId)), c.expected) << "case " << &c - cases;
  }
  EXPECT_TRUE(DefaultProgramRunsInFolder(ID_LAUNCH_CONSOLE));
  EXPECT_FALSE(DefaultProgramRunsInFolder(ID_LAUNCH_CALC));
  EXPECT_TRUE(IsDefaultProgramCommand(ID_LAUNCH_SYNC)) << "kept, and failing when chosen";
  EXPECT_FALSE(IsDefaultProgramCommand(ID_FOLDER_TEMP));
  EXPECT_FALSE(IsDefaultProgramCommand(ID_FOLDER_CONTROLPANEL));
  EXPECT_TRUE(IsDefaultFolderFailureTold(ID_FOLDER_CONTROLPANEL));
  EXPECT_TRUE(IsDefaultFolderFailureTold(ID_FOLDER_RECYCLEBIN)) << "when its folder fails too";
  EXPECT_FALSE(IsDefaultFolderFailureTold(ID_FOLDER_COOKIES));
}

TEST_F(DefaultProgramsTest, AProgramStartsFromItsVectorInTheFolderGivenToItAlone) {
  m_stand.Add("x-terminal-emulator");
  fs::create_directories(m_home.Path("work dir"));
  char szBefore[1040] = "";
  ::GetCurrentDirectory(sizeof szBefore, szBefore);
  const std::vector<CString> argv = {bftest::WinPathOf(m_stand.BinFolder() + "/x-terminal-emulator").c_str(),
                                     "-e", "a \"quoted\" word", ""};
  ASSERT_TRUE(StartArgv(argv, bftest::WinPathOf(m_home.Path("work dir")).c_str()));
  const bftest::StartedProgram started = m_stand.WaitFor("x-terminal-emulator");
  EXPECT_EQ(started.cwd, m_home.Path("work dir"));
  EXPECT_EQ(started.args, (std::vector<std::string>{"-e", "a \"quoted\" word", ""}));
  char szAfter[1040] = "";
  ::GetCurrentDirectory(sizeof szAfter, szAfter);
  EXPECT_STREQ(szAfter, szBefore);
  EXPECT_FALSE(StartArgv({}, nullptr));
}

TEST_F(DefaultProgramsTest, ShellFoldersOpenOnTheDesktopOrNotAtAll) {
  m_stand.Add("xdg-open");
  fs::create_directories(m_home.Path("Documents"));
  fs::create_directories(m_home.Path(".cache"));
  m_home.Env().Unset("XDG_CACHE_HOME");
  char szTemp[MAX_PATH] = "";
  ::GetTempPath(sizeof szTemp, szTemp);
  std::string tempFolder = szTemp;
  if (!tempFolder.empty() && tempFolder.back() == '\\') tempFolder.pop_back();
  const struct {
    UINT nId;
    std::string shown;  // empty: nothing opens
  } cases[] = {
      {ID_FOLDER_RECYCLEBIN, "trash:///"},
      {ID_FOLDER_MYDOCUMENTS, m_home.Path("Documents")},
      {ID_FOLDER_MYDOCUMENTSREAL, m_home.Path("Documents")},
      {ID_FOLDER_MYCOMPUTER, "/"},
      {ID_FOLDER_CONTROLPANEL, ""},
      {ID_FOLDER_PRINTERS, ""},
      {ID_FOLDER_TASKS, ""},
      {ID_FOLDER_COOKIES, ""},
      {ID_FOLDER_HISTORY, ""},
      {ID_FOLDER_RECENT, "recent:///"},
      {ID_FOLDER_NETWORK, "network:///"},
      {ID_FOLDER_INTERNETCACHE, m_home.Path(".cache")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OpenDefaultFolder(c.nId) != FALSE, !c.shown.empty()) << c.nId;
    if (c.shown.empty()) {
      EXPECT_FALSE(m_stand.WasStarted("xdg-open")) << c.nId;
      continue;
    }
    EXPECT_EQ(m_stand.WaitFor("xdg-open").args, std::vector<std::string>{c.shown}) << c.nId;
  }
  // The system's temporary folder, whatever the program's own setting says.
  EXPECT_TRUE(OpenDefaultFolder(ID_FOLDER_TEMP));
  const std::vector<std::string> args = m_stand.WaitFor("xdg-open").args;
  ASSERT_EQ(args.size(), 1u);
  EXPECT_EQ(bftest::WinPathOf(args[0]), tempFolder);

  // With gio the trash opens at the file manager's own location.
  m_stand.Add("gio");
  EXPECT_TRUE(OpenDefaultFolder(ID_FOLDER_RECYCLEBIN));
  EXPECT_EQ(m_stand.WaitFor("gio").args, (std::vector<std::string>{"open", "trash:///"}));
  EXPECT_FALSE(m_stand.WasStarted("xdg-open"));
}

// The file manager's locations fall back when a launcher fails, not only
// when it is missing: gio, then xdg-open, then for the trash its folder; with
// nothing left the command fails (and the menu command says so).
TEST_F(DefaultProgramsTest, ALocationWhoseLauncherFailsFallsBackToTheNextAndTheTrashToItsFolder) {
  m_stand.Add("gio", "", 1);
  m_stand.Add("xdg-open");
  EXPECT_TRUE(OpenDefaultFolder(ID_FOLDER_RECYCLEBIN));
  EXPECT_EQ(m_stand.WaitFor("gio").args, (std::vector<std::string>{"open", "trash:///"}));
  EXPECT_EQ(m_stand.WaitFor("xdg-open").args, std::vector<std::string>{"trash:///"});
  EXPECT_TRUE(OpenDefaultFolder(ID_FOLDER_RECENT));
  EXPECT_EQ(m_stand.WaitFor("gio").args, (std::vector<std::string>{"open", "recent:///"}));
  EXPECT_EQ(m_stand.WaitFor("xdg-open").args, std::vector<std::string>{"recent:///"});

  // An xdg-open that knows no program for the trash's location still opens its folder.
  const std::string log = m_home.Path("xdg-open.log");
  bftest::WriteFileBytes(m_stand.BinFolder() + "/xdg-open",
                         "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log + "'\n[ \"$1\" != trash:/// ]\n");
  fs::permissions(m_stand.BinFolder() + "/xdg-open", fs::perms::owner_all);
  EXPECT_TRUE(OpenDefaultFolder(ID_FOLDER_RECYCLEBIN));
  EXPECT_TRUE(bftest::WaitUntil([&] { return fs::exists(log) && bftest::ReadFileBytes(log).find("/files\n") != std::string::npos; }));
  EXPECT_EQ(bftest::ReadFileBytes(log), "trash:///\n" + m_home.Trash() + "/files\n");
  EXPECT_EQ(m_stand.WaitFor("gio").args, (std::vector<std::string>{"open", "trash:///"}));
  // A network location with every launcher failing fails.
  m_stand.Add("xdg-open", "", 4);
  EXPECT_FALSE(OpenDefaultFolder(ID_FOLDER_NETWORK));
  EXPECT_EQ(m_stand.WaitFor("xdg-open").args, std::vector<std::string>{"network:///"});

  // Without xdg-open nothing opens the trash's folder either.
  fs::remove(m_stand.BinFolder() + "/xdg-open");
  EXPECT_FALSE(OpenDefaultFolder(ID_FOLDER_RECYCLEBIN));
  EXPECT_EQ(m_stand.WaitFor("gio").args, (std::vector<std::string>{"open", "trash:///"}));
}

}  // namespace
