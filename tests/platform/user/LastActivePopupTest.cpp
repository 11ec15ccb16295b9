// GetLastActivePopup: the top of an owner tree remembers which of its
// windows was active last, as Windows keeps it on activation; programs use
// it to find the window a new modal window should belong to.

#include "MessageLog.h"

using namespace usertest;

namespace {

class LastActivePopup : public UserTest {
protected:
  void SetUp() override {
    UserTest::SetUp();
    main = CreateLogged("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    dialog = CreateLogged("dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 40, 150, 100, main);
    sheet = CreateLogged("sheet", WS_POPUP | WS_CAPTION | WS_VISIBLE, 60, 60, 150, 100, dialog);
    Pump();
  }
  HWND main = nullptr, dialog = nullptr, sheet = nullptr;
};

TEST_F(LastActivePopup, FollowsActivationAnywhereInTheOwnedTree) {
  EXPECT_EQ(sheet, GetLastActivePopup(main)) << "owned by an owned window counts too";
  SetActiveWindow(dialog);
  EXPECT_EQ(dialog, GetLastActivePopup(main));
  SetActiveWindow(main);
  EXPECT_EQ(main, GetLastActivePopup(main));
  // An unrelated window's activation leaves the record alone.
  SetActiveWindow(sheet);
  CreateLogged("other", WS_POPUP | WS_VISIBLE, 400, 0, 50, 50);
  EXPECT_EQ(sheet, GetLastActivePopup(main));
}

TEST_F(LastActivePopup, OwnedWindowsChildrenAndBadHandlesAnswerForThemselves) {
  HWND child = CreateLogged("child", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, main);
  EXPECT_EQ(child, GetLastActivePopup(child));
  EXPECT_EQ(dialog, GetLastActivePopup(dialog)) << "only the top of the owner tree keeps the record";
  DestroyWindow(child);
  EXPECT_EQ(nullptr, GetLastActivePopup(child));
}

TEST_F(LastActivePopup, DestroyedPopupGivesWayToItsOwnerOrTheWindowItself) {
  // The active sheet goes: its owner is activated and becomes the last active.
  DestroyWindow(sheet);
  EXPECT_EQ(dialog, GetLastActivePopup(main));
  // Destroyed while an unrelated window is active, the popup leaves no stale answer behind.
  HWND other = CreateLogged("other", WS_POPUP | WS_VISIBLE, 400, 0, 50, 50);
  EXPECT_EQ(other, GetActiveWindow());
  DestroyWindow(dialog);
  EXPECT_EQ(main, GetLastActivePopup(main));
}

TEST_F(LastActivePopup, PopupGivenToAnotherOwnerIsNoLongerTheAnswer) {
  HWND second = CreateLogged("second", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 300, 300, 200);
  SetActiveWindow(dialog);
  SetWindowLongPtr(dialog, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(second));
  EXPECT_EQ(main, GetLastActivePopup(main));
}

}  // namespace
