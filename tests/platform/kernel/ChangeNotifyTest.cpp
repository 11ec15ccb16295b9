// Folder change notifications: which changes signal, and that a change made
// between a report and the re-arm is still reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "TestSupport.h"
#include "win/file.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;

// Times in milliseconds. kLong bounds waits that must succeed, and kShort is the whole wait where
// no signal is expected.
const DWORD kLong = 20000;
const DWORD kShort = 100;

// Closes the handle when the owner leaves scope, even after a failed ASSERT, unless it is
// INVALID_HANDLE_VALUE.
struct Notification {
  HANDLE h;
  explicit Notification(HANDLE handle) : h(handle) {}
  ~Notification() {
    if (h != INVALID_HANDLE_VALUE) FindCloseChangeNotification(h);
  }
};

// Only changes to names are watched: files or folders created, deleted or renamed.
const DWORD kNames = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME;

TEST(ChangeNotification, NameChangesSignalAndWritesInPlaceDoNot) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;
    bool signals;
  };
  const Case cases[] = {
      {"a file created", [](const std::string& d) { bftest::WriteFileBytes(d + "/new.txt", "x"); }, true},
      {"a file deleted", [](const std::string& d) { fs::remove(d + "/old.txt"); }, true},
      {"a file renamed", [](const std::string& d) { fs::rename(d + "/old.txt", d + "/moved.txt"); }, true},
      {"a folder created", [](const std::string& d) { fs::create_directory(d + "/sub2"); }, true},
      {"a file written in place", [](const std::string& d) { bftest::WriteFileBytes(d + "/old.txt", "longer"); },
       false},
      {"a file made inside a subfolder", [](const std::string& d) { bftest::WriteFileBytes(d + "/sub/in.txt", "x"); },
       false},
  };
  // Each case gets a fresh folder holding old.txt and sub. The watch is not recursive, so a file
  // made in sub, like an in-place write, must not signal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bftest::TempDir dir;
    bftest::WriteFileBytes(dir.PosixPath("old.txt"), "x");
    fs::create_directory(dir.PosixPath("sub"));
    Notification n(FindFirstChangeNotification(bftest::WinPathOf(dir.Posix()).c_str(), FALSE, kNames));
    ASSERT_NE(n.h, INVALID_HANDLE_VALUE);
    // Zero timeout: the files made before the watch must not count.
    EXPECT_EQ(WaitForSingleObject(n.h, 0), WAIT_TIMEOUT);
    c.change(dir.Posix());
    EXPECT_EQ(WaitForSingleObject(n.h, c.signals ? kLong : kShort), c.signals ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
  }
}

TEST(ChangeNotification, StaysSignalledUntilReArmedAndKeepsChangesMadeMeanwhile) {
  bftest::TempDir dir;
  Notification n(FindFirstChangeNotification(bftest::WinPathOf(dir.Posix()).c_str(), FALSE, kNames));
  ASSERT_NE(n.h, INVALID_HANDLE_VALUE);
  bftest::WriteFileBytes(dir.PosixPath("a"), "x");
  ASSERT_EQ(WaitForSingleObject(n.h, kLong), WAIT_OBJECT_0);
  // A wait does not reset the handle. Only FindNextChangeNotification does.
  EXPECT_EQ(WaitForSingleObject(n.h, 0), WAIT_OBJECT_0) << "signalled until re-armed";
  ASSERT_TRUE(FindNextChangeNotification(n.h));
  EXPECT_EQ(WaitForSingleObject(n.h, kShort), WAIT_TIMEOUT);

  // A change after the wait was satisfied but before the re-arm.
  bftest::WriteFileBytes(dir.PosixPath("b"), "x");
  ASSERT_EQ(WaitForSingleObject(n.h, kLong), WAIT_OBJECT_0);
  bftest::WriteFileBytes(dir.PosixPath("c"), "x");
  Sleep(kShort);  // the reader has taken the event by now
  ASSERT_TRUE(FindNextChangeNotification(n.h));
  // The change to c, made before the re-arm, must still signal after it.
  EXPECT_EQ(WaitForSingleObject(n.h, kLong), WAIT_OBJECT_0);
}

TEST(ChangeNotification, TheFolderGoingAwaySignalsAndReArmingThenFails) {
  bftest::TempDir dir;
  fs::create_directory(dir.PosixPath("watched"));
  Notification n(FindFirstChangeNotification(bftest::WinPathOf(dir.PosixPath("watched")).c_str(), FALSE, kNames));
  ASSERT_NE(n.h, INVALID_HANDLE_VALUE);
  fs::remove(dir.PosixPath("watched"));
  // Removing the watched folder signals, and re-arming it afterwards fails.
  ASSERT_EQ(WaitForSingleObject(n.h, kLong), WAIT_OBJECT_0);
  EXPECT_FALSE(FindNextChangeNotification(n.h));
}

TEST(ChangeNotification, AMissingFolderOrASubtreeWatchIsRefused) {
  bftest::TempDir dir;
  EXPECT_EQ(FindFirstChangeNotification(bftest::WinPathOf(dir.PosixPath("none")).c_str(), FALSE, kNames),
            INVALID_HANDLE_VALUE);
  // A subtree watch, TRUE, is refused as well as a missing folder.
  EXPECT_EQ(FindFirstChangeNotification(bftest::WinPathOf(dir.Posix()).c_str(), TRUE, kNames), INVALID_HANDLE_VALUE);
}

}  // namespace
