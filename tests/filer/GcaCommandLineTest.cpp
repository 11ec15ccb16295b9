// GCA archives dropped on the program: every fixture (normal, solid, the three head
// forms, self-extracting, enciphered with a password or a key file) comes out byte for
// byte through the command line's first phase, the credential through the dialog.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BrineFarrowApp.h"
#include "GcaFixtureSet.h"
#include "MainFilerDlg.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "win/text.h"
#include "../../res/resource.h"

namespace {

namespace fs = std::filesystem;

// Points the app's profile at a private ini under the temporary folder and drives the dialog's
// command-line extraction with a list of dropped paths.
class GcaCommandLineTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_oldProfile = theApp.m_pszProfileName;
    // strdup makes a heap copy that TearDown releases with std::free before it puts back the saved
    // pointer. The swap must come before Load so that the settings are read from this ini.
    theApp.m_pszProfileName = ::strdup(Win("BrineFarrow.ini").c_str());
    m_settings.Load();
    m_settings.m_strDragAndDropMakeFolder = (Win("out") + "\\").c_str();
    m_settings.m_strDragAndDropMakeFolderCompress = (Win("outc") + "\\").c_str();
    m_settings.m_bDragAndDropAfterOpen = FALSE;
    m_dlg.m_pSettings = &m_settings;
  }
  void TearDown() override {
    std::free(const_cast<char*>(theApp.m_pszProfileName));
    theApp.m_pszProfileName = m_oldProfile;
  }
  std::string Posix(const std::string& rel) const { return m_dir.PosixPath(rel); }
  std::string Win(const std::string& rel) const { return bftest::WinPathOf(m_dir.PosixPath(rel)); }
  // Builds argv the way a program receives it: argv[0] is the program path, the dropped items
  // follow, and a null ends the array. argc counts the program path but not the null, so two
  // dropped archives give 3.
  int Drop(const std::vector<std::string>& items) {
    std::vector<std::string> args{Win("BrineFarrow")};
    for (const std::string& item : items) args.push_back(item);
    std::vector<char*> argv;
    // The pointers point into the strings held by args, so args must outlive the call below.
    for (std::string& arg : args) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    return m_dlg.ExtractAndCompressDropped(static_cast<int>(args.size()), argv.data());
  }

  bftest::TempDir m_dir;
  LPCTSTR m_oldProfile = nullptr;
  CAppSettings m_settings;
  CMainFilerDlg m_dlg;
};

TEST_F(GcaCommandLineTest, EveryFixtureIsExtractedByteForByte) {
  const std::vector<gcatest::Fixture> set = gcatest::FixtureSet();
  bftest::Script script;
  std::vector<std::string> items;
  for (const gcatest::Fixture& f : set) {
    // bad-crc.gca is left out of both the drop and the byte check.
    if (f.file == "bad-crc.gca") continue;
    bftest::WriteFileBytes(Posix("in/" + f.file), bftest::ReadFileBytes(bftest::FixturePath("gca/" + f.file)));
    items.push_back(Win("in/" + f.file));
    // Each enciphered fixture queues one scripted answer for the password dialog. A password
    // fixture types the password; a key-file fixture switches to key-file mode and names the key
    // file beside the fixtures.
    if (!f.password.empty()) {
      const std::string password = f.password;
      script.OnDialog(bftest::Target::Dialog(IDD_GCA_PASSWORD), [password](HWND dlg) {
        bftest::SetText(dlg, IDC_GCA_PASSWORD, password.c_str());
        bftest::Click(dlg, IDOK);
      });
    } else if (!f.keyFile.empty()) {
      const std::string key = bftest::WinPathOf(bftest::FixturePath("gca/" + f.keyFile));
      script.OnDialog(bftest::Target::Dialog(IDD_GCA_PASSWORD), [key](HWND dlg) {
        bftest::Click(dlg, IDC_GCA_KEYFILE_MODE);
        bftest::SetText(dlg, IDC_GCA_KEYFILE, key.c_str());
        bftest::Click(dlg, IDOK);
      });
    }
  }
  // Any dialog beyond the queued answers is cancelled rather than left waiting.
  script.CancelUnscriptedDialogs();
  EXPECT_EQ(Drop(items), 0);
  for (const gcatest::Fixture& f : set) {
    if (f.file == "bad-crc.gca") continue;
    // Several top items: each archive into a folder of its name.
    const std::string folder = "out/" + fs::path(f.file).stem().string() + "/";
    for (const gcatest::Entry& e : f.entries) {
      if (e.bFolder) continue;
      // Entry names pass through NameFromArchive, and the backslashes in the result become slashes
      // so they join the Posix folder path.
      std::string name = bfwin::NameFromArchive(e.name, false);
      for (char& c : name)
        if (c == '\\') c = '/';
      EXPECT_TRUE(bftest::ReadFileBytes(Posix(folder + name)) == std::string(e.data.begin(), e.data.end()))
          << f.file << ": " << name;
    }
  }
  std::vector<std::string> texts;
  for (const auto& box : script.MessageBoxes()) texts.push_back(box.text);
  // gtest evaluates the streamed texts.front() only when the check fails, that is, only when texts
  // is not empty.
  EXPECT_TRUE(texts.empty()) << texts.front();
  // Zero pending means every queued credential answer was used.
  EXPECT_EQ(script.Pending(), 0u);
}

}  // namespace
