// The window operations over a desktop of made-up windows: which of them the
// walk lists and under which title, what the "all" commands ask of each, and
// the picking dialog's OK and Cancel.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "FakeDesktop.h"
#include "WindowOpDlg.h"
#include "bftest/testing.h"
#include "resource.h"

namespace {

using bftest::FakeDesktop;

bfwin::DesktopWindow Window(unsigned long id, const char* title, const char* cls = "XTerm", unsigned long owner = 0) {
  return FakeDesktop::Window(id, title, cls, owner);
}

std::vector<std::string> Rows() {
  std::vector<std::string> rows;
  for (POSITION pos = CWindowOpDlg::s_rows.GetHeadPosition(); pos != NULL;)
    rows.push_back(static_cast<LPCTSTR>(CWindowOpDlg::s_rows.GetNext(pos)));
  return rows;
}

class WindowOpTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_old = bfwin::SetDesktopWindows(&m_desktop);
    // The program's own windows: the main window and one of its dialogs.
    m_main = ::CreateWindowEx(0, "Static", "BrineFarrow", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, NULL, NULL, NULL, NULL);
    m_ownDialog =
        ::CreateWindowEx(0, "Static", "ｵﾌﾟｼｮﾝ", WS_POPUP | WS_VISIBLE, 10, 10, 100, 50, m_main, NULL, NULL, NULL);
    ASSERT_TRUE(::IsWindow(m_main) && ::IsWindow(m_ownDialog));
    // The desktop in its order, with the reason each is left out or the
    // title it is listed under.
    bfwin::DesktopWindow hidden = Window(5, "withdrawn");
    hidden.visible = false;
    bfwin::DesktopWindow disabled = Window(7, "held by a modal dialog");
    disabled.enabled = false;
    bfwin::DesktopWindow iconic = Window(8, "Viewer");
    iconic.iconic = true;
    m_desktop.windows = {
        Window(1, "Editor"),
        Window(2, "Find", "XTerm", 1),  // its owner came just before: counted once
        Window(3, "Desktop", "Progman"),
        Window(4, "Panel", "Shell_TrayWnd"),
        hidden,
        Window(6, ""),
        disabled,
        iconic,
        Window(9, "Attach file", "Mail", 10),  // listed under its owner's title
        Window(10, "Mail", "Mail"),            // its own turn: the same window again
    };
  }
  void TearDown() override {
    if (::IsWindow(m_ownDialog)) ::DestroyWindow(m_ownDialog);
    if (::IsWindow(m_main)) ::DestroyWindow(m_main);
    bfwin::SetDesktopWindows(m_old);
    WindowOpMode = 0;
  }

  std::vector<std::string> Collect() {
    CWindowOpDlg::ResetList();
    ::EnumWindows(CWindowOpDlg::WindowEnumProc, reinterpret_cast<LPARAM>(m_main));
    CWindowOpDlg::FinishRows();
    return Rows();
  }

  FakeDesktop m_desktop;
  bfwin::DesktopWindows* m_old = nullptr;
  HWND m_main = NULL;
  HWND m_ownDialog = NULL;
  bftest::Script m_script;
};

TEST_F(WindowOpTest, TheWalkListsEachOtherProgramOnceAndLeavesOutTheProgramsOwnWindows) {
  EXPECT_EQ(Collect(), (std::vector<std::string>{"00Editor", "01Viewer", "02Mail"}));
  ASSERT_EQ(CWindowOpDlg::s_windows.GetSize(), 3);
  // The handles stay those of the same windows from one walk to the next.
  const HWND editor = CWindowOpDlg::s_windows[0];
  EXPECT_FALSE(::IsIconic(editor));
  EXPECT_TRUE(::IsIconic(CWindowOpDlg::s_windows[1]));
  char title[64] = {};
  ::GetWindowText(CWindowOpDlg::s_windows[2], title, sizeof title);
  EXPECT_STREQ(title, "Mail");
  Collect();
  EXPECT_EQ(CWindowOpDlg::s_windows[0], editor);
  // A window that went leaves its handle invalid.
  m_desktop.windows.erase(m_desktop.windows.begin());
  EXPECT_FALSE(::IsWindow(editor));
  EXPECT_EQ(Collect(), (std::vector<std::string>{"00Find", "01Viewer", "02Mail"}))
      << "with its owner gone, the owned window stands for itself";
  CWindowOpDlg::FreeList();
}

TEST_F(WindowOpTest, TheAllCommandsAskEveryListedWindowAndNoOther) {
  const struct {
    short nMode;
    std::vector<std::string> requests;
  } cases[] = {
      {2, {"minimize Editor", "minimize Viewer", "minimize Mail"}},
      {3, {"restore Editor", "restore Viewer", "restore Mail"}},
      {1, {"close Editor", "close Viewer", "close Mail"}},
  };
  for (const auto& c : cases) {
    m_desktop.requests.clear();
    WindowOpMode = c.nMode;
    CWindowOpDlg::ApplyToAll(m_main);
    EXPECT_EQ(m_desktop.requests, c.requests) << "mode " << c.nMode;
    EXPECT_EQ(CWindowOpDlg::s_windows.GetSize(), 0) << "the collection is freed";
    EXPECT_TRUE(::IsWindowVisible(m_main) && ::IsWindowVisible(m_ownDialog) && !::IsIconic(m_main));
  }
  // Minimise all, then restore all: the window comes back.
  WindowOpMode = 2;
  CWindowOpDlg::ApplyToAll(m_main);
  EXPECT_TRUE(m_desktop.Find(1)->iconic);
  WindowOpMode = 3;
  CWindowOpDlg::ApplyToAll(m_main);
  EXPECT_FALSE(m_desktop.Find(1)->iconic);
  // Nothing to act on: nothing asked.
  m_desktop.windows = {Window(3, "Desktop", "Progman"), Window(4, "Panel", "Shell_TrayWnd")};
  m_desktop.requests.clear();
  WindowOpMode = 1;
  CWindowOpDlg::ApplyToAll(m_main);
  EXPECT_TRUE(m_desktop.requests.empty());
}

TEST_F(WindowOpTest, TheListActsOnThePickedWindowsOnOkAndOnNoneOnCancel) {
  CWnd* pMain = CWnd::FromHandle(m_main);
  // Everything starts selected; one row picked off, then OK.
  WindowOpMode = 5;
  m_script.OnDialog(bftest::Target::Dialog(IDD_WINDOWOP), [&](HWND dlg) {
    HWND list = ::GetDlgItem(dlg, IDC_WINDOWOP_LIST);
    EXPECT_EQ(::SendMessage(list, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(::SendMessage(list, LB_GETSELCOUNT, 0, 0), 3);
    EXPECT_TRUE(bftest::WritePng(dlg, std::string(TEST_OUTPUT_DIR) + "/window-operations.png"));
    ::SendMessage(list, LB_SETSEL, FALSE, 1);
    bftest::Click(dlg, IDOK);
  });
  {
    CWindowOpDlg dlg(pMain);
    EXPECT_EQ(dlg.DoModal(), IDOK);
  }
  EXPECT_EQ(m_desktop.requests, (std::vector<std::string>{"minimize Editor", "minimize Mail"}));
  EXPECT_EQ(CWindowOpDlg::s_windows.GetSize(), 0);
  // Cancel closes nothing.
  m_desktop.requests.clear();
  WindowOpMode = 4;
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_WINDOWOP), IDCANCEL);
  {
    CWindowOpDlg dlg(pMain);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
  EXPECT_TRUE(m_desktop.requests.empty());
  EXPECT_EQ(CWindowOpDlg::s_windows.GetSize(), 0);
  // An empty list: OK asks nothing.
  m_desktop.windows.clear();
  m_script.AnswerDialog(bftest::Target::Dialog(IDD_WINDOWOP), IDOK);
  {
    CWindowOpDlg dlg(pMain);
    EXPECT_EQ(dlg.DoModal(), IDOK);
  }
  EXPECT_TRUE(m_desktop.requests.empty());
}

TEST_F(WindowOpTest, MoreThanAHundredWindowsWidenEveryRowsIndex) {
  m_desktop.windows.clear();
  std::vector<std::string> titles;
  for (unsigned long i = 1; i <= 120; i++) {
    titles.push_back("w" + std::to_string(i));
    m_desktop.windows.push_back(Window(i, titles.back().c_str()));
  }
  const std::vector<std::string> rows = Collect();
  ASSERT_EQ(rows.size(), 120u);
  EXPECT_EQ(rows[0], "000w1");
  EXPECT_EQ(rows[105], "105w106");
  WindowOpMode = 6;
  m_script.OnDialog(bftest::Target::Dialog(IDD_WINDOWOP), [&](HWND dlg) {
    auto* pList = static_cast<CWindowIconListBox*>(CWnd::FromHandlePermanent(::GetDlgItem(dlg, IDC_WINDOWOP_LIST)));
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(std::string(pList->GetTitle(105)), "w106");
    bftest::Click(dlg, IDCANCEL);
  });
  CWindowOpDlg dlg(CWnd::FromHandle(m_main));
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

}  // namespace
