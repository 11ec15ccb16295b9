// The folder browse class: the chosen folder's trailing backslash, and the
// shell's browse box opened at the caller's folder, answered by the script.
#include <filesystem>
#include <string>

#include "CoreAppTest.h"
#include "FolderDialog.h"
#include "ShellTestEnv.h"
#include "bftest/testing.h"

namespace {

namespace fs = std::filesystem;

const char kCaption[] = "フォルダの参照";

TEST(FolderDialogTest, FolderPathEndsWithExactlyOneBackslash) {
  // CString holds UTF-8, where no byte of a multibyte character is 0x5C: the
  // names whose code page 932 trail byte is '\' ("ソ", "表", "能") end in a
  // character like any other and get their backslash.
  const struct {
    const char* result;
    const char* expected;
  } cases[] = {
      {"C:\\", "C:\\"},
      {"C:\\data", "C:\\data\\"},
      {"C:\\data\\", "C:\\data\\"},
      {"C:\\作業\\ソ", "C:\\作業\\ソ\\"},
      {"C:\\作業\\表", "C:\\作業\\表\\"},
      {"C:\\作業\\能", "C:\\作業\\能\\"},
      {"", ""},  // nothing chosen names no folder, not the drive's root
  };
  for (const auto& c : cases) {
    CFolderDialog dlg("分割先を指定してください");
    dlg.m_strResult = c.result;
    EXPECT_EQ(dlg.GetFolderPath(), c.expected) << c.result;
  }
}

class FolderBrowseTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* rel : {"Desktop", "作業/ソ表", "作業/other"}) fs::create_directories(m_home.Path(rel));
  }
  std::string WinOf(const char* rel) const { return bftest::WinPathOf(m_home.Path(rel)); }

  bftest::TempHome m_home;
};

// The edit box of the browse box shows the selected folder's name.
HWND EditOf(HWND box) { return ::FindWindowEx(box, nullptr, "Edit", nullptr); }

std::string TextOf(HWND hwnd) {
  char text[MAX_PATH] = "";
  ::GetWindowText(hwnd, text, sizeof text);
  return text;
}

TEST_F(FolderBrowseTest, BoxOpensAtTheInitialFolderAndGivesTheChosenOne) {
  CFolderDialog dlg("利用先を指定してください", WinOf("作業/ソ表").c_str());
  std::string title, selected;
  bool pictured = false;
  bftest::Script script;
  script.OnDialog(kCaption, [&](HWND box) {
    title = TextOf(::FindWindowEx(box, nullptr, "Static", nullptr));
    selected = TextOf(EditOf(box));
    bftest::Pump();
    pictured = bftest::WritePng(box, coreapp::PicturePath("folder-dialog-browse.png"));
    bftest::Click(box, IDOK);
  });
  EXPECT_TRUE(dlg.Browse());
  EXPECT_EQ(script.Pending(), 0u) << "the box had the caption " << kCaption;
  EXPECT_EQ(title, "利用先を指定してください");
  EXPECT_EQ(selected, "ソ表");
  EXPECT_TRUE(pictured);
  EXPECT_EQ(std::string(dlg.m_strResult), WinOf("作業/ソ表"));
  EXPECT_EQ(std::string(dlg.GetFolderPath()), WinOf("作業/ソ表") + "\\");
}

TEST_F(FolderBrowseTest, TypedFolderIsTakenAndACancelledBoxKeepsTheResult) {
  CFolderDialog dlg("解凍先を指定してください");
  dlg.SetInitialFolder(WinOf("作業").c_str());
  bftest::Script script;
  script.OnDialog(kCaption, [&](HWND box) {
    ::SetWindowText(EditOf(box), "other");
    bftest::Click(box, IDOK);
  });
  ASSERT_TRUE(dlg.Browse());
  EXPECT_EQ(std::string(dlg.GetFolderPath()), WinOf("作業/other") + "\\");

  script.OnDialog(kCaption, [](HWND box) { bftest::Click(box, IDCANCEL); });
  EXPECT_FALSE(dlg.Browse());
  EXPECT_EQ(std::string(dlg.GetFolderPath()), WinOf("作業/other") + "\\");
}

TEST_F(FolderBrowseTest, InitialFolderThatIsGoneOpensTheBoxAnyway) {
  CFolderDialog dlg("分割先を指定してください", WinOf("作業/gone").c_str());
  bftest::Script script;
  bool shown = false;
  script.OnDialog(kCaption, [&](HWND box) {
    shown = true;
    bftest::Click(box, IDCANCEL);
  });
  EXPECT_FALSE(dlg.Browse());
  EXPECT_TRUE(shown);
  EXPECT_EQ(dlg.GetFolderPath(), "");
}

}  // namespace
