// Copying text to the clipboard: the text replaces whatever was there, the
// main window owns it, and a clipboard held by someone else is left alone.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <afxwin.h>

#include "TextClipboard.h"
#include "win/clipboard.h"

namespace {

// Copies the text with its terminating zero into a movable global block, the form SetClipboardData
// takes for CF_TEXT.
HGLOBAL Block(const char* text) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, strlen(text) + 1);
  memcpy(GlobalLock(h), text, strlen(text) + 1);
  GlobalUnlock(h);
  return h;
}

// Opens the clipboard on its own to read CF_TEXT back. "<not opened>" shows that another holder
// kept the clipboard and cannot pass for any expected text; an empty result means no text format
// was there.
std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return "<not opened>";
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    text = static_cast<const char*>(GlobalLock(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return text;
}

// Handles nothing itself; it exists only so the main window has a real handle that can own the
// clipboard.
LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The application's main window, set as the program sets it.
class CopyTextToClipboard : public ::testing::Test {
protected:
  // Creates a hidden popup window, wraps it in a CWnd and makes it the application's main window.
  // A CWinApp is created only when none exists, and the earlier main window is kept so TearDown
  // can put it back.
  void SetUp() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = "CopyTextMain";
    RegisterClass(&wc);
    m_main = CreateWindowEx(0, "CopyTextMain", "BrineFarrow", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                            nullptr);
    m_mainWnd.Attach(m_main);
    if (!AfxGetApp()) m_app = std::make_unique<CWinApp>("CopyTextTest");
    m_oldMain = AfxGetApp()->m_pMainWnd;
    AfxGetApp()->m_pMainWnd = &m_mainWnd;
  }
  // Undoes SetUp in reverse order. Detach runs before DestroyWindow so m_mainWnd no longer refers
  // to the handle once it is gone.
  void TearDown() override {
    AfxGetApp()->m_pMainWnd = m_oldMain;
    m_app.reset();
    m_mainWnd.Detach();
    DestroyWindow(m_main);
  }
  HWND m_main = nullptr;
  CWnd m_mainWnd;
  CWnd* m_oldMain = nullptr;
  std::unique_ptr<CWinApp> m_app;
};

// The clipboard is first loaded with an extra format as well as old text. When that format is gone
// afterwards, the copy emptied the whole clipboard and did not just replace the text.
TEST_F(CopyTextToClipboard, TextReplacesTheContentsAndTheMainWindowOwnsIt) {
  const UINT effect = RegisterClipboardFormat("Preferred DropEffect");
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(effect, Block("x"));
  SetClipboardData(CF_TEXT, Block("old"));
  CloseClipboard();

  EXPECT_TRUE(::CopyTextToClipboard("C:\\設定\\a.txt\r\nﾃｷｽﾄ"));
  EXPECT_EQ("C:\\設定\\a.txt\r\nﾃｷｽﾄ", ClipboardText());
  EXPECT_FALSE(IsClipboardFormatAvailable(effect));
  EXPECT_EQ(m_main, GetClipboardOwner());
}

TEST_F(CopyTextToClipboard, ClipboardHeldElsewhereIsLeftAlone) {
  EXPECT_TRUE(::CopyTextToClipboard("before"));
  HANDLE opened = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  // This thread holds the clipboard open until release is set. Waiting on opened makes the copy
  // run only while the clipboard is held, so the copy must fail and "before" must stay.
  std::thread other([&] {
    OpenClipboard(nullptr);
    SetEvent(opened);
    WaitForSingleObject(release, INFINITE);
    CloseClipboard();
  });
  WaitForSingleObject(opened, INFINITE);
  EXPECT_FALSE(::CopyTextToClipboard("after"));
  SetEvent(release);
  other.join();
  EXPECT_EQ("before", ClipboardText());
  CloseHandle(opened);
  CloseHandle(release);
}

}  // namespace
