// Other programs' windows under the layer's window functions: listed after
// the layer's own by EnumWindows, described by the calls a Windows program
// makes on them, and acted on only by requests to the desktop.

#include <string>
#include <vector>

#include "MessageLog.h"
#include "win/gdi.h"
#include "win/uidraw.h"
#include "FakeDesktop.h"

using namespace usertest;

namespace {

class ForeignWindow : public UserTest {
protected:
  void SetUp() override {
    UserTest::SetUp();
    bfwin::DesktopWindow editor;
    editor.id = 7;
    editor.title = "メモ帳 - a.txt";
    editor.className = "Gedit";
    bfwin::DesktopWindow find;
    find.id = 8;
    find.title = "Find";
    find.owner = 7;
    find.iconic = true;
    m_desktop.windows = {editor, find};
    m_old = bfwin::SetDesktopWindows(&m_desktop);
  }
  void TearDown() override {
    bfwin::SetDesktopWindows(m_old);
    UserTest::TearDown();
  }

  std::vector<HWND> All() {
    std::vector<HWND> all;
    EnumWindows(
        [](HWND h, LPARAM lp) {
          reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    return all;
  }

  bftest::FakeDesktop m_desktop;
  bfwin::DesktopWindows* m_old = nullptr;
};

TEST_F(ForeignWindow, EnumWindowsListsTheLayersWindowsThenTheDesktops) {
  HWND own = CreateLogged("own", WS_POPUP, 0, 0, 10, 10);
  const std::vector<HWND> all = All();
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(all[all.size() - 3], own);
  HWND editor = all[all.size() - 2], find = all[all.size() - 1];
  EXPECT_EQ(All().back(), find) << "a window keeps its handle from one walk to the next";
  EXPECT_TRUE(IsWindow(editor));
  EXPECT_EQ(GetWindowThreadProcessId(editor, nullptr), 0u) << "no thread of this process owns it";
  EXPECT_EQ(GetWindow(find, GW_OWNER), editor);
  EXPECT_TRUE(IsIconic(find));
  EXPECT_TRUE(IsWindowVisible(find)) << "a minimised window is still visible, as on Windows";
  char cls[32] = {};
  EXPECT_EQ(GetClassName(editor, cls, sizeof cls), 5);
  EXPECT_STREQ(cls, "Gedit");
  // A title cut short ends on a whole character: "メ" is three bytes.
  char title[6] = {};
  EXPECT_EQ(GetWindowText(editor, title, sizeof title), 3);
  EXPECT_STREQ(title, "メ");
  EXPECT_EQ(GetWindowTextLength(editor), static_cast<int>(strlen("メモ帳 - a.txt")));
  // Stopping the walk at one of the desktop's windows stops it.
  EXPECT_FALSE(EnumWindows(
      [](HWND h, LPARAM) {
        char t[8] = {};
        GetWindowText(h, t, sizeof t);
        return strcmp(t, "Find") != 0 ? TRUE : FALSE;
      },
      0));
  DestroyWindow(own);
  // Its owner gone, the dialog has none; gone itself, its handle is invalid.
  m_desktop.windows.erase(m_desktop.windows.begin());
  EXPECT_FALSE(IsWindow(editor));
  EXPECT_EQ(GetWindow(find, GW_OWNER), nullptr);
  m_desktop.windows.clear();
  EXPECT_FALSE(IsWindow(find));
  EXPECT_FALSE(PostMessage(find, WM_CLOSE, 0, 0));
}

TEST_F(ForeignWindow, ShowWindowAndCloseMessagesBecomeRequests) {
  const std::vector<HWND> all = All();
  HWND editor = all[all.size() - 2];
  const struct {
    const char* what;
    BOOL (*act)(HWND);
    BOOL result;
    const char* asked;
  } cases[] = {
      {"SW_MINIMIZE", [](HWND h) { return ShowWindow(h, SW_MINIMIZE); }, TRUE, "minimize メモ帳 - a.txt"},
      {"SW_RESTORE", [](HWND h) { return ShowWindow(h, SW_RESTORE); }, TRUE, "restore メモ帳 - a.txt"},
      {"SC_CLOSE", [](HWND h) { return PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0); }, TRUE, "close メモ帳 - a.txt"},
      {"WM_CLOSE", [](HWND h) { return PostMessage(h, WM_CLOSE, 0, 0); }, TRUE, "close メモ帳 - a.txt"},
      {"SC_MINIMIZE", [](HWND h) { return PostMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0); }, TRUE, "minimize メモ帳 - a.txt"},
      // No counterpart on the desktop: nothing asked.
      {"SW_HIDE", [](HWND h) { return ShowWindow(h, SW_HIDE); }, TRUE, ""},
      {"WM_USER", [](HWND h) { return PostMessage(h, WM_USER, 0, 0); }, FALSE, ""},
  };
  for (const auto& c : cases) {
    m_desktop.requests.clear();
    EXPECT_EQ(c.act(editor), c.result) << c.what;
    EXPECT_EQ(m_desktop.requests, std::string(c.asked).empty() ? std::vector<std::string>{}
                                                             : std::vector<std::string>{c.asked})
        << c.what;
  }
  EXPECT_EQ(SendMessage(editor, WM_GETICON, ICON_SMALL, 0), 0) << "no icon to give";
  // The desktop's picture of the window, as the small icon it answers with.
  m_desktop.icons[8] = std::vector<unsigned int>(16 * 16, 0xFFCC2200u);
  HWND find = all.back();
  HICON icon = reinterpret_cast<HICON>(SendMessage(find, WM_GETICON, ICON_SMALL, 0));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(find, WM_GETICON, ICON_SMALL, 0)), icon) << "the same icon each time";
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP bm = {};
  GetObject(info.hbmColor, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 16);
  EXPECT_EQ(bm.bmHeight, 16);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
}

}  // namespace
