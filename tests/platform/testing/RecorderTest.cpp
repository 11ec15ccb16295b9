// Message recording: windows recorded from their first message, existing
// windows watched on their own thread, replies, ignored messages, the
// report of a mismatch, and the input helpers seen through a recorder.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "bftest/testing.h"

namespace {

// The fixture destroys every tracked top-level window after each test, so a failed assertion
// cannot leave windows alive for the next test; untracked child windows go with their parent.
class Recorder : public ::testing::Test {
protected:
  void TearDown() override {
    // IsWindow skips windows the test has already destroyed itself, as
    // CreateAndDestroyInWindowsOrder does with top.
    for (HWND h : made)
      if (IsWindow(h)) DestroyWindow(h);
    bftest::Pump();
  }
  // Returns its argument unchanged, so a window can be created and tracked in one expression.
  HWND Track(HWND h) {
    made.push_back(h);
    return h;
  }
  std::vector<HWND> made;
};

TEST_F(Recorder, CreateAndDestroyInWindowsOrder) {
  bftest::MessageRecorder rec;
  HWND top = Track(rec.Create(WS_POPUP, 10, 10, 100, 80));
  HWND child = rec.Create(WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, top, 7);
  // Entries that begin with a message belong to the first recorded window (reported as main); the
  // child's entries begin with its handle. The parent learns of the child with WM_CREATE in the
  // low word and the child's id, 7, in the high word.
  EXPECT_TRUE(rec.Matches({
      {WM_NCCREATE},
      {WM_NCCALCSIZE},
      {WM_CREATE},
      {WM_SIZE},
      {WM_MOVE},
      {child, WM_NCCREATE},
      {child, WM_NCCALCSIZE},
      {child, WM_CREATE},
      {child, WM_SIZE},
      {child, WM_MOVE},
      {WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 7)},
      {child, WM_SHOWWINDOW, TRUE},  // its parent is hidden: nothing moves on the screen
  })) << rec.Report();
  DestroyWindow(top);
  // The parent gets WM_DESTROY before its child, but its WM_NCDESTROY comes after the child's.
  EXPECT_TRUE(rec.Matches({
      {WM_DESTROY},
      {child, WM_DESTROY},
      {child, WM_NCDESTROY},
      {WM_NCDESTROY},
  })) << rec.Report();
}

// A window class of the test's own, which the recorder watches later.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Answering 11 lets a test tell that the class's own procedure still handles messages while it
  // is watched.
  if (msg == WM_APP) return 11;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The class is registered once, on the first call. For a child window the id passed as the menu
// handle becomes its control id.
HWND MakePlain(HWND parent = nullptr, int id = 0) {
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "RecorderPlain";
    RegisterClass(&wc);
    registered = true;
  }
  return CreateWindowEx(0, "RecorderPlain", "", parent ? WS_CHILD : WS_POPUP, 0, 0, 50, 50, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

TEST_F(Recorder, WatchedWindowsKeepTheirProcedureAndGetItBack) {
  HWND top = Track(MakePlain());
  HWND child = MakePlain(top, 3);
  const LONG_PTR original = GetWindowLongPtr(top, GWLP_WNDPROC);
  {
    bftest::MessageRecorder rec;
    // With true, messages to top's existing child are recorded too, as the child's entry below
    // shows.
    rec.Watch(top, true);
    EXPECT_EQ(11, SendMessage(top, WM_APP, 0, 0)) << "the window's own procedure still answers";
    SendMessage(child, WM_APP + 1, 5, 0);
    EXPECT_TRUE(rec.Matches({{WM_APP}, {child, WM_APP + 1, 5}})) << rec.Report();
  }
  EXPECT_EQ(original, GetWindowLongPtr(top, GWLP_WNDPROC));
  EXPECT_EQ(11, SendMessage(top, WM_APP, 0, 0));
}

TEST_F(Recorder, RepliesAndIgnoredMessages) {
  bftest::MessageRecorder rec;
  HWND top = Track(rec.Create(WS_POPUP, 0, 0, 50, 50));
  rec.Clear();
  // Clear drops the creation messages. GetWindowTextLength below sends WM_GETTEXTLENGTH, which is
  // ignored and so does not appear in the table.
  rec.Ignore({WM_GETTEXTLENGTH});
  // Returning true with *r set answers the message. Only WM_APP is answered, so SendMessage gets
  // 5.
  rec.SetReply([](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
    if (msg != WM_APP) return false;
    *r = 5;
    return true;
  });
  EXPECT_EQ(5, SendMessage(top, WM_APP, 0, 0));
  GetWindowTextLength(top);
  EXPECT_TRUE(rec.Matches({{WM_APP}})) << rec.Report();
}

TEST_F(Recorder, MismatchReportListsBothTables) {
  bftest::MessageRecorder rec;
  HWND top = Track(rec.Create(WS_POPUP, 0, 0, 50, 50));
  rec.Clear();
  SendMessage(top, WM_APP, 0, 0);
  EXPECT_FALSE(rec.Matches({{WM_CLOSE}}));
  const std::string& report = rec.Report();
  EXPECT_NE(std::string::npos, report.find("expected:\n  main WM_CLOSE"));
  // WM_APP appears in the report as its number, 0x8000.
  EXPECT_NE(std::string::npos, report.find("got:\n  main 0x8000"));
  // A failed match clears the record, so an empty table matches next.
  EXPECT_TRUE(rec.Matches({})) << "the mismatch cleared the record";
}

TEST_F(Recorder, WindowOfAnotherThreadIsWatchedOnItsThread) {
  std::atomic<HWND> other{nullptr};
  std::atomic<bool> stop{false};
  // The owner thread keeps its window alive until stop is set. stop is set only after the
  // recorder's scope has ended.
  std::thread owner([&] {
    other = MakePlain();
    bftest::WaitUntil([&] { return stop.load(); });
    DestroyWindow(other);
  });
  ASSERT_TRUE(bftest::WaitUntil([&] { return other.load() != nullptr; }));
  {
    bftest::MessageRecorder rec;
    rec.Watch(other);
    EXPECT_EQ(11, SendMessage(other, WM_APP, 0, 0));
    EXPECT_TRUE(rec.Matches({{WM_APP}})) << rec.Report();
  }
  stop = true;
  owner.join();
}

TEST_F(Recorder, ClicksDoubleClicksAndKeysArriveAsMessages) {
  bftest::MessageRecorder rec;
  HWND top = Track(rec.Create(WS_POPUP | WS_VISIBLE, 300, 300, 100, 100));
  bftest::BringToFront(top);
  bftest::Pump();
  // Ignoring hover and activation messages leaves only the button and key messages to match.
  rec.Ignore({WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE, WM_MOUSEACTIVATE});
  rec.Clear();
  bftest::DoubleClickAt(top, 10, 10);
  bftest::ClickAt(top, 20, 20, VK_RBUTTON);
  bftest::Pump();
  // The second press of the double click arrives as WM_LBUTTONDBLCLK, and the right release is
  // followed by WM_CONTEXTMENU.
  EXPECT_TRUE(rec.Matches({
      {WM_LBUTTONDOWN, MK_LBUTTON},
      {WM_LBUTTONUP, 0},
      {WM_LBUTTONDBLCLK, MK_LBUTTON},
      {WM_LBUTTONUP, 0},
      {WM_RBUTTONDOWN, MK_RBUTTON},
      {WM_RBUTTONUP, 0},
      {WM_CONTEXTMENU},
  })) << rec.Report();

  SetFocus(top);
  bftest::Pump();
  rec.Clear();
  // Keys are pressed in order and released in reverse order, as the table shows.
  bftest::PressKeys({VK_SHIFT, 'A'});
  // "é" arrives as its two UTF-8 bytes, each one its own WM_CHAR.
  bftest::TypeText("é");
  bftest::Pump();
  EXPECT_TRUE(rec.Matches({
      {WM_KEYDOWN, VK_SHIFT},
      {WM_KEYDOWN, 'A'},
      {WM_CHAR, 'A'},
      {WM_KEYUP, 'A'},
      {WM_KEYUP, VK_SHIFT},
      {WM_CHAR, 0xC3},
      {WM_CHAR, 0xA9},
  })) << rec.Report();
}

}  // namespace
