// Waiting for windows made and destroyed by other threads, and pictures of
// windows.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TestSupport.h"
#include "bftest/testing.h"
#include "win/gdi_surface.h"

namespace {

// The window belongs to the worker thread, which keeps it until close is set; it is found by
// caption and the recorder's class, while the same caption with class Button finds nothing.
TEST(Wait, WindowsOfAnotherThreadAppearAndGo) {
  std::atomic<bool> close{false};
  std::thread worker([&] {
    bftest::MessageRecorder rec;
    HWND w = rec.Create(WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, 0, 0, "Later");
    bftest::WaitUntil([&] { return close.load(); });
    DestroyWindow(w);
  });
  HWND found = bftest::WaitForWindow({"Later", "BfTestRecorded"});
  ASSERT_TRUE(found);
  EXPECT_FALSE(bftest::FindTopLevel({"Later", "Button"}));
  close = true;
  EXPECT_TRUE(bftest::WaitForWindowGone(found));
  worker.join();
  EXPECT_FALSE(bftest::WaitForWindow({"Never"}, 50)) << "gives up after the time-out";
}

TEST(Wait, WindowIsWrittenAsAPngOfItsSize) {
  bftest::TempDir dir;
  bftest::MessageRecorder rec;
  HWND w = rec.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 160, 90, nullptr, 0, 0, "Picture");
  const std::string path = dir.PosixPath("window.png");
  ASSERT_TRUE(bftest::WritePng(w, path));
  bfwin::KRef<bfwin::Surface> picture = bfwin::ReadPng(path.c_str());
  ASSERT_TRUE(picture);
  // 160 by 90 is the whole window size passed to Create, frame included, not just the client area.
  EXPECT_EQ(160, picture->Width());
  EXPECT_EQ(90, picture->Height());
  DestroyWindow(w);
}

}  // namespace
