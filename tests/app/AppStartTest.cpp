// The program's start: the profile bound to the INI file beside the program
// wherever it was started from, the settings read once, the main window run
// modally, and nothing written on the way out.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "CoreAppTest.h"
#include "ProgramParts.h"
#include "ShellTestEnv.h"
#include "bftest/testing.h"
#include "win/paths.h"
#include "win/profile.h"
#include "resource.h"

namespace {

namespace fs = std::filesystem;

// The program's parts are installed as main does. A copy of this test program
// started with BF_COREAPP_REPORT runs the start-up in its own folder, writes what
// it found to that file and ends before any test.
class StartUpReport : public testing::Environment {
public:
  void SetUp() override {
    InstallProgramParts();
    const char* pszReport = std::getenv("BF_COREAPP_REPORT");
    if (!pszReport) return;
    const CString strFolder = theApp.GetProgramFolder();
    theApp.InitInstance();  // nobody answers: the main window is cancelled at once
    std::ofstream(pszReport) << (LPCTSTR)strFolder << "\n" << theApp.m_pszProfileName << "\n";
    std::_Exit(0);
  }
};
testing::Environment* const g_startUpReport = testing::AddGlobalTestEnvironment(new StartUpReport);

std::string ProgramFolderWin() { return bfwin::PosixToWin(bfwin::ProgramFolderPosix()) + "\\"; }

// The current folder for the test's lifetime.
class ScopedCurrentFolder {
public:
  explicit ScopedCurrentFolder(const std::string& posix) : m_old(fs::current_path()) { fs::current_path(posix); }
  ~ScopedCurrentFolder() { fs::current_path(m_old); }

private:
  fs::path m_old;
};

// Profile files beside the program go to <temp>/config/BrineFarrow/, as for a
// program installed where it cannot write.
class RedirectedProfile {
public:
  RedirectedProfile() {
    m_env.Set("XDG_CONFIG_HOME", m_dir.PosixPath("config"));
    bfwin::SetProgramFolderForProfileTesting(bfwin::ProgramFolderPosix().c_str(), false);
  }
  ~RedirectedProfile() { bfwin::SetProgramFolderForProfileTesting(nullptr, false); }
  std::string Redirected(const char* name) const { return m_dir.PosixPath(std::string("config/BrineFarrow/") + name); }

private:
  bftest::TempDir m_dir;
  bftest::ScopedEnv m_env;
};

TEST(AppStartTest, ProfileIsTheIniBesideTheProgramWhateverTheCurrentFolder) {
  coreapp::ScopedProfile keepTheTestsProfile;
  RedirectedProfile redirect;
  const std::string strIni = ProgramFolderWin() + "BrineFarrow.ini";
  ASSERT_TRUE(WritePrivateProfileString("Setting", "PasswordMask", "1", strIni.c_str()));
  const std::string before = bftest::ReadFileBytes(redirect.Redirected("BrineFarrow.ini"));
  ASSERT_NE(before.find("PasswordMask=1"), std::string::npos);

  bftest::TempDir elsewhere;
  ScopedCurrentFolder cd(elsewhere.Posix());
  theApp.m_settings.m_nPasswordMask = 0;
  const HINSTANCE hResources = AfxGetResourceHandle();
  bftest::Script script;
  bool mainWindowSet = false;
  script.OnDialog(bftest::Target::Dialog(IDD_MAINFILER_DIALOG), [&](HWND d) {
    mainWindowSet = theApp.m_pMainWnd && theApp.m_pMainWnd->m_hWnd == d;
    ::PostMessage(d, WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  EXPECT_FALSE(theApp.InitInstance());
  // As the main window went, the framework asked the thread to end: the program
  // would stop here. The test's own thread goes on.
  MSG msg;
  EXPECT_TRUE(::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));

  EXPECT_STREQ(theApp.m_pszProfileName, strIni.c_str());
  EXPECT_EQ(theApp.GetProgramFolder(), ProgramFolderWin().c_str());
  EXPECT_EQ(theApp.m_settings.m_nPasswordMask, 1) << "the settings were read from that file";
  EXPECT_TRUE(mainWindowSet);
  EXPECT_EQ(theApp.m_pMainWnd, nullptr);
  EXPECT_EQ(AfxGetResourceHandle(), hResources);
  // The filer records the folder it shows as it lists it; nothing else is written.
  std::string after = bftest::ReadFileBytes(redirect.Redirected("BrineFarrow.ini"));
  const size_t nSelected = after.find("SelectedFolder=");
  ASSERT_NE(nSelected, std::string::npos);
  after.erase(nSelected, after.find("\r\n", nSelected) + 2 - nSelected);
  EXPECT_EQ(after, before) << "nothing written at the end";
  EXPECT_FALSE(fs::exists(bfwin::ProgramFolderPosix() + "/BrineFarrow.ini"));
  EXPECT_TRUE(fs::is_empty(elsewhere.Posix()));
}

TEST(AppStartTest, NotSupportedExceptionInTheMainWindowEndsItSilently) {
  coreapp::ScopedProfile keepTheTestsProfile;
  RedirectedProfile redirect;
  bftest::Script script;
  script.OnDialog(bftest::Target::Dialog(IDD_MAINFILER_DIALOG), [](HWND) { AfxThrowNotSupportedException(); });
  EXPECT_FALSE(theApp.InitInstance());
  EXPECT_TRUE(script.MessageBoxes().empty());
  EXPECT_EQ(theApp.m_pMainWnd, nullptr);
}

// On a program folder whose last character ends in a byte that code page 932
// takes for a lead byte ("あ" is E3 81 82 in UTF-8), a walk by 932's rules would
// pair that byte with the backslash after it; whole UTF-8 characters are walked.
TEST(AppStartTest, ProgramFolderNamedInJapaneseIsFoundFromAnyCurrentFolder) {
  bftest::TempDir dir;
  const std::string folder = dir.PosixPath("表ソ能あ");
  fs::create_directories(folder);
  const std::string program = folder + "/test_app";
  fs::copy_file(bfwin::ProgramPathPosix(), program);
  const std::string report = dir.PosixPath("report.txt");
  const std::string command = "cd '" + dir.Posix() + "' && BF_COREAPP_REPORT='" + report + "' XDG_CONFIG_HOME='" +
                              dir.PosixPath("config") + "' '" + program + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);

  const std::string expectedFolder = bftest::WinPathOf(folder) + "\\";
  EXPECT_EQ(bftest::ReadFileBytes(report), expectedFolder + "\n" + expectedFolder + "BrineFarrow.ini\n");
  // Beside the program only the INI, where the filer recorded the folder it showed:
  // no list folder is made at start-up.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"BrineFarrow.ini", "test_app"}));
  EXPECT_EQ(bftest::ReadFileBytes(folder + "/BrineFarrow.ini").rfind("[Setting]\r\nSelectedFolder=", 0), 0u);
}

}  // namespace
