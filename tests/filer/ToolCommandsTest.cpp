// The main window's network commands, its meter and the memory release,
// run as the user starts them from the menu.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BrineFarrowApp.h"
#include "FilerTestSupport.h"
#include "window/MainFilerDlg.h"
#include "window/MainMessages.h"
#include "MemoryRelease.h"
#include "ShellTestEnv.h"
#include "StandIns.h"
#include "TestSupport.h"
#include "bftest/testing.h"
#include "resource.h"
#include "MainFilerDlgAccess.h"

namespace {

// What the command window is started with to run a tool and stay open.
std::vector<std::string> InTerminal(std::vector<std::string> tool) {
  std::vector<std::string> args = {"-e", "/bin/sh", "-c", "\"$@\"; exec \"${SHELL:-/bin/sh}\"", "sh"};
  args.insert(args.end(), tool.begin(), tool.end());
  return args;
}

// A tray that takes every icon.
BOOL TrayHost(DWORD, PNOTIFYICONDATA) { return TRUE; }

// The filer starts in the test's folder itself.
class ToolCommandsTest : public filertest::MainWindowTest {
protected:
  ToolCommandsTest() { m_startFolder.clear(); }
};

TEST_F(ToolCommandsTest, NetworkCommandsRunTheirToolInATerminalThatStaysOpen) {
  bftest::StandIns stand(m_dir.PosixPath("outside"));
  for (const char* name : {"x-terminal-emulator", "netstat", "ping", "tracepath", "getent"}) stand.Add(name);
  bftest::ScopedEnv env;
  // Only the stand-ins are installed: the second choices are taken where
  // the first is missing.
  env.Set("PATH", stand.BinFolder());
  theApp.m_settings.m_nNetStatMode = 1;
  theApp.m_settings.m_nPingMode = 1;
  struct Case {
    UINT command;
    int dialog;
    std::string host;
    int nSwitch;  // list index chosen, -1 none
    std::vector<std::string> tool;
  } cases[] = {
      {ID_NET_NETSTAT, IDD_NETSTAT, "", 5, {"netstat", "-s"}},
      {ID_NET_PING, IDD_PING, "example.org", 1, {"ping", "-c", "4", "example.org"}},
      {ID_NET_TRACERT, IDD_TRACERT, "192.0.2.1", -1, {"tracepath", "192.0.2.1"}},
      {ID_NET_NSLOOKUP, IDD_NSLOOKUP, "fe80::1%eth0", -1, {"getent", "hosts", "fe80::1%eth0"}},
  };
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    for (const Case& c : cases) {
      m_script.OnDialog(bftest::Target::Dialog(c.dialog), [&](HWND box) {
        EXPECT_TRUE(Inside(dlg).m_tray.m_bToolDialogOpen) << "the tray icon waits for the dialog";
        if (c.nSwitch >= 0) bftest::SelectItem(box, IDC_NET_SWITCH, c.nSwitch);
        if (!c.host.empty()) bftest::SetText(box, IDC_NET_HOST, c.host.c_str());
        bftest::Click(box, IDOK);
      });
      ::SendMessage(hwnd, WM_COMMAND, c.command, 0);
      EXPECT_FALSE(Inside(dlg).m_tray.m_bToolDialogOpen);
      const bftest::StartedProgram started = stand.WaitFor("x-terminal-emulator");
      EXPECT_EQ(started.args, InTerminal(c.tool)) << c.command;
    }
    // A host with a shell's characters is refused in the dialog; a
    // cancelled dialog starts nothing.
    // Ping needs a host as the other two do.
    m_script.OnDialog(bftest::Target::Dialog(IDD_PING), [&](HWND box) {
      bftest::Click(box, IDOK);
      bftest::SetText(box, IDC_NET_HOST, "x;touch owned");
      bftest::Click(box, IDOK);
      bftest::Click(box, IDCANCEL);
    });
    m_script.AnswerMessageBox("", IDOK, bftest::Repeat::Always);
    ::SendMessage(hwnd, WM_COMMAND, ID_NET_PING, 0);
    ASSERT_EQ(m_script.MessageBoxes().size(), 2u);
    for (const auto& box : m_script.MessageBoxes())
      EXPECT_EQ(box.text, "接続先IPアドレスまたはホスト名を入力してください。");
    // No tool installed for the command: the start fails with the message.
    m_script.OnDialog(bftest::Target::Dialog(IDD_IPCONFIG), [&](HWND box) { bftest::Click(box, IDOK); });
    ::SendMessage(hwnd, WM_COMMAND, ID_NET_IPCONFIG, 0);
    ASSERT_EQ(m_script.MessageBoxes().size(), 3u);
    EXPECT_EQ(m_script.MessageBoxes()[2].text, "起動に失敗しました。");
  });
  EXPECT_FALSE(stand.WasStarted("x-terminal-emulator"));
}

TEST_F(ToolCommandsTest, TheMeterFillsTheInformationPaneUntilTheWindowCloses) {
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    ASSERT_NE(Inside(dlg).m_meter.m_hThread, nullptr);
    EXPECT_TRUE(Inside(dlg).m_meter.m_bRunning.load());
    std::string memory;
    for (int i = 0; i < 1000 && memory.rfind("物理ﾒﾓﾘ ", 0) != 0; i++) {
      bftest::Pump();
      ::Sleep(10);
      memory = std::string(*Inside(dlg).m_infoPane.Field(IDC_INFO_DATE));
    }
    EXPECT_EQ(memory.rfind("物理ﾒﾓﾘ ", 0), 0u) << memory;
    EXPECT_EQ(std::string(*Inside(dlg).m_infoPane.Field(IDC_INFO_FORMAT)).rfind("CPU ", 0), 0u);
    EXPECT_EQ(std::string(*Inside(dlg).m_infoPane.Field(IDC_INFO_SIZE)).rfind("ﾍﾟｰｼﾞﾝｸﾞ ", 0), 0u);
    EXPECT_EQ(std::string(*Inside(dlg).m_infoPane.Field(IDC_INFO_DETAIL1)).rfind("仮想ﾒﾓﾘ ", 0), 0u);
    bftest::Pump();
    EXPECT_TRUE(bftest::WritePng(hwnd, std::string(TEST_OUTPUT_DIR) + "/main-window-meter.png"));
    // In the tray the tool panel gets the memory in use and the load.
    Inside(dlg).m_tray.m_pfnNotifyIcon = &TrayHost;
    ::SendMessage(hwnd, WM_GOTO_TRAY, 0, 0);
    HWND panel = Inside(dlg).m_tray.m_toolPanel.GetSafeHwnd();
    ASSERT_TRUE(::IsWindow(panel));
    std::string cpu;
    for (int i = 0; i < 1000 && cpu.rfind("CPU ", 0) != 0; i++) {
      bftest::Pump();
      ::Sleep(10);
      cpu = bftest::GetText(panel, IDC_PANEL_CPU);
    }
    EXPECT_EQ(cpu.rfind("CPU ", 0), 0u) << cpu;
    EXPECT_EQ(cpu.back(), '%') << cpu;
    const std::string memoryUse = bftest::GetText(panel, IDC_PANEL_MEMORYTEXT);
    EXPECT_EQ(memoryUse.rfind("ﾒﾓﾘ ", 0), 0u) << memoryUse;
    EXPECT_EQ(memoryUse.back(), '%') << memoryUse;
    EXPECT_TRUE(bftest::WritePng(panel, std::string(TEST_OUTPUT_DIR) + "/tool-panel-meter.png"));
    ::SendMessage(hwnd, WM_TRAY_NOTIFY, 1, WM_LBUTTONDOWN);
  });
}

// The release on a small fake machine, from the menu through the job.
ULONGLONG g_available = 0;
int g_readings = 0;
HWND g_hMemoryButton = NULL;
std::string g_halfwayCaption;
HWND g_hChooseAgain = NULL;
CMemoryStopDlg* g_pStopBox = NULL;
bool g_stopBoxShown = false;
BOOL SmallMachine(ULONGLONG* pnTotal, ULONGLONG* pnAvailable) {
  g_readings++;
  // The stop box's button pressed halfway.
  if (g_readings == 51 && g_pStopBox != NULL) {
    const HWND hBox = g_pStopBox->m_hWnd;
    g_stopBoxShown = ::IsWindowVisible(hBox) != FALSE;
    ::SendMessage(::GetDlgItem(hBox, IDCANCEL), BM_CLICK, 0, 0);
  }
  // The user picks a memory command again halfway.
  if (g_readings == 51 && g_hChooseAgain != NULL) ::SendMessage(g_hChooseAgain, WM_COMMAND, ID_MEMORY_RELEASE10, 0);
  // Halfway, from the job's thread: the window pumps while it waits.
  if (g_readings == 51 && g_hMemoryButton != NULL) {
    char text[64] = {};
    ::GetWindowText(g_hMemoryButton, text, sizeof text);
    g_halfwayCaption = text;
  }
  *pnTotal = 8ull << 20;
  *pnAvailable = g_available;
  return TRUE;
}

TEST_F(ToolCommandsTest, MemoryReleaseRunsAsTheWindowsJobAndShowsItsProgress) {
  const CMemoryRelease::PFN_MEMORYFIGURES pfnOld = CMemoryRelease::SetMemoryFigures(&SmallMachine);
  g_available = 4ull << 20;
  g_readings = 0;
  Run([&](CMainFilerDlg& dlg, HWND hwnd) {
    bftest::MessageRecorder recorder;
    recorder.Watch(Inside(dlg).m_infoPane.m_progress.m_hWnd);
    Inside(dlg).m_folderBar.EnableWindow(FALSE);
    ::SendMessage(hwnd, WM_COMMAND, ID_MEMORY_RELEASE10 + 4, 0);
    EXPECT_EQ(Inside(dlg).m_job.m_memoryRelease.nLevel, 5);
    // The figures once for the size and once before each of the hundred steps.
    EXPECT_EQ(g_readings, 101);
    std::vector<int> positions;
    for (const auto& r : recorder.Take())
      if (r.msg == PBM_SETPOS) positions.push_back(static_cast<int>(r.wParam));
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.back(), 0) << "the bar is reset at the end";
    EXPECT_EQ(positions[positions.size() - 2], 100);
    EXPECT_TRUE(::IsWindowEnabled(hwnd));
    EXPECT_TRUE(Inside(dlg).m_windowBar.IsWindowEnabled());
    EXPECT_FALSE(Inside(dlg).m_folderBar.IsWindowEnabled()) << "shut before, shut after";
    Inside(dlg).m_folderBar.EnableWindow(TRUE);
    EXPECT_FALSE(CMemoryRelease::IsRunning());
    // A memory command chosen while one runs stops it after its step.
    g_readings = 0;
    g_hChooseAgain = hwnd;
    ::SendMessage(hwnd, WM_COMMAND, ID_MEMORY_RELEASE100, 0);
    g_hChooseAgain = NULL;
    EXPECT_EQ(g_readings, 51);
    positions.clear();
    for (const auto& r : recorder.Take())
      if (r.msg == PBM_SETPOS) positions.push_back(static_cast<int>(r.wParam));
    ASSERT_GE(positions.size(), 2u);
    EXPECT_EQ(positions[positions.size() - 2], 50);
    EXPECT_EQ(positions.back(), 0);
    EXPECT_EQ(Inside(dlg).m_job.m_memoryRelease.nLevel, 10) << "the second choice started nothing";
    // The box shown meanwhile stops it as well, and goes with the release.
    // What the box looks like.
    ASSERT_TRUE(Inside(dlg).m_memoryStop.Show(&dlg));
    bftest::Pump();
    EXPECT_TRUE(bftest::WritePng(Inside(dlg).m_memoryStop.m_hWnd, std::string(TEST_OUTPUT_DIR) + "/memory-stop.png"));
    for (const std::string& clipped : bftest::ClippedStaticTexts(Inside(dlg).m_memoryStop.m_hWnd)) ADD_FAILURE() << clipped;
    Inside(dlg).m_memoryStop.DestroyWindow();
    g_readings = 0;
    g_pStopBox = &Inside(dlg).m_memoryStop;
    ::SendMessage(hwnd, WM_COMMAND, ID_MEMORY_RELEASE10 + 2, 0);
    g_pStopBox = NULL;
    EXPECT_EQ(g_readings, 51);
    EXPECT_TRUE(g_stopBoxShown);
    EXPECT_EQ(Inside(dlg).m_memoryStop.m_hWnd, static_cast<HWND>(NULL)) << "the box goes with the release";
    // In the tray the panel's button counts instead, and gets its caption
    // back at the end.
    Inside(dlg).m_tray.m_pfnNotifyIcon = &TrayHost;
    ::SendMessage(hwnd, WM_GOTO_TRAY, 0, 0);
    g_hMemoryButton = ::GetDlgItem(Inside(dlg).m_tray.m_toolPanel.GetSafeHwnd(), IDC_PANEL_MEMORY);
    ASSERT_NE(g_hMemoryButton, nullptr);
    g_readings = 0;
    ::SendMessage(Inside(dlg).m_tray.m_toolPanel.GetSafeHwnd(), WM_COMMAND, ID_MEMORY_RELEASE100, 0);
    EXPECT_EQ(g_readings, 101);
    EXPECT_EQ(g_halfwayCaption, " 49 %");
    EXPECT_EQ(bftest::GetText(Inside(dlg).m_tray.m_toolPanel.GetSafeHwnd(), IDC_PANEL_MEMORY), "物理ﾒﾓﾘ解放");
    g_hMemoryButton = NULL;
    ::SendMessage(hwnd, WM_TRAY_NOTIFY, 1, WM_LBUTTONDOWN);
  });
  CMemoryRelease::SetMemoryFigures(pfnOld);
}

}  // namespace
