// The three compress option dialogs run modally under the test script: the names
// they make for each format and mode, the refusals of OK and Apply, Apply storing
// and writing at once, the tool menu's caption, and a picture of each.
#include "CompressDialogTest.h"
#include "FileCompressDlg.h"
#include "FolderCompressDlg.h"
#include "ItemCompressDlg.h"
#include "resource.h"

namespace {

using namespace compresstest;

// The shared name that a per-file run shows in the name box instead of an archive name. Several
// tests compare the box and m_strArchiveName against it byte for byte.
const char kPerFile[] = "同一ﾌｧｲﾙ名で圧縮[個別圧縮]";

class CompressDlgTest : public CompressDialogTest {};

TEST_F(CompressDlgTest, ThreeFilesOneByOneShowTheSharedNameDisabledAndOkSkipsTheNameCheck) {
  CFileCompressDlg dlg;
  dlg.m_strCurFolder = m_strCurFolder;
  dlg.m_strBaseName = "a.txt";
  dlg.m_nCount = 3;
  dlg.m_nType = 1;
  dlg.m_bEachMode = 1;
  dlg.m_strArchiveName = kPerFile;
  std::string name, caption, cancelTip;
  bool nameEnabled = true, pictured = false;
  std::vector<std::string> formats;
  // The script reads the controls while the dialog is showing, saves a picture and then presses
  // OK. The return code is checked after DoModal comes back.
  EXPECT_EQ(RunWith(dlg, CFileCompressDlg::IDD,
                    [&](HWND d) {
                      name = bftest::GetText(d, IDC_ARCHIVE_NAME);
                      nameEnabled = Enabled(d, IDC_ARCHIVE_NAME);
                      caption = Caption(d);
                      formats = ComboItems(d, IDC_FORMAT);
                      cancelTip = std::string(dlg.m_tips.GetText(IDCANCEL));
                      pictured = bftest::WritePng(d, PicturePath("file-compress-dialog.png"));
                      bftest::Click(d, IDOK);
                    }),
            IDOK);
  EXPECT_EQ(name, kPerFile);
  EXPECT_FALSE(nameEnabled);
  EXPECT_EQ(caption, "[ﾌｧｲﾙ圧縮] 3個のﾌｧｲﾙを圧縮");
  EXPECT_EQ(cancelTip, "圧縮せずに閉じます");
  // The file dialog lists 15 formats. Index 10 is 7z, shown as not set up, and index 14 is BinHex.
  ASSERT_EQ(formats.size(), 15u);
  EXPECT_EQ(formats[0], "ZIP(*.zip)");
  EXPECT_EQ(formats[10], "7z(未設定)");
  EXPECT_EQ(formats[14], "BinHex(*.hqx)");
  EXPECT_TRUE(pictured);
  // OK keeps the shared name, the type and each mode unchanged. Since no destination was typed,
  // the destination is the desktop folder.
  EXPECT_EQ(std::string(dlg.m_strArchiveName), kPerFile);
  EXPECT_EQ(dlg.m_nType, 1);
  EXPECT_EQ(dlg.m_bEachMode, 1);
  EXPECT_EQ(std::string(dlg.m_strFolder), std::string(theApp.GetDesktopFolder()));
}

TEST_F(CompressDlgTest, FormatChangeRenamesTheArchiveAndSetsWhatTheFormatAllows) {
  CFileCompressDlg dlg;
  dlg.m_strCurFolder = m_strCurFolder;
  dlg.m_strBaseName = "a.txt";
  dlg.m_nCount = 1;
  dlg.m_nType = 1;
  dlg.m_strArchiveName = "a.zip";
  struct Seen {
    std::string name;
    bool eachMode, nonCompress, autoFolder;
  };
  std::vector<Seen> seen;
  RunWith(dlg, CFileCompressDlg::IDD, [&](HWND d) {
    for (int index : {6, 2, 3, 0}) {  // GZ, CAB, TGZ, ZIP
      bftest::SelectItem(d, IDC_FORMAT, index);
      // One entry is recorded after each selection, so seen[i] matches the i-th index in the list
      // above.
      seen.push_back({bftest::GetText(d, IDC_ARCHIVE_NAME), Enabled(d, IDC_EACH_MODE), Enabled(d, IDC_NON_COMPRESS),
                      Enabled(d, IDC_AUTO_FOLDER)});
    }
    bftest::Click(d, IDCANCEL);
  });
  ASSERT_EQ(seen.size(), 4u);
  // GZ appends its extension to the whole base name and disables each mode, the non-compress list
  // and auto folder. CAB replaces the extension and allows the list. TGZ replaces it with .tar.gz
  // and allows auto folder. ZIP enables each mode again.
  EXPECT_EQ(seen[0].name, "a.txt.gz");
  EXPECT_FALSE(seen[0].eachMode);
  EXPECT_FALSE(seen[0].nonCompress);
  EXPECT_FALSE(seen[0].autoFolder);
  EXPECT_EQ(seen[1].name, "a.cab");
  EXPECT_TRUE(seen[1].nonCompress);
  EXPECT_EQ(seen[2].name, "a.tar.gz");
  EXPECT_FALSE(seen[2].nonCompress);
  EXPECT_TRUE(seen[2].autoFolder);
  EXPECT_EQ(seen[3].name, "a.zip");
  EXPECT_TRUE(seen[3].eachMode);
}

TEST_F(CompressDlgTest, OkGivesTheNameItsExtensionAndRefusesUnusableNamesAndDestinations) {
  // "abc.lzh" shows that a typed extension is replaced by the selected format's (ZIP here). ".zip"
  // shows that a name made only of an extension counts as empty.
  const struct {
    const char* folder;
    const char* name;
    const char* refusal;  // nullptr: accepted
    const char* result;
  } cases[] = {
      {"C:\\out", "abc", nullptr, "abc.zip"},
      {"C:\\out", "abc.lzh", nullptr, "abc.zip"},
      {"C:\\out", ".zip", "圧縮ファイル名を入力してください。", nullptr},
      {"C:\\out", "", "圧縮ファイル名を入力してください。", nullptr},
      {"", "abc", "圧縮先を入力してください。", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " " + c.name);
    CFileCompressDlg dlg;
    dlg.m_strCurFolder = m_strCurFolder;
    dlg.m_strBaseName = "a.txt";
    dlg.m_nCount = 1;
    bftest::Script script;
    script.OnDialog(bftest::Target::Dialog(CFileCompressDlg::IDD), [&](HWND d) {
      bftest::SetText(d, IDC_FOLDER, c.folder);
      bftest::SetText(d, IDC_ARCHIVE_NAME, c.name);
      bftest::Click(d, IDOK);
      if (::IsWindowVisible(d)) bftest::Click(d, IDCANCEL);  // still open after a refusal
    });
    const INT_PTR result = dlg.DoModal();
    const auto boxes = script.MessageBoxes();
    // A refusal shows exactly one message box and leaves the dialog open to be cancelled. An
    // accepted name returns IDOK with no box, and the folder ends with a backslash added.
    if (c.refusal) {
      EXPECT_EQ(result, IDCANCEL);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.refusal);
    } else {
      EXPECT_EQ(result, IDOK);
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(std::string(dlg.m_strArchiveName), c.result);
      EXPECT_EQ(std::string(dlg.m_strFolder), "C:\\out\\");
    }
  }
}

TEST_F(CompressDlgTest, TypeTheListDoesNotHaveStartsAtItsFirstEntry) {
  CFileCompressDlg dlg;
  dlg.m_strCurFolder = m_strCurFolder;
  dlg.m_strBaseName = "a.txt";
  dlg.m_nCount = 1;
  // No list entry has type 40; the dialog ends with m_nType 1 and names the archive a.zip.
  dlg.m_nType = 40;
  RunWith(dlg, CFileCompressDlg::IDD, [](HWND d) { bftest::Click(d, IDOK); });
  EXPECT_EQ(dlg.m_nType, 1);
  EXPECT_EQ(std::string(dlg.m_strArchiveName), "a.zip");
}

TEST_F(CompressDlgTest, EachModeSwitchesBetweenTheSharedNameAndTheFormatsName) {
  CFileCompressDlg dlg;
  dlg.m_strCurFolder = m_strCurFolder;
  dlg.m_strBaseName = "b.doc";
  dlg.m_nCount = 2;
  // Type 2 gives the .lzh name. Ticking each mode puts the shared name in the box and disables it;
  // unticking restores the format's name and enables the box.
  dlg.m_nType = 2;
  std::vector<std::string> names;
  RunWith(dlg, CFileCompressDlg::IDD, [&](HWND d) {
    names.push_back(bftest::GetText(d, IDC_ARCHIVE_NAME));
    bftest::Click(d, IDC_EACH_MODE);
    names.push_back(bftest::GetText(d, IDC_ARCHIVE_NAME) + (Enabled(d, IDC_ARCHIVE_NAME) ? " enabled" : " disabled"));
    bftest::Click(d, IDC_EACH_MODE);
    names.push_back(bftest::GetText(d, IDC_ARCHIVE_NAME) + (Enabled(d, IDC_ARCHIVE_NAME) ? " enabled" : " disabled"));
    bftest::Click(d, IDCANCEL);
  });
  EXPECT_EQ(names, (std::vector<std::string>{"b.lzh", std::string(kPerFile) + " disabled", "b.lzh enabled"}));
}

TEST_F(CompressDlgTest, FileDialogApplyWritesItsSectionAndRenamesTheToolMenuEntry) {
  // A stand-in main window whose tool menu is the sixth popup of its menu bar.
  HMENU hBar = ::CreateMenu();
  HMENU hTools = nullptr;
  // Six popups of seven entries each, with command 100 * i + j + 1, so the third entry of the last
  // popup has id 503.
  for (int i = 0; i < 6; i++) {
    HMENU hPopup = ::CreatePopupMenu();
    for (int j = 0; j < 7; j++) ::AppendMenu(hPopup, MF_STRING, 100 * i + j + 1, "entry");
    ::AppendMenu(hBar, MF_POPUP, reinterpret_cast<UINT_PTR>(hPopup), "menu");
    // After the loop, hTools is the last popup created, which is the tool menu.
    hTools = hPopup;
  }
  bftest::MessageRecorder rec;
  HWND hMain = rec.Create(WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, 0, 0, "main");
  ::SetMenu(hMain, hBar);
  CWnd main;
  main.Attach(hMain);
  CWnd* pOldMain = theApp.m_pMainWnd;
  theApp.m_pMainWnd = &main;

  CFileCompressDlg dlg;

  dlg.m_strCurFolder = m_strCurFolder;
  dlg.m_strBaseName = "a.txt";
  dlg.m_nCount = 1;
  RunWith(dlg, CFileCompressDlg::IDD, [&](HWND d) {
    bftest::SetText(d, IDC_FOLDER, "C:\\out");
    // Index 1 is LZH. Apply stores the type, the after-open tick and the typed destination, and
    // writes the [Compress] section, all while the dialog stays open.
    bftest::SelectItem(d, IDC_FORMAT, 1);
    bftest::SetCheck(d, IDC_AFTER_OPEN, BST_CHECKED);
    bftest::Click(d, IDC_APPLY);
    bftest::Click(d, IDCANCEL);
  });
  char caption[100] = "";
  ::GetMenuString(hTools, 2, caption, sizeof caption, MF_BYPOSITION);
  const UINT id = ::GetMenuItemID(hTools, 2);
  theApp.m_pMainWnd = pOldMain;
  main.Detach();
  ::DestroyWindow(hMain);

  EXPECT_EQ(std::string(caption), "ﾌｧｲﾙ圧縮(&A) [LZH]");
  EXPECT_EQ(id, 503u) << "the entry keeps its command";
  const CAppSettings& s = theApp.m_settings;
  EXPECT_EQ(s.m_nCompressType, kFormatLzh);
  EXPECT_EQ(s.m_bCompressAfterOpen, 1);
  // The destination enters the history once, with a trailing backslash added.
  ASSERT_EQ(s.m_CompPaths.m_nCount, 1);
  EXPECT_EQ(std::string(s.m_CompPaths.m_pItems[0]), "C:\\out\\");
  const std::string ini = IniText();
  EXPECT_NE(ini.find("[Compress]"), std::string::npos);
  EXPECT_NE(ini.find("CompressType=2"), std::string::npos);
  EXPECT_NE(ini.find("NonCompress=1"), std::string::npos);
}

TEST_F(CompressDlgTest, FolderDialogApplyWithTheSameFolderBoxStoresTheParentFolderOnce) {
  m_strCurFolder = "C:\\work\\project\\";
  CFolderCompressDlg dlg;
  dlg.m_strCurFolder = m_strCurFolder;
  dlg.m_strBaseName = "project";
  dlg.m_nCount = 12;
  dlg.m_nFileCount = 10;
  dlg.m_nFolderCount = 2;
  dlg.m_nType = 1;
  dlg.m_strArchiveName = "project.zip";
  std::string caption, samePathTip;
  std::vector<std::string> formats;
  bool pictured = false;
  RunWith(dlg, CFolderCompressDlg::IDD, [&](HWND d) {
    caption = Caption(d);
    formats = ComboItems(d, IDC_FORMAT);
    samePathTip = std::string(dlg.m_tips.GetText(IDC_SAME_PATH));
    pictured = bftest::WritePng(d, PicturePath("folder-compress-dialog.png"));
    bftest::Click(d, IDC_SAME_PATH);
    bftest::Click(d, IDC_APPLY);
    // Apply is pressed twice, but the history still holds one entry, so a repeated destination is
    // not added a second time.
    bftest::Click(d, IDC_APPLY);
    bftest::Click(d, IDCANCEL);
  });
  EXPECT_EQ(caption, "[ﾌｫﾙﾀﾞ圧縮] 2個のﾌｫﾙﾀﾞ 10個のﾌｧｲﾙ 合計12個のﾌｧｲﾙを圧縮");
  // The folder dialog offers 9 formats; RAR and 7z show as not set up.
  ASSERT_EQ(formats.size(), 9u);
  EXPECT_EQ(formats[6], "RAR(未設定)");
  EXPECT_EQ(formats[8], "7z(未設定)");
  EXPECT_EQ(samePathTip, "C:\\work\\");
  EXPECT_TRUE(pictured);
  const CAppSettings& s = theApp.m_settings;
  ASSERT_EQ(s.m_FolderCompPaths.m_nCount, 1);
  EXPECT_EQ(std::string(s.m_FolderCompPaths.m_pItems[0]), "C:\\work\\");
  EXPECT_EQ(s.m_bFolderCompressSamePath, 1);
  EXPECT_NE(IniText().find("[FolderCompress]"), std::string::npos);
}

TEST_F(CompressDlgTest, FolderDialogPerSubfolderShowsTheSharedNameAndOkSkipsTheNameCheck) {
  CFolderCompressDlg dlg;
  dlg.m_strCurFolder = m_strCurFolder;
  dlg.m_strBaseName = "project";
  dlg.m_nCount = 1;
  // In per-subfolder mode the box shows the folder form of the shared name. OK accepts it without
  // the check an ordinary name goes through, and keeps each mode set.
  dlg.m_nType = 2;
  dlg.m_strArchiveName = "project.lzh";
  std::vector<std::string> names;
  EXPECT_EQ(RunWith(dlg, CFolderCompressDlg::IDD,
                    [&](HWND d) {
                      names.push_back(bftest::GetText(d, IDC_ARCHIVE_NAME));
                      bftest::Click(d, IDC_EACH_MODE);
                      names.push_back(bftest::GetText(d, IDC_ARCHIVE_NAME));
                      bftest::Click(d, IDOK);
                    }),
            IDOK);
  EXPECT_EQ(names, (std::vector<std::string>{"project.lzh", "同一ﾌｫﾙﾀﾞ名で圧縮[個別圧縮]"}));
  EXPECT_EQ(std::string(dlg.m_strArchiveName), "同一ﾌｫﾙﾀﾞ名で圧縮[個別圧縮]");
  EXPECT_EQ(dlg.m_bEachMode, 1);
}

TEST_F(CompressDlgTest, TipsOfTheNameAndTheDestinationFollowTheirTexts) {
  // This history entry gives the destination combo an item 0 to select later.
  theApp.m_settings.AddCompPath("C:\\history\\");
  CFileCompressDlg dlg;
  dlg.m_strCurFolder = m_strCurFolder;
  dlg.m_strBaseName = "a.txt";
  dlg.m_nCount = 1;
  std::string nameTip, folderTip;
  RunWith(dlg, CFileCompressDlg::IDD, [&](HWND d) {
    bftest::SetText(d, IDC_ARCHIVE_NAME, "typed.zip");
    // The name tip takes the text just typed, and the folder tip takes the selected history item.
    nameTip = std::string(dlg.m_tips.GetText(IDC_ARCHIVE_NAME));
    bftest::SelectItem(d, IDC_FOLDER, 0);
    folderTip = std::string(dlg.m_tips.GetText(IDC_FOLDER));
    bftest::Click(d, IDCANCEL);
  });
  EXPECT_EQ(nameTip, "typed.zip");
  EXPECT_EQ(folderTip, "C:\\history\\");
}

TEST_F(CompressDlgTest, ItemDialogNamesEveryFormatAndRunsGcaOncePerItem) {
  CItemCompressDlg dlg;
  dlg.m_strCurFolder = m_strCurFolder;
  dlg.m_strBaseName = "report";
  dlg.m_nCount = 3;
  dlg.m_nFileCount = 2;
  dlg.m_nFolderCount = 1;
  dlg.m_nType = 1;
  std::string caption, gcaName, sevenZipName;
  bool gcaNameEnabled = true, gcaAutoFolder = true, sevenZipAutoFolder = true, pictured = false;
  RunWith(dlg, CItemCompressDlg::IDD, [&](HWND d) {
    caption = Caption(d);
    pictured = bftest::WritePng(d, PicturePath("item-compress-dialog.png"));
    // At index 7 the box shows the file-or-folder form of the shared name and is disabled, and
    // auto folder is disabled too.
    bftest::SelectItem(d, IDC_FORMAT, 7);
    gcaName = bftest::GetText(d, IDC_ARCHIVE_NAME);
    gcaNameEnabled = Enabled(d, IDC_ARCHIVE_NAME);
    gcaAutoFolder = Enabled(d, IDC_AUTO_FOLDER);
    bftest::SelectItem(d, IDC_FORMAT, 8);
    sevenZipName = bftest::GetText(d, IDC_ARCHIVE_NAME);
    sevenZipAutoFolder = Enabled(d, IDC_AUTO_FOLDER);
    // The empty name is refused on the first OK, so the dialog is still open for the second. There
    // "sum" gets the 7z extension, and m_nType ends as 9.
    bftest::SetText(d, IDC_ARCHIVE_NAME, "");
    bftest::Click(d, IDOK);
    bftest::SetText(d, IDC_ARCHIVE_NAME, "sum");
    bftest::Click(d, IDOK);
  });
  EXPECT_EQ(caption, "[圧縮] 1個のﾌｫﾙﾀﾞ 2個のﾌｧｲﾙ 合計3個のﾌｧｲﾙを圧縮");
  EXPECT_TRUE(pictured);
  EXPECT_EQ(gcaName, "同一ﾌｧｲﾙ/ﾌｫﾙﾀﾞ名で圧縮[個別圧縮]");
  EXPECT_FALSE(gcaNameEnabled);
  EXPECT_FALSE(gcaAutoFolder);
  EXPECT_EQ(sevenZipName, "report.7z");
  EXPECT_FALSE(sevenZipAutoFolder);
  EXPECT_EQ(std::string(dlg.m_strArchiveName), "sum.7z");
  EXPECT_EQ(dlg.m_nType, 9);
}

}  // namespace
