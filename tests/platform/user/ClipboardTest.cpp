// The clipboard within the process: one opener at a time, blocks handed
// over by format, the owner, registered formats, and the desktop hook.

#include <cstring>
#include <thread>

#include "MessageLog.h"
#include "win/clipboard_desktop.h"
#include "win/sync.h"
#include "win/system.h"

namespace {

// A movable zero-filled block holding the text and its terminating zero; once SetClipboardData
// accepts it the clipboard holds it, while a block it refuses stays the caller's to free.
HANDLE TextBlock(const char* text) {
  HANDLE h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, strlen(text) + 1);
  memcpy(GlobalLock(h), text, strlen(text) + 1);
  GlobalUnlock(h);
  return h;
}

// Reads the block as a zero-terminated string.
std::string TextOf(HANDLE h) {
  std::string s(static_cast<const char*>(GlobalLock(h)));
  GlobalUnlock(h);
  return s;
}

class Clipboard : public usertest::UserTest {
protected:
  // Closes the clipboard in case a test left it open and clears the desktop hooks so they do not
  // reach the next test.
  void TearDown() override {
    CloseClipboard();
    bfwin::SetClipboardDesktop({});
    UserTest::TearDown();
  }
};

TEST_F(Clipboard, TextGoesInAndComesOutWithItsOwner) {
  HWND owner = usertest::CreateLogged("owner", WS_POPUP, 0, 0, 10, 10);
  ASSERT_TRUE(OpenClipboard(owner));
  ASSERT_TRUE(EmptyClipboard());
  HANDLE block = TextBlock("ｸﾘｯﾌﾟﾎﾞｰﾄﾞ text");
  // A successful set returns the handle it was given.
  EXPECT_EQ(block, SetClipboardData(CF_TEXT, block));
  ASSERT_TRUE(CloseClipboard());

  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP));
  EXPECT_EQ(owner, GetClipboardOwner());
  // Reading needs no owner window; a null one opens the clipboard too.
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE got = GetClipboardData(CF_TEXT);
  ASSERT_TRUE(got);
  EXPECT_EQ("ｸﾘｯﾌﾟﾎﾞｰﾄﾞ text", TextOf(got));
  EXPECT_FALSE(GetClipboardData(CF_HDROP));
  ASSERT_TRUE(CloseClipboard());

  DestroyWindow(owner);
  EXPECT_FALSE(GetClipboardOwner()) << "an owner that is gone owns nothing";
}

TEST_F(Clipboard, EmptyingReplacesEverythingAndSettingAgainReplacesTheFormat) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_TEXT, TextBlock("one"));
  UINT custom = RegisterClipboardFormat("Preferred DropEffect");
  SetClipboardData(custom, TextBlock("x"));
  // Setting CF_TEXT again replaces only that format: the custom format stays until EmptyClipboard
  // removes everything.
  SetClipboardData(CF_TEXT, TextBlock("two"));
  EXPECT_EQ("two", TextOf(GetClipboardData(CF_TEXT)));
  EXPECT_TRUE(IsClipboardFormatAvailable(custom));
  EmptyClipboard();
  EXPECT_FALSE(IsClipboardFormatAvailable(custom));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  CloseClipboard();
}

TEST_F(Clipboard, CallsNeedTheClipboardOpenOnThisThread) {
  HANDLE block = TextBlock("x");
  // Without OpenClipboard on this thread every call fails, so the refused block is freed here.
  EXPECT_FALSE(SetClipboardData(CF_TEXT, block));
  EXPECT_EQ(static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN), GetLastError());
  EXPECT_FALSE(GetClipboardData(CF_TEXT));
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_FALSE(CloseClipboard());
  GlobalFree(block);
}

TEST_F(Clipboard, OpenFailsWhileAnotherThreadHasIt) {
  // The other thread opens the clipboard, signals opened, and holds it until release is set, so
  // the checks in between run while it is held; both events are manual-reset.
  HANDLE opened = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  std::thread other([&] {
    OpenClipboard(nullptr);
    SetEvent(opened);
    WaitForSingleObject(release, INFINITE);
    CloseClipboard();
  });
  WaitForSingleObject(opened, INFINITE);
  EXPECT_FALSE(OpenClipboard(nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
  EXPECT_FALSE(CloseClipboard()) << "not ours to close";
  SetEvent(release);
  other.join();
  EXPECT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(CloseClipboard());
  CloseHandle(opened);
  CloseHandle(release);
}

// Registered formats number from 0xC000 up, and the same name in any case gives the same number;
// an empty name gives 0.
TEST_F(Clipboard, RegisteredFormatsAreNumberedByNameWithoutCase) {
  UINT a = RegisterClipboardFormat("Preferred DropEffect");
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(a, RegisterClipboardFormat("preferred dropeffect"));
  EXPECT_NE(a, RegisterClipboardFormat("FileNameW"));
  EXPECT_EQ(0u, RegisterClipboardFormat(""));
}

struct DesktopLog {
  int changed = 0;
  int refreshed = 0;
};

TEST_F(Clipboard, DesktopHearsOfChangesAndCanBringItsOwnContentsIn) {
  DesktopLog log;
  bfwin::ClipboardDesktop desktop;
  desktop.changed = [](void* d) { ++static_cast<DesktopLog*>(d)->changed; };
  desktop.refresh = [](void* d) {
    ++static_cast<DesktopLog*>(d)->refreshed;
    const char text[] = "from the desktop";
    bfwin::SetClipboardContents({{CF_TEXT, std::vector<uint8_t>(text, text + sizeof(text))}});
  };
  desktop.data = &log;
  bfwin::SetClipboardDesktop(desktop);

  // refresh runs once during this open and read, and its text is what GetClipboardData returns.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ("from the desktop", TextOf(GetClipboardData(CF_TEXT)));
  CloseClipboard();
  EXPECT_EQ(1, log.refreshed);
  EXPECT_EQ(0, log.changed) << "only looked";

  // With refresh cleared, only the writes below change the contents, and closing after them calls
  // changed once.
  desktop.refresh = nullptr;
  bfwin::SetClipboardDesktop(desktop);
  OpenClipboard(nullptr);
  EmptyClipboard();
  SetClipboardData(CF_TEXT, TextBlock("mine"));
  CloseClipboard();
  EXPECT_EQ(1, log.changed);
  std::vector<bfwin::ClipboardItem> items = bfwin::GetClipboardContents();
  ASSERT_EQ(1u, items.size());
  EXPECT_EQ(static_cast<UINT>(CF_TEXT), items[0].format);
  // The stored bytes end with the text's terminating zero, which end() - 1 leaves out.
  EXPECT_EQ("mine", std::string(items[0].bytes.begin(), items[0].bytes.end() - 1));
}

}  // namespace
