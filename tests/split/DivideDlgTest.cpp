// The split options dialog: what it shows for its members, the checks of OK and
// Apply, what Apply stores (settings, INI keys, history, menu entry) and the
// folder browse button.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DivideDlg.h"
#include "DivideDialogTest.h"
#include "resource.h"

namespace {

namespace fs = std::filesystem;

// The dialog run modally with the action on it; every message box is answered
// and its text kept in pAsked.
INT_PTR RunDialog(CDivideDlg& dlg, std::function<void(HWND)> action, std::vector<std::string>* pAsked = nullptr) {
  // Every message box is answered with IDOK, and the action runs once the dialog appears. DoModal
  // returns only after the action closes the dialog, so the recorded texts are read after it.
  bftest::Script script;
  script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  script.OnDialog(bftest::Target::Dialog(CDivideDlg::IDD), std::move(action));
  const INT_PTR nResult = dlg.DoModal();
  if (pAsked)
    for (const auto& asked : script.MessageBoxes()) pAsked->push_back(asked.text);
  return nResult;
}

std::vector<std::string> Items(HWND hDlg, int nID) {
  std::vector<std::string> items;
  const HWND hCombo = ::GetDlgItem(hDlg, nID);
  // Items come back in the combo box's own order, each read into a 1100-byte buffer.
  const int n = static_cast<int>(::SendMessage(hCombo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[1100] = "";
    ::SendMessage(hCombo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    items.push_back(text);
  }
  return items;
}

// Gives CB_ERR (-1) when nothing is selected.
int Selection(HWND hDlg, int nID) { return static_cast<int>(::SendDlgItemMessage(hDlg, nID, CB_GETCURSEL, 0, 0)); }
bool Enabled(HWND hDlg, int nID) { return ::IsWindowEnabled(::GetDlgItem(hDlg, nID)) != FALSE; }

std::string WindowText(HWND hWnd) {
  char text[512] = "";
  ::GetWindowText(hWnd, text, sizeof text);
  return text;
}

// The tip the dialog's tooltip control holds for a control.
std::string TipOf(HWND hDlg, int nID) {
  // EnumWindows walks top-level windows, and the tooltip is the one of TOOLTIPS_CLASS whose owner
  // is the dialog. Returning FALSE stops the walk at the first match.
  struct Search {
    HWND hOwner;
    HWND hTip;
  } search{hDlg, NULL};
  ::EnumWindows(
      [](HWND hWnd, LPARAM lParam) -> BOOL {
        auto* p = reinterpret_cast<Search*>(lParam);
        char cls[64] = "";
        ::GetClassName(hWnd, cls, sizeof cls);
        if (std::string(cls) == TOOLTIPS_CLASS && ::GetWindow(hWnd, GW_OWNER) == p->hOwner) p->hTip = hWnd;
        return p->hTip == NULL;
      },
      reinterpret_cast<LPARAM>(&search));
  // A readable value, so that a missing tooltip fails the comparison instead of matching an empty
  // tip.
  if (!search.hTip) return "no tooltip";
  char text[1100] = "";
  TOOLINFO ti = {};
  ti.cbSize = sizeof ti;
  // With TTF_IDISHWND, the tool is named by the control's window handle, not by an id.
  ti.uFlags = TTF_IDISHWND;
  ti.hwnd = hDlg;
  ti.uId = reinterpret_cast<UINT_PTR>(::GetDlgItem(hDlg, nID));
  ti.lpszText = text;
  ::SendMessage(search.hTip, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&ti));
  return text;
}

class DivideDlgTest : public ::testing::Test {
protected:
  // The temporary home's desktop in Windows form, with a trailing backslash as the dialog shows
  // it.
  std::string Desktop() const { return m_settings.Win("home/Desktop") + "\\"; }
  // Reads from the [Divide] section and defaults to "", so a key that is absent compares as empty.
  std::string IniValue(const char* key) const {
    char text[64] = "";
    ::GetPrivateProfileString("Divide", key, "", text, sizeof text, m_settings.Win("BrineFarrow.ini").c_str());
    return text;
  }

  // Made fresh for each test, so each test gets an empty INI and its own HOME.
  splittest::ScopedSettings m_settings;
};

TEST_F(DivideDlgTest, OpensWithItsMembersShownAndTheHistoryNewestFirst) {
  // Added oldest first; the combo box must list them newest first.
  theApp.m_settings.AddDividePath("C:\\older\\");
  theApp.m_settings.AddDividePath("C:\\newer\\");
  const struct {
    int nFiles;
    const char* name;
    short nSizeMode;
    const char* picture;
  } cases[] = {{3, "同一ﾌｧｲﾙ名で分割", 1, "divide-dialog-several.png"}, {1, "setup", 2, "divide-dialog-one.png"}};
  for (const auto& c : cases) {
    CDivideDlg dlg;
    dlg.m_strCurFolder = m_settings.CurrentFolder().c_str();
    dlg.m_nFileCount = c.nFiles;
    dlg.m_strName = c.name;
    dlg.m_nSizeMode = c.nSizeMode;
    // Members are 1-based and combo indexes 0-based: format 4 selects index 3, own type 2 selects
    // "KB" at index 1, and rec type 2 selects the batch entry at index 1.
    dlg.m_nFormatType = 4;
    dlg.m_nOwnType = 2;
    dlg.m_nOwnSize = 640;
    dlg.m_nRecType = 2;
    dlg.m_bAutoFolder = 1;
    RunDialog(dlg, [&](HWND h) {
      EXPECT_EQ(WindowText(h), "[分割] " + std::to_string(c.nFiles) + "個のﾌｧｲﾙを分割");
      EXPECT_EQ(bftest::GetText(h, IDC_DIVIDE_NAME), c.name);
      // The name box is enabled only when exactly one file is split.
      EXPECT_EQ(Enabled(h, IDC_DIVIDE_NAME), c.nFiles == 1) << "several files keep their own names";
      EXPECT_EQ(Items(h, IDC_DIVIDE_FORMAT),
                (std::vector<std::string>{"FD 640 KB", "FD 720 KB", "FD 1.25 MB", "FD 1.44 MB", "ZIP 100 MB",
                                          "MO 128 MB", "MO 230 MB", "MO 640 MB", "CD-R 650 MB"}));
      EXPECT_EQ(Items(h, IDC_DIVIDE_OWN_TYPE), (std::vector<std::string>{"Byte", "KB", "MB"}));
      EXPECT_EQ(Items(h, IDC_DIVIDE_REC_TYPE), (std::vector<std::string>{"実行ﾌｧｲﾙ(*.exe)", "ﾊﾞｯﾁﾌｧｲﾙ(*.bat)"}));
      EXPECT_EQ(Selection(h, IDC_DIVIDE_FORMAT), 3);
      EXPECT_EQ(Selection(h, IDC_DIVIDE_OWN_TYPE), 1);
      EXPECT_EQ(Selection(h, IDC_DIVIDE_REC_TYPE), 1);
      EXPECT_EQ(bftest::GetText(h, IDC_DIVIDE_OWN_SIZE), "640");
      // Size mode 1 checks the preset radio and enables only the preset list. Mode 2 checks the
      // own-size radio and enables the size box and its unit.
      EXPECT_EQ(bftest::GetCheck(h, IDC_DIVIDE_FORMAT_RADIO), c.nSizeMode == 1 ? BST_CHECKED : BST_UNCHECKED);
      EXPECT_EQ(bftest::GetCheck(h, IDC_DIVIDE_SIZE_RADIO), c.nSizeMode == 2 ? BST_CHECKED : BST_UNCHECKED);
      EXPECT_EQ(Enabled(h, IDC_DIVIDE_FORMAT), c.nSizeMode == 1);
      EXPECT_EQ(Enabled(h, IDC_DIVIDE_OWN_SIZE), c.nSizeMode == 2);
      EXPECT_EQ(Enabled(h, IDC_DIVIDE_OWN_TYPE), c.nSizeMode == 2);
      EXPECT_EQ(bftest::GetCheck(h, IDC_AUTO_FOLDER), BST_CHECKED);
      // With no folder given to the dialog, the destination shows the temporary home's desktop.
      EXPECT_EQ(bftest::GetText(h, IDC_FOLDER), Desktop());
      EXPECT_EQ(Items(h, IDC_FOLDER), (std::vector<std::string>{"C:\\newer\\", "C:\\older\\"}));
      EXPECT_EQ(TipOf(h, IDC_SAME_PATH), m_settings.CurrentFolder());
      EXPECT_EQ(TipOf(h, IDC_FOLDER), Desktop());
      // The own-size box's tip gives the range it accepts.
      EXPECT_EQ(TipOf(h, IDC_DIVIDE_OWN_SIZE), "1-1024");
      EXPECT_TRUE(bftest::WritePng(h, splittest::PicturePath(c.picture)));
      // Cancel ends DoModal after the picture is taken.
      bftest::Click(h, IDCANCEL);
    });
  }
}

TEST_F(DivideDlgTest, OwnSizeOfZeroOrOutOfRangeOrTooLargeKeepsTheDialogOpenAndStoresNothing) {
  CDivideDlg dlg;
  dlg.m_strCurFolder = m_settings.CurrentFolder().c_str();
  dlg.m_nSizeMode = 2;
  dlg.m_strName = "data";
  std::vector<std::string> asked;
  const INT_PTR nResult = RunDialog(dlg, [&](HWND h) {
    // 0 lies below the range and 1025 above it. 4294967297 is 2^32 + 1, which would wrap to 1 if
    // cut to 32 bits. 99999999999 is larger still.
    for (const char* typed : {"0", "1025", "4294967297", "99999999999"}) {
      bftest::SetText(h, IDC_DIVIDE_OWN_SIZE, typed);
      bftest::Click(h, IDOK);
      EXPECT_TRUE(::IsWindowVisible(h)) << typed;
      bftest::Click(h, IDC_DIVIDE_APPLY);
      EXPECT_TRUE(::IsWindowVisible(h)) << typed;
    }
    // None of the refused Applies created the INI file.
    EXPECT_FALSE(fs::exists(m_settings.Posix("BrineFarrow.ini"))) << "Apply wrote nothing";
    bftest::SetText(h, IDC_DIVIDE_OWN_SIZE, "1024");
    // 1024 is accepted, so the upper bound counts as in range.
    bftest::Click(h, IDOK);
  }, &asked);
  EXPECT_EQ(nResult, IDOK);
  EXPECT_EQ(dlg.m_nOwnSize, 1024);
  // Four values, each refused once by OK and once by Apply, give 8 messages.
  ASSERT_EQ(asked.size(), 8u) << "OK and Apply are each refused with a message";
  EXPECT_NE(asked[0].find("1024"), std::string::npos) << asked[0];
}

TEST_F(DivideDlgTest, EmptyDestinationOrNameIsAskedFor) {
  CDivideDlg dlg;
  dlg.m_strCurFolder = m_settings.CurrentFolder().c_str();
  dlg.m_strName = "data";
  bftest::Script script;
  script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  script.OnDialog(bftest::Target::Dialog(CDivideDlg::IDD), [&](HWND h) {
    // The empty destination is refused on OK. Then, with the folder filled, the empty name is
    // refused on Apply, and the messages come in that order.
    bftest::SetText(h, IDC_FOLDER, "");
    bftest::Click(h, IDOK);
    bftest::SetText(h, IDC_FOLDER, "C:\\out");
    bftest::SetText(h, IDC_DIVIDE_NAME, "");
    bftest::Click(h, IDC_DIVIDE_APPLY);
    EXPECT_TRUE(::IsWindowVisible(h));
    bftest::Click(h, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  const auto asked = script.MessageBoxes();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].text, "分割先を入力してください。");
  EXPECT_EQ(asked[1].text, "分割ファイル名を入力してください。");
}

TEST_F(DivideDlgTest, ApplyStoresTheOptionsAndTheDestinationOnceAndRenamesTheMenuEntry) {
  splittest::StandInMainWindow main;
  HMENU hBar = ::CreateMenu();
  HMENU hTools = NULL;
  // Six popups of four entries each, the fourth of each being the split entry. hTools ends as the
  // sixth popup, whose entry at position 3 the dialog must rename.
  for (int i = 0; i < 6; ++i) {
    HMENU hPopup = ::CreatePopupMenu();
    for (int j = 0; j < 4; ++j) ::AppendMenu(hPopup, MF_STRING, 100 * i + j + 1, j == 3 ? "分割(&P)" : "other");
    ::AppendMenu(hBar, MF_POPUP, reinterpret_cast<UINT_PTR>(hPopup), "menu");
    hTools = hPopup;
  }
  ::SetMenu(main.Handle(), hBar);
  auto divideEntry = [&] {
    char text[128] = "";
    ::GetMenuString(hTools, 3, text, sizeof text, MF_BYPOSITION);
    return std::string(text);
  };

  CDivideDlg dlg;

  dlg.m_strCurFolder = m_settings.CurrentFolder().c_str();
  dlg.m_strName = "data";
  const INT_PTR nResult = RunDialog(dlg, [&](HWND h) {
    bftest::SetText(h, IDC_FOLDER, "C:\\out");
    bftest::Click(h, IDC_DIVIDE_SIZE_RADIO);
    bftest::SetText(h, IDC_DIVIDE_OWN_SIZE, "20");
    bftest::SelectItem(h, IDC_DIVIDE_OWN_TYPE, 2);
    bftest::SelectItem(h, IDC_DIVIDE_REC_TYPE, 1);
    bftest::SetCheck(h, IDC_AFTER_OPEN, BST_CHECKED);
    bftest::Click(h, IDC_DIVIDE_APPLY);
    // A second Apply of the same folder must not add it to the history again.
    bftest::Click(h, IDC_DIVIDE_APPLY);
    EXPECT_EQ(bftest::GetText(h, IDC_FOLDER), "C:\\out\\") << "given its backslash";
    EXPECT_EQ(Items(h, IDC_FOLDER), (std::vector<std::string>{"C:\\out\\"})) << "once";
    EXPECT_EQ(divideEntry(), "分割(&P) [20 MB]");

    // Same path disables the folder box and the browse button.
    bftest::Click(h, IDC_SAME_PATH);
    EXPECT_FALSE(Enabled(h, IDC_FOLDER));
    EXPECT_FALSE(Enabled(h, IDC_BROWSE));
    bftest::Click(h, IDC_DIVIDE_FORMAT_RADIO);
    // Index 8 is the ninth preset, stored as FormatType 9 and shown in the menu entry as "CD-R
    // 650MB".
    bftest::SelectItem(h, IDC_DIVIDE_FORMAT, 8);
    bftest::Click(h, IDC_DIVIDE_APPLY);
    // With same path on, Apply records the current folder, which the combo box shows first as the
    // newest.
    EXPECT_EQ(Items(h, IDC_FOLDER), (std::vector<std::string>{m_settings.CurrentFolder(), "C:\\out\\"}));
    EXPECT_EQ(divideEntry(), "分割(&P) [CD-R 650MB]");
    EXPECT_TRUE(::IsWindowVisible(h)) << "Apply keeps the dialog open";
    bftest::Click(h, IDCANCEL);
  });
  EXPECT_EQ(nResult, IDCANCEL);
  const CAppSettings& s = theApp.m_settings;
  // The settings keep paths in the order they were added, the reverse of the combo box, so the
  // later current folder is item 1.
  ASSERT_EQ(s.m_DividePaths.m_nCount, 2);
  EXPECT_EQ(std::string(s.m_DividePaths.m_pItems[1]), m_settings.CurrentFolder()) << "the folder Apply took";
  // Switching back to the preset radio stored size mode 1. Own type index 2 is stored as 3 and rec
  // type index 1 as 2.
  EXPECT_EQ(s.m_nDivideSizeMode, 1);
  EXPECT_EQ(s.m_nDivideFormatType, 9);
  EXPECT_EQ(s.m_nDivideOwnType, 3);
  EXPECT_EQ(s.m_nDivideOwnSize, 20);
  EXPECT_EQ(s.m_nDivideRecType, 2);
  EXPECT_EQ(s.m_bDivideSamePath, 1);
  EXPECT_EQ(s.m_bDivideAfterOpen, 1);
  const struct {
    const char* key;
    const char* value;
  } keys[] = {{"SamePath", "1"}, {"AutoFolder", "1"}, {"SizeMode", "1"}, {"FormatType", "9"},
              {"OwnType", "3"},  {"OwnSize", "20"},   {"AfterOpen", "1"}, {"RecType", "2"}};
  // The INI holds the same values as text under [Divide].
  for (const auto& k : keys) EXPECT_EQ(IniValue(k.key), k.value) << k.key;
  ::SetMenu(main.Handle(), NULL);
  ::DestroyMenu(hBar);
}

TEST_F(DivideDlgTest, RadiosSwitchTheSizeControlsAndTipsFollowTheTexts) {
  CDivideDlg dlg;
  dlg.m_strCurFolder = m_settings.CurrentFolder().c_str();
  dlg.m_strName = "data";
  RunDialog(dlg, [&](HWND h) {
    bftest::Click(h, IDC_DIVIDE_SIZE_RADIO);
    EXPECT_TRUE(Enabled(h, IDC_DIVIDE_OWN_SIZE));
    EXPECT_TRUE(Enabled(h, IDC_DIVIDE_OWN_TYPE));
    EXPECT_FALSE(Enabled(h, IDC_DIVIDE_FORMAT));
    // Clicking the radio that is already in force must not toggle the controls.
    bftest::Click(h, IDC_DIVIDE_SIZE_RADIO);  // already in force: nothing changes
    EXPECT_TRUE(Enabled(h, IDC_DIVIDE_OWN_SIZE));
    bftest::Click(h, IDC_DIVIDE_FORMAT_RADIO);
    EXPECT_FALSE(Enabled(h, IDC_DIVIDE_OWN_SIZE));
    EXPECT_FALSE(Enabled(h, IDC_DIVIDE_OWN_TYPE));
    EXPECT_TRUE(Enabled(h, IDC_DIVIDE_FORMAT));
    bftest::Click(h, IDC_SAME_PATH);
    // A second click clears same path, so the folder box and browse come back.
    bftest::Click(h, IDC_SAME_PATH);
    EXPECT_TRUE(Enabled(h, IDC_FOLDER));
    EXPECT_TRUE(Enabled(h, IDC_BROWSE));

    bftest::SetText(h, IDC_DIVIDE_NAME, "新しい名前");
    // The name box's tip follows the text typed into it.
    EXPECT_EQ(TipOf(h, IDC_DIVIDE_NAME), "新しい名前");
    bftest::Click(h, IDCANCEL);
  });
}

TEST_F(DivideDlgTest, BrowseTakesTheChosenFolderWithItsBackslash) {
  fs::create_directories(m_settings.Posix("work/pieces"));
  CDivideDlg dlg;
  dlg.m_strCurFolder = m_settings.CurrentFolder().c_str();
  dlg.m_strName = "data";
  bftest::Script script;
  // The browse box with this title gets "pieces" typed into its edit field and is confirmed.
  script.OnDialog("フォルダの参照", [](HWND box) {
    ::SetWindowText(::FindWindowEx(box, nullptr, "Edit", nullptr), "pieces");
    bftest::Click(box, IDOK);
  });
  script.OnDialog(bftest::Target::Dialog(CDivideDlg::IDD), [&](HWND h) {
    // With the folder box on work, the chosen folder ends up as work\pieces with a trailing
    // backslash, both in the box and in m_strFolder after OK.
    bftest::SetText(h, IDC_FOLDER, m_settings.Win("work").c_str());
    bftest::Click(h, IDC_BROWSE);
    EXPECT_EQ(bftest::GetText(h, IDC_FOLDER), m_settings.Win("work/pieces") + "\\");
    bftest::Click(h, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(std::string(dlg.m_strFolder), m_settings.Win("work/pieces") + "\\");
}

TEST(DivideMenuCaptionTest, PresetTagsHaveNoBlankBeforeTheUnit) {
  const struct {
    short nSizeMode, nFormatType, nOwnType;
    int nOwnSize;
    const char* caption;
  } cases[] = {
      {1, 1, 3, 1, "分割(&P) [FD 640KB]"},    {1, 4, 3, 1, "分割(&P) [FD 1.44MB]"},
      {1, 5, 3, 1, "分割(&P) [ZIP 100MB]"},   {1, 9, 3, 1, "分割(&P) [CD-R 650MB]"},
      {2, 1, 1, 512, "分割(&P) [512 Byte]"},  {2, 1, 2, 1024, "分割(&P) [1024 KB]"},
      {2, 1, 3, 7, "分割(&P) [7 MB]"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::string(CDivideDlg::GetMenuCaption(c.nSizeMode, c.nFormatType, c.nOwnType, c.nOwnSize)), c.caption);
}

}  // namespace
