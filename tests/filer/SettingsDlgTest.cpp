// The settings dialog as the main window opens it from its menu command: one at
// a time, pages made on their first show, the checks of OK in tree order, Enter
// and Esc, and the keys OK writes in their order, pages never shown included.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "PathNames.h"
#include "settings/BaseFilterDlg.h"
#include "BrineFarrowApp.h"
#include "FilerTestSupport.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "settings/SettingsDlg.h"
#include "settings/TempFolderDlg.h"
#include "settings/DefOutputDlg.h"
#include "settings/DragAndDropDlg.h"
#include "EtcSettingDlg.h"
#include "settings/SortDlg.h"
#include "UnCompressOptDlg.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "resource.h"
#include "MainFilerDlgAccess.h"

namespace {

namespace fs = std::filesystem;

// The settings dialog's window caption; RunSettings and the close-message test look up the
// dialog's top-level window by this text.
const char kTitle[] = "基本設定";

// Each test starts with a "temp" folder, drag-and-drop settings preset to known values, and every
// message box answered with OK. The message boxes are recorded, so a refused OK does not block the
// test and its texts can be checked afterwards through MessageTexts.
class SettingsDlgTest : public filertest::MainWindowTest {
protected:
  // The base SetUp runs first, so the presets below are written over whatever it leaves in
  // theApp.m_settings.
  void SetUp() override {
    MainWindowTest::SetUp();
    // The temporary-folder page saves this folder when OK is pressed, and the work folder is made
    // inside it. The tests expect Win("temp") plus a backslash as MakeTempPath, and bf_tmp or
    // bf_tmp2 beneath it.
    fs::create_directories(Posix("temp"));
    CAppSettings& s = theApp.m_settings;
    // The extract folder has no trailing backslash and the compress folder has one, so the first
    // test can see OK add the missing backslash.
    s.m_strDragAndDropMakeFolder = "C:\\out\\x";
    s.m_strDragAndDropMakeFolderCompress = "C:\\out\\y\\";
    // Extraction does not use the archive's own folder, so OK puts the extract destination into
    // its history. Compression does use it, which leaves the compress history empty.
    s.m_bDragAndDropSamePath = FALSE;
    s.m_bDragAndDropSamePathCompress = TRUE;
    s.m_nDragAndDropMode = 1;
    // The format index tests start from. The Enter/Esc test changes it in the combo and recognises
    // a save by the new value in the INI file.
    s.m_nDragAndDropCompressType = kFolderCab;
    // Every message box, however many appear, is answered with IDOK. A failed check on OK
    // therefore returns control to the dialog instead of waiting for a user.
    m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  }
  // Returns the INI file's bytes, or an empty string when the file does not exist yet. This lets a
  // test compare the file before and after even if nothing has been written.
  std::string Ini() const {
    const std::string path = Posix("BrineFarrow.ini");
    return fs::exists(path) ? bftest::ReadFileBytes(path) : std::string();
  }

  // The main window with the settings dialog opened from its menu command;
  // `open` runs with the dialog on the screen.
  void RunSettings(const std::function<void(CMainFilerDlg&, HWND main, HWND settings)>& open) {
    // The main window lives on the stack for the length of one DoModal, and the script below
    // drives it while its modal loop runs.
    CMainFilerDlg dlg;
    // The application's main window pointer is switched to this dialog for the run and restored at
    // the end, so later tests see the old value.
    CWnd* pOldMain = theApp.m_pMainWnd;
    theApp.m_pMainWnd = &dlg;
    // Runs once the main dialog is up. The menu command is posted, not sent, so it arrives through
    // the same message loop a real menu click uses.
    m_script.OnDialog(bftest::Target::Dialog(IDD_MAINFILER_DIALOG), [&](HWND hwnd) {
      ::PostMessage(hwnd, WM_COMMAND, ID_SETTINGS_BASIC, 0);
      // Pumping lets the posted command open the settings dialog before it is looked up by its
      // caption.
      bftest::Pump();
      HWND settings = bftest::FindTopLevel(bftest::WindowQuery(kTitle));
      // EXPECT rather than ASSERT: when no dialog is found, `open` is skipped but the main window
      // is still closed, so DoModal returns.
      EXPECT_TRUE(settings != nullptr);
      if (settings) open(dlg, hwnd, settings);
      // Lets whatever `open` posted be handled before SC_CLOSE ends the main window's modal loop.
      bftest::Pump();
      ::PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    // Blocks until the posted SC_CLOSE closes the main window; everything in the script above runs
    // inside this call.
    dlg.DoModal();
    MSG msg;
    // Removes any WM_QUIT left by the close. A quit message still in the queue would end the next
    // modal loop of the following test at once.
    while (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    // Restores the main window pointer saved before the run.
    theApp.m_pMainWnd = pOldMain;
  }

  // Selects the tree item of page nPage (0 first) as a click on it does.
  static void ShowPage(HWND settings, int nPage) {
    // Pages are the tree's root-level items in order. Example: nPage 7 takes the root item and
    // steps to the next sibling seven times, which reaches the eighth item, the temporary-folder
    // page in these tests.
    HWND tree = ::GetDlgItem(settings, IDC_SETTINGS_TREE);
    // The first root item is page 0, the drag-and-drop page.
    auto item = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    // Stops early if the tree runs out of items, leaving `item` null.
    for (int i = 0; i < nPage && item; i++)
      item = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
    ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  }
  // The page window now shown, by its template's first control.
  static HWND Page(HWND settings, int nControl) {
    // Walks the dialog's direct children and returns the first one that holds a control with this
    // ID and is visible. A page that was never shown, or is now hidden, yields null.
    for (HWND child = ::GetWindow(settings, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      if (::GetDlgItem(child, nControl) && ::IsWindowVisible(child)) return child;
    // No visible page holds the control.
    return nullptr;
  }
  // A key as the program's message loop takes it: pre-translated first.
  static void Key(HWND target, int key) {
    // The key goes to `target` as a WM_KEYDOWN with no time and no cursor position.
    MSG msg = {target, WM_KEYDOWN, static_cast<WPARAM>(key), 0, 0, {0, 0}};
    // The thread's PreTranslateMessage sees the key first, as the application's message loop does,
    // so Enter and Esc reach the dialog's own handling. Only a key it does not take is translated
    // and dispatched to the control.
    if (!AfxGetThread()->PreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    // Lets the results of the key, such as a closing dialog, happen before the caller checks them.
    bftest::Pump();
  }
  // The caption control shows the name of the page now on screen; tests read it to see which page
  // a refused OK switched to.
  static std::string CaptionText(HWND settings) { return bftest::GetText(settings, IDC_SETTINGS_CAPTION); }
  // The texts of all message boxes the script answered, in the order they appeared.
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    // Only the text is kept; the answer was always IDOK.
    for (const auto& asked : m_script.MessageBoxes()) texts.push_back(asked.text);
    return texts;
  }
};

// Creates the output folder on each call so WritePng always has a folder to write into, then joins
// the file name onto it.
std::string PicturePath(const std::string& name) {
  fs::create_directories(TEST_OUTPUT_DIR);
  return std::string(TEST_OUTPUT_DIR) + "/" + name;
}

// The keys of one section of the INI text, in the order they stand.
std::vector<std::string> SectionKeys(const std::string& ini, const std::string& section) {
  // Scans the INI text line by line.
  std::vector<std::string> keys;
  // True while the current line lies inside the wanted section.
  bool inside = false;
  size_t start = 0;
  // A final line with no newline is handled too: `end` becomes the text's size, and `start` then
  // moves past it, which ends the loop.
  while (start < ini.size()) {
    size_t end = ini.find('\n', start);
    if (end == std::string::npos) end = ini.size();
    std::string line = ini.substr(start, end - start);
    // Removes the CR of CRLF line ends, so the section header compares equal and no key carries a
    // trailing '\r'.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Each header line decides afresh whether the lines after it count. Example: in
    // "[A]\r\nx=1\r\n[B]\r\ny=2" with section "A", only "x" is returned. A line without '=' is
    // skipped, and a repeated key is kept each time it appears.
    if (!line.empty() && line[0] == '[')
      inside = line == "[" + section + "]";
    else if (inside && line.find('=') != std::string::npos)
      keys.push_back(line.substr(0, line.find('=')));
    // Moves past the newline to the start of the next line.
    start = end + 1;
  }
  // Empty when the section is missing or holds no keys.
  return keys;
}

// Opens the dialog and sends the menu command a second time while it is minimized and the main
// window is in front. OK is then pressed without showing any other page.
TEST_F(SettingsDlgTest, ASecondOpenCommandLeavesTheOneDialogAsItIsAndOkSavesPagesNeverShown) {
  bool stillOne = false;
  bool leftAlone = false;
  bool pageMadeLate = false;
  std::string caption;
  RunSettings([&](CMainFilerDlg& main, HWND hwnd, HWND settings) {
    // Read straight after opening, so it names the page the dialog starts on.
    caption = CaptionText(settings);
    // Only the first page has a window until another is chosen.
    pageMadeLate = Inside(main).m_commands.m_settingsCommands.m_pTempFolderPage != nullptr && Inside(main).m_commands.m_settingsCommands.m_pTempFolderPage->GetSafeHwnd() == nullptr &&
                   Inside(main).m_commands.m_settingsCommands.m_pDragAndDropPage->GetSafeHwnd() != nullptr;
    ::SendMessage(settings, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    bftest::BringToFront(hwnd);
    ::PostMessage(hwnd, WM_COMMAND, ID_SETTINGS_BASIC, 0);
    bftest::Pump();
    // The second command must leave the main window in front and the settings dialog still
    // minimized.
    leftAlone = ::GetForegroundWindow() == hwnd && ::IsIconic(settings);
    // The command object still holds the same dialog, meaning no second dialog was created.
    stillOne = Inside(main).m_commands.m_settingsCommands.m_pSettingsDlg != nullptr && Inside(main).m_commands.m_settingsCommands.m_pSettingsDlg->GetSafeHwnd() == settings;
    // OK closes the dialog, and the command object drops its pointer to it.
    bftest::Click(settings, IDOK);
    bftest::Pump();
    EXPECT_EQ(Inside(main).m_commands.m_settingsCommands.m_pSettingsDlg, nullptr);
    EXPECT_FALSE(::IsWindow(settings));
  });
  // Page 0 is shown on opening.
  EXPECT_EQ(caption, "Drag＆Drop");
  EXPECT_TRUE(pageMadeLate);
  EXPECT_TRUE(stillOne);
  // This fails if the second menu command restored the dialog or activated it.
  EXPECT_TRUE(leftAlone) << "neither restored nor brought forward";
  // No check on OK raised a message box.
  EXPECT_TRUE(MessageTexts().empty());
  const std::string ini = Ini();
  // The drag-and-drop page: a backslash added, the new destination in its
  // history, the same-folder one not.
  const CAppSettings& s = theApp.m_settings;
  // The fixture's "C:\out\x" comes back with a backslash appended.
  EXPECT_EQ(std::string(s.m_strDragAndDropMakeFolder), "C:\\out\\x\\");
  // One entry only, because extraction was not set to the archive's folder.
  ASSERT_EQ(s.m_UnCompDADPaths.m_nCount, 1);
  EXPECT_EQ(std::string(s.m_UnCompDADPaths.m_pItems[0]), "C:\\out\\x\\");
  // The compress destination is not added, because compression uses the archive's folder in the
  // fixture.
  EXPECT_EQ(s.m_CompDADPaths.m_nCount, 0);
  // The temporary folder page, never shown, saves what it was given.
  EXPECT_NE(ini.find("MakeTempPath=" + Win("temp") + "\\"), std::string::npos) << ini;
  EXPECT_NE(ini.find("TempPathOS=0"), std::string::npos);
  // The work folder is made inside the temporary folder as bf_tmp.
  EXPECT_EQ(std::string(theApp.m_szWorkFolder), Win("temp") + "\\bf_tmp\\");
  // Every key of the sections OK writes, in the order it writes them.
  const struct {
    const char* section;
    std::vector<std::string> keys;
  } sections[] = {
      {"DragAndDrop",
       {"Mode", "AfterOpen", "SamePath", "AutoFolder", "MakeFolder", "AfterOpenCompress", "SamePathCompress",
        "NonCompress", "CompressType", "MakeFolderCompress"}},
      {"UnCompressOption",
       {"OneFolderCheck", "OneFile", "OneFolder", "TailDegit", "TailChar", "DeleteChar", "MultiCommon"}},
      {"DefaultPath", {"UnCompress", "UnUnitCompress", "Compress", "FolderCompress", "ItemCompress", "Divide"}},
      {"TempPath", {"MakeTempPath", "TempPathOS"}},
      {"CompDADPathRecord", {"CompDADPathCounts"}},
  };
  // Each section must match in both its key names and their order.
  for (const auto& expected : sections)
    EXPECT_EQ(SectionKeys(ini, expected.section), expected.keys) << expected.section;
  // The fixture's kFolderCab is written as the number 3.
  EXPECT_NE(ini.find("CompressType=3"), std::string::npos);
}

// Each history a page keeps its folder in has its count written by OK, also
// when the folder was in the history already and nothing was added to it.
TEST_F(SettingsDlgTest, OkWritesTheCountOfEveryHistoryOfItsPages) {
  CAppSettings& s = theApp.m_settings;
  // One history: the list member, the folder member the page gives back, and the INI section and
  // key of its count.
  struct History {
    HistoryList CAppSettings::*pList;
    CString CAppSettings::*pFolder;  // what the page gives back; null: set up by the fixture
    const char* section;
    const char* key;
  };
  // The two drag-and-drop histories, the six default-output histories and the temporary-folder
  // history.
  const History histories[] = {
      {&CAppSettings::m_UnCompDADPaths, nullptr, "UnCompDADPathRecord", "UnCompDADPathCounts"},
      {&CAppSettings::m_CompDADPaths, nullptr, "CompDADPathRecord", "CompDADPathCounts"},
      {&CAppSettings::m_UnCompDefPaths, &CAppSettings::m_strDefUnCompressPath, "UnCompDefPathRecord",
       "UnCompDefPathCounts"},
      {&CAppSettings::m_UnitUnCompDefPaths, &CAppSettings::m_strDefUnitUnCompressPath, "UnitUnCompDefPathRecord",
       "UnitUnCompDefPathCounts"},
      {&CAppSettings::m_CompDefPaths, &CAppSettings::m_strDefCompressPath, "CompDefPathRecord", "CompDefPathCounts"},
      {&CAppSettings::m_FolderCompDefPaths, &CAppSettings::m_strDefFolderCompressPath, "FolderCompDefPathRecord",
       "FolderCompDefPathCounts"},
      {&CAppSettings::m_ItemCompDefPaths, &CAppSettings::m_strDefItemCompressPath, "ItemCompDefPathRecord",
       "ItemCompDefPathCounts"},
      {&CAppSettings::m_DivideDefPaths, &CAppSettings::m_strDefDividePath, "DivideDefPathRecord",
       "DivideDefPathCounts"},
      {&CAppSettings::m_TempPaths, &CAppSettings::m_strMakeTempPath, "TempPathRecord", "TempPathCounts"},
  };
  // Two entries each, the page's folder the newer; none of it in the INI file yet.
  int n = 0;
  // Builds two entries in each history, older first.
  for (const History& h : histories) {
    HistoryList& list = s.*h.pList;
    // Clears anything the fixture or earlier runs left, so the count is exactly 2.
    list.RemoveAll();
    // `n` makes each older entry different, for example "C:\older\0\", then "C:\older\1\".
    list.Append(("C:\\older\\" + std::to_string(n++) + "\\").c_str());
    // The drag-and-drop lists take the fixed "C:\out\x\", which is the fixture's extract folder
    // once a backslash is appended.
    CString strFolder = h.pFolder ? s.*h.pFolder : CString("C:\\out\\x\\");
    if (h.pFolder) {
      // An empty folder becomes "C:\def\". A backslash is appended so the stored value equals what
      // OK will give back, and is therefore already in the history.
      strFolder = AppendBackslash(strFolder.IsEmpty() ? CString("C:\\def\\") : strFolder);
      s.*h.pFolder = strFolder;
    }
    // The page's folder is the newer entry, so OK finds it present and adds nothing.
    list.Append(strFolder);
  }
  // The dialog is opened and OK pressed without touching any page.
  RunSettings([&](CMainFilerDlg&, HWND, HWND settings) {
    bftest::Click(settings, IDOK);
    bftest::Pump();
  });
  for (const History& h : histories) {
    // Two entries still, so the folder was found and not appended again.
    EXPECT_EQ((s.*h.pList).m_nCount, 2) << h.key << ": nothing new";
    // The count is written even though the list did not change.
    EXPECT_EQ(IniValue(h.section, h.key), 2) << h.key;
  }
  EXPECT_TRUE(MessageTexts().empty());
}

// What OK takes from the pages is what the settings then hold and what the
// next start reads back, each value from its own key. Neighbouring flags are
// given different values, so that a value taken from its neighbour shows.
TEST_F(SettingsDlgTest, WhatOkTakesFromThePagesTheNextStartReadsBackValueByValue) {
  CAppSettings& s = theApp.m_settings;
  // The first page is shown: it gives back what it was preset with.
  s.m_nDragAndDropMode = 2;
  s.m_bDragAndDropAfterOpen = 0;
  s.m_bDragAndDropSamePath = 1;
  s.m_bDragAndDropAutoFolder = 0;
  s.m_bDragAndDropAfterOpenCompress = 1;
  s.m_bDragAndDropSamePathCompress = 0;
  s.m_bDragAndDropNonCompress = 1;
  s.m_nDragAndDropCompressType = kFolderTgz;
  s.m_strDragAndDropMakeFolder = "C:\\dad\\extract\\";
  s.m_strDragAndDropMakeFolderCompress = "C:\\dad\\compress\\";
  s.m_bTempPathOS = TRUE;
  // Recorded so the test can check that OK adds no extract destination when SamePath is 1.
  const int nExtractHistory = s.m_UnCompDADPaths.m_nCount;
  // The other pages are never shown: the user's choices go into their members,
  // each the other way round from what the settings held.
  s.m_bNotLsExt = 1;
  s.m_bNotLsFile = 0;
  s.m_bNotLs = 1;
  s.m_nFileOrder = 1;
  s.m_nExtOrder = 2;
  s.m_nSizeOrder = 1;
  s.m_nModifyOrder = 2;
  s.m_bOneFolderCheck = 1;
  s.m_bOneFile = 0;
  s.m_bOneFolder = 1;
  s.m_bTailDegit = 0;
  s.m_bTailChar = 1;
  s.m_bMultiCommon = 0;
  // The pages of the settings dialog are reached through the main window's command object, while
  // the dialog is open.
  RunSettings([&](CMainFilerDlg& main, HWND, HWND settings) {
    // The sort page gets values that differ from the settings' values at every member.
    CSortDlg& sort = *Inside(main).m_commands.m_settingsCommands.m_pSortPage;
    sort.m_bNotLsExt = 0;
    sort.m_bNotLsFile = 1;
    sort.m_bNotLs = 0;
    sort.m_nFileOrder = 2;
    sort.m_nExtOrder = 1;
    sort.m_nSizeOrder = 2;
    sort.m_nModifyOrder = 1;
    // The extract-option page gets values that differ from the settings at every flag, plus a
    // delete character.
    CUnCompressOptDlg& unc = *Inside(main).m_commands.m_settingsCommands.m_pUnCompressOptPage;
    unc.m_bOneFolderCheck = 0;
    unc.m_bOneFile = 1;
    unc.m_bOneFolder = 0;
    unc.m_bTailDegit = 1;
    unc.m_bTailChar = 0;
    unc.m_strDeleteChar = "#";
    unc.m_bMultiCommon = 1;
    // Three read sizes with distinct values, so a size saved under its neighbour's key shows.
    CEtcSettingDlg& etc = *Inside(main).m_commands.m_settingsCommands.m_pEtcSettingPage;
    etc.m_nFileTypeSize = 11;
    etc.m_nTextReadSize = 12;
    etc.m_nBinaryReadSize = 13;
    // The default-output folders are given without backslashes; the test expects OK to append one
    // to each.
    CDefOutputDlg& def = *Inside(main).m_commands.m_settingsCommands.m_pDefOutputPage;
    def.m_strUnCompress = "C:\\def\\extract";
    def.m_strUnUnitCompress = "C:\\def\\chosen";
    def.m_strCompress = "C:\\def\\files";
    def.m_strFolderCompress = "C:\\def\\folder";
    def.m_strItemCompress = "C:\\def\\items";
    def.m_strDivide = "C:\\def\\split";
    // The filter page's mode.
    Inside(main).m_commands.m_settingsCommands.m_pFilterPage->m_nFilterMode = 5;
    bftest::Click(settings, IDOK);
    bftest::Pump();
  });
  // ASSERT: if a message box appeared, OK was refused and nothing below was saved.
  ASSERT_TRUE(MessageTexts().empty());
  // SamePath is 1, so the extract destination does not enter its history.
  EXPECT_EQ(s.m_UnCompDADPaths.m_nCount, nExtractHistory) << "extracting beside the archive adds no destination";
  // A separate settings object loaded from the INI file that OK wrote stands for the next start of
  // the program.
  CAppSettings loaded;
  loaded.Load();
  // Each row names exactly one member, either an int or a short, together with its key and
  // expected value.
  const struct {
    const char* key;
    int CAppSettings::*intField;
    short CAppSettings::*shortField;
    int expected;
  } numbers[] = {
      {"Mode", nullptr, &CAppSettings::m_nDragAndDropMode, 2},
      {"AfterOpen", &CAppSettings::m_bDragAndDropAfterOpen, nullptr, 0},
      {"SamePath", &CAppSettings::m_bDragAndDropSamePath, nullptr, 1},
      {"AutoFolder", &CAppSettings::m_bDragAndDropAutoFolder, nullptr, 0},
      {"AfterOpenCompress", &CAppSettings::m_bDragAndDropAfterOpenCompress, nullptr, 1},
      {"SamePathCompress", &CAppSettings::m_bDragAndDropSamePathCompress, nullptr, 0},
      {"NonCompress", &CAppSettings::m_bDragAndDropNonCompress, nullptr, 1},
      {"FilterMode", nullptr, &CAppSettings::m_nFilterMode, 5},
      {"NotLsExt", &CAppSettings::m_bNotLsExt, nullptr, 0},
      {"NotLsFile", &CAppSettings::m_bNotLsFile, nullptr, 1},
      {"NotLs", &CAppSettings::m_bNotLs, nullptr, 0},
      {"FileOrder", nullptr, &CAppSettings::m_nFileOrder, 2},
      {"ExtOrder", nullptr, &CAppSettings::m_nExtOrder, 1},
      {"SizeOrder", nullptr, &CAppSettings::m_nSizeOrder, 2},
      {"ModifyOrder", nullptr, &CAppSettings::m_nModifyOrder, 1},
      {"FileTypeSize", &CAppSettings::m_nFileTypeSize, nullptr, 11},
      {"TextReadSize", &CAppSettings::m_nTextReadSize, nullptr, 12},
      {"BinaryReadSize", &CAppSettings::m_nBinaryReadSize, nullptr, 13},
      {"OneFolderCheck", &CAppSettings::m_bOneFolderCheck, nullptr, 0},
      {"OneFile", &CAppSettings::m_bOneFile, nullptr, 1},
      {"OneFolder", &CAppSettings::m_bOneFolder, nullptr, 0},
      {"TailDegit", &CAppSettings::m_bTailDegit, nullptr, 1},
      {"TailChar", &CAppSettings::m_bTailChar, nullptr, 0},
      {"MultiCommon", &CAppSettings::m_bMultiCommon, nullptr, 1},
      {"TempPathOS", &CAppSettings::m_bTempPathOS, nullptr, 1},
  };
  // Every value is checked twice: in the settings as OK left them, and as read back from the file.
  for (const auto& n : numbers) {
    for (const CAppSettings* p : {&s, &loaded}) {
      // A short member is widened to int so both kinds compare with `expected`.
      const int value = n.intField ? p->*n.intField : p->*n.shortField;
      EXPECT_EQ(value, n.expected) << n.key << (p == &s ? " kept" : " read back");
    }
  }
  // The compress type is checked in the same two places.
  for (const CAppSettings* p : {&s, &loaded})
    EXPECT_EQ(p->m_nDragAndDropCompressType, kFolderTgz) << "CompressType" << (p == &s ? " kept" : " read back");
  // The text members, with the backslash OK appends to each folder.
  const struct {
    const char* key;
    CString CAppSettings::*field;
    const char* expected;
  } texts[] = {
      {"MakeFolder", &CAppSettings::m_strDragAndDropMakeFolder, "C:\\dad\\extract\\"},
      {"MakeFolderCompress", &CAppSettings::m_strDragAndDropMakeFolderCompress, "C:\\dad\\compress\\"},
      {"DeleteChar", &CAppSettings::m_strDeleteChar, "#"},
      {"UnCompress", &CAppSettings::m_strDefUnCompressPath, "C:\\def\\extract\\"},
      {"UnUnitCompress", &CAppSettings::m_strDefUnitUnCompressPath, "C:\\def\\chosen\\"},
      {"Compress", &CAppSettings::m_strDefCompressPath, "C:\\def\\files\\"},
      {"FolderCompress", &CAppSettings::m_strDefFolderCompressPath, "C:\\def\\folder\\"},
      {"ItemCompress", &CAppSettings::m_strDefItemCompressPath, "C:\\def\\items\\"},
      {"Divide", &CAppSettings::m_strDefDividePath, "C:\\def\\split\\"},
  };
  // Each text must be correct both in the kept settings and in the settings read back.
  for (const auto& t : texts) {
    EXPECT_EQ(std::string(s.*t.field), t.expected) << t.key << " kept";
    EXPECT_EQ(std::string(loaded.*t.field), t.expected) << t.key << " read back";
  }
}

// The first page and the last page are both made invalid. OK must report only the first in tree
// order, show that page, and write nothing.
TEST_F(SettingsDlgTest, OkStopsAtTheFirstBadPageInTreeOrderAndShowsIt) {
  std::string iniBefore;
  std::string shownCaption;
  bool stayed = false;
  RunSettings([&](CMainFilerDlg&, HWND, HWND settings) {
    // Taken while the dialog is open, before any OK.
    iniBefore = Ini();
    // An empty extract destination on the first page and an empty temporary
    // folder on the last, which is the page shown.
    ::SetDlgItemText(Page(settings, IDC_DAD_EXTRACT_DEST), IDC_DAD_EXTRACT_DEST, "");
    ::SendMessage(Page(settings, IDC_DAD_EXTRACT_DEST), WM_COMMAND,
                  MAKEWPARAM(IDC_DAD_EXTRACT_DEST, CBN_EDITCHANGE),
                  reinterpret_cast<LPARAM>(::GetDlgItem(Page(settings, IDC_DAD_EXTRACT_DEST), IDC_DAD_EXTRACT_DEST)));
    // Page 7 is the temporary-folder page, which is then shown and made invalid too.
    ShowPage(settings, 7);
    HWND temp = Page(settings, IDC_TEMP_FOLDER);
    ASSERT_TRUE(temp != nullptr);
    ::SetDlgItemText(temp, IDC_TEMP_FOLDER, "");
    ::SendMessage(temp, WM_COMMAND, MAKEWPARAM(IDC_TEMP_FOLDER, CBN_EDITCHANGE),
                  reinterpret_cast<LPARAM>(::GetDlgItem(temp, IDC_TEMP_FOLDER)));
    // The check stops at page 0, so the empty temporary folder is never reported.
    bftest::Click(settings, IDOK);
    bftest::Pump();
    // A refused OK keeps the dialog open and visible.
    stayed = ::IsWindow(settings) && ::IsWindowVisible(settings);
    shownCaption = CaptionText(settings);
    // The dialog has switched away from the temporary-folder page to the page that failed.
    EXPECT_FALSE(::IsWindowVisible(temp));
    // Cancel closes the dialog without saving.
    bftest::Click(settings, IDCANCEL);
    bftest::Pump();
    EXPECT_FALSE(::IsWindow(settings));
  });
  EXPECT_TRUE(stayed);
  EXPECT_EQ(shownCaption, "Drag＆Drop");
  // Exactly one message, the one about the extract destination.
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"解凍先を入力してください。"});
  // Neither the refused OK nor the Cancel changed the file.
  EXPECT_EQ(Ini(), iniBefore) << "nothing is written after a refused OK and a Cancel";
}

// Each case presses Enter or Esc either in the page tree or in the format combo of the first page.
// A save is recognised by the compress type chosen in the combo.
TEST_F(SettingsDlgTest, EnterInAPageIsOkEscapeInAPageIsCancelAndEscapeInTheTreeDoesNothing) {
  // What each key is expected to do in each place.
  const struct {
    int key;
    bool inTree;
    bool closes;
    bool saves;
  } cases[] = {{VK_ESCAPE, true, false, false}, {VK_RETURN, true, true, true},
               {VK_ESCAPE, false, true, false}, {VK_RETURN, false, true, true}};
  for (const auto& c : cases) {
    // Each case starts from the fixture's format and with no INI file, so a save from an earlier
    // case cannot count as this case's save.
    theApp.m_settings.m_nDragAndDropCompressType = kFolderCab;
    std::filesystem::remove(Posix("BrineFarrow.ini"));
    // Whether the dialog survived the key.
    bool open = false;
    RunSettings([&](CMainFilerDlg&, HWND, HWND settings) {
      HWND page = Page(settings, IDC_DAD_FORMAT);
      // Index 0 differs from the preset format and is saved as CompressType=1.
      bftest::SelectItem(page, IDC_DAD_FORMAT, 0);
      HWND target = c.inTree ? ::GetDlgItem(settings, IDC_SETTINGS_TREE) : ::GetDlgItem(page, IDC_DAD_FORMAT);
      // The key goes through the thread's pre-translation, as the application's loop would route
      // it.
      Key(target, c.key);
      // A dialog the key did not close is cancelled, so the main window can close.
      open = ::IsWindow(settings) != FALSE;
      if (open) bftest::Click(settings, IDCANCEL);
    });
    // Only Esc in the tree leaves the dialog open.
    EXPECT_EQ(open, !c.closes) << c.key << " " << c.inTree;
    // Both Enter cases save; neither Esc case does.
    EXPECT_EQ(Ini().find("CompressType=1") != std::string::npos, c.saves) << c.key << " " << c.inTree;
  }
}

// Shows each of the eight pages in turn, saves a picture of the dialog, and reports any static
// text that does not fit its control.
TEST_F(SettingsDlgTest, PicturesOfEveryPage) {
  theApp.m_settings.m_bTempPathOS = TRUE;  // as a new INI file has it: the combo off, the box focused
  // Page names in tree order; page i is written as settings-<name>.png.
  const char* const names[] = {"drag-and-drop", "filter", "sort", "read-size", "uncompress-option", "non-compress",
                               "default-output", "temp-folder"};
  RunSettings([&](CMainFilerDlg&, HWND, HWND settings) {
    // Eight pages, indexes 0 to 7.
    for (int i = 0; i < 8; i++) {
      ShowPage(settings, i);
      // Lets the page draw before the picture is taken.
      bftest::Pump();
      EXPECT_TRUE(bftest::WritePng(settings, PicturePath(std::string("settings-") + names[i] + ".png")));
      // Every visible child window is checked for clipped static text, and each one found is
      // reported with the page name.
      for (HWND child = ::GetWindow(settings, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::IsWindowVisible(child))
          for (const std::string& clipped : bftest::ClippedStaticTexts(child)) ADD_FAILURE() << names[i] << ": " << clipped;
    }
    // Nothing is saved.
    bftest::Click(settings, IDCANCEL);
  });
}

// The filter, sort and read-size pages in the dialog: a read size out of range
// keeps the dialog open on its page with the range named, Enter in the filter's
// pattern field is the dialog's OK without adding the pattern, and OK writes the
// three sections in their order, the sort page (never shown) as preset.
TEST_F(SettingsDlgTest, TheFilterSortAndReadSizePagesRefuseBadSizesAndSaveInOrder) {
  // Presets read by the sort page, which is never shown, and by the read-size and filter pages.
  CAppSettings& s = theApp.m_settings;
  s.m_nFilterMode = 3;
  s.m_strUser1Filter = "*.a/";
  s.m_bNotLs = 0;
  s.m_bNotLsFile = 1;
  s.m_bNotLsExt = 0;
  s.m_nFileOrder = 2;
  s.m_nExtOrder = 3;
  s.m_nSizeOrder = 1;
  s.m_nModifyOrder = 2;
  s.m_nFileTypeSize = 100;
  s.m_nTextReadSize = 10;
  s.m_nBinaryReadSize = 1;
  // The INI file before OK, and the caption after the refused OK.
  std::string iniBefore, shownCaption;
  bool stayed = false, closed = false;
  RunSettings([&](CMainFilerDlg& main, HWND, HWND settings) {
    iniBefore = Ini();
    // Page 3 is the read-size page, which is then given a text read size of 1025, one above the
    // largest allowed.
    ShowPage(settings, 3);
    HWND sizes = Page(settings, IDC_FILE_TYPE_SIZE);
    ASSERT_TRUE(sizes != nullptr);
    ::SetDlgItemText(sizes, IDC_TEXT_READ_SIZE, "1025");
    // Moves to the filter page, so the bad size lies on a page that is not shown.
    ShowPage(settings, 1);
    HWND filter = Page(settings, IDC_PATTERN_LIST);
    ASSERT_TRUE(filter != nullptr);
    // The filter page holds its first icon, taken from the main window's images.
    EXPECT_NE(Inside(main).m_commands.m_settingsCommands.m_pFilterPage->m_hIcon[0], nullptr) << "the main window's images";
    // This OK is refused because of the read size.
    bftest::Click(settings, IDOK);
    bftest::Pump();
    // The dialog stays open, the read-size page is shown again, and the filter page is hidden.
    stayed = ::IsWindow(settings) && ::IsWindowVisible(sizes) && !::IsWindowVisible(filter);
    shownCaption = CaptionText(settings);
    // The refused OK wrote nothing.
    EXPECT_EQ(Ini(), iniBefore);

    ::SetDlgItemText(sizes, IDC_TEXT_READ_SIZE, "1024");
    ::SetDlgItemText(sizes, IDC_FILE_TYPE_SIZE, "50");
    // Back to the filter page for the pattern list.
    ShowPage(settings, 1);
    // Switches to the first user filter, then adds "*.b" to it with the Add button.
    bftest::Click(filter, IDC_FILTER_USER1);
    bftest::SetText(filter, IDC_PATTERN_LIST, "*.b");
    bftest::Click(filter, IDC_PATTERN_ADD);
    // Typed but not added; Enter must not add it.
    bftest::SetText(filter, IDC_PATTERN_LIST, "*.typed");
    // Enter is sent to the combo's edit child when one exists, since that is where typing happens.
    HWND combo = ::GetDlgItem(filter, IDC_PATTERN_LIST);
    HWND edit = ::GetWindow(combo, GW_CHILD);
    // Enter here acts as the dialog's OK.
    Key(edit ? edit : combo, VK_RETURN);
    // The Enter closed the dialog.
    closed = !::IsWindow(settings);
  });
  EXPECT_TRUE(stayed);
  EXPECT_EQ(shownCaption, "ﾌｧｲﾙ読込");
  // Exactly one message box, raised by the refused OK.
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"1 から 1024 までの整数を入力してください。"});
  EXPECT_TRUE(closed);
  const std::string ini = Ini();
  // The filter section holds only its mode; the patterns are written to a file of their own.
  EXPECT_EQ(SectionKeys(ini, "FileFilter"), std::vector<std::string>{"FilterMode"});
  // The mode picked by the user-1 radio button, as it is written to the file.
  EXPECT_NE(ini.find("FilterMode=7"), std::string::npos);
  // The sort page was never shown, yet all of its keys are written in order with the preset
  // values.
  EXPECT_EQ(SectionKeys(ini, "Sort"), (std::vector<std::string>{"NotLsExt", "NotLsFile", "NotLs", "FileOrder",
                                                                "ExtOrder", "SizeOrder", "ModifyOrder"}));
  for (const char* value : {"NotLsFile=1", "NotLs=0", "FileOrder=2", "ExtOrder=3", "ModifyOrder=2"})
    EXPECT_NE(ini.find(value), std::string::npos) << value;
  // The read sizes in their order, with the values corrected on the page.
  EXPECT_EQ(SectionKeys(ini, "Buffer"), (std::vector<std::string>{"FileTypeSize", "TextReadSize", "BinaryReadSize"}));
  for (const char* value : {"FileTypeSize=50", "TextReadSize=1024", "BinaryReadSize=1"})
    EXPECT_NE(ini.find(value), std::string::npos) << value;
  // The pattern lists live in their own file, in the 設定 folder.
  const std::string filters = bftest::ReadFileBytes(Posix("設定/filter_list.ini"));
  EXPECT_EQ(SectionKeys(filters, "FilterList"),
            (std::vector<std::string>{"EncodeFilter", "ImageFilter", "MovieFilter", "MusicFilter", "TextFilter",
                                      "ExeFilter", "User1Filter", "User2Filter", "User3Filter"}));
  // The existing "*.a/" gets "*.b/" appended, and the line ends in CRLF.
  EXPECT_NE(filters.find("User1Filter=*.a/*.b/\r"), std::string::npos) << filters;
  // The pattern that was only typed before Enter is nowhere in the file.
  EXPECT_EQ(filters.find("typed"), std::string::npos) << "Enter does not add";
}

// Switches drag-and-drop modes and checks which controls are enabled in each. It also changes the
// 7z format through the option sheet and uses the system temporary folder, first with Cancel and
// then with OK.
TEST_F(SettingsDlgTest, DragAndDropModeAndOptionSheetAndTheTemporaryFolderPage) {
  CAppSettings& s = theApp.m_settings;
  // 7z starts unset with mode 2, and the drag-and-drop format is the 7z folder format. The
  // temporary-folder history starts empty.
  s.m_b7z = FALSE;
  s.m_n7zMode = 2;
  s.m_nDragAndDropCompressType = kFolder7z;
  s.m_TempPaths.RemoveAll();
  std::vector<std::string> before, after;
  int selected = -1;
  bool disabledInMode2 = false, enabledAgain = false, comboOff = false;
  // Runs when the option sheet opens: it takes a picture, moves to the sheet's second page,
  // selects the first 7z format, and presses OK.
  m_script.OnDialog("圧縮 ｵﾌﾟｼｮﾝ", [&](HWND sheet) {
    bftest::Pump();
    EXPECT_TRUE(bftest::WritePng(sheet, PicturePath("settings-compress-option-sheet.png")));
    PropSheet_SetCurSel(sheet, NULL, 1);
    bftest::Pump();
    bftest::SelectItem(PropSheet_GetCurrentPageHwnd(sheet), IDC_7Z_FORMAT, 0);
    bftest::Click(sheet, IDOK);
  });
  // First run: everything happens on the pages, and the run ends with Cancel.
  RunSettings([&](CMainFilerDlg&, HWND, HWND settings) {
    HWND page = Page(settings, IDC_DAD_FORMAT);
    // The format combo's text before the option sheet.
    before = {bftest::GetText(page, IDC_DAD_FORMAT)};
    // In the select mode, the format combo and the extract group are disabled.
    bftest::Click(page, IDC_DAD_MODE_SELECT);
    disabledInMode2 = !::IsWindowEnabled(::GetDlgItem(page, IDC_DAD_FORMAT)) &&
                      !::IsWindowEnabled(::GetDlgItem(page, IDC_DAD_EXTRACT_GROUP));
    // In the process mode, the format combo is enabled and the compress destination is disabled.
    bftest::Click(page, IDC_DAD_MODE_PROCESS);
    enabledAgain = ::IsWindowEnabled(::GetDlgItem(page, IDC_DAD_FORMAT)) &&
                   !::IsWindowEnabled(::GetDlgItem(page, IDC_DAD_COMPRESS_DEST));
    // Opens the option sheet, which the script above handles.
    bftest::Click(page, IDC_DAD_OPTION);
    after = {bftest::GetText(page, IDC_DAD_FORMAT)};
    // The combo's selected index after the sheet closes.
    selected = static_cast<int>(::SendDlgItemMessage(page, IDC_DAD_FORMAT, CB_GETCURSEL, 0, 0));
    // Checking the system folder box on the temporary-folder page turns its combo off.
    ShowPage(settings, 7);
    HWND temp = Page(settings, IDC_TEMP_FOLDER);
    bftest::Click(temp, IDC_TEMP_USE_SYSTEM);
    comboOff = !::IsWindowEnabled(::GetDlgItem(temp, IDC_TEMP_FOLDER));
    // Cancel keeps what the option sheet saved and drops the page's changes.
    bftest::Click(settings, IDCANCEL);
  });
  // The start-up looks for the 7z program on PATH.
  EXPECT_EQ(before, std::vector<std::string>{s.m_b7z ? "ZIP[7z](*.zip)" : "ZIP[7z](未設定)"});
  // After the sheet, the combo shows the 7z entry.
  EXPECT_EQ(after, std::vector<std::string>{s.m_b7z ? "7z(*.7z)" : "7z(未設定)"});
  EXPECT_EQ(selected, 8);
  EXPECT_TRUE(disabledInMode2);
  EXPECT_TRUE(enabledAgain);
  EXPECT_TRUE(comboOff);
  // The sheet saved its choice on its own OK, so the dialog's Cancel did not undo it.
  EXPECT_EQ(s.m_n7zMode, 1);
  EXPECT_NE(Ini().find("7zMode=1"), std::string::npos);
  // Cancel wrote nothing of the drag-and-drop page.
  EXPECT_EQ(Ini().find("[DragAndDrop]"), std::string::npos);
  // The mode clicks were dropped and the fixture's mode 1 remains.
  EXPECT_EQ(s.m_nDragAndDropMode, 1);

  // The system folder chosen: the text is saved, the history left alone.
  RunSettings([&](CMainFilerDlg&, HWND, HWND settings) {
    ShowPage(settings, 7);
    HWND temp = Page(settings, IDC_TEMP_FOLDER);
    bftest::Click(temp, IDC_TEMP_USE_SYSTEM);
    bftest::Click(settings, IDOK);
  });
  // The system folder flag is saved.
  EXPECT_EQ(s.m_bTempPathOS, TRUE);
  // The folder text is kept as it was.
  EXPECT_EQ(std::string(s.m_strMakeTempPath), Win("temp") + "\\");
  // The history is not changed when the system folder is used.
  EXPECT_EQ(s.m_TempPaths.m_nCount, 0);
  // The system temporary folder, which ends in a backslash.
  char szTemp[MAX_PATH] = "";
  ::GetTempPath(MAX_PATH, szTemp);
  // rfind at position 0 checks for a prefix: the work folder must start with the system temporary
  // folder followed by bf_tmp.
  EXPECT_EQ(std::string(theApp.m_szWorkFolder).rfind(std::string(szTemp) + "bf_tmp", 0), 0u) << theApp.m_szWorkFolder;
}

// Types a destination into a combo of a page as the user does.
void TypeInto(HWND page, int id, const char* text) {
  ::SetDlgItemText(page, id, text);
  ::SendMessage(page, WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(page, id)));
}

// Two rows left empty make OK fail once, at the earlier row only. The rows are then filled, and
// each folder must be saved with a backslash and put into its own history.
TEST_F(SettingsDlgTest, DefaultOutputRowsAreCheckedInPageOrderAndSavedWithABackslashEach) {
  CAppSettings& s = theApp.m_settings;
  // All six histories start empty, so each count below is the number OK added.
  for (HistoryList* list : {&s.m_CompDefPaths, &s.m_FolderCompDefPaths, &s.m_ItemCompDefPaths, &s.m_UnCompDefPaths,
                            &s.m_UnitUnCompDefPaths, &s.m_DivideDefPaths})
    list->RemoveAll();
  RunSettings([&](CMainFilerDlg&, HWND, HWND settings) {
    // Page 6 is the default-output page.
    ShowPage(settings, 6);
    HWND page = Page(settings, IDC_DEF_DIVIDE);
    ASSERT_TRUE(page != nullptr);
    // The divide row and the unit row are both emptied.
    TypeInto(page, IDC_DEF_DIVIDE, "");
    TypeInto(page, IDC_DEF_UNIT, "");
    // Refused. The single message expected below names the unit row, which is checked before the
    // divide row.
    bftest::Click(settings, IDOK);
    // Written without a backslash, with one, and with different case.
    TypeInto(page, IDC_DEF_UNIT, "C:\\same");
    TypeInto(page, IDC_DEF_DIVIDE, "C:\\same\\");
    TypeInto(page, IDC_DEF_ITEM, "C:\\Same");
    // Accepted this time.
    bftest::Click(settings, IDOK);
  });
  // One message only, from the first OK.
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"単解凍先を入力してください。"});
  // The backslash is added where it was missing.
  EXPECT_EQ(std::string(s.m_strDefUnitUnCompressPath), "C:\\same\\");
  EXPECT_EQ(std::string(s.m_strDefDividePath), "C:\\same\\");
  // The case is kept as typed.
  EXPECT_EQ(std::string(s.m_strDefItemCompressPath), "C:\\Same\\");
  // Each filled row put its folder into its own history.
  ASSERT_EQ(s.m_UnitUnCompDefPaths.m_nCount, 1);
  ASSERT_EQ(s.m_DivideDefPaths.m_nCount, 1);
  EXPECT_EQ(std::string(s.m_DivideDefPaths.m_pItems[0]), "C:\\same\\");
  // A row that was not touched still adds its folder to its history, which was empty.
  EXPECT_EQ(s.m_CompDefPaths.m_nCount, 1);
  // The divide history's count is written to the INI file.
  EXPECT_NE(Ini().find("DivideDefPathCounts=1"), std::string::npos);
}

// Makes the read-size page, hides it behind page 7, and gives it an out-of-range size. OK must
// then bring the page back and report the problem once.
TEST_F(SettingsDlgTest, AReadSizeOutOfRangeIsNamedAndItsPageShown) {
  std::string caption;
  bool open = false;
  RunSettings([&](CMainFilerDlg&, HWND, HWND settings) {
    // The read-size page is created by showing it, and then hidden again.
    ShowPage(settings, 3);
    ShowPage(settings, 7);
    HWND page = nullptr;
    // Page() finds only visible pages, so the hidden page is found here by its control alone.
    for (HWND child = ::GetWindow(settings, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      if (::GetDlgItem(child, IDC_FILE_TYPE_SIZE)) page = child;
    ASSERT_TRUE(page != nullptr);
    ::SetDlgItemText(page, IDC_FILE_TYPE_SIZE, "2048");
    // Refused; the dialog switches to the read-size page.
    bftest::Click(settings, IDOK);
    bftest::Pump();
    open = ::IsWindow(settings) != FALSE;
    caption = CaptionText(settings);
    bftest::Click(settings, IDCANCEL);
  });
  EXPECT_TRUE(open);
  EXPECT_EQ(caption, "ﾌｧｲﾙ読込");
  // One message for the one bad value.
  EXPECT_EQ(MessageTexts().size(), 1u);
}

// Disabling the main window for a job also disables an open settings dialog, and a settings dialog
// opened while a job runs starts out disabled.
TEST_F(SettingsDlgTest, WhileAJobRunsTheDialogIsDisabled) {
  bool offDuringJob = false, onAfter = false, offWhenOpenedDuringJob = false;
  m_script.OnDialog(bftest::Target::Dialog(IDD_MAINFILER_DIALOG), [&](HWND hwnd) {
    // The running main dialog is found through its window handle.
    CMainFilerDlg& main = *static_cast<CMainFilerDlg*>(CWnd::FromHandlePermanent(hwnd));
    // Sent, not posted, so the dialog exists as soon as the call returns.
    main.SendMessage(WM_COMMAND, ID_SETTINGS_BASIC);
    HWND settings = Inside(main).m_commands.m_settingsCommands.m_pSettingsDlg->GetSafeHwnd();
    // The same call that starts a job disables the settings dialog too.
    main.EnableMainWindow(FALSE);
    offDuringJob = !::IsWindowEnabled(settings);
    // Enabling the main window again enables the dialog.
    main.EnableMainWindow(TRUE);
    onAfter = ::IsWindowEnabled(settings) != FALSE;
    bftest::Click(settings, IDCANCEL);
    bftest::Pump();
    // The next dialog is opened while the main window is disabled.
    main.EnableMainWindow(FALSE);
    main.SendMessage(WM_COMMAND, ID_SETTINGS_BASIC);
    offWhenOpenedDuringJob = !Inside(main).m_commands.m_settingsCommands.m_pSettingsDlg->IsWindowEnabled();
    // Enabled again so the close can proceed.
    main.EnableMainWindow(TRUE);
    ::PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  // Runs the main window just as RunSettings does, but with the script above.
  CMainFilerDlg dlg;
  CWnd* pOldMain = theApp.m_pMainWnd;
  theApp.m_pMainWnd = &dlg;
  dlg.DoModal();
  MSG msg;
  // Removes a leftover WM_QUIT so the next test's modal loop is not ended at once.
  while (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  theApp.m_pMainWnd = pOldMain;
  EXPECT_TRUE(offDuringJob);
  EXPECT_TRUE(onAfter);
  EXPECT_TRUE(offWhenOpenedDuringJob);
}

// A bf_tmp folder not made by the program is kept, and the work folder becomes bf_tmp2. The folder
// the program made is removed when it closes.
TEST_F(SettingsDlgTest, AWorkFolderOfThatNameAlreadyThereIsLeftAloneAndAnotherMade) {
  CAppSettings& s = theApp.m_settings;
  // A folder already there under the work folder's name, holding a file.
  fs::create_directories(Posix("mine/bf_tmp"));
  bftest::WriteFileBytes(Posix("mine/bf_tmp/keep.txt"), "not the program's");
  std::string work;
  RunSettings([&](CMainFilerDlg&, HWND, HWND settings) {
    ShowPage(settings, 7);
    // The chosen temporary folder is typed into the combo as a user would.
    TypeInto(Page(settings, IDC_TEMP_FOLDER), IDC_TEMP_FOLDER, Win("mine").c_str());
    bftest::Click(settings, IDOK);
    bftest::Pump();
    work = theApp.m_szWorkFolder;
    // bf_tmp2 exists while the main window is still open.
    EXPECT_TRUE(fs::is_directory(Posix("mine/bf_tmp2")));
  });
  // The next free name.
  EXPECT_EQ(work, Win("mine") + "\\bf_tmp2\\");
  EXPECT_EQ(std::string(s.m_strMakeTempPath), Win("mine") + "\\");
  // Checked after the main window has closed.
  EXPECT_FALSE(fs::exists(Posix("mine/bf_tmp2"))) << "closing removes the folder the program made";
  // The existing folder's file is left untouched.
  EXPECT_EQ(bftest::ReadFileBytes(Posix("mine/bf_tmp/keep.txt")), "not the program's");
}

// The settings-closed message does nothing when no dialog is open or when its code is not 2. Code
// 2 closes an open dialog without saving it.
TEST_F(SettingsDlgTest, ACloseMessageWithoutADialogOrWithAnotherCodeChangesNothing) {
  LRESULT withoutDialog = 0, otherCode = 1;
  bool stillOpen = false;
  m_script.OnDialog(bftest::Target::Dialog(IDD_MAINFILER_DIALOG), [&](HWND hwnd) {
    // No dialog yet: the message returns -1.
    withoutDialog = ::SendMessage(hwnd, WM_SETTINGS_CLOSED, 2, 0);
    ::SendMessage(hwnd, WM_COMMAND, ID_SETTINGS_BASIC, 0);
    // The dialog is open, and code 3 returns 0.
    otherCode = ::SendMessage(hwnd, WM_SETTINGS_CLOSED, 3, 0);
    HWND settings = bftest::FindTopLevel(bftest::WindowQuery(kTitle));
    // The dialog is still there after the wrong code.
    stillOpen = settings != nullptr && ::IsWindowVisible(settings);
    ::SendMessage(hwnd, WM_SETTINGS_CLOSED, 2, 0);
    ::PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  CMainFilerDlg dlg;
  CWnd* pOldMain = theApp.m_pMainWnd;
  theApp.m_pMainWnd = &dlg;
  dlg.DoModal();
  MSG msg;
  while (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  theApp.m_pMainWnd = pOldMain;
  // Returned when no dialog is open.
  EXPECT_EQ(withoutDialog, -1);
  EXPECT_EQ(otherCode, 0);
  EXPECT_TRUE(stillOpen);
  // Closing by the message wrote no drag-and-drop section.
  EXPECT_TRUE(Ini().find("[DragAndDrop]") == std::string::npos);
}

// Entries are appended oldest first, and the combo must list them newest first.
TEST_F(SettingsDlgTest, DestinationHistoriesAreListedNewestFirst) {
  CAppSettings& s = theApp.m_settings;
  s.m_UnCompDADPaths.RemoveAll();
  // The history is built oldest first.
  for (const char* path : {"C:\\first\\", "C:\\second\\", "C:\\third\\"}) s.m_UnCompDADPaths.Append(path);
  std::vector<std::string> items;
  RunSettings([&](CMainFilerDlg&, HWND, HWND settings) {
    HWND page = Page(settings, IDC_DAD_EXTRACT_DEST);
    HWND combo = ::GetDlgItem(page, IDC_DAD_EXTRACT_DEST);
    // Reads every list item in combo order.
    for (int i = 0; i < static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0)); i++) {
      char text[300] = "";
      ::SendMessage(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      items.push_back(text);
    }
    bftest::Click(settings, IDCANCEL);
  });
  // The reverse of the order in which they were appended.
  EXPECT_EQ(items, (std::vector<std::string>{"C:\\third\\", "C:\\second\\", "C:\\first\\"}));
}

// Each destination box of the pages shows its own folder and lists its own
// history, newest first.
TEST_F(SettingsDlgTest, EveryDestinationBoxShowsItsOwnFolderAndHistory) {
  CAppSettings& s = theApp.m_settings;
  // Tree page, combo ID, history member and folder member of each box.
  const struct {
    int page;
    int combo;
    HistoryList CAppSettings::*history;
    CString CAppSettings::*folder;  // null: the work folder's, which the test keeps
  } boxes[] = {
      {0, IDC_DAD_EXTRACT_DEST, &CAppSettings::m_UnCompDADPaths, &CAppSettings::m_strDragAndDropMakeFolder},
      {0, IDC_DAD_COMPRESS_DEST, &CAppSettings::m_CompDADPaths, &CAppSettings::m_strDragAndDropMakeFolderCompress},
      {6, IDC_DEF_UNCOMPRESS, &CAppSettings::m_UnCompDefPaths, &CAppSettings::m_strDefUnCompressPath},
      {6, IDC_DEF_UNIT, &CAppSettings::m_UnitUnCompDefPaths, &CAppSettings::m_strDefUnitUnCompressPath},
      {6, IDC_DEF_COMPRESS, &CAppSettings::m_CompDefPaths, &CAppSettings::m_strDefCompressPath},
      {6, IDC_DEF_FOLDER, &CAppSettings::m_FolderCompDefPaths, &CAppSettings::m_strDefFolderCompressPath},
      {6, IDC_DEF_ITEM, &CAppSettings::m_ItemCompDefPaths, &CAppSettings::m_strDefItemCompressPath},
      {6, IDC_DEF_DIVIDE, &CAppSettings::m_DivideDefPaths, &CAppSettings::m_strDefDividePath},
      {7, IDC_TEMP_FOLDER, &CAppSettings::m_TempPaths, nullptr},
  };
  // A name unique to each combo. For example, for a combo with ID 1000, "old" gives "C:\1000old\".
  auto name = [](int combo, const char* what) { return "C:\\" + std::to_string(combo) + what + "\\"; };
  for (const auto& b : boxes) {
    HistoryList& list = s.*b.history;
    list.RemoveAll();
    // "old" is appended first, so "new" is the newer entry.
    for (const char* age : {"old", "new"}) list.Append(name(b.combo, age).c_str());
    // The temporary-folder box has no folder member set here.
    if (b.folder) s.*b.folder = name(b.combo, "now").c_str();
  }
  struct Shown {
    std::string text;
    std::vector<std::string> items;
  };
  // One entry per box, in the table's order.
  std::vector<Shown> shown;
  RunSettings([&](CMainFilerDlg&, HWND, HWND settings) {
    for (const auto& b : boxes) {
      // The box's page is shown first; Page() finds only visible pages.
      ShowPage(settings, b.page);
      HWND page = Page(settings, b.combo);
      HWND combo = page ? ::GetDlgItem(page, b.combo) : nullptr;
      Shown box;
      // A missing page leaves the text and items empty, so the checks below fail with the combo's
      // ID.
      if (page) box.text = bftest::GetText(page, b.combo);
      for (int i = 0; combo && i < static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0)); i++) {
        char text[300] = "";
        ::SendMessage(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        box.items.push_back(text);
      }
      // Pushed even when the box was not found, so indexes stay aligned with the table.
      shown.push_back(box);
    }
    bftest::Click(settings, IDCANCEL);
  });
  // One result per box.
  ASSERT_EQ(shown.size(), std::size(boxes));
  for (size_t i = 0; i < std::size(boxes); i++) {
    const int combo = boxes[i].combo;
    // The temporary-folder box's text is not checked.
    if (boxes[i].folder) {
      EXPECT_EQ(shown[i].text, name(combo, "now")) << combo;
    }
    // Newest first, and only the box's own entries.
    EXPECT_EQ(shown[i].items, (std::vector<std::string>{name(combo, "new"), name(combo, "old")})) << combo;
  }
}

// A bf_tmp already there at start-up is left alone, and bf_tmp2 is used in its place.
TEST_F(SettingsDlgTest, AtStartAWorkFolderNameAlreadyTakenIsLeftAloneToo) {
  // Placed before the main window opens, so the start-up finds the name taken.
  bftest::WriteFileBytes(Posix("temp/bf_tmp/keep.txt"), "someone else's");
  std::string work;
  RunSettings([&](CMainFilerDlg&, HWND, HWND settings) {
    // The work folder chosen at start-up.
    work = theApp.m_szWorkFolder;
    bftest::Click(settings, IDCANCEL);
  });
  EXPECT_EQ(work, Win("temp") + "\\bf_tmp2\\");
  // Removed on close, while the existing folder's file stays.
  EXPECT_FALSE(fs::exists(Posix("temp/bf_tmp2")));
  EXPECT_EQ(bftest::ReadFileBytes(Posix("temp/bf_tmp/keep.txt")), "someone else's");
}


// The tools menu command opens the popup menu organiser; its script cancels it at once.
TEST_F(SettingsDlgTest, TheToolsMenuOpensThePopupMenuOrganiser) {
  bool shown = false;
  // Matched by caption; records that the organiser appeared.
  m_script.OnDialog("ﾎﾟｯﾌﾟｱｯﾌﾟﾒﾆｭｰの整理", [&](HWND sheet) {
    shown = true;
    ::PostMessage(sheet, WM_COMMAND, IDCANCEL, 0);
  });
  // Sends the tools command and then closes the main window.
  m_script.OnDialog(bftest::Target::Dialog(IDD_MAINFILER_DIALOG), [&](HWND hwnd) {
    ::SendMessage(hwnd, WM_COMMAND, ID_TOOLS_POPUPMENUS, 0);
    ::PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  CMainFilerDlg dlg;
  CWnd* pOldMain = theApp.m_pMainWnd;
  theApp.m_pMainWnd = &dlg;
  dlg.DoModal();
  MSG msg;
  while (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  theApp.m_pMainWnd = pOldMain;
  // The organiser was shown.
  EXPECT_TRUE(shown);
}

}  // namespace
