// CFileDialog as the program's browse buttons use it: the framework's '|'
// filter reaching the box, a button as the parent with its top-level window
// as the owner, the default extension, the chosen path through
// GetPathName, and the cancelled box.
#include <string>
#include <vector>

#include "MfcTest.h"
#include "TestSupport.h"
#include "afxdlgs.h"
#include "win/ctl_listview.h"

using namespace mfctest;

namespace {

const UINT kBrowseId = 1479;

// Collects every entry of combo box id in list order, one CB_GETLBTEXT per index; each entry must
// fit in MAX_PATH characters, and a box with no entries gives an empty vector.
std::vector<std::string> ComboItems(HWND dlg, int id) {
  std::vector<std::string> items;
  int n = (int)::SendDlgItemMessage(dlg, id, CB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) {
    char text[MAX_PATH] = {};
    ::SendDlgItemMessage(dlg, id, CB_GETLBTEXT, i, (LPARAM)text);
    items.push_back(text);
  }
  return items;
}

// Collects the first-column text of each row of the box's file list in row order, so folders and
// files both appear.
std::vector<std::string> ListNames(HWND dlg) {
  std::vector<std::string> names;
  HWND list = ::GetDlgItem(dlg, bfwin::kFileDlgList);
  for (int i = 0; i < ListView_GetItemCount(list); i++) {
    char text[MAX_PATH] = {};
    ListView_GetItemText(list, i, 0, text, sizeof text);
    names.push_back(text);
  }
  return names;
}

class FileDialogTest : public MfcTest {
protected:
  // Makes tool.exe and readme.txt in the folder and other.exe in its bin subfolder, so under the
  // *.exe filter the list should show bin and tool.exe but not readme.txt.
  void SetUp() override {
    for (const char* rel : {"tool.exe", "readme.txt", "bin/other.exe"})
      bftest::WriteFileBytes(m_dir.PosixPath(rel), "x");
    // Kept as a member because lpstrInitialDir points at its buffer until DoModal returns.
    m_folder = bftest::WinPathOf(m_dir.Posix());
    ASSERT_TRUE(
        m_owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(
        m_browse.Create("...", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 40, 30), &m_owner, kBrowseId));
  }
  std::string Win(const char* rel) const { return bftest::WinPathOf(m_dir.PosixPath(rel)); }

  bftest::TempDir m_dir;
  std::string m_folder;
  CWnd m_owner;
  CButton m_browse;
};

TEST_F(FileDialogTest, OpenBoxWithTheFrameworkFilterGivesTheChosenPath) {
  // This single-type filter ends in one '|', and the box is expected to show exactly one type,
  // whose description is *.exe (*.exe).
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "*.exe (*.exe)|*.exe|", &m_browse);
  dlg.m_ofn.lpstrInitialDir = m_folder.c_str();
  bool ownerEnabled = true;
  HWND boxOwner = nullptr;
  bool nameHasFocus = false;
  std::vector<std::string> types, names;
  bftest::Script script;
  // The handler runs while the box is open, so it only records what it sees into locals and the
  // checks come after DoModal returns; it then types a name and presses OK.
  script.OnDialog("ファイルを開く", [&](HWND box) {
    ownerEnabled = m_owner.IsWindowEnabled();
    boxOwner = ::GetWindow(box, GW_OWNER);
    nameHasFocus = ::GetFocus() == ::GetDlgItem(box, bfwin::kFileDlgName);
    types = ComboItems(box, bfwin::kFileDlgTypes);
    names = ListNames(box);
    bftest::SetText(box, bfwin::kFileDlgName, "tool.exe");
    bftest::Click(box, IDOK);
  });
  ASSERT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ(Win("tool.exe"), std::string(dlg.GetPathName()));
  EXPECT_EQ((std::vector<std::string>{"*.exe (*.exe)"}), types);
  EXPECT_EQ((std::vector<std::string>{"bin", "tool.exe"}), names);
  EXPECT_TRUE(nameHasFocus) << "the user types the name at once";
  EXPECT_EQ(m_owner.m_hWnd, boxOwner) << "a button's box belongs to the button's window";
  // Disabled while the box was up, then enabled again after it closed.
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(m_owner.IsWindowEnabled());
}

TEST_F(FileDialogTest, SaveBoxAddsTheDefaultExtensionAndTellsTheTypeChosen) {
  // A save box with default extension crc and initial name old; its filter is closed by '||' and
  // still gives exactly two types.
  CFileDialog dlg(FALSE, "crc", "old", OFN_HIDEREADONLY, "CRC File(*.crc)|*.crc|All Files (*.*)|*.*||", &m_browse);
  dlg.m_ofn.lpstrInitialDir = m_folder.c_str();
  dlg.m_ofn.lpstrTitle = "CRCリストの保存";
  std::vector<std::string> types;
  std::string initialName;
  bftest::Script script;
  script.OnDialog("CRCリストの保存", [&](HWND box) {
    types = ComboItems(box, bfwin::kFileDlgTypes);
    initialName = bftest::GetText(box, bfwin::kFileDlgName);
    // Choosing the second type, All Files, does not stop the default extension, so list becomes
    // list.crc; nFilterIndex counts from 1, so it reads 2.
    bftest::SelectItem(box, bfwin::kFileDlgTypes, 1);
    bftest::SetText(box, bfwin::kFileDlgName, "list");
    bftest::Click(box, IDOK);
  });
  ASSERT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ(Win("list.crc"), std::string(dlg.GetPathName()));
  EXPECT_EQ(2u, dlg.m_ofn.nFilterIndex);
  EXPECT_EQ((std::vector<std::string>{"CRC File(*.crc)", "All Files (*.*)"}), types);
  EXPECT_EQ("old", initialName);
  EXPECT_TRUE(script.MessageBoxes().empty());
}

TEST_F(FileDialogTest, CancelledBoxKeepsTheInitialName) {
  // Runs once with a scripted Cancel and once with no script, where the box is expected to close
  // as cancelled on its own.
  for (bool scripted : {true, false}) {
    CFileDialog dlg(TRUE, nullptr, "start.key", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Key File (*.*)|*.*|",
                    &m_browse);
    dlg.m_ofn.lpstrInitialDir = m_folder.c_str();
    if (scripted) {
      bftest::Script script;
      script.AnswerDialog("ファイルを開く", IDCANCEL);
      EXPECT_EQ(IDCANCEL, dlg.DoModal());
      EXPECT_EQ(0u, script.Pending());
    } else {
      EXPECT_EQ(IDCANCEL, dlg.DoModal()) << "nobody there to answer";
    }
    // Cancel leaves GetPathName as the bare initial name, with no folder in front of it.
    EXPECT_EQ("start.key", std::string(dlg.GetPathName()));
    EXPECT_TRUE(m_owner.IsWindowEnabled());
  }
}

}  // namespace
