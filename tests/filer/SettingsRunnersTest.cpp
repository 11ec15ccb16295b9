// The settings record's option-dialog runners with scripted dialogs: what OK
// stores, the output folder and name it decides, the history it extends and the
// section it writes; Cancel changes nothing.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "BrineFarrowApp.h"
#include "DivideRequest.h"
#include "settings/ConfigEditor.h"
#include "settings/DragAndDropDlg.h"
#include "settings/SettingsRunners.h"
#include "FilerTestSupport.h"
#include "NetworkDlgs.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "resource.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder and a profile scope built on it, and the shared
// theApp.m_settings record is reloaded there before the test body runs. The INI text that Ini()
// returns is therefore only what this test's runners wrote.
class SettingsRunnersTest : public ::testing::Test {
protected:
  // SetUp runs after the members are constructed, so Load already sees m_profile built on m_dir.
  void SetUp() override {
    CAppSettings& s = theApp.m_settings;
    s.Load();
  }
  // The profile file's text with every carriage return removed, so tests can search for key runs
  // joined by plain "\n". A missing file gives an empty string.
  std::string Ini() const {
    const std::string path = m_dir.PosixPath("BrineFarrow.ini");
    std::string text = fs::exists(path) ? bftest::ReadFileBytes(path) : std::string();
    // The erase-remove idiom drops every '\r', so "[Divide]\r\nSamePath=0\r\n" becomes
    // "[Divide]\nSamePath=0\n".
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  }
  // Runs `run` with `action` on the dialog of template nTemplate once it shows.
  template <class Run>
  INT_PTR With(int nTemplate, std::function<void(HWND)> action, Run run) {
    // Each call builds its own script, so m_boxes afterwards holds only the boxes raised during
    // this one run.
    bftest::Script script;
    // Every message box is answered IDOK, repeatedly, so a refusal box never stalls the modal
    // loop. The action then decides whether the dialog still has to be cancelled.
    script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
    // The action must end the dialog itself with OK or Cancel; otherwise run() would not return.
    script.OnDialog(bftest::Target::Dialog(nTemplate), std::move(action));
    // run() blocks in the modal dialog and returns its end code, which the tests compare with IDOK
    // or IDCANCEL.
    const INT_PTR nResult = run();
    // This is copied only after run() returns, so the list is complete.
    m_boxes = script.MessageBoxes();
    return nResult;
  }

  // The filer's current folder, handed to each runner.
  CString m_strCurFolder = "C:\\work\\current\\";
  // Members are built in declaration order, so m_dir exists before m_profile{m_dir} uses it.
  bftest::TempDir m_dir;
  filertest::ProfileScope m_profile{m_dir};
  std::vector<bftest::Script::Asked> m_boxes;
};

// No bounds check is made here; callers assert m_nCount first.
std::string Item(const HistoryList& list, int i) { return std::string(list.m_pItems[i]); }

// The first two typings both name "C:\Out\" once a trailing backslash is added, so the history
// gains one entry. The lowercase variant counts as a new entry, and the last OK decides the output
// folder.
TEST_F(SettingsRunnersTest, ExtractOkTakesTheFolderOnceAndACaseVariantAgain) {
  CAppSettings& s = theApp.m_settings;
  // The history is emptied so the count of 2 reflects only these three runs.
  s.m_UnCompPaths.RemoveAll();
  JobOutput output;
  for (const char* typed : {"C:\\Out", "C:\\Out\\", "C:\\out"}) {
    const INT_PTR r = With(IDD_UNCOMPRESS, [&](HWND dlg) {
      bftest::SetText(dlg, IDC_FOLDER, typed);
      bftest::SetCheck(dlg, IDC_AFTER_OPEN, BST_CHECKED);
      bftest::Click(dlg, IDOK);
    }, [&] { return RunUnCompressDialog(s, m_strCurFolder, 2, output); });
    EXPECT_EQ(r, IDOK);
  }
  // This is the third typing with its backslash appended; the last OK overwrites the earlier
  // folders.
  EXPECT_EQ(std::string(output.strFolder), "C:\\out\\");
  ASSERT_EQ(s.m_UnCompPaths.m_nCount, 2);
  EXPECT_EQ(Item(s.m_UnCompPaths, 0), "C:\\Out\\");
  EXPECT_EQ(Item(s.m_UnCompPaths, 1), "C:\\out\\");
  EXPECT_EQ(s.m_bUnCompressAfterOpen, 1);
  // The [UnCompress] section must start with SamePath then AutoFolder, in that order.
  EXPECT_NE(Ini().find("[UnCompress]\nSamePath=0\nAutoFolder="), std::string::npos) << Ini();
}

// Every runner in the table gets an edited folder and then Cancel. Each must return IDCANCEL and
// leave the INI text unchanged byte for byte.
TEST_F(SettingsRunnersTest, CancelLeavesTheIniByteForByte) {
  CAppSettings& s = theApp.m_settings;
  // A key is written first so the file exists and the comparison covers real content.
  theApp.WriteProfileInt("Compress", "CompressType", 1);
  const std::string before = Ini();
  // The in-memory value is snapshotted too, because Cancel must not change the record either.
  const short nType = s.m_nCompressType;
  DivideRequest divide;
  JobOutput output;
  const struct {
    int nTemplate;
    std::function<INT_PTR()> run;
  } runners[] = {
      {IDD_UNCOMPRESS, [&] { return RunUnCompressDialog(s, m_strCurFolder, 1, output); }},
      {IDD_UNIT_UNCOMPRESS, [&] { return RunUnitUnCompressDialog(s, m_strCurFolder, 3, output); }},
      {IDD_FILE_COMPRESS, [&] { return RunCompressDialog(s, m_strCurFolder, "a.txt", 1, output); }},
      {IDD_FOLDER_COMPRESS, [&] { return RunFolderCompressDialog(s, m_strCurFolder, "dir", 1, output); }},
      {IDD_ITEM_COMPRESS, [&] { return RunItemCompressDialog(s, m_strCurFolder, "a.txt", 2, 1, 1, output); }},
      {IDD_DIVIDE, [&] { return RunDivideDialog(s, m_strCurFolder, "a.bin", 1, divide); }},
      {IDD_NETSTAT, [&] { return RunNetStatDialog(s); }},
      {IDD_PING, [&] { return RunPingDialog(s); }},
      {IDD_NSLOOKUP, [&] { return RunNSLookUpDialog(s); }},
  };
  // nTemplate is streamed into each failure so the runner at fault can be identified.
  for (const auto& r : runners) {
    const INT_PTR result = With(r.nTemplate, [](HWND dlg) {
      // The folder is edited before Cancel so that a runner storing on edit would change the INI
      // and fail the comparison.
      bftest::SetText(dlg, IDC_FOLDER, "C:\\elsewhere\\");
      bftest::Click(dlg, IDCANCEL);
    }, r.run);
    EXPECT_EQ(result, IDCANCEL) << r.nTemplate;
    EXPECT_EQ(Ini(), before) << r.nTemplate;
  }
  EXPECT_EQ(s.m_nCompressType, nType);
  EXPECT_TRUE(output.strFolder.IsEmpty());
  EXPECT_TRUE(divide.strOutputFolder.IsEmpty());
}

// The file compress name comes from the source name only when one item is packed or each-mode is
// off. With 3 items in each-mode the name is emptied, since each file is named on its own.
// SamePath keeps the current folder.
TEST_F(SettingsRunnersTest, CompressNamesFollowEachModeAndTheFolderRunnerTakesTheParent) {
  CAppSettings& s = theApp.m_settings;
  const struct {
    int nItems;
    BOOL bEachMode;
    const char* name;
  } cases[] = {{3, TRUE, ""}, {1, TRUE, "a.zip"}, {3, FALSE, "a.zip"}};
  for (const auto& c : cases) {
    s.m_nCompressType = kFormatZip;
    s.m_bCompressEachMode = c.bEachMode;
    s.m_bCompressSamePath = TRUE;
    JobOutput output;
    // "earlier" proves the runner replaces a name left from a previous job, including clearing it.
    output.strName = "earlier";
    With(IDD_FILE_COMPRESS, [](HWND dlg) { bftest::Click(dlg, IDOK); },
         [&] { return RunCompressDialog(s, m_strCurFolder, "a.txt", c.nItems, output); });
    EXPECT_EQ(std::string(output.strName), c.name) << c.nItems << c.bEachMode;
    EXPECT_EQ(std::string(output.strFolder), "C:\\work\\current\\");
  }
  const struct {
    const char* current;
    const char* output;
  } folders[] = {{"C:\\work\\current\\", "C:\\work\\"}, {"C:\\", "C:\\"}};
  for (const auto& f : folders) {
    m_strCurFolder = f.current;
    s.m_bFolderCompressSamePath = TRUE;
    s.m_bFolderCompressEachMode = FALSE;
    s.m_nFolderCompressType = kFolderLzh;
    JobOutput output;
    const INT_PTR r = With(IDD_FOLDER_COMPRESS, [](HWND dlg) { bftest::Click(dlg, IDOK); },
                           [&] { return RunFolderCompressDialog(s, m_strCurFolder, "my.dir", 1, output); });
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(std::string(output.strFolder), f.output) << f.current;
    // The folder's own name gets the ".lzh" extension chosen by kFolderLzh.
    EXPECT_EQ(std::string(output.strName), "my.dir.lzh");
    // Apply in the dialog decides the same folder alike: it goes into the history.
    s.m_FolderCompPaths.RemoveAll();
    // Apply stores the decided folder before Cancel ends the dialog, so the history grows even
    // though the end code is IDCANCEL.
    With(IDD_FOLDER_COMPRESS, [](HWND dlg) {
      bftest::Click(dlg, IDC_APPLY);
      bftest::Click(dlg, IDCANCEL);
    }, [&] { return RunFolderCompressDialog(s, m_strCurFolder, "my.dir", 1, output); });
    ASSERT_EQ(s.m_FolderCompPaths.m_nCount, 1) << "Apply, " << f.current;
    EXPECT_EQ(Item(s.m_FolderCompPaths, 0), f.output) << "Apply, " << f.current;
  }
}

TEST_F(SettingsRunnersTest, DivideOkWritesItsSectionInOrder) {
  CAppSettings& s = theApp.m_settings;
  DivideRequest request;
  s.m_DividePaths.RemoveAll();
  // SamePath is off, so the typed folder is used; it gains a trailing backslash.
  s.m_bDivideSamePath = FALSE;
  s.m_nDivideSizeMode = 2;
  s.m_nDivideOwnSize = 700;
  s.m_nDivideOwnType = 2;
  const INT_PTR r = With(IDD_DIVIDE, [](HWND dlg) {
    bftest::SetText(dlg, IDC_FOLDER, "C:\\pieces");
    bftest::Click(dlg, IDOK);
  }, [&] { return RunDivideDialog(s, m_strCurFolder, "movie.avi", 1, request); });
  EXPECT_EQ(r, IDOK);
  // The output name is the source name without its extension: "movie.avi" gives "movie".
  EXPECT_EQ(std::string(request.strOutputName), "movie");
  EXPECT_EQ(std::string(request.strOutputFolder), "C:\\pieces\\");
  EXPECT_EQ(request.options.nOwnSize, 700);
  EXPECT_EQ(request.options.nOwnUnit, 2);
  // The section's keys must appear in exactly this order. FormatType and RecType come from
  // whatever the loaded record held.
  EXPECT_NE(Ini().find("[Divide]\nSamePath=0\nAutoFolder=1\nSizeMode=2\nFormatType=1\nOwnType=2\nOwnSize=700\n"
                       "AfterOpen=0\nRecType=1\n"),
            std::string::npos)
      << Ini();
}

// An option-like "-f", a host with a space and "x;rm" are refused with a box. A name, an IPv4
// address and a scoped IPv6 address are accepted. The repeated "example.org" adds no second
// history entry, leaving 3.
TEST_F(SettingsRunnersTest, NetworkHostsAreStoredOnlyAsNamesOrAddresses) {
  CAppSettings& s = theApp.m_settings;
  s.m_PingAddresses.RemoveAll();
  s.m_nPingMode = 1;
  const struct {
    const char* host;
    bool accepted;
  } cases[] = {{"example.org", true}, {"-f", false}, {"a b", false}, {"x;rm", false}, {"192.0.2.1", true},
               {"example.org", true}, {"fe80::1%eth0", true}};
  for (const auto& c : cases) {
    // The network command keeps the host; nothing is left in the settings.
    CString host = "before";
    const INT_PTR r = With(IDD_PING, [&](HWND dlg) {
      bftest::SetText(dlg, IDC_NET_HOST, c.host);
      bftest::SelectItem(dlg, IDC_NET_SWITCH, 1);
      bftest::Click(dlg, IDOK);
      // After a refused OK the dialog stays open, so Cancel closes it. After an accepted OK the
      // dialog has already ended.
      if (!c.accepted) bftest::Click(dlg, IDCANCEL);
    }, [&] { return RunPingDialog(s, &host); });
    EXPECT_EQ(r == IDOK, c.accepted) << c.host;
    // A box appears exactly when the host is refused.
    EXPECT_EQ(m_boxes.empty(), c.accepted) << c.host;
    EXPECT_EQ(std::string(host), c.accepted ? c.host : "before");
  }
  ASSERT_EQ(s.m_PingAddresses.m_nCount, 3);
  // The newest distinct host sits last, at index 2.
  EXPECT_EQ(Item(s.m_PingAddresses, 2), "fe80::1%eth0");
  // Combo index 1 is stored as mode 2, which is index plus one.
  EXPECT_EQ(s.m_nPingMode, 2);
  EXPECT_NE(Ini().find("PingMode=2"), std::string::npos);
  // TraceRt needs a host.
  const INT_PTR r = With(IDD_TRACERT, [](HWND dlg) {
    bftest::Click(dlg, IDOK);
    bftest::Click(dlg, IDCANCEL);
  }, [&] { return RunTraceRtDialog(s); });
  EXPECT_EQ(r, IDCANCEL);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].text, "接続先IPアドレスまたはホスト名を入力してください。");
}

// Labels 6 and 7 show their extension only when the matching archiver flag is set; otherwise they
// get the other suffix. Label 8 reads 7z when n7zMode is 1 and ZIP[7z] when it is 2. Labels 0 and
// 5 never change.
TEST(DragAndDropFormats, LabelsFollowTheArchiversAndThe7zMode) {
  CAppSettings& s = theApp.m_settings;
  const struct {
    BOOL bRar, bGca, b7z;
    short n7zMode;
    const char* rar;
    const char* gca;
    const char* ninth;
  } cases[] = {{FALSE, FALSE, FALSE, 2, "RAR(未設定)", "GCA(未設定)", "ZIP[7z](未設定)"},
               {FALSE, FALSE, FALSE, 1, "RAR(未設定)", "GCA(未設定)", "7z(未設定)"},
               {TRUE, TRUE, TRUE, 1, "RAR(*.rar)", "GCA(*.gca)", "7z(*.7z)"},
               {TRUE, TRUE, TRUE, 2, "RAR(*.rar)", "GCA(*.gca)", "ZIP[7z](*.zip)"}};
  for (const auto& c : cases) {
    s.m_bWinRAR = c.bRar;
    s.m_bGcac = c.bGca;
    s.m_b7z = c.b7z;
    s.m_n7zMode = c.n7zMode;
    CString labels[CDragAndDropDlg::FORMAT_COUNT];
    CDragAndDropDlg::BuildFormatLabels(s, labels);
    EXPECT_EQ(std::string(labels[0]), "ZIP(*.zip)");
    EXPECT_EQ(std::string(labels[5]), "TAR(*.tar)");
    EXPECT_EQ(std::string(labels[6]), c.rar);
    EXPECT_EQ(std::string(labels[7]), c.gca);
    EXPECT_EQ(std::string(labels[8]), c.ninth);
  }
}

// Each slot with a path but no name is listed by its 1-based number, in slot order. Slot 2 has
// only a name and is not listed. Once every path has a name the message is empty.
TEST(OpenWithPage, PathsWithoutNamesAreListedInSlotOrder) {
  CConfigEditor page;
  page.m_strPath[0] = "C:\\a.exe";
  page.m_strPath[2] = "C:\\c.exe";
  page.m_strName[1] = "only a name";
  EXPECT_EQ(std::string(page.MissingNamesMessage()), " 開く1  開く3 の名前を入力してください。");
  page.m_strName[0] = "A";
  page.m_strName[2] = "C";
  EXPECT_TRUE(page.MissingNamesMessage().IsEmpty());
}

}  // namespace

namespace {

// The output folder is created on each call, so a PNG write never fails for a missing folder; an
// existing folder is left alone.
std::string PicturePath(const std::string& name) {
  fs::create_directories(TEST_OUTPUT_DIR);
  return std::string(TEST_OUTPUT_DIR) + "/" + name;
}

// Slot 2 points to a file that does not exist, so its flag stays FALSE. Slot 0 gets a real file,
// and its first OK without a name is refused with one box while the sheet stays open. OK after
// naming then saves and writes bOpenFile1..3 under 1-based keys.
TEST_F(SettingsRunnersTest, ExtendedSheetRefusesAPathWithoutANameAndSavesTheProgramsOnOk) {
  CAppSettings& s = theApp.m_settings;
  const std::string program = m_dir.PosixPath("editor.exe");
  // The program file is written so that it exists on disk when OK checks it.
  bftest::WriteFileBytes(program, "MZ");
  for (int i = 0; i < OPEN_WITH_COUNT; i++) {
    s.m_strOpenFile[i].Empty();
    s.m_strOpenFileTitle[i].Empty();
    s.m_bOpenFile[i] = FALSE;
  }
  s.m_strOpenFile[2] = "C:\\nowhere\\gone.exe";
  s.m_strOpenFileTitle[2] = "gone";
  std::string state1, state3;
  bftest::Script script;
  script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  script.OnDialog("拡張設定", [&](HWND sheet) {
    bftest::Pump();
    EXPECT_TRUE(bftest::WritePng(sheet, PicturePath("extended-settings-archivers.png")));
    // The sheet switches to page index 1, the page that holds the open-with fields.
    PropSheet_SetCurSel(sheet, NULL, 1);
    bftest::Pump();
    // The page handle is fetched after the switch, because a property sheet page's window is only
    // created when it is first shown.
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    bftest::SetText(page, IDC_OPENWITH_PATH1, bftest::WinPathOf(program).c_str());
    // This OK is the refused one; it produces the single box checked below.
    bftest::Click(sheet, IDOK);  // a path without a name
    bftest::SetText(page, IDC_OPENWITH_NAME1, "エディタ");
    EXPECT_TRUE(bftest::WritePng(sheet, PicturePath("extended-settings-open-with.png")));
    bftest::Click(sheet, IDOK);
  });
  EXPECT_EQ(RunExtendedSettingsSheet(s), IDOK);
  const auto boxes = script.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, " 開く1 の名前を入力してください。");
  EXPECT_EQ(std::string(s.m_strOpenFile[0]), bftest::WinPathOf(program));
  EXPECT_EQ(std::string(s.m_strOpenFileTitle[0]), "エディタ");
  EXPECT_EQ(s.m_bOpenFile[0], TRUE) << "the file can be opened at OK";
  EXPECT_EQ(s.m_bOpenFile[2], FALSE);
  const std::string ini = Ini();
  EXPECT_NE(ini.find("[ExCompress]\nbWinRAR="), std::string::npos) << ini;
  EXPECT_NE(ini.find("[ExOpen]\nDeleteNotePad=0\nbOpenFile1=1\nbOpenFile2=0\nbOpenFile3=0\n"), std::string::npos) << ini;
  // The next start reads each program's flag from its own key.
  CAppSettings loaded;
  loaded.Load();
  EXPECT_EQ(std::vector<int>(loaded.m_bOpenFile, loaded.m_bOpenFile + OPEN_WITH_COUNT), (std::vector<int>{1, 0, 0}));
}

// Besides writing pictures, every static text that ClippedStaticTexts reports for a network dialog
// is logged as a failure.
TEST_F(SettingsRunnersTest, PicturesOfThePopupMenuSheetAndTheNetworkDialogs) {
  CAppSettings& s = theApp.m_settings;
  {
    bftest::Script script;
    script.OnDialog("ﾎﾟｯﾌﾟｱｯﾌﾟﾒﾆｭｰの整理", [&](HWND sheet) {
      bftest::Pump();
      EXPECT_TRUE(bftest::WritePng(sheet, PicturePath("popup-menu-sheet.png")));
      bftest::Click(sheet, IDCANCEL);
    });
    EXPECT_EQ(RunPopupMenuSheet(s), IDCANCEL);
  }
  const struct {
    int nTemplate;
    const char* name;
    std::function<INT_PTR()> run;
  } dialogs[] = {{IDD_NETSTAT, "netstat", [&] { return RunNetStatDialog(s); }},
                 {IDD_IPCONFIG, "ipconfig", [&] { return RunIpConfigDialog(s); }},
                 {IDD_PING, "ping", [&] { return RunPingDialog(s); }},
                 {IDD_TRACERT, "tracert", [&] { return RunTraceRtDialog(s); }},
                 {IDD_NSLOOKUP, "nslookup", [&] { return RunNSLookUpDialog(s); }}};
  for (const auto& d : dialogs) {
    With(d.nTemplate, [&](HWND dlg) {
      EXPECT_TRUE(bftest::WritePng(dlg, PicturePath(std::string("network-") + d.name + ".png")));
      for (const std::string& clipped : bftest::ClippedStaticTexts(dlg)) ADD_FAILURE() << d.name << ": " << clipped;
      bftest::Click(dlg, IDCANCEL);
    }, d.run);
  }
}

}  // namespace

namespace {

// A stand-in main window whose menu has the tool menu at its sixth place.
class MenuWindow {
public:
  // The menu bar has six popups, each with eight "entry" items using ids 100 to 107, and the tool
  // menu is the sixth. The constructor points theApp.m_pMainWnd at this window and the destructor
  // restores the previous one, so each runner edits this menu.
  MenuWindow() {
    m_hMenu = ::CreateMenu();
    for (int i = 0; i < 6; i++) {
      HMENU hPopup = ::CreatePopupMenu();
      for (int j = 0; j < 8; j++) ::AppendMenu(hPopup, MF_STRING, 100 + j, "entry");
      ::AppendMenu(m_hMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(hPopup), "menu");
    }
    m_wnd.CreateEx(0, "Static", "main", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, NULL, NULL);
    ::SetMenu(m_wnd.GetSafeHwnd(), m_hMenu);
    m_pOld = theApp.m_pMainWnd;
    theApp.m_pMainWnd = &m_wnd;
  }
  ~MenuWindow() {
    theApp.m_pMainWnd = m_pOld;
    m_wnd.DestroyWindow();
  }
  // The right pane's list, which the two-pane filer has.
  void ShowTwoPanes(BOOL bTwo) {
    // A child with id IDC_RIGHTPANE marks the two-pane filer; destroying it returns to one pane.
    if (bTwo)
      m_pane.CreateEx(0, "ListBox", "", WS_CHILD, 0, 0, 10, 10, m_wnd.GetSafeHwnd(), reinterpret_cast<HMENU>(IDC_RIGHTPANE));
    else
      m_pane.DestroyWindow();
  }
  // Reads the caption at nPosition of the sixth popup; captions longer than the buffer are cut
  // short.
  std::string Tool(int nPosition) const {
    char text[200] = "";
    ::GetMenuString(::GetSubMenu(m_hMenu, 5), nPosition, text, sizeof text, MF_BYPOSITION);
    return text;
  }

private:
  CWnd m_wnd;
  CWnd m_pane;
  HMENU m_hMenu;
  CWnd* m_pOld;
};

// With the right pane present, the compress runner leaves caption 2 as "entry". Without it,
// caption 2 names the format. The divide caption shows the own size, 700 with unit 2 as KB. Item
// compress with kFolder7z and 7z mode 2 shows ZIP<7z> and names the output "pane.zip".
TEST_F(SettingsRunnersTest, ToolMenuCaptionsFollowTheRunnersAndTheTwoPaneFilerKeepsItsOwn) {
  CAppSettings& s = theApp.m_settings;
  MenuWindow main;
  s.m_nCompressType = kFormatLzh;
  s.m_bCompressSamePath = TRUE;
  main.ShowTwoPanes(TRUE);
  JobOutput output;
  With(IDD_FILE_COMPRESS, [](HWND dlg) { bftest::Click(dlg, IDOK); },
       [&] { return RunCompressDialog(s, m_strCurFolder, "a.txt", 1, output); });
  EXPECT_EQ(main.Tool(2), "entry");
  main.ShowTwoPanes(FALSE);
  With(IDD_FILE_COMPRESS, [](HWND dlg) { bftest::Click(dlg, IDOK); },
       [&] { return RunCompressDialog(s, m_strCurFolder, "a.txt", 1, output); });
  EXPECT_EQ(main.Tool(2), "ﾌｧｲﾙ圧縮(&A) [LZH]");
  s.m_bDivideSamePath = TRUE;
  s.m_nDivideSizeMode = 2;
  s.m_nDivideOwnSize = 700;
  s.m_nDivideOwnType = 2;
  DivideRequest request;
  request.strOutputName = "earlier";
  // Two files are split here, so the runner clears the preset output name.
  With(IDD_DIVIDE, [](HWND dlg) { bftest::Click(dlg, IDOK); }, [&] { return RunDivideDialog(s, m_strCurFolder, "a.bin", 2, request); });
  EXPECT_EQ(main.Tool(3), "分割(&P) [700 KB]");
  EXPECT_TRUE(request.strOutputName.IsEmpty()) << "several files split under their own names";
  s.m_bItemCompressSamePath = TRUE;
  s.m_nItemCompressType = kFolder7z;
  // Mode 2 makes the 7z runner produce a ZIP, as both the caption and the ".zip" name show.
  s.m_n7zMode = 2;
  With(IDD_ITEM_COMPRESS, [](HWND dlg) { bftest::Click(dlg, IDOK); },
       [&] { return RunItemCompressDialog(s, m_strCurFolder, "pane", 3, 2, 1, output); });
  EXPECT_EQ(main.Tool(2), "圧縮(&A) [ZIP<7z>]");
  EXPECT_EQ(std::string(output.strName), "pane.zip");
}

}  // namespace
