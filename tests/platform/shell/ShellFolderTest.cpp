// Special folders under a temporary home: the XDG user directories and
// their safe reading, our own folders made on demand, the virtual folders
// and the values with nothing behind them on Linux.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <shlobj.h>
#include <windows.h>

#include "ShellTestEnv.h"

namespace {

namespace fs = std::filesystem;
using bftest::WinPathOf;

// Each test builds its own TempHome member. Every expected path below comes from its Path, Home
// and Dir helpers, and the lookups read from that home.
class SpecialFolderTest : public ::testing::Test {
protected:
  // This replaces .config/user-dirs.dirs under the temporary home. Tests rewrite it between
  // lookups to change what a CSIDL resolves to.
  void WriteUserDirs(const std::string& text) { bftest::WriteFileBytes(m_home.Path(".config/user-dirs.dirs"), text); }

  // The path through the item ID list, as the program asks for it.
  std::string ByLocation(int csidl) {
    LPMALLOC malloc = nullptr;
    // The item ID list returned by SHGetSpecialFolderLocation is freed through this shell
    // allocator, so the allocator is fetched before the lookup and released last.
    EXPECT_EQ(S_OK, SHGetMalloc(&malloc));
    LPITEMIDLIST pidl = nullptr;
    // The helper returns one of three strings: the path, "(no list)" when no ID list is given, or
    // "(no path)" when the list has no file system path.
    std::string path = "(no list)";
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, csidl, &pidl))) {
      // The "x" seed lets a failing call be seen to clear the buffer. At 1040 bytes the buffer is
      // larger than MAX_PATH, yet the long-path test still expects "(no path)".
      char buf[1040] = "x";
      path = SHGetPathFromIDList(pidl, buf) ? buf : "(no path)";
      // The second call on the same buffer checks the failure rule: when a list has no path, buf
      // must come back empty, not keep the "x" seed.
      if (!SHGetPathFromIDList(pidl, buf)) {
        EXPECT_STREQ("", buf) << "a failed call leaves no garbage";
      }
      malloc->Free(pidl);
    } else {
      // A failed lookup must leave the out pointer null, so there is nothing to free.
      EXPECT_EQ(nullptr, pidl);
    }
    malloc->Release();
    return path;
  }

  // A failure returns "(failed:" plus whatever the call left in the "x"-seeded buffer, so a call
  // that clears it reads "(failed:)". create is passed straight through as fCreate.
  std::string ByPath(int csidl, BOOL create = FALSE) {
    char buf[MAX_PATH] = "x";
    return SHGetSpecialFolderPath(nullptr, buf, csidl, create) ? std::string(buf) : "(failed:" + std::string(buf) + ")";
  }

  bftest::TempHome m_home;
};

TEST_F(SpecialFolderTest, UserDirectoriesGiveTheDesktopAndDocuments) {
  fs::create_directories(m_home.Path("デスク トップ"));
  fs::create_directories(m_home.Path("書類"));
  WriteUserDirs(
      "# written by xdg-user-dirs-update\n"
      "XDG_DESKTOP_DIR=\"$HOME/デスク トップ\"\n"
      "XDG_DOCUMENTS_DIR=\"$HOME/書類\"\n");
  const std::string desktop = WinPathOf(m_home.Path("デスク トップ"));
  EXPECT_EQ(desktop, ByLocation(CSIDL_DESKTOPDIRECTORY));
  // CSIDL_DESKTOP is a list-only lookup here, but it still yields the same folder as
  // CSIDL_DESKTOPDIRECTORY.
  EXPECT_EQ(desktop, ByLocation(CSIDL_DESKTOP)) << "the desktop's path is its folder";
  EXPECT_EQ(desktop, ByPath(CSIDL_DESKTOPDIRECTORY));
  EXPECT_EQ(WinPathOf(m_home.Path("書類")), ByLocation(CSIDL_PERSONAL));
}

TEST_F(SpecialFolderTest, DefaultsWithoutUserDirsFile) {
  // No user-dirs.dirs exists yet and no ~/Desktop folder, so this checks the fallback to home.
  EXPECT_EQ(WinPathOf(m_home.Home()), ByPath(CSIDL_DESKTOPDIRECTORY)) << "no ~/Desktop: home, as xdg-user-dirs";
  fs::create_directories(m_home.Path("Desktop"));
  fs::create_directories(m_home.Path("Documents"));
  // Once the English-named folders exist, they are used without any user-dirs.dirs file.
  EXPECT_EQ(WinPathOf(m_home.Path("Desktop")), ByPath(CSIDL_DESKTOPDIRECTORY));
  EXPECT_EQ(WinPathOf(m_home.Path("Documents")), ByPath(CSIDL_PERSONAL));
}

TEST_F(SpecialFolderTest, OnlyHomeRelativeOrAbsoluteQuotedValuesAreTaken) {
  const std::string outside = m_home.Dir().PosixPath("elsewhere");
  fs::create_directories(outside);
  fs::create_directories(m_home.Path("Desk\"top"));
  fs::create_directories(m_home.Path("Desk"));
  struct Case {
    std::string value;
    std::string expected;  // POSIX; the home folder for a refused value
  } cases[] = {
      {"\"$HOME/Desk\"", m_home.Path("Desk")},
      {"\"$HOME/Desk/\"  ", m_home.Path("Desk")},
      {"\"" + outside + "\"", outside},
      {"\"$HOME/Desk\\\"top\"", m_home.Path("Desk\"top")},
      {"$HOME/Desk", m_home.Home()},
      {"\"$HOMEX/Desk\"", m_home.Home()},
      {"\"${HOME}/Desk\"", m_home.Home()},
      {"\"$(echo /tmp)\"", m_home.Home()},
      {"\"`echo /tmp`\"", m_home.Home()},
      {"\"$HOME/../home/Desk\"", m_home.Home()},
      {"\"Desk\"", m_home.Home()},
      {"\"$HOME/Desk", m_home.Home()},
      {"\"$HOME/missing\"", m_home.Home()},
      {"\"$HOME\"", m_home.Home()},
  };
  // Each value is written as the only line and the desktop is then read. A trailing slash or
  // trailing spaces are accepted, and \" unescapes to a quote. Unquoted values, $HOMEX, ${HOME},
  // command substitution, "..", relative names, an unclosed quote, a missing folder and bare $HOME
  // all fall back to the home.
  for (const Case& c : cases) {
    WriteUserDirs("XDG_DESKTOP_DIR=" + c.value + "\n");
    EXPECT_EQ(WinPathOf(c.expected), ByPath(CSIDL_DESKTOPDIRECTORY)) << c.value;
  }
  // An indented second line overrides the first, which names a missing folder. The
  // XDG_DOCUMENTS_DIR line does not affect the desktop.
  WriteUserDirs("XDG_DESKTOP_DIR=\"$HOME/missing\"\n  XDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"/x\"\n");
  EXPECT_EQ(WinPathOf(m_home.Path("Desk")), ByPath(CSIDL_DESKTOPDIRECTORY)) << "the last line wins";
}

TEST_F(SpecialFolderTest, OurOwnFoldersAreMadeUnderTheConfigHome) {
  EXPECT_EQ(WinPathOf(m_home.Path(".config/BrineFarrow/SendTo")), ByLocation(CSIDL_SENDTO));
  // The lookup itself created the folder; nothing in the test made it.
  EXPECT_TRUE(fs::is_directory(m_home.Path(".config/BrineFarrow/SendTo")));
  EXPECT_EQ(WinPathOf(m_home.Path(".config/BrineFarrow/Favorites")), ByPath(CSIDL_FAVORITES));

  const std::string config = m_home.Dir().PosixPath("cfg");
  // An absolute XDG_CONFIG_HOME moves these folders out of ~/.config.
  m_home.Env().Set("XDG_CONFIG_HOME", config);
  EXPECT_EQ(WinPathOf(config + "/BrineFarrow/SendTo"), ByPath(CSIDL_SENDTO));
  m_home.Env().Set("XDG_CONFIG_HOME", "relative/cfg");
  EXPECT_EQ(WinPathOf(m_home.Path(".config/BrineFarrow/SendTo")), ByPath(CSIDL_SENDTO))
      << "a relative XDG home is ignored, as the XDG rules say";
}

TEST_F(SpecialFolderTest, StartMenuExistsOnlyWhenTheDesktopHasOne) {
  // Before the applications folder exists, both entry points fail, and ByPath's buffer is cleared.
  EXPECT_EQ("(no list)", ByLocation(CSIDL_PROGRAMS));
  EXPECT_EQ("(failed:)", ByPath(CSIDL_STARTMENU));
  EXPECT_EQ(WinPathOf(m_home.Path(".local/share/applications")), ByPath(CSIDL_STARTMENU, TRUE))
      << "fCreate makes it";
  // Once fCreate has made it, the list lookup for CSIDL_PROGRAMS also resolves there.
  EXPECT_EQ(WinPathOf(m_home.Path(".local/share/applications")), ByLocation(CSIDL_PROGRAMS));
}

TEST_F(SpecialFolderTest, VirtualFoldersHaveListsButNoPath) {
  // Drives and the recycle bin give an ID list that has no path, and the path call clears its
  // buffer.
  for (int csidl : {CSIDL_DRIVES, CSIDL_BITBUCKET}) {
    EXPECT_EQ("(no path)", ByLocation(csidl)) << csidl;
    EXPECT_EQ("(failed:)", ByPath(csidl)) << csidl;
  }
}

TEST_F(SpecialFolderTest, FoldersLinuxLacksFailCleanly) {
  for (int csidl : {CSIDL_RECENT, CSIDL_NETWORK, CSIDL_CONTROLS, CSIDL_PRINTERS, CSIDL_CONNECTIONS, CSIDL_COOKIES,
                    CSIDL_HISTORY}) {
    // The pointer is seeded non-null so the test can see the failing call reset it.
    LPITEMIDLIST pidl = reinterpret_cast<LPITEMIDLIST>(1);
    EXPECT_EQ(E_FAIL, SHGetSpecialFolderLocation(nullptr, csidl, &pidl)) << csidl;
    EXPECT_EQ(nullptr, pidl);
    // Even with fCreate TRUE, these CSIDLs are not created.
    EXPECT_EQ("(failed:)", ByPath(csidl, TRUE)) << csidl;
  }
  LPITEMIDLIST pidl;
  // An unknown CSIDL gives E_INVALIDARG, not the E_FAIL returned for the known-but-absent folders
  // above.
  EXPECT_EQ(E_INVALIDARG, SHGetSpecialFolderLocation(nullptr, 0x7E, &pidl));
  char buf[MAX_PATH] = "x";
  EXPECT_FALSE(SHGetPathFromIDList(nullptr, buf));
  EXPECT_STREQ("", buf);
}

TEST_F(SpecialFolderTest, TheInternetCacheIsTheUsersCacheFolder) {
  // With XDG_CACHE_HOME unset, the cache is ~/.cache. It is not made when fCreate is FALSE.
  m_home.Env().Unset("XDG_CACHE_HOME");
  EXPECT_EQ("(failed:)", ByPath(CSIDL_INTERNET_CACHE)) << "not made unasked";
  fs::create_directories(m_home.Path(".cache"));
  EXPECT_EQ(WinPathOf(m_home.Path(".cache")), ByLocation(CSIDL_INTERNET_CACHE));
  const std::string cache = m_home.Dir().PosixPath("cache");
  fs::create_directories(cache);
  // An existing absolute XDG_CACHE_HOME takes over from ~/.cache.
  m_home.Env().Set("XDG_CACHE_HOME", cache);
  EXPECT_EQ(WinPathOf(cache), ByPath(CSIDL_INTERNET_CACHE));
}

TEST_F(SpecialFolderTest, APathLongerThanTheBufferFailsInsteadOfOverrunning) {
  std::string deep = m_home.Home();
  while (WinPathOf(deep).size() < MAX_PATH + 10) deep += "/long-folder-name";
  // The loop appends segments until the Windows form is at least MAX_PATH + 10 characters, so it
  // cannot fit a MAX_PATH buffer.
  fs::create_directories(deep);
  WriteUserDirs("XDG_DOCUMENTS_DIR=\"" + deep + "\"\n");
  // Both entry points refuse rather than truncate, and ByPath's buffer is left empty.
  EXPECT_EQ("(no path)", ByLocation(CSIDL_PERSONAL));
  EXPECT_EQ("(failed:)", ByPath(CSIDL_PERSONAL));
}

TEST_F(SpecialFolderTest, SystemFoldersAreTheUsualLinuxOnes) {
  EXPECT_EQ(WinPathOf("/usr"), ByPath(CSIDL_WINDOWS));
  EXPECT_EQ(WinPathOf("/usr/bin"), ByLocation(CSIDL_SYSTEM));
  // /opt is checked only on machines where it exists.
  if (fs::is_directory("/opt")) {
    EXPECT_EQ(WinPathOf("/opt"), ByPath(CSIDL_PROGRAM_FILES));
  }
}

}  // namespace
