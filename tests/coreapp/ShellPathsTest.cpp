// The shell path helpers under a private home: special folders with exactly one
// trailing backslash (and a folder to stand in when the system names none),
// shortcuts, shell icons, opening a special folder and the properties sheet.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <shlobj.h>

#include "CoreAppTest.h"
#include "ShellTestEnv.h"
#include "bftest/testing.h"

namespace {

namespace fs = std::filesystem;

// The expected folders carry exactly one trailing backslash, as the getters must return them.
std::string Win(const std::string& posix) { return bftest::WinPathOf(posix) + "\\"; }

class ShellPathsTest : public ::testing::Test {
protected:
  std::string P(const std::string& rel) const { return m_home.Path(rel); }
  // The getter is called through a member pointer, so a table of getters can be checked in one
  // loop.
  std::string Folder(CString (CBrineFarrowApp::*get)()) { return (LPCTSTR)(theApp.*get)(); }

  // gtest builds a new fixture for each test, so every test gets its own TempHome.
  bftest::TempHome m_home;
};

TEST_F(ShellPathsTest, SpecialFoldersEndWithOneBackslash) {
  // Only these three folders are created; Favorites and SendTo are expected under the program's
  // own .config folder whether or not they exist.
  for (const char* rel : {"Desktop", "Documents", ".local/share/applications"}) fs::create_directories(P(rel));
  const struct {
    CString (CBrineFarrowApp::*get)();
    std::string expected;
  } cases[] = {
      {&CBrineFarrowApp::GetDesktopFolder, Win(P("Desktop"))},
      {&CBrineFarrowApp::GetPersonalFolder, Win(P("Documents"))},
      {&CBrineFarrowApp::GetFavoritesFolder, Win(P(".config/BrineFarrow/Favorites"))},
      {&CBrineFarrowApp::GetSendToFolder, Win(P(".config/BrineFarrow/SendTo"))},
      {&CBrineFarrowApp::GetStartMenuFolder, Win(P(".local/share/applications"))},
      {&CBrineFarrowApp::GetSystemFolder, "C:\\usr\\bin\\"},
      {&CBrineFarrowApp::GetWindowsFolder, "C:\\usr\\"},
  };
  // Each getter is compared with its expected Windows path, including the single trailing
  // backslash.
  for (const auto& c : cases) EXPECT_EQ(Folder(c.get), c.expected);
}

TEST_F(ShellPathsTest, AFolderTheSystemCannotNameStandsInAsTheDesktop) {
  // No Desktop folder: xdg-user-dirs points it at home. No menu folder at all.
  EXPECT_EQ(Folder(&CBrineFarrowApp::GetDesktopFolder), Win(m_home.Home()));
  EXPECT_EQ(Folder(&CBrineFarrowApp::GetStartMenuFolder), Win(m_home.Home()));
  // The expectation depends on the machine: /opt when it exists, otherwise the home folder.
  const std::string programFiles = fs::is_directory("/opt") ? "C:\\opt\\" : Win(m_home.Home());
  EXPECT_EQ(Folder(&CBrineFarrowApp::GetProgramFilesFolder), programFiles);
}

TEST_F(ShellPathsTest, DesktopAtADriveRootKeepsItsOneBackslash) {
  fs::create_directories(P(".config"));
  // The desktop is pointed at the root, so the path already ends in a separator and must not gain
  // a second one: the result is "C:\" and not "C:\\".
  bftest::WriteFileBytes(P(".config/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"/\"\n");
  EXPECT_EQ(Folder(&CBrineFarrowApp::GetDesktopFolder), "C:\\");
}

TEST_F(ShellPathsTest, ResolveShortcutGivesTheTargetAndLeavesTheBufferOfAnythingElse) {
  // Only EXPECT checks follow, so the CoUninitialize at the end is always reached and balances
  // this call.
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  const std::string tool = P("tool.sh");
  bftest::WriteFileBytes(tool, "#!/bin/sh\n");
  // The Exec target is made executable; the %f field code after it must be dropped from the
  // resolved target.
  chmod(tool.c_str(), 0755);
  bftest::WriteFileBytes(P("tool.desktop"), "[Desktop Entry]\nType=Application\nName=Tool\nExec=" + tool + " %f\n");
  bftest::WriteFileBytes(P("site.desktop"), "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.com/\n");
  bftest::WriteFileBytes(P("plain.txt"), "not a shortcut");

  // The marker text shows whether a failing call wrote into the buffer.
  char target[MAX_PATH] = "untouched";
  WIN32_FIND_DATA fd = {};
  EXPECT_TRUE(theApp.ResolveShortcut(bftest::WinPathOf(P("tool.desktop")).c_str(), target, sizeof target, &fd));
  EXPECT_EQ(std::string(target), bftest::WinPathOf(tool));

  for (const char* name : {"plain.txt", "missing.lnk"}) {
    // The marker is restored each round, so one case cannot hide another.
    strcpy(target, "untouched");
    EXPECT_FALSE(theApp.ResolveShortcut(bftest::WinPathOf(P(name)).c_str(), target, sizeof target, &fd)) << name;
    EXPECT_STREQ(target, "untouched") << name;
  }
  // A Type=Link entry holds a URL and no file, so resolving it fails.
  EXPECT_FALSE(theApp.ResolveShortcut(bftest::WinPathOf(P("site.desktop")).c_str(), target, sizeof target, &fd))
      << "a link to no file gives no target";
  // 300 characters plus ".lnk" exceeds MAX_PATH (260), so the call must fail.
  const std::string tooLong = bftest::WinPathOf(P(std::string(300, 'a') + ".lnk"));
  EXPECT_FALSE(theApp.ResolveShortcut(tooLong.c_str(), target, sizeof target, &fd));
  CoUninitialize();
}

TEST_F(ShellPathsTest, SpecialFolderIconsAreSmallAndMissingFoldersHaveNone) {
  // A null PIDL gives no icon.
  EXPECT_EQ(theApp.GetPidlSmallIcon(nullptr), nullptr);
  EXPECT_EQ(theApp.GetSpecialFolderIcon(CSIDL_RECENT), nullptr) << "nothing on Linux stands for it";
  HICON hIcon = theApp.GetSpecialFolderIcon(CSIDL_DESKTOPDIRECTORY);
  ASSERT_NE(hIcon, nullptr);
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(hIcon, &info));
  BITMAP bm = {};
  // A monochrome icon has no colour bitmap; its mask is twice as tall, but its width still
  // matches.
  GetObject(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, GetSystemMetrics(SM_CXSMICON));
  // GetIconInfo hands the caller copies of both bitmaps, so each must be deleted here.
  if (info.hbmColor) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_TRUE(DestroyIcon(hIcon));
}

// xdg-open stands in as a script alone on PATH that records what it was asked to show.
TEST_F(ShellPathsTest, OpenSpecialFolderShowsItAndThePropertiesSheetIsNotOffered) {
  fs::create_directories(P("Documents"));
  const std::string bin = m_home.Dir().PosixPath("bin"), record = m_home.Dir().PosixPath("opened");
  fs::create_directories(bin);
  bftest::WriteFileBytes(bin + "/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                                record + ".part'\n: > '" + record + ".done'\n");
  chmod((bin + "/xdg-open").c_str(), 0755);
  // With PATH reduced to this one folder, no other xdg-open can be run.
  m_home.Env().Set("PATH", bin);

  // Neither refused call may launch the opener.
  EXPECT_FALSE(theApp.OpenSpecialFolder(CSIDL_RECENT));
  EXPECT_FALSE(theApp.ShowProperties(bftest::WinPathOf(P("Documents")).c_str()));
  EXPECT_TRUE(theApp.OpenSpecialFolder(CSIDL_PERSONAL));
  EXPECT_TRUE(bftest::WaitUntil([&] { return fs::exists(record + ".done"); }));
  // The record holds one line, the Documents path in POSIX form, so the opener got exactly that
  // argument.
  EXPECT_EQ(bftest::ReadFileBytes(record + ".part"), P("Documents") + "\n") << "only the one folder was opened";
}

}  // namespace
