// The main window's parts that run without the window on the screen: the
// version check, the work folder, the tray's states, the menus built for each
// filer mode, the splitter presets and the bounded close.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ArchiveJob.h"
#include "ListFile.h"
#include "BrineFarrowApp.h"
#include "FilerTestSupport.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "resource.h"
#include "splashscreenex.h"
#include "MainFilerDlgAccess.h"

// Declared here so the test can call it directly. It fills the OS name, the NT flag and the
// supported flag from a filled OSVERSIONINFOEX, without asking the system.
void DescribeWindowsVersion(const OSVERSIONINFOEX& v, BOOL bExtended, char* pszOsName, BYTE* pbWinNT,
                            BYTE* pbSupported);

namespace fs = std::filesystem;

namespace {

TEST(MainWindowVersionTest, NamesTheVersionAndAcceptsOnlyTheSupportedOnes) {
  // One system per row: the fields put into the version structure, then the expected name and
  // flags.
  struct Case {
    DWORD platform, major, minor;
    const char* sp;
    WORD suite;
    BYTE product;
    const char* name;
    BYTE nt, supported;
  };
  // Only the NT 5.0 and 5.1 workstation rows expect supported 1. The servers, NT 6.0 and the three
  // rows of the other platform expect 0, and those three also expect nt 0.
  const Case cases[] = {
      {VER_PLATFORM_WIN32_NT, 5, 1, "Service Pack 2", 0, VER_NT_WORKSTATION, "Windows XP Professional SP2", 1, 1},
      {VER_PLATFORM_WIN32_NT, 5, 1, "", 0x0200, VER_NT_WORKSTATION, "Windows XP Home ", 1, 1},
      {VER_PLATFORM_WIN32_NT, 5, 0, "Service Pack 4", 0, VER_NT_WORKSTATION, "Windows 2000 Professional SP4", 1, 1},
      {VER_PLATFORM_WIN32_NT, 5, 0, "", 0x0002, VER_NT_SERVER, "Windows 2000 Advanced Server ", 1, 0},
      {VER_PLATFORM_WIN32_NT, 5, 2, "", 0x0400, VER_NT_SERVER, "Windows Server 2003 Web ", 1, 0},
      {VER_PLATFORM_WIN32_NT, 4, 0, "Service Pack 6", 0x0002, VER_NT_SERVER, "Windows NT 4.0 Enterprise SP6", 1, 0},
      {VER_PLATFORM_WIN32_NT, 6, 0, "", 0, VER_NT_WORKSTATION, "UnKnown ", 1, 0},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 10, "A", 0, 0, "Windows 98 SE", 0, 0},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 0, "C", 0, 0, "Windows 95 OSR2.5", 0, 0},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 90, "", 0, 0, "Windows Me", 0, 0},
  };
  for (const Case& c : cases) {
    // Zeroed, so fields a row does not set are 0; the size field is set as the structure requires.
    OSVERSIONINFOEX v = {};
    v.dwOSVersionInfoSize = sizeof v;
    v.dwPlatformId = c.platform;
    v.dwMajorVersion = c.major;
    v.dwMinorVersion = c.minor;
    std::strcpy(v.szCSDVersion, c.sp);
    v.wSuiteMask = c.suite;
    v.wProductType = c.product;
    // The outputs start as "-" and 9, values no row expects, so each check proves the function
    // wrote them.
    char name[260] = "-";
    BYTE nt = 9, supported = 0;
    DescribeWindowsVersion(v, TRUE, name, &nt, &supported);
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(nt, c.nt) << c.name;
    EXPECT_EQ(supported, c.supported) << c.name;
  }
}

// A dialog that was never shown. Its name and clock start as "-", and the check on this system
// returns 1 and sets both flags.
TEST(MainWindowVersionTest, ThisSystemPassesTheCheck) {
  CMainFilerDlg dlg;
  EXPECT_STREQ(Inside(dlg).m_szOsName, "-");
  EXPECT_STREQ(Inside(dlg).m_szCpuClock, "-");
  ASSERT_EQ(dlg.CheckWindowsVersion(Inside(dlg).m_szOsName), 1);
  EXPECT_EQ(Inside(dlg).m_bOsSupported, 1);
  EXPECT_EQ(Inside(dlg).m_bWinNT, 1);
}

TEST(MainWindowWorkFolderTest, TheWorkFolderLiesInTheConfiguredTemporaryFolder) {
  CAppSettings s;
  const struct {
    BOOL os;
    const char* configured;
    const char* expected;
  } cases[] = {
      {TRUE, "D:\\work", "C:\\tmp\\me\\bf_tmp\\"},
      {FALSE, "D:\\work", "D:\\work\\bf_tmp\\"},
      {FALSE, "D:\\work\\", "D:\\work\\bf_tmp\\"},
      {FALSE, "", "C:\\tmp\\me\\bf_tmp\\"},
  };
  // With the OS folder chosen, the configured folder is ignored. Otherwise "bf_tmp\" is appended,
  // with a backslash added only where one is missing, so "D:\work" and "D:\work\" both give
  // "D:\work\bf_tmp\". An empty configured folder falls back to the OS folder.
  for (const auto& c : cases) {
    s.m_bTempPathOS = c.os;
    s.m_strMakeTempPath = c.configured;
    EXPECT_EQ(std::string(CMainFilerDlg::MakeWorkFolderPath(s, "C:\\tmp\\me\\")), c.expected) << c.configured;
  }
}

// A tray host that keeps the icons it is given, or that is not there.
struct FakeTray {
  // The value Notify returns; false acts as a system with no tray to take the icon.
  static bool present;
  // The message of every call in order, as NIM_ADD or NIM_DELETE.
  static std::vector<DWORD> calls;
  // Checks on each call that the icon data carries the tray message, id 1 and the tip text.
  static BOOL Notify(DWORD message, PNOTIFYICONDATA data) {
    calls.push_back(message);
    EXPECT_EQ(data->uCallbackMessage, static_cast<UINT>(WM_TRAY_NOTIFY));
    EXPECT_EQ(data->uID, 1u);
    EXPECT_STREQ(data->szTip, "Left Click → Restore\nRight Click → Foreground");
    return present;
  }
};
bool FakeTray::present = true;
std::vector<DWORD> FakeTray::calls;

// The filer starts in the test's folder itself; the tray is a fake.
class MainWindowPartsTest : public filertest::MainWindowTest {
protected:
  // An empty start folder makes the filer start in the test's own folder.
  MainWindowPartsTest() { m_startFolder.clear(); }
  void SetUp() override {
    MainWindowTest::SetUp();
    // g_bInTray is a global flag. It is cleared before and after each test so one test's tray
    // state does not reach the next.
    FakeTray::calls.clear();
    g_bInTray = 0;
  }
  void TearDown() override {
    g_bInTray = 0;
    MainWindowTest::TearDown();
  }

  // The third argument hands the window the fake as its notify function. Every window run here
  // must end with IDCANCEL.
  void Run(const std::function<void(CMainFilerDlg&, HWND)>& shown) {
    EXPECT_EQ(filertest::RunMainWindow(m_script, shown, [](CMainFilerDlg& dlg) { Inside(dlg).m_tray.m_pfnNotifyIcon = &FakeTray::Notify; }),
              IDCANCEL);
  }

  // Texts of a popup by position. An item with no text, such as a separator, shows as "-", and an
  // item that opens a popup (id -1) gets ">" after its text, e.g. "切り取り(&T)>".
  static std::vector<std::string> Texts(HMENU menu) {
    std::vector<std::string> texts;
    for (int i = 0; i < ::GetMenuItemCount(menu); i++) {
      char text[256] = {};
      ::GetMenuString(menu, i, text, sizeof text, MF_BYPOSITION);
      const UINT id = ::GetMenuItemID(menu, i);
      texts.push_back(text[0] ? std::string(text) + (id == static_cast<UINT>(-1) ? ">" : "") : "-");
    }
    return texts;
  }
};

TEST_F(MainWindowPartsTest, TrayGoesAndComesBackOnceWithATrayAndStaysWithoutOne) {
  // Runs twice: once with a tray host that takes the icon and once with one that refuses it.
  for (bool present : {true, false}) {
    SCOPED_TRACE(present ? "with a tray" : "without one");
    FakeTray::present = present;
    FakeTray::calls.clear();
    m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
    Run([&](CMainFilerDlg& dlg, HWND hwnd) {
      // Popup 4 of the menu bar is the launcher menu.
      HMENU launcher = ::GetSubMenu(::GetMenu(hwnd), 4);
      const int items = ::GetMenuItemCount(launcher);
      ::SendMessage(hwnd, WM_GOTO_TRAY, 0, 0);
      ::SendMessage(hwnd, WM_GOTO_TRAY, 0, 0);
      // Two sends. With a tray, the second changes nothing and only one NIM_ADD goes out. Without
      // one, each send tries again, giving two NIM_ADD calls and a window that stays visible.
      EXPECT_EQ(Inside(dlg).m_tray.IsInTray(), present);
      EXPECT_EQ(::IsWindowVisible(hwnd) != 0, !present);
      // In the tray the launcher popup has one item fewer; the item comes back on return.
      EXPECT_EQ(::GetMenuItemCount(launcher), present ? items - 1 : items);
      // A right click only asks for the front; a left click brings it back.
      ::SendMessage(hwnd, WM_TRAY_NOTIFY, 1, WM_RBUTTONUP);
      // WM_TRAY_NOTIFY carries the icon id in wParam and the mouse message in lParam.
      EXPECT_EQ(Inside(dlg).m_tray.IsInTray(), present);
      // While a tool's dialog is open, a left click leaves the window in the tray.
      Inside(dlg).m_tray.m_bToolDialogOpen = 1;
      ::SendMessage(hwnd, WM_TRAY_NOTIFY, 1, WM_LBUTTONDOWN);
      EXPECT_EQ(Inside(dlg).m_tray.IsInTray(), present) << "a tool's dialog is open";
      Inside(dlg).m_tray.m_bToolDialogOpen = 0;
      ::SendMessage(hwnd, WM_TRAY_NOTIFY, 1, WM_LBUTTONDOWN);
      ::SendMessage(hwnd, WM_TRAY_NOTIFY, 1, WM_LBUTTONDOWN);
      // Two left clicks: the first brings the window back, and the second finds it out of the tray
      // and sends no second NIM_DELETE, as the call list shows.
      EXPECT_FALSE(Inside(dlg).m_tray.IsInTray());
      EXPECT_TRUE(::IsWindowVisible(hwnd));
      EXPECT_EQ(::GetMenuItemCount(launcher), items);
      EXPECT_EQ(Texts(launcher)[0], "ﾗﾝﾁｬｰの追加(&A)>");
    });
    // With a tray: one add and one delete. Without one: two adds and no delete.
    const std::vector<DWORD> expected =
        present ? std::vector<DWORD>{NIM_ADD, NIM_DELETE} : std::vector<DWORD>{NIM_ADD, NIM_ADD};
    EXPECT_EQ(FakeTray::calls, expected);
    // Without a tray the window stays, and nothing is said about it.
    EXPECT_TRUE(m_script.MessageBoxes().empty());
  }
}

TEST_F(MainWindowPartsTest, MenusFollowTheFilerStyleBackAndForth) {
  // Formats and sizes are set so the caption tags are known. The one-pane Tools menu then shows
  // "[ZIP<7z>]", "[700 MB]" and "[LZH]".
  theApp.m_settings.m_nCompressType = kFormat7z;
  theApp.m_settings.m_n7zMode = 2;
  theApp.m_settings.m_nFolderCompressType = kFolderLzh;
  theApp.m_settings.m_nItemCompressType = kFolder7z;
  theApp.m_settings.m_n7zMode = 2;
  theApp.m_settings.m_nDivideSizeMode = 2;
  theApp.m_settings.m_nDivideOwnSize = 700;
  theApp.m_settings.m_nDivideOwnType = 3;
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    HMENU bar = ::GetMenu(hwnd);
    // In one pane, cut, copy and the file-name copy open popups; in two panes they are plain
    // commands.
    const std::vector<std::string> oneEdit = {"全て選択(&A)", "選択の切り替え(&I)", "同一形式選択(&S)", "-",
                                              "切り取り(&T)>", "ｺﾋﾟｰ(&C)>", "貼り付け(&P)", "-", "ﾌｧｲﾙ名ｺﾋﾟｰ(&F)>"};
    const std::vector<std::string> oneTools = {"ﾎﾟｯﾌﾟｱｯﾌﾟﾒﾆｭｰの整理(&E)...", "-", "ﾌｧｲﾙ圧縮(&A) [ZIP<7z>]>",
                                               "分割(&P) [700 MB]>", "ﾊｯｼｭ算出(&F) [ﾌｧｲﾙ]>", "-",
                                               "ﾌｫﾙﾀﾞ圧縮(&B) [LZH]>", "ﾊｯｼｭ算出(&D) [ﾌｫﾙﾀﾞ]>"};
    EXPECT_EQ(Texts(::GetSubMenu(bar, 1)), oneEdit);
    EXPECT_EQ(Texts(::GetSubMenu(bar, 5)), oneTools);
    EXPECT_EQ(Texts(::GetSubMenu(bar, 4))[0], "ﾗﾝﾁｬｰの追加(&A)>");

    // Rebuilt for two panes. The file and folder compression items merge into one, the hash item
    // loses its tag, and the launcher's first item becomes the add-pane command itself.
    Inside(dlg).m_menus.BuildCommandMenus(kTwoPanes);
    EXPECT_EQ(Texts(::GetSubMenu(bar, 1)),
              (std::vector<std::string>{"全て選択(&A)", "選択の切り替え(&I)", "同一形式選択(&S)", "-", "切り取り(&T)",
                                        "ｺﾋﾟｰ(&C)", "貼り付け(&P)", "-", "ﾌｧｲﾙ名ｺﾋﾟｰ(&F)"}));
    EXPECT_EQ(Texts(::GetSubMenu(bar, 5)),
              (std::vector<std::string>{"ﾎﾟｯﾌﾟｱｯﾌﾟﾒﾆｭｰの整理(&E)...", "-", "圧縮(&A) [ZIP<7z>]>",
                                        "分割(&P) [700 MB]>", "ﾊｯｼｭ算出(&F)>"}));
    EXPECT_EQ(Texts(::GetSubMenu(bar, 4))[0], "ﾗﾝﾁｬｰの追加(&A)...");
    EXPECT_EQ(::GetMenuItemID(::GetSubMenu(bar, 4), 0), static_cast<UINT>(ID_LAUNCHER_ADDPANE));

    // Back to one pane: the same menus as at start, with the launcher's first item again opening a
    // popup of add-file and add-folder.
    Inside(dlg).m_menus.BuildCommandMenus(kOnePane);
    EXPECT_EQ(Texts(::GetSubMenu(bar, 1)), oneEdit);
    EXPECT_EQ(Texts(::GetSubMenu(bar, 5)), oneTools);
    HMENU add = ::GetSubMenu(::GetSubMenu(bar, 4), 0);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(::GetMenuItemID(add, 0), static_cast<UINT>(ID_LAUNCHER_ADDFILE));
    EXPECT_EQ(::GetMenuItemID(add, 1), static_cast<UINT>(ID_LAUNCHER_ADDFOLDER));
  });
}

TEST_F(MainWindowPartsTest, DivideCaptionsNameThePresetOrTheOwnSize) {
  // Each row holds the mode, the format, the own size and its unit, then the expected caption and
  // plain flag.
  const struct {
    short mode, format;
    int size;
    short unit;
    const char* caption;
    BOOL plain;
  } cases[] = {
      {1, 1, 0, 1, "分割(&P) [FD 640 KB]", FALSE}, {1, 9, 0, 1, "分割(&P) [CD-R 650 MB]", FALSE},
      {1, 10, 0, 1, "", TRUE},                    {2, 1, 1024, 1, "分割(&P) [1024 Byte]", FALSE},
      {2, 1, 5, 2, "分割(&P) [5 KB]", FALSE},     {2, 1, 5, 4, "", FALSE},
  };
  // A dialog that is never shown. Its settings pointer is turned to a local CAppSettings, so only
  // the fields set here count.
  CMainFilerDlg dlg;
  CAppSettings s;
  Inside(dlg).m_pSettings = &s;
  for (const auto& c : cases) {
    s.m_nDivideSizeMode = c.mode;
    s.m_nDivideFormatType = c.format;
    s.m_nDivideOwnSize = c.size;
    s.m_nDivideOwnType = c.unit;
    // 2 is neither TRUE nor FALSE, so each check proves the caption code wrote the flag.
    BOOL plain = 2;
    EXPECT_EQ(std::string(Inside(dlg).m_menus.DivideCaption(&plain)), c.caption);
    // Format 10 under mode 1 gives no caption with the flag TRUE; unit 4 under mode 2 gives none
    // with it FALSE.
    EXPECT_EQ(plain, c.plain) << c.caption;
  }
}

TEST_F(MainWindowPartsTest, PresetsPutTheBarsTenPixelsInsideTheFrameAndBack) {
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    // The window's rectangle in screen coordinates; every bar position below is measured from its
    // edges.
    CRect W;
    ::GetWindowRect(hwnd, &W);
    auto screenRect = [&](int id) {
      CRect rc;
      ::GetWindowRect(::GetDlgItem(hwnd, id), &rc);
      return rc;
    };
    // The bars' places before any preset, kept for the reset check.
    const CRect view = screenRect(IDC_VIEW_SPLITTER), list = screenRect(IDC_LIST_SPLITTER);
    ::SendMessage(hwnd, WM_BOTHSPLIT_LEFT, 0, 0);
    // A left preset puts the bar 10 pixels inside the window's left edge. A right preset puts the
    // bar's right edge 10 pixels inside the right edge, and moving the list bar leaves the view
    // bar alone.
    EXPECT_EQ(screenRect(IDC_VIEW_SPLITTER).left, W.left + 10);
    EXPECT_EQ(screenRect(IDC_LIST_SPLITTER).left, W.left + 10);
    ::SendMessage(hwnd, WM_LISTSPLIT_RIGHT, 0, 0);
    EXPECT_EQ(screenRect(IDC_LIST_SPLITTER).right, W.right - 10);
    EXPECT_EQ(screenRect(IDC_VIEW_SPLITTER).left, W.left + 10);
    CRect fileList;
    ::GetWindowRect(::GetDlgItem(hwnd, IDC_FILELIST), &fileList);
    // The file list starts one pixel past the list bar's right edge, at W.right - 10 + 1.
    EXPECT_EQ(fileList.left, W.right - 10 + 1);
    ::SendMessage(hwnd, WM_BOTHSPLIT_RESET, 0, 0);
    // The reset returns both bars to their first places and puts the view one pixel past the view
    // bar.
    EXPECT_EQ(screenRect(IDC_VIEW_SPLITTER), view);
    EXPECT_EQ(screenRect(IDC_LIST_SPLITTER), list);
    EXPECT_EQ(Inside(dlg).m_layout.m_viewRect.left, Inside(dlg).m_layout.m_viewSplitRect.right + 1);
  });
}

// The pixels of one image of an image list, drawn on white.
std::vector<COLORREF> ImagePixels(HIMAGELIST images, int index) {
  // Draws one 16 by 16 image into a memory bitmap filled with white, then reads its 256 pixels row
  // by row.
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 16, 16);
  // The old object is kept so the bitmap can be selected out of the DC before it is deleted.
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  RECT all = {0, 0, 16, 16};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ImageList_Draw(images, index, dc, 0, 0, ILD_NORMAL);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) pixels.push_back(::GetPixel(dc, x, y));
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return pixels;
}

TEST_F(MainWindowPartsTest, EveryStateOfTheWindowBarAndEveryFileCommandHasAPictureOfItsOwn) {
  Run([&](CMainFilerDlg& dlg, HWND) {
    // The list-style buttons in both styles, the zoom, the filer mode, and
    // the rename and properties items.
    const struct {
      int image;
      const char* role;
    } roles[] = {{21, "shift, simple list"},  {22, "shift, detailed list"}, {29, "switch, simple list"},
                 {28, "switch, detailed list"}, {67, "zoom, simple list"},   {68, "zoom, detailed list"},
                 {65, "zoom"},                 {66, "zoom back"},            {78, "to two panes"},
                 {77, "to one pane"},           {63, "rename"},              {57, "properties"}};
    HIMAGELIST images = Inside(dlg).m_imageList.GetSafeHandle();
    ASSERT_NE(images, nullptr);
    // Compares every pair of roles, i before j. Twelve roles give 66 comparisons, and each pair
    // must differ in its pixels.
    for (size_t i = 0; i < std::size(roles); i++)
      for (size_t j = i + 1; j < std::size(roles); j++)
        EXPECT_NE(ImagePixels(images, roles[i].image), ImagePixels(images, roles[j].image))
            << roles[i].role << " and " << roles[j].role << " look the same";
  });
}

TEST_F(MainWindowPartsTest, ZoomHidesTheLayoutAndDisablesOnlyTheLayoutButtons) {
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    HWND bar = ::GetDlgItem(hwnd, IDD_WINDOW_BAR);
    // The info line's rectangle in the window's client coordinates, to compare after the zooms.
    const CRect info = [&] {
      CRect rc;
      ::GetWindowRect(::GetDlgItem(hwnd, IDC_INFOLINE), &rc);
      ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&rc), 2);
      return rc;
    }();
    ::SendMessage(hwnd, WM_ZOOM_VIEW, 0, 0);
    EXPECT_EQ(Inside(dlg).m_bViewZoomed, 1);
    for (int id : {IDD_INFO_PANE, IDD_FOLDER_BAR, IDD_VIEW_BAR, IDC_FOLDERLIST, IDC_FILELIST, IDC_VIEW_SPLITTER})
      EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(hwnd, id))) << id;
    // Zooming disables only the layout buttons; the tray, zoom and zoomed-list-style buttons stay
    // enabled.
    for (int id : {IDC_WB_VIEWSPLIT_LEFT, IDC_WB_BOTHSPLIT_RIGHT, IDC_WB_TOGGLE_PANES})
      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(bar, id))) << id;
    for (int id : {IDC_WB_TRAY, IDC_WB_ZOOM, IDC_WB_LISTSTYLE_ZOOM})
      EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(bar, id))) << id;
    EXPECT_TRUE(bftest::WritePng(hwnd, std::string(TEST_OUTPUT_DIR) + "/main-window-zoomed.png"));
    ::SendMessage(hwnd, WM_ZOOM_VIEW, 0, 0);
    EXPECT_EQ(Inside(dlg).m_bViewZoomed, 0);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(hwnd, IDC_FILELIST)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(bar, IDC_WB_TOGGLE_PANES)));
    // Zooming again restores the layout. The list-style switch is enabled because a drive list
    // exists at start.
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(bar, IDC_WB_LISTSTYLE_SWITCH))) << "the drive list it starts with";
    // Without a list the switch goes dim, and the next zoom leaves it so.
    Inside(dlg).m_viewPane.DestroyDriveList();
    ::SendMessage(hwnd, WM_ZOOM_VIEW, 0, 0);
    ::SendMessage(hwnd, WM_ZOOM_VIEW, 0, 0);
    // The switch follows whether a drive list exists, even across a zoom and back.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(bar, IDC_WB_LISTSTYLE_SWITCH))) << "no list to switch";
    CRect after;
    ::GetWindowRect(::GetDlgItem(hwnd, IDC_INFOLINE), &after);
    ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&after), 2);
    // After the zooms, the info line is back exactly where it was.
    EXPECT_EQ(after, info);
  });
}

// A watcher blocked in a send to the window while the window closes: the
// close serves the send, the watcher sees its cleared flag and ends.
TEST_F(MainWindowPartsTest, CloseServesAWatcherBlockedInASendAndEndsWithinItsBound) {
  // run is atomic because the watcher thread reads it while the close clears it from the window
  // thread. Stop is what the close calls with the watcher's address.
  struct Watcher {
    std::atomic<bool> run{true};
    HWND target = nullptr;
    static void Stop(void* p) { static_cast<Watcher*>(p)->run = false; }
  } watcher;
  HANDLE hThread = nullptr;
  int hung = 0;
  // A lambda with no captures converts to the plain function pointer the close-hung hook takes, so
  // it reaches the counter through this static pointer.
  static int* s_hung = nullptr;
  s_hung = &hung;
  DWORD closeTook = 0;
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    Inside(dlg).m_pfnCloseHung = [] { ++*s_hung; };
    watcher.target = hwnd;
    // The thread sends WM_NULL to the window for as long as run holds, and each send blocks until
    // the window thread serves it.
    hThread = ::CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
          auto* w = static_cast<Watcher*>(p);
          while (w->run) ::SendMessage(w->target, WM_NULL, 0, 0);
          return 0;
        },
        &watcher, 0, nullptr);
    // Registered as the main watcher together with its stop function and context.
    dlg.SetBackgroundThread(CMainFilerDlg::kMainWatcher, {hThread, &Watcher::Stop, &watcher});
    ::Sleep(20);
    // The sleep gives the thread time to be blocked in a send by the time the close starts.
    const DWORD t0 = ::GetTickCount();
    ::SendMessage(hwnd, WM_CLOSE, 0, 0);
    closeTook = ::GetTickCount() - t0;
  });
  // No hang was reported, the close took under five seconds, and the thread had already ended when
  // Run returned.
  EXPECT_EQ(hung, 0);
  EXPECT_LT(closeTook, 5000u);
  EXPECT_EQ(::WaitForSingleObject(hThread, 0), WAIT_OBJECT_0);
  ::CloseHandle(hThread);
}

TEST_F(MainWindowPartsTest, AThreadThatNeverEndsEndsTheCloseAtItsBound) {
  // A manual-reset event that is not set until the window has closed, so the thread outlives the
  // close.
  HANDLE hEvent = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE hThread = ::CreateThread(
      nullptr, 0, [](LPVOID e) -> DWORD { return ::WaitForSingleObject(static_cast<HANDLE>(e), INFINITE); },
      hEvent, 0, nullptr);
  // Static for the same reason as in the test above: the hook takes no captures.
  static int hung = 0;
  hung = 0;
  Run([&](CMainFilerDlg& dlg, HWND) {
    // A 200 ms bound keeps the test short.
    Inside(dlg).m_nCloseBoundMs = 200;
    Inside(dlg).m_pfnCloseHung = [] { ++hung; };
    // With no stop function, the close can only wait out its bound for this thread and report it
    // through the hook.
    dlg.SetBackgroundThread(CMainFilerDlg::kRightWatcher, {hThread, nullptr, nullptr});
  });
  // The meter and the main watcher run at idle priority: on a loaded machine they may miss so
  // short a bound too, and count a second time.
  EXPECT_GE(hung, 1);
  ::SetEvent(hEvent);
  ::WaitForSingleObject(hThread, INFINITE);
  ::CloseHandle(hThread);
  ::CloseHandle(hEvent);
}

}  // namespace

namespace {

// Like Texts, but popups are found with GetSubMenu rather than by id, and a null menu gives an
// empty vector.
std::vector<std::string> MenuTexts(CMenu* menu) {
  std::vector<std::string> texts;
  if (menu == nullptr) return texts;
  for (UINT i = 0; i < menu->GetMenuItemCount(); i++) {
    CString text;
    menu->GetMenuString(i, text, MF_BYPOSITION);
    texts.push_back(text.IsEmpty() ? "-" : std::string(text) + (menu->GetSubMenu(static_cast<int>(i)) ? ">" : ""));
  }
  return texts;
}

class ContextMenuTest : public MainWindowPartsTest {
protected:
  void SetUp() override {
    MainWindowPartsTest::SetUp();
    CAppSettings& s = theApp.m_settings;
    // Fixed settings so the captions are known: "[LZH]" for files, "[ZIP]" for panes and folders,
    // and "[500 KB]" for division (mode 2, unit 2, as the "5 KB" row of the divide test shows).
    s.m_nCompressType = kFormatLzh;
    s.m_nItemCompressType = kFolderZip;
    s.m_nFolderCompressType = kFolderZip;
    s.m_nDivideSizeMode = 2;
    s.m_nDivideOwnType = 2;
    s.m_nDivideOwnSize = 500;
    s.m_bDeleteNotePad = FALSE;
    for (int k = 0; k < OPEN_WITH_COUNT; k++) s.m_bOpenFile[k] = FALSE;
    // Every file and folder tool in its own order, with mode 0; each case below sets the modes
    // again.
    for (int i = 0; i < s.m_nFileToolCount; i++) s.m_pFileTools[i] = {static_cast<short>(i), 0};
    for (int i = 0; i < s.m_nFolderToolCount; i++) s.m_pFolderTools[i] = {static_cast<short>(i), 0};
  }
};

TEST_F(ContextMenuTest, EachListGetsItsMenuWithTargetsToolsAndTheSelectionsItems) {
  struct Case {
    const char* name;
    UINT control;
    bool sendTo, tools, archive, crcList, openWith;
    std::vector<std::string> items;
    std::vector<std::string> sendToItems;  // the "送る(&N)" popup, when checked
  };
  const Case cases[] = {
      {"file list, bare", IDC_FILELIST, false, false, false, false, false,
       {"開く(&O)>", "-", "送る(&N)>", "-", "削除(&D)", "名前の変更(&M)...", "-", "ﾌﾟﾛﾊﾟﾃｨ(&P)"}, {"なし"}},
      {"file list with tools and targets", IDC_FILELIST, true, true, false, false, false,
       {"開く(&O)>", "-", "ﾌｧｲﾙ圧縮(&A) [LZH]>", "ﾊｯｼｭ算出(&F)>", "分割(&P) [500 KB]>", "-", "送る(&N)>", "-",
        "削除(&D)", "名前の変更(&M)...", "-", "ﾌﾟﾛﾊﾟﾃｨ(&P)"},
       {"Mail", "Backup"}},
      {"file list, an archive and a CRC list", IDC_FILELIST, false, false, true, true, false,
       {"解凍(&E) [1個]>", "CRC照合(&C) [1個]", "-", "開く(&O)>", "-", "送る(&N)>", "-", "削除(&D)",
        "名前の変更(&M)...", "-", "ﾌﾟﾛﾊﾟﾃｨ(&P)"},
       {}},
      {"file list, CRC lists only", IDC_FILELIST, false, false, false, true, false,
       {"CRC照合(&C) [1個]", "-", "開く(&O)>", "-", "送る(&N)>", "-", "削除(&D)", "名前の変更(&M)...", "-",
        "ﾌﾟﾛﾊﾟﾃｨ(&P)"},
       {}},
      {"pane with tools", IDC_LEFTPANE, false, true, false, false, false,
       {"開く(&O)>", "-", "圧縮(&A) [ZIP]>", "ﾊｯｼｭ算出(&F)>", "分割(&P) [500 KB]>", "-", "送る(&N)>", "-",
        "削除(&D)", "名前の変更(&M)...", "-", "ﾌﾟﾛﾊﾟﾃｨ(&P)"},
       {}},
      {"folder list with tools and targets", IDC_FOLDERLIST, true, true, false, false, false,
       {"ｼｪﾙ(&S)>", "-", "ﾌｫﾙﾀﾞ圧縮(&B) [ZIP]>", "ﾊｯｼｭ算出(&D)>", "-", "送る(&N)>", "-", "削除(&D)",
        "名前の変更(&M)...", "-", "ﾌﾟﾛﾊﾟﾃｨ(&P)"},
       {"Mail", "Backup"}},
      {"archive view", IDC_ARCHIVELISTVIEW, false, false, false, false, true,
       {"開く(&O)>", "-", "選択(&S)>", "-", "単解凍(&E)>"}, {}},
      {"drive list", IDC_DRIVELIST, false, false, false, false, false,
       {"開く(&O)", "ｴｸｽﾌﾟﾛｰﾗ(&X)", "検索(&E)", "-", "ﾌﾟﾛﾊﾟﾃｨ(&P)"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAppSettings& s = theApp.m_settings;
    // Mode 0 on every tool shows the tool items and mode 1 hides them, as the rows with and
    // without tools show.
    for (int i = 0; i < s.m_nFileToolCount; i++) s.m_pFileTools[i].nMode = c.tools ? 0 : 1;
    for (int i = 0; i < s.m_nItemToolCount; i++) s.m_pItemTools[i] = {static_cast<short>(i), c.tools ? short(0) : short(1)};
    for (int i = 0; i < s.m_nFolderToolCount; i++) s.m_pFolderTools[i].nMode = c.tools ? 0 : 1;
    // Open-with slot 1 is named "Viewer" and is switched on only in the archive-view row.
    s.m_bOpenFile[1] = c.openWith;
    s.m_strOpenFileTitle[1] = "Viewer";
    s.m_bDeleteNotePad = c.openWith;
    // A fresh, never-shown dialog per row, so send-to targets added for one row do not reach the
    // next.
    CMainFilerDlg dlg;
    if (c.sendTo) {
      // Targets are named by their file name without the extension, whatever its case, so
      // "Mail.lnk" and "Backup.LNK" become "Mail" and "Backup".
      Inside(dlg).m_menus.m_sendToPaths.Add("C:\\send\\Mail.lnk");
      Inside(dlg).m_menus.m_sendToPaths.Add("C:\\send\\Backup.LNK");
    }
    SelectionMenuItems selection;
    selection.bArchives = c.archive;
    selection.strExtractLabel = "解凍(&E) [1個]";
    selection.bCrcLists = c.crcList;
    selection.strCrcCheckLabel = "CRC照合(&C) [1個]";
    CMenu* menu = Inside(dlg).m_menus.BuildContextMenu(c.control, selection);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuTexts(menu), c.items);
    // The send-to popup is found by its text. Without targets it holds only "なし".
    if (!c.sendToItems.empty()) {
      int sendTo = -1;
      for (UINT i = 0; i < menu->GetMenuItemCount(); i++) {
        CString text;
        menu->GetMenuString(i, text, MF_BYPOSITION);
        if (text == "送る(&N)") sendTo = static_cast<int>(i);
      }
      ASSERT_GE(sendTo, 0);
      EXPECT_EQ(MenuTexts(menu->GetSubMenu(sendTo)), c.sendToItems);
      if (c.sendTo) {
        // The second target has the range's first id plus 1. Folder lists use their own range, and
        // the help text names the target and whether files or folders are sent.
        const UINT first = c.control == IDC_FOLDERLIST ? ID_SENDTO_FOLDER_FIRST : ID_SENDTO_FILE_FIRST;
        EXPECT_EQ(menu->GetSubMenu(sendTo)->GetMenuItemID(1), first + 1);
        EXPECT_EQ(std::string(Inside(dlg).m_menus.MenuHelpText(first + 1)),
                  c.control == IDC_FOLDERLIST ? "選択ﾌｫﾙﾀﾞをBackupに送ります" : "選択ﾌｧｲﾙをBackupに送ります");
      }
    }
    if (c.openWith) {
      // Slot 1's program sits at position 1 of the open-with popup, with id
      // ID_CTX_ENTRY_OPENWITH_FIRST + 1, and its help text names it.
      EXPECT_EQ(MenuTexts(menu->GetSubMenu(0)), (std::vector<std::string>{"関連付け(&O)", "Viewer", "-", "選択実行(&S)"}));
      EXPECT_EQ(menu->GetSubMenu(0)->GetMenuItemID(1), static_cast<UINT>(ID_CTX_ENTRY_OPENWITH_FIRST + 1));
      EXPECT_EQ(std::string(Inside(dlg).m_menus.MenuHelpText(ID_CTX_ENTRY_OPENWITH_FIRST + 1)), "選択ﾌｧｲﾙをViewerで開きます");
    }
  }
  CMainFilerDlg dlg;
  EXPECT_EQ(Inside(dlg).m_menus.BuildContextMenu(IDC_INFOLINE, SelectionMenuItems()), nullptr) << "a window without a menu shows none";
}

// Each open-with program shows its own icon beside it, in the file list's
// menu and the archive view's: an installed program the shell's picture of
// it, a program gone since it was chosen the program picture of the main
// images.
TEST_F(ContextMenuTest, OpenWithProgramsShowTheirIconsBesideThem) {
  const std::string program = m_dir.PosixPath("viewer");
  bftest::WriteFileBytes(program, "#!/bin/sh\n");
  // owner_all makes the script executable, so the shell has a program file to take an icon from.
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  CAppSettings& s = theApp.m_settings;
  s.m_bOpenFile[0] = s.m_bOpenFile[2] = TRUE;
  s.m_strOpenFile[0] = bftest::WinPathOf(program).c_str();
  s.m_strOpenFile[2] = bftest::WinPathOf(m_dir.PosixPath("gone-editor")).c_str();
  s.m_strOpenFileTitle[0] = "Viewer";
  s.m_strOpenFileTitle[2] = "Editor";
  // The shell's small icon of the program: the picture its menu item must show.
  CImageList expected;
  expected.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);
  SHFILEINFO info = {};
  ASSERT_TRUE(::SHGetFileInfo(s.m_strOpenFile[0], FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON));
  expected.Add(info.hIcon);
  ::DestroyIcon(info.hIcon);
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    // Start-up leaves out a program that is not there: this one went since.
    Inside(dlg).m_pSettings->m_bOpenFile[2] = TRUE;
    // Each context menu is paired with the first id of its open-with range. Slot 0 has that id;
    // slot 2 has that id plus 2.
    CImageList& main = Inside(dlg).m_imageList;
    for (const auto& menuOf : {std::make_pair(IDC_FILELIST, static_cast<UINT>(ID_CTX_OPENWITH_FIRST)),
                               std::make_pair(IDC_ARCHIVELISTVIEW, static_cast<UINT>(ID_CTX_ENTRY_OPENWITH_FIRST))}) {
      SCOPED_TRACE(menuOf.first);
      CMenu* menu = Inside(dlg).m_menus.BuildContextMenu(menuOf.first, SelectionMenuItems());
      ASSERT_NE(menu, nullptr);
      BCMenu& root = Inside(dlg).m_menus.m_contextMenu;
      EXPECT_TRUE(filertest::MenuItemShows(root, menu->GetSubMenu(0), menuOf.second, expected, 0));
      // The missing editor shows image 82 of the main list; the viewer's item must not.
      EXPECT_TRUE(filertest::MenuItemShows(root, menu->GetSubMenu(0), menuOf.second + 2, main, 82));
      EXPECT_FALSE(filertest::MenuItemShows(root, menu->GetSubMenu(0), menuOf.second, main, 82)) << "not the stand-in";
    }
    // As a right click shows it: the popup of the programs opened from the keyboard.
    bool pictured = false;
    // WM_CONTEXTMENU below blocks while the menu tracks, so this thread drives it. It waits for a
    // window of the popup menu class "#32768", then opens the first item's popup with Down and
    // Right.
    std::thread opener([&] {
      HWND first = bftest::WaitForWindow(bftest::WindowQuery("", "#32768"), 10000);
      if (!first) return;
      ::PostMessage(first, WM_KEYDOWN, VK_DOWN, 0);
      ::PostMessage(first, WM_KEYDOWN, VK_RIGHT, 0);
      HWND popup = nullptr;
      bftest::WaitUntil([&] {
        // The search skips the first menu window and hidden ones, leaving the popup just opened.
        popup = ::FindWindowEx(nullptr, nullptr, "#32768", nullptr);
        while (popup != nullptr && (popup == first || !::IsWindowVisible(popup)))
          popup = ::FindWindowEx(nullptr, popup, "#32768", nullptr);
        return popup != nullptr;
      });
      if (popup != nullptr) {
        ::Sleep(100);  // the items drawn
        pictured = bftest::WritePng(popup, std::string(TEST_OUTPUT_DIR) + "/context-menu-open-with.png");
        ::PostMessage(popup, WM_KEYDOWN, VK_ESCAPE, 0);
      }
      // The outer menu is closed only after the inner one has gone.
      bftest::WaitUntil([&] { return popup == nullptr || !::IsWindowVisible(popup); });
      ::PostMessage(first, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    // The menu opens 20 pixels inside the file list's top left corner, in screen coordinates.
    HWND list = ::GetDlgItem(hwnd, IDC_FILELIST);
    CRect rc;
    ::GetWindowRect(list, &rc);
    ::SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(rc.left + 20, rc.top + 20));
    opener.join();
    EXPECT_TRUE(pictured);
  });
}

TEST_F(ContextMenuTest, EveryFixedCommandOfTheMenusHasItsHelpAndUnknownOnesNone) {
  CMainFilerDlg dlg;
  // Every command of the main menu and of the context menus, walked from the resources.
  std::function<void(HMENU, std::vector<UINT>&)> collect = [&](HMENU menu, std::vector<UINT>& ids) {
    // Ids of every item, entering popups. An id of 0, as a separator has, is skipped.
    for (int i = 0; i < ::GetMenuItemCount(menu); i++) {
      if (HMENU sub = ::GetSubMenu(menu, i)) {
        collect(sub, ids);
        continue;
      }
      const UINT id = ::GetMenuItemID(menu, i);
      if (id != 0) ids.push_back(id);
    }
  };
  std::vector<UINT> ids;
  for (UINT res : {IDR_MAIN_MENU, IDR_CONTEXT_MENU, IDR_REGISTER_MENU}) {
    CMenu m;
    ASSERT_TRUE(m.LoadMenu(res));
    collect(m.GetSafeHmenu(), ids);
  }
  // The placeholders say nothing.
  const std::vector<UINT> silent = {ID_CTX_NONE, ID_CTX_SENDTO_NONE, ID_EDIT_PLACEHOLDER};
  for (UINT id : ids) {
    if (std::find(silent.begin(), silent.end(), id) != silent.end()) continue;
    EXPECT_FALSE(Inside(dlg).m_menus.MenuHelpText(id).IsEmpty()) << id;
  }
  // Two fixed ids checked against their exact help texts.
  EXPECT_EQ(std::string(Inside(dlg).m_menus.MenuHelpText(32993)), "物理ﾒﾓﾘを 100% 解放します");
  EXPECT_EQ(std::string(Inside(dlg).m_menus.MenuHelpText(33021)), "選択ﾌｧｲﾙを同じﾌｫﾙﾀﾞに分割します");
  // An id that no menu has gives empty help. So do the first send-to and bookmark ids while their
  // lists are empty.
  EXPECT_TRUE(Inside(dlg).m_menus.MenuHelpText(12345).IsEmpty());
  EXPECT_TRUE(Inside(dlg).m_menus.MenuHelpText(ID_SENDTO_FILE_FIRST).IsEmpty()) << "no send-to targets";
  EXPECT_TRUE(Inside(dlg).m_menus.MenuHelpText(ID_BOOKMARK_FIRST).IsEmpty()) << "no bookmarks";
}

TEST_F(ContextMenuTest, MenuSelectShowsTheHelpAndReadyWhenTheMenuCloses) {
  Run([&](CMainFilerDlg&, HWND hwnd) {
    HWND status = ::GetDlgItem(hwnd, IDC_MAIN_STATUSBAR);
    auto statusText = [&] {
      char text[256] = {};
      ::SendMessage(status, SB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
      return std::string(text);
    };
    ::SendMessage(hwnd, WM_MENUSELECT, MAKEWPARAM(ID_VIEW_TASKTRAY, MF_STRING), reinterpret_cast<LPARAM>(::GetMenu(hwnd)));
    // Selecting an item puts its help text into part 0 of the status bar.
    EXPECT_EQ(statusText(), "処理時にﾀｽｸﾄﾚｲへ移動します");
    ::SendMessage(hwnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    // Flags of 0xFFFF with no menu is how Windows reports a closed menu, and the status bar goes
    // back to its ready text.
    EXPECT_EQ(statusText(), "ﾚﾃﾞｨ");
  });
}

// Pictures of the context menus as a right click shows them and of the menu
// bar with a menu open, in both menu styles; every item drawn by the menu kit.
TEST_F(ContextMenuTest, ContextMenusAndTheBarArePicturedInBothStyles) {
  theApp.m_settings.m_pFileTools[0].nMode = 0;
  // One bookmark on the stack gives the bar's bookmark menu an entry to picture; the old pointer
  // and count are put back after the loops.
  TitledPath bookmark{"C:\\home", "ﾎｰﾑ"};
  TitledPath* oldBookmarks = theApp.m_settings.m_pBookmarks;
  const int oldCount = theApp.m_settings.m_nBookmarkCount;
  theApp.m_settings.m_pBookmarks = &bookmark;
  theApp.m_settings.m_nBookmarkCount = 1;
  // A picture of a menu window once it shows; Escape closes it.
  auto pictureMenu = [](const std::string& name, HWND alsoWindow, bool* pictured) {
    // Each thread waits for a menu window, pictures it and closes it with Escape. Given a window,
    // it also pictures that, and once the menu is gone sends Escape to leave the bar.
    return std::thread([=] {
      HWND menu = bftest::WaitForWindow(bftest::WindowQuery("", "#32768"), 10000);
      if (!menu) return;
      ::Sleep(100);  // the items drawn
      *pictured = bftest::WritePng(menu, std::string(TEST_OUTPUT_DIR) + "/" + name + ".png");
      if (alsoWindow) bftest::WritePng(alsoWindow, std::string(TEST_OUTPUT_DIR) + "/" + name + "-bar.png");
      ::PostMessage(menu, WM_KEYDOWN, VK_ESCAPE, 0);
      if (alsoWindow) {
        bftest::WaitForWindowGone(menu, 10000);
        ::PostMessage(alsoWindow, WM_KEYDOWN, VK_ESCAPE, 0);
      }
    });
  };
  // Menu style 1 draws as luna and style 2 as classic, as the check inside the window shows.
  for (const auto& style : {std::make_pair(1, "luna"), std::make_pair(2, "classic")}) {
    theApp.m_settings.m_nMenuStyle = static_cast<short>(style.first);
    Run([&](CMainFilerDlg& dlg, HWND hwnd) {
      EXPECT_EQ(BCMenu::GetMenuDrawMode(), style.first == 1 ? BCMenu::kDrawLuna : BCMenu::kDrawClassic);
      Inside(dlg).m_menus.m_sendToPaths.Add("C:\\send\\Mail.lnk");
      // An archive in the selection makes the file menu show the extract item with this label.
      Inside(dlg).m_bSelHasArchive = 1;
      Inside(dlg).m_strExtractLabel = "解凍(&E) [ZIP]";
      for (const auto& shot : {std::make_pair(IDC_FILELIST, "context-menu-file-"),
                               std::make_pair(IDC_FOLDERLIST, "context-menu-folder-")}) {
        HWND list = ::GetDlgItem(hwnd, shot.first);
        CRect rc;
        ::GetWindowRect(list, &rc);
        bool pictured = false;
        std::thread watcher = pictureMenu(std::string(shot.second) + style.second, nullptr, &pictured);
        ::SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(rc.left + 20, rc.top + 20));
        watcher.join();
        EXPECT_TRUE(pictured) << shot.second;
        // Every item of the menu shown was taken over by the kit.
        for (HMENU m : {Inside(dlg).m_menus.m_contextMenu.GetSafeHmenu()})
          for (int i = 0; m != NULL && i < ::GetMenuItemCount(::GetSubMenu(m, 1)); i++) {
            // Every item of popup 1 of the context menu root must be owner-drawn.
            MENUITEMINFO mii{};
            mii.cbSize = sizeof mii;
            mii.fMask = MIIM_FTYPE;
            ::GetMenuItemInfo(::GetSubMenu(m, 1), static_cast<UINT>(i), TRUE, &mii);
            EXPECT_TRUE(mii.fType & MFT_OWNERDRAW) << i;
          }
      }
      // The bookmark menu from the bar, with its list's entry.
      bool pictured = false;
      // The watcher starts before the send. SC_KEYMENU with 'a' opens the bar's menu with access
      // key A, pictured here as the bookmark menu.
      std::thread watcher = pictureMenu(std::string("menu-bar-bookmarks-") + style.second, hwnd, &pictured);
      ::SendMessage(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 'a');
      watcher.join();
      EXPECT_TRUE(pictured);
    });
  }
  theApp.m_settings.m_pBookmarks = oldBookmarks;
  theApp.m_settings.m_nBookmarkCount = oldCount;
}

}  // namespace

namespace {

// Launcher ids reach their entry, and the ids past the list run nothing.
TEST_F(MainWindowPartsTest, LauncherIdsReachTheirEntryAndNothingPastTheList) {
  CAppSettings& s = theApp.m_settings;
  LauncherEntry* entries = new LauncherEntry[1];
  // One file entry whose file does not exist.
  entries[0].strPath = bftest::WinPathOf(m_dir.PosixPath("no-such-tool")).c_str();
  entries[0].strTitle = "tool";
  entries[0].nAttribute = LAUNCHER_FILE;
  LauncherEntry* old = s.m_pLaunchers;
  const int oldCount = s.m_nLauncherCount;
  s.m_pLaunchers = entries;
  s.m_nLauncherCount = 1;
  m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  Run([&](CMainFilerDlg&, HWND hwnd) {
    ::SendMessage(hwnd, WM_COMMAND, ID_LAUNCHER_FIRST + 1, 0);
    ::SendMessage(hwnd, WM_COMMAND, ID_URLJUMP_FIRST, 0);
    // Neither the id past the launcher list nor a URL id with no URLs did anything.
    EXPECT_TRUE(m_script.MessageBoxes().empty()) << "nothing is there to start";
    ::SendMessage(hwnd, WM_COMMAND, ID_LAUNCHER_FIRST, 0);
  });
  // Only the real entry raised a box, because its program is missing.
  const auto boxes = m_script.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "起動に失敗しました。");
  // The old list is put back before this array is freed.
  s.m_pLaunchers = old;
  s.m_nLauncherCount = oldCount;
  delete[] entries;
}

}  // namespace

namespace {

// The lists' menus: each entry under its menu with the id of its place in the
// list, a list longer than its range cut at the range's end, and a build
// after the list changed replacing the items of the one before.
TEST_F(MainWindowPartsTest, BookmarksLauncherAndUrlsAreListedInTheirRangesAndRebuilt) {
  CAppSettings& s = theApp.m_settings;
  std::vector<TitledPath> bookmarks = {{"C:\\a", "ﾌﾞｯｸA"}, {"C:\\b", "ﾌﾞｯｸB"}};
  // Five more URLs than the range holds, so the list must be cut.
  std::vector<TitledPath> urls(ID_DYNAMIC_RANGE_SIZE + 5);
  for (size_t i = 0; i < urls.size(); i++) urls[i] = {"http://example.org/", ("url" + std::to_string(i)).c_str()};
  LauncherEntry launcher[1];
  launcher[0].strPath = "C:\\tools";
  launcher[0].strTitle = "ﾂｰﾙ";
  launcher[0].nAttribute = LAUNCHER_FOLDER;
  TitledPath* oldBookmarks = s.m_pBookmarks;
  TitledPath* oldUrls = s.m_pUrls;
  LauncherEntry* oldLaunchers = s.m_pLaunchers;
  const int oldCounts[3] = {s.m_nBookmarkCount, s.m_nUrlCount, s.m_nLauncherCount};
  s.m_pBookmarks = bookmarks.data();
  s.m_nBookmarkCount = 2;
  s.m_pUrls = urls.data();
  s.m_nUrlCount = static_cast<int>(urls.size());
  s.m_pLaunchers = launcher;
  s.m_nLauncherCount = 1;
  Run([&](CMainFilerDlg& dlg, HWND) {
    HMENU hBookmarks = ::GetSubMenu(Inside(dlg).m_menus.m_mainMenu, CFilerMenus::kBookmarkMenu);
    // Three fixed items, then the two bookmarks in order.
    EXPECT_EQ(Texts(hBookmarks),
              (std::vector<std::string>{"ﾌﾞｯｸﾏｰｸの追加(&A)...", "ﾌﾞｯｸﾏｰｸの整理(&E)...", "-", "ﾌﾞｯｸA", "ﾌﾞｯｸB"}));
    EXPECT_EQ(::GetMenuItemID(hBookmarks, 4), static_cast<UINT>(ID_BOOKMARK_FIRST + 1));
    HMENU hLauncher = ::GetSubMenu(Inside(dlg).m_menus.m_mainMenu, CFilerMenus::kLauncherMenu);
    const int nLast = ::GetMenuItemCount(hLauncher) - 1;
    EXPECT_EQ(::GetMenuItemID(hLauncher, nLast), static_cast<UINT>(ID_LAUNCHER_FIRST));
    EXPECT_EQ(Texts(hLauncher)[static_cast<size_t>(nLast)], "ﾂｰﾙ");
    HMENU hUrls = Inside(dlg).m_menus.UrlMenu()->GetSafeHmenu();
    // Two fixed items plus exactly the range's size. The last five URLs are left out, and the last
    // item has the range's last id.
    ASSERT_EQ(::GetMenuItemCount(hUrls), 2 + static_cast<int>(ID_DYNAMIC_RANGE_SIZE));
    EXPECT_EQ(::GetMenuItemID(hUrls, 2), static_cast<UINT>(ID_URLJUMP_FIRST));
    EXPECT_EQ(::GetMenuItemID(hUrls, ::GetMenuItemCount(hUrls) - 1),
              static_cast<UINT>(ID_URLJUMP_FIRST + ID_DYNAMIC_RANGE_SIZE - 1));
    // A bookmark added: the menu is built again, once.
    bookmarks.push_back({"C:\\c", "ﾌﾞｯｸC"});
    // push_back may move the vector's storage, so the pointer is taken again.
    s.m_pBookmarks = bookmarks.data();
    s.m_nBookmarkCount = 3;
    // Built twice, yet the menu ends with three fixed items and three bookmarks: each build
    // replaces the previous build's items instead of adding to them.
    Inside(dlg).m_menus.BuildBookmarkMenu();
    Inside(dlg).m_menus.BuildBookmarkMenu();
    EXPECT_EQ(Texts(hBookmarks).size(), 6u);
    EXPECT_EQ(Texts(hBookmarks)[5], "ﾌﾞｯｸC");
    // Owner-drawn like the rest of the menu.
    MENUITEMINFO mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE;
    ::GetMenuItemInfo(hBookmarks, 5, TRUE, &mii);
    EXPECT_TRUE(mii.fType & MFT_OWNERDRAW);
    // The imaging program is not there, nor is its item.
    EXPECT_EQ(::GetMenuState(Inside(dlg).m_menus.m_mainMenu, ID_LAUNCH_IMAGING, MF_BYCOMMAND), static_cast<UINT>(-1));
  });
  s.m_pBookmarks = oldBookmarks;
  s.m_pUrls = oldUrls;
  s.m_pLaunchers = oldLaunchers;
  s.m_nBookmarkCount = oldCounts[0];
  s.m_nUrlCount = oldCounts[1];
  s.m_nLauncherCount = oldCounts[2];
}

}  // namespace

namespace {

// The start-up window as the program sets it up, pictured; gone once the
// main window is up.
TEST_F(MainWindowPartsTest, TheStartUpWindowShowsItsStepsAndIsGoneWhenTheWindowIsUp) {
  {
    CSplashScreenEx splash;
    ASSERT_TRUE(splash.Create(nullptr, "Init Dialog Data...", 0, CSS_FADEIN | CSS_FADEOUT | CSS_SHADOW | CSS_CENTERSCREEN));
    ASSERT_TRUE(splash.SetBitmap(IDB_SPLASH, 255, 0, 255));
    splash.SetTextFont("Lusida Sans Unicode", 100, 0);
    splash.SetTextRect(CRect(10, 130, 290, 150));
    splash.SetTextColor(RGB(255, 255, 255));
    splash.SetTextFormat(DT_SINGLELINE);
    splash.Show();
    splash.SetText("Loading Resource...");
    CRect rc;
    splash.GetWindowRect(&rc);
    // The splash window is 300 by 150 pixels.
    EXPECT_EQ(rc.Size(), CSize(300, 150));
    EXPECT_TRUE(bftest::WritePng(splash.GetSafeHwnd(), std::string(TEST_OUTPUT_DIR) + "/splash.png"));
  }
  Run([&](CMainFilerDlg&, HWND) {
    // No window of the splash class is left once the main window is up.
    EXPECT_EQ(::FindWindow("BfSplashScreen", NULL), static_cast<HWND>(NULL));
  });
}

}  // namespace

namespace {

// Whether a control's text is whole within it, drawn in its own font.
bool TextFits(HWND control) {
  // Compares the width of the control's text, measured in its own font, with the control's client
  // width.
  RECT rc = {};
  ::GetClientRect(control, &rc);
  return filertest::OwnFontTextWidth(control) <= rc.right - rc.left;
}

// The tool panel comes with the tray and goes with it: the tray flag, the
// meter's two figures, its place at the top right, its menus (the main
// menu's), commands that go on to the main window, and its picture.
TEST_F(MainWindowPartsTest, TheToolPanelStandsInForTheWindowInTheTray) {
  FakeTray::present = true;
  CAppSettings& s = theApp.m_settings;
  LauncherEntry launcher[1];
  launcher[0].strPath = bftest::WinPathOf(m_dir.PosixPath("no-such-tool")).c_str();
  launcher[0].strTitle = "ﾂｰﾙ";
  launcher[0].nAttribute = LAUNCHER_FILE;
  LauncherEntry* oldLaunchers = s.m_pLaunchers;
  const int oldCount = s.m_nLauncherCount;
  s.m_pLaunchers = launcher;
  s.m_nLauncherCount = 1;
  m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    // There is no panel before the window goes to the tray.
    EXPECT_EQ(Inside(dlg).m_tray.m_toolPanel.m_hWnd, static_cast<HWND>(NULL));
    ::SendMessage(hwnd, WM_GOTO_TRAY, 0, 0);
    HWND panel = Inside(dlg).m_tray.m_toolPanel.GetSafeHwnd();
    ASSERT_TRUE(::IsWindow(panel));
    EXPECT_TRUE(::IsWindowVisible(panel));
    EXPECT_EQ(g_bInTray, 1);
    CRect rc;
    ::GetWindowRect(panel, &rc);
    // The right edge at the screen's width and the top at 0 put the panel in the top right corner.
    EXPECT_EQ(rc.right, ::GetSystemMetrics(SM_CXSCREEN)) << "whole on the screen";
    EXPECT_EQ(rc.top, 0);
    // Opacity from 30 % up; the layer keeps the alpha for the desktop.
    Inside(dlg).m_tray.m_toolPanel.SetOpacity(10);
    // 10 is below the 30 % floor, so the alpha is 30 * 255 / 100 = 76 in integer arithmetic.
    BYTE alpha = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(panel, nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 30 * 255 / 100);
    Inside(dlg).m_tray.m_toolPanel.SetOpacity(50);
    // The meter's figures while in the tray, at their longest; each line of
    // the panel, and each button's caption, is whole on it.
    const char* texts[7] = {"512 MB", "100.00 %", "1 GB", "3 %", "2 GB", "7 %", "100 %"};
    ::SendMessage(hwnd, WM_METER_TRAY_UPDATE, reinterpret_cast<WPARAM>(texts), 0);
    // The seven strings arrive by pointer in wParam. The CPU line takes the last one, "100 %", and
    // the memory line the second, "100.00 %".
    EXPECT_EQ(bftest::GetText(panel, IDC_PANEL_CPU), "CPU 100 %");
    EXPECT_EQ(bftest::GetText(panel, IDC_PANEL_MEMORYTEXT), "ﾒﾓﾘ 100.00 %");
    for (UINT id : {IDC_PANEL_CPU, IDC_PANEL_MEMORYTEXT, IDC_PANEL_LAUNCHER, IDC_PANEL_URL, IDC_PANEL_NETWORK,
                    IDC_PANEL_WINDOWS, IDC_PANEL_MEMORY})
      EXPECT_TRUE(TextFits(::GetDlgItem(panel, id))) << id << ": " << bftest::GetText(panel, static_cast<int>(id));
    fs::create_directories(TEST_OUTPUT_DIR);
    EXPECT_TRUE(bftest::WritePng(panel, std::string(TEST_OUTPUT_DIR) + "/tool-panel.png"));
    // The memory release's progress takes the button's caption.
    ::SetDlgItemText(panel, IDC_PANEL_MEMORY, " 100 %");
    // The memory release's progress text must fit the button before the caption is put back.
    EXPECT_TRUE(TextFits(::GetDlgItem(panel, IDC_PANEL_MEMORY)));
    ::SetDlgItemText(panel, IDC_PANEL_MEMORY, "物理ﾒﾓﾘ解放");
    // Its menus are the main menu's.
    EXPECT_EQ(Inside(dlg).m_tray.m_toolPanel.ButtonMenu(IDC_PANEL_LAUNCHER), Inside(dlg).m_menus.m_mainMenu.GetSubMenu(4));
    // The panel's buttons open the main window's own popups: the launcher button opens popup 4 of
    // the main menu, the URL button the URL menu, and the memory menu starts with the release-10
    // command.
    EXPECT_EQ(Inside(dlg).m_tray.m_toolPanel.ButtonMenu(IDC_PANEL_URL), Inside(dlg).m_menus.UrlMenu());
    CMenu* pMemory = Inside(dlg).m_tray.m_toolPanel.ButtonMenu(IDC_PANEL_MEMORY);
    ASSERT_NE(pMemory, nullptr);
    EXPECT_EQ(pMemory->GetMenuItemID(0), static_cast<UINT>(ID_MEMORY_RELEASE10));
    // A launcher entry chosen on the panel runs in the main window.
    ::SendMessage(panel, WM_COMMAND, ID_LAUNCHER_FIRST, 0);
    // The panel passes the command on to the main window, where the missing program raises one
    // box.
    EXPECT_EQ(m_script.MessageBoxes().size(), 1u) << "the entry's program is missing";
    // Back from the tray: the panel is gone and the flag with it.
    ::SendMessage(hwnd, WM_TRAY_NOTIFY, 1, WM_LBUTTONDOWN);
    // A left click on the tray icon destroys the panel and clears the global flag.
    EXPECT_FALSE(::IsWindow(panel));
    EXPECT_EQ(g_bInTray, 0);
  });
  s.m_pLaunchers = oldLaunchers;
  s.m_nLauncherCount = oldCount;
}

}  // namespace
