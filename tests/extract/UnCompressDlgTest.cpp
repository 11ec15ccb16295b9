// The extract and single-extract option dialogs run modally under the test
// script: what they show from the presets, what OK hands back, the refusal of an
// empty destination, Apply storing and writing at once, and the browse box.
#include <algorithm>
#include <filesystem>

#include "OptionDialogTest.h"
#include "UnCompressDlg.h"
#include "UnitUnCompressDlg.h"
#include "resource.h"

namespace {

using extracttest::Caption;
using extracttest::ComboItems;
using extracttest::Enabled;

// Adds nothing to the shared option-dialog fixture; m_strCurFolder, WinPath, IniText and the state
// of theApp's settings used below come from it.
class UnCompressDlgTest : public extracttest::OptionDialogTest {};

// The script lives only for this call, so its one handler is registered before DoModal and dropped
// after it. Each handler here ends by clicking OK or Cancel, and the tests take DoModal's return
// as the ID of that button.
INT_PTR RunWith(CDialog& dlg, int nTemplate, std::function<void(HWND)> action) {
  bftest::Script script;
  script.OnDialog(bftest::Target::Dialog(nTemplate), std::move(action));
  return dlg.DoModal();
}

TEST_F(UnCompressDlgTest, OpensAtTheDesktopWithTheLastFoldersListedNewestFirst) {
  theApp.m_settings.AddUnCompPath("C:\\old\\");
  theApp.m_settings.AddUnCompPath("C:\\newer\\");
  CUnCompressDlg dlg;
  dlg.m_strCurFolder = m_strCurFolder;
  // The count is what the caption reports, as in "3個のﾌｧｲﾙを解凍".
  dlg.m_nCount = 3;
  // With the same-folder switch off, the destination box shows the desktop folder rather than the
  // newest history entry, and its tip repeats that text.
  dlg.m_bSamePath = 0;
  dlg.m_bAutoFolder = 1;
  dlg.m_bAfterOpen = 1;
  std::string shown, caption, folderTip, samePathTip;
  std::vector<std::string> items;
  UINT autoFolder = 0, afterOpen = 0;
  bool pictured = false;
  EXPECT_EQ(RunWith(dlg, CUnCompressDlg::IDD,
                    [&](HWND d) {
                      shown = bftest::GetText(d, IDC_FOLDER);
                      caption = Caption(d);
                      items = ComboItems(d, IDC_FOLDER);
                      autoFolder = bftest::GetCheck(d, IDC_AUTO_FOLDER);
                      afterOpen = bftest::GetCheck(d, IDC_AFTER_OPEN);
                      folderTip = std::string(dlg.m_tips.GetText(IDC_FOLDER));
                      samePathTip = std::string(dlg.m_tips.GetText(IDC_SAME_PATH));
                      pictured = bftest::WritePng(d, extracttest::PicturePath("uncompress-dialog.png"));
                      // Unchecking auto-folder just before OK shows that OK copies the control
                      // back into dlg.m_bAutoFolder (0) while theApp's setting keeps its 1.
                      bftest::SetCheck(d, IDC_AUTO_FOLDER, BST_UNCHECKED);
                      bftest::Click(d, IDOK);
                    }),
            IDOK);
  const std::string desktop(theApp.GetDesktopFolder());
  EXPECT_EQ(shown, desktop);
  EXPECT_EQ(caption, "[解凍] 3個のﾌｧｲﾙを解凍");
  EXPECT_EQ(items, (std::vector<std::string>{"C:\\newer\\", "C:\\old\\"}));
  EXPECT_EQ(autoFolder, static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(afterOpen, static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(folderTip, desktop);
  // The same-folder box's tip names the current folder that the switch would use.
  EXPECT_EQ(samePathTip, std::string(m_strCurFolder));
  EXPECT_TRUE(pictured);
  // OK hands the choices to the runner and leaves the settings alone.
  EXPECT_EQ(std::string(dlg.m_strFolder), desktop);
  EXPECT_EQ(dlg.m_bAutoFolder, 0);
  EXPECT_EQ(dlg.m_bAfterOpen, 1);
  EXPECT_EQ(theApp.m_settings.m_bUnCompressAutoFolder, 1);
  EXPECT_EQ(IniText().find("[UnCompress]"), std::string::npos);
}

// The dialog opens with the same-folder switch on, so the destination and browse controls start
// disabled, and one click enables both.
TEST_F(UnCompressDlgTest, SameFolderBoxTogglesTheDestinationAndBrowseButton) {
  CUnCompressDlg dlg;
  dlg.m_strCurFolder = m_strCurFolder;
  dlg.m_bSamePath = 1;
  std::vector<bool> states;
  RunWith(dlg, CUnCompressDlg::IDD, [&](HWND d) {
    states.push_back(Enabled(d, IDC_FOLDER));
    states.push_back(Enabled(d, IDC_BROWSE));
    bftest::Click(d, IDC_SAME_PATH);
    states.push_back(Enabled(d, IDC_FOLDER));
    states.push_back(Enabled(d, IDC_BROWSE));
    bftest::Click(d, IDCANCEL);
  });
  EXPECT_EQ(states, (std::vector<bool>{false, false, true, true}));
}

// Both OK and Apply are checked against an empty destination, each giving its own message box
// while the dialog stays open. A folder typed without a trailing backslash comes back with one.
TEST_F(UnCompressDlgTest, EmptyDestinationIsRefusedAndATypedOneGetsItsBackslash) {
  CUnCompressDlg dlg;
  dlg.m_strCurFolder = m_strCurFolder;
  // A local script is used instead of RunWith so that its message boxes can still be read after
  // DoModal returns.
  bftest::Script script;
  bool openAfterRefusal = false;
  script.OnDialog(bftest::Target::Dialog(CUnCompressDlg::IDD), [&](HWND d) {
    bftest::SetText(d, IDC_FOLDER, "");
    bftest::Click(d, IDOK);
    // Apply is refused the same way as OK, so the second message box comes from here.
    bftest::Click(d, IDC_APPLY);
    openAfterRefusal = ::IsWindowVisible(d) != FALSE;
    bftest::SetText(d, IDC_FOLDER, "C:\\解凍先");
    bftest::Click(d, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(openAfterRefusal);
  const auto boxes = script.MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "解凍先を入力してください。");
  EXPECT_EQ(boxes[1].text, "解凍先を入力してください。");
  EXPECT_EQ(std::string(dlg.m_strFolder), "C:\\解凍先\\");
  // The refused Apply leaves the folder history empty.
  EXPECT_EQ(theApp.m_settings.m_UnCompPaths.m_nCount, 0) << "a refused Apply stores nothing";
}

// Apply stores the options in theApp's settings and writes the INI file at once; a repeated Apply
// with the same folder adds it to the history only once.
TEST_F(UnCompressDlgTest, ApplyStoresWritesAndAddsTheFolderOnceAndCancelKeepsIt) {
  CUnCompressDlg dlg;
  dlg.m_strCurFolder = m_strCurFolder;
  std::vector<std::string> itemsAfterApply;
  EXPECT_EQ(RunWith(dlg, CUnCompressDlg::IDD,
                    [&](HWND d) {
                      bftest::SetText(d, IDC_FOLDER, "C:\\dest");
                      bftest::SetCheck(d, IDC_AFTER_OPEN, BST_CHECKED);
                      bftest::Click(d, IDC_APPLY);
                      // The second Apply with an unchanged folder must not add a second history
                      // entry.
                      bftest::Click(d, IDC_APPLY);
                      itemsAfterApply = ComboItems(d, IDC_FOLDER);
                      // The change after Apply is thrown away by Cancel, so m_bUnCompressAfterOpen
                      // stays at the 1 that Apply stored.
                      bftest::SetCheck(d, IDC_AFTER_OPEN, BST_UNCHECKED);
                      bftest::Click(d, IDCANCEL);
                    }),
            IDCANCEL);
  const CAppSettings& s = theApp.m_settings;
  ASSERT_EQ(s.m_UnCompPaths.m_nCount, 1);
  EXPECT_EQ(std::string(s.m_UnCompPaths.m_pItems[0]), "C:\\dest\\");
  EXPECT_EQ(itemsAfterApply, (std::vector<std::string>{"C:\\dest\\"}));
  EXPECT_EQ(s.m_bUnCompressAfterOpen, 1) << "Cancel after Apply keeps what Apply stored";
  const std::string ini = IniText();
  EXPECT_NE(ini.find("[UnCompress]"), std::string::npos);
  // The handler never touched SamePath or AutoFolder, yet Apply still writes both.
  EXPECT_NE(ini.find("SamePath=0"), std::string::npos);
  EXPECT_NE(ini.find("AutoFolder=1"), std::string::npos);
  EXPECT_NE(ini.find("AfterOpen=1"), std::string::npos);
  EXPECT_NE(ini.find("[UnCompPathRecord]"), std::string::npos);
}

// With the same-folder switch on, Apply stores m_strCurFolder in the history, whatever text was
// typed into the destination box.
TEST_F(UnCompressDlgTest, ApplyWithTheSameFolderBoxTakesTheCurrentFolderWhateverTheBoxShows) {
  CUnCompressDlg dlg;
  dlg.m_strCurFolder = m_strCurFolder;
  RunWith(dlg, CUnCompressDlg::IDD, [&](HWND d) {
    bftest::SetText(d, IDC_FOLDER, "C:\\elsewhere");
    // One click turns the switch on, since the test expects m_bUnCompressSamePath to be 1
    // afterwards.
    bftest::Click(d, IDC_SAME_PATH);
    bftest::Click(d, IDC_APPLY);
    bftest::Click(d, IDCANCEL);
  });
  const CAppSettings& s = theApp.m_settings;
  ASSERT_EQ(s.m_UnCompPaths.m_nCount, 1);
  EXPECT_EQ(s.m_UnCompPaths.m_pItems[0], m_strCurFolder);
  EXPECT_EQ(s.m_bUnCompressSamePath, 1);
}

// The folder picker opened by Browse is confirmed with OK unchanged, so it must start at the
// folder typed in the box. The result returns to the box with a backslash added.
TEST_F(UnCompressDlgTest, BrowseOpensAtTheShownFolderAndShowsTheChoiceWithItsBackslash) {
  std::filesystem::create_directories(m_dir.PosixPath("参照先"));
  const std::string folder = WinPath("参照先");
  CUnCompressDlg dlg;
  dlg.m_strCurFolder = m_strCurFolder;
  std::string shown;
  bftest::Script script;
  script.OnDialog(bftest::Target::Dialog(CUnCompressDlg::IDD), [&](HWND d) {
    bftest::SetText(d, IDC_FOLDER, folder.c_str());
    bftest::Click(d, IDC_BROWSE);
    shown = bftest::GetText(d, IDC_FOLDER);
    bftest::Click(d, IDOK);
  });
  std::string title;
  // Matched by caption, this handler runs while the first one is still inside its click on
  // IDC_BROWSE.
  script.OnDialog("フォルダの参照", [&](HWND box) {
    // The picker's first Static child holds the prompt checked below.
    title = Caption(::FindWindowEx(box, nullptr, "Static", nullptr));
    bftest::Click(box, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(title, "解凍先を指定してください");
  EXPECT_EQ(shown, folder + "\\");
  EXPECT_EQ(std::string(dlg.m_strFolder), folder + "\\");
}

// The single-extract dialog has its own history and its own INI section, and leaves the extract
// dialog's history and section alone.
TEST_F(UnCompressDlgTest, SingleExtractDialogWritesItsOwnSectionAndHistory) {
  theApp.m_settings.AddUnitUnCompPath("C:\\unit\\");
  CUnitUnCompressDlg dlg;
  dlg.m_strCurFolder = m_strCurFolder;
  dlg.m_nCount = 2;
  std::string caption;
  std::vector<std::string> items;
  bool flatEnabled = false, pictured = false;
  RunWith(dlg, CUnitUnCompressDlg::IDD, [&](HWND d) {
    caption = Caption(d);
    items = ComboItems(d, IDC_FOLDER);
    flatEnabled = Enabled(d, IDC_NOT_FOLDER);
    pictured = bftest::WritePng(d, extracttest::PicturePath("unit-uncompress-dialog.png"));
    // Typed without a backslash; once one is added, the text equals the existing history entry, so
    // the history stays at one item.
    bftest::SetText(d, IDC_FOLDER, "C:\\unit");
    bftest::SetCheck(d, IDC_NOT_FOLDER, BST_UNCHECKED);
    bftest::Click(d, IDC_APPLY);
    bftest::Click(d, IDOK);
  });
  EXPECT_EQ(caption, "[単解凍] 2個のﾌｧｲﾙを単解凍");
  EXPECT_EQ(items, (std::vector<std::string>{"C:\\unit\\"}));
  EXPECT_TRUE(flatEnabled);
  EXPECT_TRUE(pictured);
  const CAppSettings& s = theApp.m_settings;
  EXPECT_EQ(s.m_UnitUnCompPaths.m_nCount, 1) << "the folder was in the history already";
  // The extract history is separate and gets nothing from this dialog.
  EXPECT_EQ(s.m_UnCompPaths.m_nCount, 0);
  EXPECT_EQ(s.m_bUnitUnCompressNotFolder, 0);
  EXPECT_EQ(dlg.m_bNotFolder, 0);
  const std::string ini = IniText();
  EXPECT_NE(ini.find("[UnitUnCompress]"), std::string::npos);
  EXPECT_NE(ini.find("NotFolder=0"), std::string::npos);
  EXPECT_EQ(ini.find("[UnCompress]"), std::string::npos);
}

TEST_F(UnCompressDlgTest, SingleExtractOfAGcaOrSevenZipArchiveCannotDropFolders) {
  CUnitUnCompressDlg dlg;
  dlg.m_strCurFolder = m_strCurFolder;
  // With m_bKeepsFolders set, the option to drop folders is expected to be disabled.
  dlg.m_bKeepsFolders = TRUE;
  bool flatEnabled = true;
  RunWith(dlg, CUnitUnCompressDlg::IDD, [&](HWND d) {
    flatEnabled = Enabled(d, IDC_NOT_FOLDER);
    bftest::Click(d, IDCANCEL);
  });
  EXPECT_FALSE(flatEnabled);
}

}  // namespace
